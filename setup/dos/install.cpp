// SETUP's DOS face: the window system's SETUP when it can be had, else the
// text-mode installer from its introduction to its finish.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console/bios.h"
#include "platform/dos/dos.h"
#include "platform/dos/paths.h"
#include "platform/kernel/strings.h"
#include "setup/dos/dossetup.h"
#include "setup/setup.h"
#include "setup/files.h"

BOOL fDiskMade;

namespace {

char szText[4096];  // the screen being made

// What a step of the Setup Menu leads to.
enum MenuStep { BACK_TO_MENU, FINISH_DONE, FINISH_ERROR };

// A screen of text followed by a key table, its key chosen.
char TableScreen(LPCSTR szBody, const KeyTable& table) {
    lstrcpyn(szText, szBody, sizeof szText);
    AppendKeyTable(szText, sizeof szText, table);
    ShowScreen(szText);
    char szKeys[8];
    int n = 0;
    for (int i = 0; i < table.nRows; ++i) szKeys[n++] = table.aRows[i].chKey;
    szKeys[n] = 0;
    return KeyChoice(szKeys, table.chDefault);
}

int Finish(int nCode, BOOL fHardDisk) {
    if (nCode != DOSSETUP_DONE) {
        ShowScreen(szNotSetUp);
        return nCode;
    }
    lstrcpy(szText, szSetUp);
    if (fHardDisk) {
        // Left in the Corvane directory, as far as DOS goes; the host's
        // shell keeps its own, so the screen names the directory.
        if (szInstallDir[0] && szInstallDir[1] == ':') {
            char ch = szInstallDir[0];
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            DosSelectDisk(ch - 'A');
        }
        char szDir[INSTALLDIR_LIMIT + 1];
        lstrcpyn(szDir, szInstallDir, sizeof szDir);
    StripClosingBackslash(szDir);
        DosChangeDir(szDir);
        lstrcat(szText, szHardDiskDone);
        std::string host;
        WORD wError = 0;
        if (qel::dos::DosToHostPath(szDir, host, wError, true)) {
            char szLine[400];
            wsprintf(szLine, szInstalledIn, host.c_str());
            if (lstrlen(szText) + lstrlen(szLine) < static_cast<int>(sizeof szText)) lstrcat(szText, szLine);
        }
    } else {
        lstrcat(szText, szFloppyDone);
    }
    ShowScreen(szText);
    return nCode;
}

int HardDiskSetup() {
    ShowScreen(szDirectoryText);
    for (;;) {
        if (!InputInstallDir()) return Finish(DOSSETUP_QUIT, FALSE);
        if (MakeInstallDir()) break;
        ShowScreen(szNoDirectoryText);
    }
    switch (CopyDosFiles(szInstallDir, ktContinueQuit)) {
    case DOSCOPY_DONE: return Finish(DOSSETUP_DONE, TRUE);
    case DOSCOPY_ERROR: return Finish(DOSSETUP_ERROR, FALSE);
    default: return Finish(DOSSETUP_QUIT, FALSE);
    }
}

// F: FORMAT.COM of the DOS disk in A:, run through the command interpreter.
MenuStep FormatDisk() {
    for (;;) {
        if (!DiskPrompt(szFormatText, szFormatTitle, szFormatSubtitle, ktContinueMenu)) return BACK_TO_MENU;
        const BOOL fThere = DosFileExists("A:\\FORMAT.COM");
        // A drive error says what it is before the disk is judged, so that
        // it is neither mistaken for the wrong disk nor left for later.
        if (ReportCriticalError()) return FINISH_ERROR;
        if (fThere) break;
        Report(szNotDosDisk);
    }
    ClearScreen();
    BiosSetCursor(0, 0);
    int nExit = 0;
    if (DosCommand("A:\\FORMAT.COM B:", &nExit) != 0) {
        char szLine[64];
        wsprintf(szLine, szCantRun, static_cast<LPCSTR>("A:\\FORMAT.COM"));
        Report(szLine);
    }
    return BACK_TO_MENU;
}

// S: the six files on a blank formatted disk in B:.
MenuStep SetUpProgramDisk() {
    if (!DiskPrompt(szBlankDiskText, szBlankDiskTitle, szBlankDiskSubtitle, ktContinueMenu)) return BACK_TO_MENU;
    switch (CopyDosFiles("B:\\", ktContinueMenu)) {
    case DOSCOPY_DONE: break;
    case DOSCOPY_ERROR: return FINISH_ERROR;
    default: return BACK_TO_MENU;
    }
    if (TableScreen(szDiskReady, ktContinueQuit) == 'Q') return FINISH_DONE;
    fDiskMade = TRUE;
    return BACK_TO_MENU;
}

int SetupMenu() {
    for (;;) {
        lstrcpy(szText, szSetupMenuTitle);
        AppendKeyTable(szText, sizeof szText, ktSetupMenu);
        lstrcat(szText, szSetupMenuNote);
        ShowScreen(szText);
        MenuStep step = BACK_TO_MENU;
        switch (KeyChoice("FSQ", ktSetupMenu.chDefault)) {
        case 'F': step = FormatDisk(); break;
        case 'S': step = SetUpProgramDisk(); break;
        default: return Finish(fDiskMade ? DOSSETUP_DONE : DOSSETUP_QUIT, FALSE);
        }
        if (step == FINISH_DONE) return Finish(DOSSETUP_DONE, FALSE);
        if (step == FINISH_ERROR) return Finish(DOSSETUP_ERROR, FALSE);
    }
}

}  // namespace

int DosSetupMain(int, char**) {
    lstrcpy(szInstallDir, "C:\\WINDOWS\\CORVANE");
    fDiskMade = FALSE;
    DosWriteString(szLoading);
    // The window system's SETUP, when it can be had; this returns only when not.
    if (DosExecReplace("WIN.COM", "SETUP.EXE") == DOSERR_INVALID_FORMAT) {
        const qel::dos::ExecFailure& why = qel::dos::LastExecFailure();
        // On a terminal after the loading line, which the first screen clears.
        if (!why.reason.empty()) std::fprintf(stderr, "%s%s\n", isatty(2) ? "\n" : "", why.reason.c_str());
    }

    UseProgramDirectoryAsDriveA();
    // The proposed directory lies in the Windows directory, there once asked for.
    char szWindows[INSTALLDIR_LIMIT + 1];
    GetWindowsDirectory(szWindows, sizeof szWindows);
    // From here on a critical error asks nothing: the operation fails and
    // the next check reports it.
    fCriticalError = FALSE;
    DosSetCriticalHandler(CriticalHandler);

    if (TableScreen(szIntro, ktContinueQuit) == 'Q') return Finish(DOSSETUP_QUIT, FALSE);
    switch (TableScreen(szDiskTypeText, ktDiskType)) {
    case 'H': return HardDiskSetup();
    case 'F': return SetupMenu();
    default: return Finish(DOSSETUP_QUIT, FALSE);
    }
}
