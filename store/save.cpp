// Saving: the whole menu is written into a new file beside the one it
// replaces; folders never opened are read from the current file meanwhile.
// Only when the new file is whole on the disk does it take the name.
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"
#include "resources/store/store_resources.h"
#include "store/dlgsave.h"
#include "store/fields.h"
#include "store/folderlock.h"
#include "store/hostfile.h"
#include "store/store.h"
#include "store/store_internal.h"

char szSaveName[100];
OFSTRUCT ofSave;
BOOL fSameFile = FALSE;
DWORD dwWritePos = 0;
BOOL fWriteError = FALSE;
BOOL fModified = FALSE;


static HWND SaveOwner() {
    HWND h = storeHooks.ListWindow ? storeHooks.ListWindow() : 0;
    if (!h && storeHooks.MainWindow) h = storeHooks.MainWindow();
    return h;
}

static void SaveMessage(WORD wString) { StoreMessage(SaveOwner(), wString, MB_OK); }

DWORD WriteBlock(HFILE hFile, const void* lpData, DWORD dwSize) {
    DWORD dwPos = dwWritePos;
    if (_llseek(hFile, static_cast<LONG>(dwPos), 0) != HFILE_ERROR) {
        dwWritePos += dwSize;
        auto* lp = static_cast<const char*>(lpData);
        DWORD dwLeft = dwSize;
        while (dwLeft > 0) {
            WORD chunk = dwLeft > 0x8000 ? 0x8000 : static_cast<WORD>(dwLeft);
            WORD put = _lwrite(hFile, lp, chunk);
            if (put != chunk) break;
            lp += chunk;
            dwLeft -= chunk;
        }
        if (dwLeft == 0) return dwPos;
    }
    fWriteError = TRUE;
    StoreMessage(GetFocus(), IDS_DISKFULL, MB_OK);
    return 0;
}

DWORD WriteMenu(HFILE hFile, HANDLE hOwner, HANDLE& h, DWORD dwPos) {
    if (!h) {
        h = LoadMenu(hOwner, dwPos);
        if (!h) return 0;
    }
    FolderLock dir(h);
    if (!dir) {
        LockError("WriteMenu -- fprDir Lock Error");
        return 0;
    }
    MenuData* fprM = dir.Menu();
    if (!fprM) {
        LockError("WriteMenu -- fprMenu Lock Error");
        return 0;
    }
    const WORD n = dir->wItemCount;
    for (WORD i = 0; i < n; ++i) {
        if (!IsFolderItem(fprM->items[i])) continue;
        DWORD dw = WriteMenu(hFile, h, dir->entries[i].hSubDir, fprM->items[i].dwSubDirPos);
        // A folder that could not be written keeps its old position, so
        // that a later save can still find it in the current file.
        if (!dw) return 0;
        fprM->items[i].dwSubDirPos = dw;
    }
    // Strings and icons are locked only while they are written.
    LPSTR lpSS = dir.Strings();
    if (!lpSS) {
        LockError("WriteMenu -- lpSS Lock Error");
        return 0;
    }
    DWORD dwSS = WriteBlock(hFile, lpSS, fprM->wSSSize);
    dir.UnlockStrings();
    if (!dwSS) return 0;
    fprM->dwSSPos = dwSS;
    for (WORD i = 0; i < n; ++i) {
        if (!dir->entries[i].hIcon) continue;
        ICONBLOCK* lpIcon = dir.Icon(i);
        if (!lpIcon) {
            LockError("WriteMenu -- lpIcon Lock Error");
            return 0;
        }
        DWORD dw = WriteBlock(hFile, lpIcon, ICON_SIZE);
        dir.UnlockIcon(i);
        if (!dw) return 0;
        fprM->items[i].dwIconPos = dw;
    }
    return WriteBlock(hFile, fprM, MenuDataSize(n));
}

int RunSaveAsDialog() {
    if (storeHooks.SaveAsDialog) return storeHooks.SaveAsDialog();
    return RunStandardSaveAsDialog();
}

BOOL SaveConfig() {
    if (!RunSaveAsDialog()) return FALSE;
    BeginStoreWait();

    // A save over the current file keeps the current file's own name,
    // whichever name the user typed for it.
    if (fSameFile) {
        lstrcpyn(szSaveName, szCfgName, sizeof szSaveName);
        ofSave = ofCfg;
    }
    // The current file stays where it is, the source of unopened folders,
    // until the new file takes its place; the new file is written under a
    // temporary name beside the one it replaces, so that a failure, a full
    // disk or a crash leaves the old file whole.
    OpenMenuFile();
    OFSTRUCT ofNew{};
    HFILE hNew = DosCreateReplacement(fSameFile ? ofCfg.szPathName : szSaveName, "CRV", &ofNew);
    if (hNew == HFILE_ERROR) {
        SaveMessage(IDS_CANTSAVESPECIFIED);
        CloseMenuFile();
        EndStoreWait();
        return FALSE;
    }

    fWriteError = FALSE;
    dwWritePos = 0;
    DWORD dwTop = 0;
    BOOL fOk = FALSE;
    WriteBlock(hNew, &CfgGlobals, sizeof CfgGlobals);
    if (!fWriteError) {
        dwTop = WriteMenu(hNew, 0, hRootDir, CfgGlobals.dwTopDir);
        if (dwTop) {
            dwWritePos = 4;
            WriteBlock(hNew, &dwTop, sizeof dwTop);
            // On disk before it replaces anything: a failed commit is a
            // full disk.
            if (!fWriteError && !CommitFile(hNew)) {
                fWriteError = TRUE;
                StoreMessage(GetFocus(), IDS_DISKFULL, MB_OK);
            }
            fOk = !fWriteError;
        }
    }

    if (!fOk) {
        DosDiscardReplacement(hNew);
        EndStoreWait();
        CloseMenuFile();
        fWriteError = FALSE;
        SaveMessage(IDS_CANTSAVE);
        return FALSE;
    }

    if (WORD wErr = DosReplaceTarget(hNew)) {
        DosDiscardReplacement(hNew);
        EndStoreWait();
        CloseMenuFile();
        char szCaption[16];
        wsprintf(szCaption, " %d ", static_cast<int>(wErr));
        char szText[128];
        LoadStoreString(IDS_CANTRENAMETEMP, szText, sizeof szText);
        MessageBox(SaveOwner(), szText, szCaption, MB_OK);
        return FALSE;
    }

    // The new file is the current one; the old one (in a same-file save
    // no longer under any name) is closed.
    CfgGlobals.dwTopDir = dwTop;
    lstrcpyn(szCfgName, szSaveName, sizeof szCfgName);
    if (hCfgFile && hCfgFile != hNew) _lclose(hCfgFile);
    hCfgFile = hNew;
    ofCfg = ofNew;
    wOpenCount = 1;  // balanced by the CloseMenuFile below
    fRemovable = IsRemovableDrive(ofCfg.szPathName[0]);

    EndStoreWait();
    CloseMenuFile();
    fModified = FALSE;
    return TRUE;
}

int AskSaveChanges() {
    if (!fModified) return IDNO;
    char sz[128];
    LoadStoreString(IDS_SAVECHANGES, sz, sizeof sz);
    HWND hwndMain = storeHooks.MainWindow ? storeHooks.MainWindow() : 0;
    int answer = MessageBox(hwndMain, sz, "Tessmar", MB_YESNOCANCEL);
    if (answer == IDYES) return SaveConfig() ? IDYES : IDCANCEL;
    return answer == IDNO ? IDNO : IDCANCEL;
}
