// RunItem: a program item of the folder shown is run in its own drive and
// directory, with the file the user chooses for it, and the shell goes back
// to where it was.
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "launch/launch.h"
#include "launch/launch_internal.h"
#include "platform/dos/dos.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/launch/launch_resources.h"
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

// The row of the item, invalidated (erasing) and, when asked, painted at once.
void RefreshRow(WORD wIndex, BOOL fUpdate) {
    if (!hwndList || wIndex >= MAX_ITEMS) return;
    InvalidateRect(hwndList, &aItemRows[wIndex].rcHit, TRUE);
    if (fUpdate) {
        UpdateWindow(hwndMain);
        UpdateWindow(hwndList);
    }
}

// What a launch reads of its item, copied while the folder is locked.
struct ItemTexts {
    DWORD dwFlags;
    char szProgram[100];
    char szParams[256];
    char szDirectory[100];
    char szPrompt[100];
    char szFiles[100];
    char szName[100];
};

BOOL ReadItem(WORD wIndex, ItemTexts* pt) {
    auto* fprDir = hCurDir ? reinterpret_cast<DirRec*>(GlobalLock(hCurDir)) : nullptr;
    if (!fprDir) {
        LaunchLockError("RunItem -- can't lock fprDir");
        return FALSE;
    }
    MenuData* fprM = LockDirMenu(fprDir);
    LPSTR lpSS = fprM ? LockDirStrings(fprDir) : nullptr;
    BOOL fOk = FALSE;
    if (lpSS && wIndex < fprDir->wItemCount && wIndex < fprM->wItemCount) {
        const MenuItem item = fprM->items[wIndex];
        const WORD w = fprDir->wSSSize;
        pt->dwFlags = item.dwFlags;
        lstrcpyn(pt->szProgram, SSString(lpSS, w, item.wProgram), sizeof pt->szProgram);
        lstrcpyn(pt->szParams, SSString(lpSS, w, item.wParams), sizeof pt->szParams);
        lstrcpyn(pt->szDirectory, SSString(lpSS, w, item.wDirectory), sizeof pt->szDirectory);
        lstrcpyn(pt->szPrompt, SSString(lpSS, w, item.wPrompt), sizeof pt->szPrompt);
        lstrcpyn(pt->szFiles, SSString(lpSS, w, item.wFiles), sizeof pt->szFiles);
        lstrcpyn(pt->szName, SSString(lpSS, w, item.wName), sizeof pt->szName);
        fOk = TRUE;
    }
    if (lpSS) UnlockDirStrings(fprDir);
    if (fprM) UnlockDirMenu(fprDir);
    GlobalUnlock(hCurDir);
    return fOk;
}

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
    ItemTexts it{};
    if (!ReadItem(wIndex, &it)) return;

    // Where the shell is now: its drive, and the directory of every drive
    // (in full: a directory deeper than the buffers the menu uses would
    // otherwise come back cut).
    const char chCurDrive = static_cast<char>('A' + DosGetCurrentDisk());
    DriveDirs dd;
    SaveDriveDirs(&dd);

    // The item's drive and directory.
    char szBuf[100];
    lstrcpyn(szBuf, it.szDirectory, sizeof szBuf);
    BOOL fGo = TRUE;
    if (szBuf[0]) {
        if (szBuf[1] == ':') SelectDrive(qel::ansi::ToUpper(szBuf[0]));
        if (DosChangeDir(szBuf) != 0) {
            if (!fEditor) {
                fHilite = FALSE;
                RefreshRow(wIndex, TRUE);
            }
            LaunchMessage(IDS_COULDNTFINDDIR, szBuf, MB_OK);
            fGo = FALSE;
        }
    }

    // The file, when the item asks for one.
    if (fGo) {
        szChosenFile[0] = 0;
        if (it.dwFlags & ITEM_ASKFILE) {
            if (it.szPrompt[0]) lstrcpyn(szBuf, it.szPrompt, sizeof szBuf);
            else DefaultHeading(it.szName, szBuf);
            fHilite = TRUE;
            wHiliteItem = wIndex;
            const int nResult = OpenFileDialog(hwndMain, szBuf, it.szFiles, TRUE);
            if (!fEditor) {
                fHilite = FALSE;
                RefreshRow(wIndex, TRUE);
            }
            if (nResult != 1) fGo = FALSE;
        }
    }

    if (fGo) {
        // The command tail.
        BuildCommandTail(it.szParams, szChosenFile, szBuf);
        // The show value; beside the shell needs the shell out of the zoom.
        if (!fShift && fCtrl && wWindowState == 2) {
            wWindowState = 0;
            SendMessage(hwndMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        }
        LaunchShow = ShowValueFor(fShift, fCtrl, !fEditor, CfgGlobals.dwFlags, wWinVersion, hwndMain);
        RunProgram(it.szProgram, szBuf, LaunchShow);
    }

    // Back where the shell was, whatever happened.
    RestoreDriveDirs(&dd);
    SelectDrive(chCurDrive);

    // The row shows plain again.
    RefreshRow(wIndex, FALSE);
}
