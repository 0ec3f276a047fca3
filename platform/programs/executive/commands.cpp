// Run... and Load...: a command line typed, its program started through DOS
// normally or as an icon.
#include "platform/programs/executive/executive_internal.h"

#include "platform/dos/dos.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

char szCommandLine[128];

BOOL COMMANDDLGPROC(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowText(hDlg, lParam == SW_SHOWMINIMIZED ? "Load" : "Run");
        SendDlgItemMessage(hDlg, ID_COMMAND, EM_LIMITTEXT, sizeof szCommandLine - 1, 0);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            GetDlgItemText(hDlg, ID_COMMAND, szCommandLine, sizeof szCommandLine);
            EndDialog(hDlg, 1);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

void StartCommandLine(LPCSTR lpszLine, WORD wShow) {
    // The program is the first word (quotes may hold blanks); the rest is its tail.
    LPCSTR p = lpszLine;
    while (*p == ' ') ++p;
    if (!*p) return;
    char szProgram[128];
    int n = 0;
    if (*p == '"') {
        for (++p; *p && *p != '"' && n < 127; ++p) szProgram[n++] = *p;
        if (*p == '"') ++p;
    } else {
        for (; *p && *p != ' ' && n < 127; ++p) szProgram[n++] = *p;
    }
    szProgram[n] = 0;
    while (*p == ' ') ++p;
    if (WORD wError = DosExec(szProgram, p, wShow)) StartFailed(szProgram, wError);
}

void RunCommandLine(WORD wShow) {
    szCommandLine[0] = 0;
    if (DialogBoxParam(hInstExec, MAKEINTRESOURCE(DLG_COMMAND), IsIconic(hwndExec) ? 0 : hwndExec,
                       COMMANDDLGPROC, wShow) != 1)
        return;
    StartCommandLine(szCommandLine, wShow);
}
