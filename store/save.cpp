// Saving: the whole menu is written into a new file; folders never opened
// are read from the current file meanwhile. A save over the current file
// first moves the current file to a temporary name beside it.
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

// Reopens the current file for reading and writing, counted once.
static void ReopenCurrent() {
    if (hCfgFile) _lclose(hCfgFile);
    HFILE h = OpenFile(ofCfg.szPathName, &ofCfg, OF_REOPEN | OF_READWRITE);
    hCfgFile = h == HFILE_ERROR ? 0 : h;
    wOpenCount = hCfgFile ? 1 : 0;
}

// The old file under its name again after a failed same-file save. If that
// is refused, the temporary file stays the current file so that the menu
// it holds is neither lost nor overwritten by the next save.
static void PutBackOld(LPCSTR szTemp) {
    if (hCfgFile) _lclose(hCfgFile);
    hCfgFile = 0;
    if (DosRenameNoReplace(szTemp, ofCfg.szPathName) == 0) {
        ReopenCurrent();
        return;
    }
    SaveMessage(IDS_CANTRENAMETEMP);
    OFSTRUCT of{};
    HFILE h = OpenFile(szTemp, &of, OF_READWRITE);
    if (h != HFILE_ERROR) {
        hCfgFile = h;
        wOpenCount = 1;
        ofCfg = of;
        lstrcpyn(szCfgName, of.szPathName, sizeof szCfgName);
    }
}

int RunSaveAsDialog() {
    if (storeHooks.SaveAsDialog) return storeHooks.SaveAsDialog();
    return RunStandardSaveAsDialog();
}

BOOL SaveConfig() {
    if (!RunSaveAsDialog()) return FALSE;
    BeginStoreWait();

    char szTemp[128] = "";
    if (fSameFile) {
        if (!MakeTempNameBeside(ofCfg.szPathName, "CRV", szTemp, sizeof szTemp)) {
            SaveMessage(IDS_CANTRENAMETEMP);
            EndStoreWait();
            return FALSE;
        }
        if (hCfgFile) _lclose(hCfgFile);
        hCfgFile = 0;
        wOpenCount = 0;
        if (DosRenameNoReplace(ofCfg.szPathName, szTemp) != 0) {
            SaveMessage(IDS_CANTRENAMETEMP);
            ReopenCurrent();
            CloseMenuFile();
            EndStoreWait();
            return FALSE;
        }
        OFSTRUCT ofTemp{};
        HFILE h = OpenFile(szTemp, &ofTemp, OF_READ);
        if (h == HFILE_ERROR) {
            SaveMessage(IDS_CANTRENAMETEMP);
            PutBackOld(szTemp);
            CloseMenuFile();
            EndStoreWait();
            return FALSE;
        }
        hCfgFile = h;
        wOpenCount = 1;
        // The new file takes the current file's own place, whichever name
        // the user typed for it.
        lstrcpyn(szSaveName, szCfgName, sizeof szSaveName);
        ofSave = ofCfg;
    } else {
        OpenMenuFile();
    }

    OFSTRUCT ofNew{};
    HFILE hNew = OpenFile(fSameFile ? ofCfg.szPathName : szSaveName, &ofNew, OF_CREATE | OF_READWRITE);
    if (hNew == HFILE_ERROR) {
        SaveMessage(IDS_CANTSAVESPECIFIED);
        if (fSameFile) PutBackOld(szTemp);
        CloseMenuFile();
        EndStoreWait();
        return FALSE;
    }

    // The new file gets the permission bits of the one it replaces, so that a
    // menu only its owner could read stays so. Where that is refused the new
    // file keeps what it got.
    if (fSameFile) DosCopyFileMode(szTemp, ofNew.szPathName);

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
            // On disk before the old file goes: a failed commit is a full disk.
            if (!fWriteError && !CommitFile(hNew)) {
                fWriteError = TRUE;
                StoreMessage(GetFocus(), IDS_DISKFULL, MB_OK);
            }
            fOk = !fWriteError;
        }
    }

    if (!fOk) {
        if (fSameFile && hCfgFile) _lclose(hCfgFile);
        if (fSameFile) hCfgFile = 0;
        _lclose(hNew);
        DosDelete(ofNew.szPathName);
        if (fSameFile) PutBackOld(szTemp);
        EndStoreWait();
        CloseMenuFile();
        fWriteError = FALSE;
        SaveMessage(IDS_CANTSAVE);
        return FALSE;
    }

    CfgGlobals.dwTopDir = dwTop;
    if (!fSameFile) lstrcpyn(szCfgName, szSaveName, sizeof szCfgName);
    if (hCfgFile && hCfgFile != hNew) _lclose(hCfgFile);
    hCfgFile = hNew;
    ofCfg = ofNew;
    if (!fSameFile) wOpenCount = 1;  // balanced by the CloseMenuFile below
    fRemovable = IsRemovableDrive(ofCfg.szPathName[0]);

    BOOL fSaved = TRUE;
    if (fSameFile) {
        // The new file holds the name, so the temporary file cannot take it
        // back and is removed. Should the name be free (the new file gone),
        // the old file returns under it and the save has failed.
        WORD wErr = DosRenameNoReplace(szTemp, ofCfg.szPathName);
        if (wErr == 0) {
            ReopenCurrent();
            SaveMessage(IDS_CANTSAVE);
            fSaved = FALSE;
        } else if (wErr == DOSERR_ACCESS_DENIED) {
            DosDelete(szTemp);
        } else {
            char szCaption[16];
            wsprintf(szCaption, " %d ", static_cast<int>(wErr));
            char szText[128];
            LoadStoreString(IDS_CANTRENAMETEMP, szText, sizeof szText);
            MessageBox(SaveOwner(), szText, szCaption, MB_OK);
        }
    }

    EndStoreWait();
    CloseMenuFile();
    if (fSaved) fModified = FALSE;
    return fSaved;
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
