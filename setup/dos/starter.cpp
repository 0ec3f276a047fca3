// The DOS face of CORVANE and TESSMAR: the window system started with the
// program, or the word that it is needed.
#include "platform/console/bios.h"
#include "platform/dos/dos.h"
#include "platform/kernel/strings.h"
#include "setup/dos/dossetup.h"

#include <cstdio>
#include <unistd.h>

namespace {

// One word of WIN.COM's command tail; blanks in it are kept by quotes.
// FALSE, the tail unchanged, when the word does not fit.
BOOL AppendWord(LPSTR szTail, int cbTail, LPCSTR szWord) {
    BOOL fQuote = FALSE;
    for (LPCSTR p = szWord; *p; ++p)
        if (*p == ' ' || *p == '\t') fQuote = TRUE;
    if (lstrlen(szTail) + lstrlen(szWord) + 4 >= cbTail) return FALSE;
    if (*szTail) lstrcat(szTail, " ");
    if (fQuote) lstrcat(szTail, "\"");
    lstrcat(szTail, szWord);
    if (fQuote) lstrcat(szTail, "\"");
    return TRUE;
}

}  // namespace

int RunProgramStarter(int argc, char** argv, LPCSTR szModule, LPCSTR szProduct) {
    DosWriteString("\nLoading, please wait....");
    char szTail[600] = "";
    // Its own full path where DOS gives one (3 and later), else its name.
    AppendWord(szTail, sizeof szTail, LOBYTE(DosGetVersion()) >= 3 && argc > 0 ? argv[0] : szModule);
    // An argument longer than the tail holds is left out, and said so.
    if (argc > 1 && !AppendWord(szTail, sizeof szTail, argv[1]))
        std::fprintf(stderr, "%s%s: its argument is too long to pass to WIN.COM (at most %d characters); left out\n",
                     isatty(2) ? "\n" : "", szModule, static_cast<int>(sizeof szTail) - 5 - lstrlen(szTail));
    DosExecReplace("WIN.COM", szTail);

    char szLine[100];
    wsprintf(szLine, "\rSorry, %s requires Microsoft Windows in order to run.", szProduct);
    DosWriteString(szLine);
    DosWriteString("\nIf you haven't installed Windows yet, please do so first.  If");
    DosWriteString("\nWindows has been installed, and you are having trouble running");
    wsprintf(szLine, "\nit, be sure that Windows and %s are in a directory which", szProduct);
    DosWriteString(szLine);
    DosWriteString("\nis in your search path.  For more information, check your DOS");
    DosWriteString("\nUser's Guide and your Windows User's Guide.");
    DosWriteString("\n");
    // WIN.COM's own word on why, after the message it would have broken.
    const qel::dos::ExecFailure& why = qel::dos::LastExecFailure();
    if (why.error == DOSERR_INVALID_FORMAT && !why.reason.empty()) std::fprintf(stderr, "%s\n", why.reason.c_str());
    return 1;
}
