// RunItem: a program item of the folder shown is run in its own drive and
// directory, with the file the user chooses for it, and the shell goes back
// to where it was.
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "launch/launch.h"
#include "launch/launch_internal.h"
#include "platform/dos/dos.h"
#include "platform/kernel/strings.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/launch/launch_resources.h"
#include "store/folderlock.h"
#include "store/store.h"

WORD LaunchShow;
char szChosenFile[100];

void SelectDrive(char chDrive) { DosSelectDisk(chDrive - 'A'); }

void CurrentDosDir(LPSTR lpOut, int cbOut) {
    char szDir[MAX_HOST_DIR] = "";
    DosGetCurrentDirEx(0, szDir, sizeof szDir);
    if (cbOut < 4) {
        if (cbOut > 0) lpOut[0] = 0;
        return;
    }
    lpOut[0] = static_cast<char>('A' + DosGetCurrentDisk());
    lpOut[1] = ':';
    lpOut[2] = '\\';
    lstrcpyn(lpOut + 3, szDir, cbOut - 3);
}

namespace {

// Each drive keeps a current directory of its own. The item's directory on
// another drive, or the file chooser's walk, would change it for good;
// the launch puts back every drive's, not only the current one's.
struct DriveDirs {
    char asz[26][MAX_HOST_DIR];
    BOOL af[26];
};

void SaveDriveDirs(DriveDirs* p) {
    for (int i = 0; i < 26; ++i) p->af[i] = DosGetCurrentDirEx(i + 1, p->asz[i], sizeof p->asz[i]) == 0;
}

void RestoreDriveDirs(const DriveDirs* p) {
    for (int i = 0; i < 26; ++i) {
        char szNow[MAX_HOST_DIR];
        if (!p->af[i] || DosGetCurrentDirEx(i + 1, szNow, sizeof szNow) != 0) continue;
        if (lstrcmp(szNow, p->asz[i]) == 0) continue;
        char szPath[MAX_HOST_DIR + 4] = {static_cast<char>('A' + i), ':', '\\'};
        lstrcpyn(szPath + 3, p->asz[i], MAX_HOST_DIR);
        DosChangeDir(szPath);
    }
}

}  // namespace

void RunItem(WORD wIndex, BOOL fShift, BOOL fCtrl) {
    // The item's texts are copied out and the folder unlocked again, so that
    // nothing stays locked while the file chooser or a message shows.
    ItemSnapshot s;
    {
        FolderLock dir(hCurDir);
        if (!dir) {
            LaunchLockError("RunItem -- can't lock fprDir");
            return;
        }
        if (!dir.Snapshot(wIndex, &s)) return;
    }
    char szProgram[100], szParams[256], szDirectory[100], szPrompt[100], szFiles[100], szName[100];
    lstrcpyn(szProgram, s.text[F_PROGRAM].c_str(), sizeof szProgram);
    lstrcpyn(szParams, s.text[F_PARAMS].c_str(), sizeof szParams);
    lstrcpyn(szDirectory, s.text[F_DIRECTORY].c_str(), sizeof szDirectory);
    lstrcpyn(szPrompt, s.text[F_PROMPT].c_str(), sizeof szPrompt);
    lstrcpyn(szFiles, s.text[F_FILES].c_str(), sizeof szFiles);
    lstrcpyn(szName, s.Name().c_str(), sizeof szName);

    // Where the shell is now: its drive, and the directory of every drive
    // (in full: a directory deeper than the buffers the menu uses would
    // otherwise come back cut).
    const char chCurDrive = static_cast<char>('A' + DosGetCurrentDisk());
    DriveDirs dd;
    SaveDriveDirs(&dd);

    // The item's drive and directory.
    char szBuf[100];
    lstrcpyn(szBuf, szDirectory, sizeof szBuf);
    BOOL fGo = TRUE;
    if (szBuf[0]) {
        if (szBuf[1] == ':') SelectDrive(qel::ansi::ToUpper(szBuf[0]));
        if (const WORD wError = DosChangeDir(szBuf)) {
            ReportMissingDirectory(szName, szBuf, wError);
            UnhiliteItem(wIndex, TRUE);
            LaunchMessage(IDS_COULDNTFINDDIR, szBuf, MB_OK);
            fGo = FALSE;
        }
    }

    // The file, when the item asks for one.
    if (fGo) {
        szChosenFile[0] = 0;
        if (s.item.dwFlags & ITEM_ASKFILE) {
            if (szPrompt[0]) lstrcpyn(szBuf, szPrompt, sizeof szBuf);
            else DefaultHeading(szName, szBuf);
            HiliteItem(wIndex);
            const int nResult = OpenFileDialog(hwndMain, szBuf, szFiles, TRUE);
            UnhiliteItem(wIndex, TRUE);
            if (nResult != 1) fGo = FALSE;
        }
    }

    if (fGo) {
        // The command tail, with the chosen file as the host names it.
        char szChosen[100];
        ChosenFileForTail(szParams, szChosenFile, szChosen);
        BuildCommandTail(szParams, szChosen, szBuf);
        // The show value; beside the shell needs the shell out of the zoom.
        if (!fShift && fCtrl) LeaveZoom();
        LaunchShow = ShowValueFor(fShift, fCtrl, !fEditor, CfgGlobals.dwFlags, wWinVersion, hwndMain);
        // RunProgram's start, which tells nothing on screen; standard error
        // says why.
        if (StartProgram(szProgram, szBuf, LaunchShow)) ReportNotStarted(szName, szProgram);
    }

    // Back where the shell was, whatever happened.
    RestoreDriveDirs(&dd);
    SelectDrive(chCurDrive);

    // The row shows plain again.
    RepaintItemRow(wIndex, FALSE);
}
