// The menu tree in memory: the counted open of the configuration file, the
// blocks read from it on demand, loading and freeing folders, and the
// messages for exhausted memory and failed locks.
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"
#include "resources/store/store_resources.h"
#include "store/hostfile.h"
#include "store/store.h"
#include "store/store_internal.h"

BOOL fEditor = FALSE;
char szProduct[16] = "Corvane";
StoreFrameLink storeFrame;

CFGGLOBALS CfgGlobals;
HANDLE hRootDir = 0;
HANDLE hCurDir = 0;
char szCfgName[100];
OFSTRUCT ofCfg;
HFILE hCfgFile = 0;
BOOL fRemovable = FALSE;
WORD wOpenCount = 0;

HINSTANCE hStoreInst = 0;
static char szOutOfMemory[128] = "Insufficient memory.  Close other applications and try again.";

void StoreStartup(HINSTANCE hInst, BOOL fEditorProgram) {
    hStoreInst = hInst;
    fEditor = fEditorProgram;
    lstrcpy(szProduct, fEditor ? "Tessmar" : "Corvane");
    char sz[128];
    if (LoadString(hInst, IDS_OUTOFMEMORY, sz, sizeof sz) > 0) lstrcpy(szOutOfMemory, sz);
}

WORD DataBlockFlags() {
    return fEditor ? (GMEM_MOVEABLE | GMEM_ZEROINIT)
                   : (GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DISCARDABLE);
}

HWND MessageOwner() {
    HWND h = storeFrame.MainWindow ? storeFrame.MainWindow() : 0;
    return h ? h : GetFocus();
}

void StoreMessage(HWND hwndOwner, WORD wString, WORD wType) {
    char sz[256];
    if (LoadString(hStoreInst, wString, sz, sizeof sz) == 0) {
        // Resources are registered by the programs; the table is ours anyway.
        sz[0] = 0;
        for (const auto& s : StoreStrings())
            if (s.id == wString) lstrcpyn(sz, s.text, sizeof sz);
    }
    MessageBox(hwndOwner, sz, szProduct, wType);
}

void MemoryError(WORD wCode, DWORD dwSize) {
    if (wCode == 0) {
        MessageBox(GetFocus(), szOutOfMemory, szProduct, MB_OK);
        return;
    }
    char szCaption[64];
    wsprintf(szCaption, "%s (%d %ld)", szProduct, static_cast<int>(wCode), static_cast<LONG>(dwSize));
    MessageBox(GetFocus(), szOutOfMemory, szCaption, MB_OK);
}

void LockError(LPCSTR szWhat) { MessageBox(MessageOwner(), szWhat, szProduct, MB_OK); }

// ---- The open file ---------------------------------------------------------------------

static void CloseCfgHandle() {
    if (hCfgFile) _lclose(hCfgFile);
    hCfgFile = 0;
}

WORD OpenMenuFile() {
    if (szCfgName[0] == 0) {
        CloseCfgHandle();
        wOpenCount = 0;
        return 0;
    }
    if (wOpenCount > 0 || !fRemovable) return wOpenCount++;
    // A floppy: ask for the disk until it is there or the user gives up; a
    // refused prompt leaves the file closed and the reads fail.
    HFILE h = HFILE_ERROR;
    for (int tries = 0; tries < 16 && h == HFILE_ERROR; ++tries) {
        h = OpenCfgFile(szCfgName, &ofCfg, OF_REOPEN | OF_PROMPT);
        if (h == HFILE_ERROR && ofCfg.nErrCode == DOSERR_CANCELLED) break;
    }
    hCfgFile = h == HFILE_ERROR ? 0 : h;
    wOpenCount = 1;
    return 1;
}

void CloseMenuFile() {
    if (szCfgName[0] == 0) {
        CloseCfgHandle();
        wOpenCount = 0;
        return;
    }
    if (wOpenCount > 0) --wOpenCount;
    if (wOpenCount > 0) return;
    if (fRemovable) CloseCfgHandle();
}

BOOL IsRemovableDrive(char chDrive) {
    if (LOBYTE(DosGetVersion()) < 3) return TRUE;
    int drive = qel::ansi::ToUpper(chDrive) - 'A' + 1;
    return DosIoctlIsRemovable(drive) == 0;
}

// Reads dwSize bytes at dwPos into lp; what the file lacks stays zero.
// FALSE when no file is open although one is current (the floppy was not
// inserted): the caller must not take zeros for the folder.
BOOL ReadAt(LPSTR lp, DWORD dwPos, DWORD dwSize) {
    if (szCfgName[0] != 0 && hCfgFile == 0) return FALSE;
    if (hCfgFile == 0) return TRUE;
    if (_llseek(hCfgFile, static_cast<LONG>(dwPos), 0) == HFILE_ERROR) return TRUE;
    while (dwSize > 0) {
        WORD chunk = dwSize > 0x8000 ? 0x8000 : static_cast<WORD>(dwSize);
        WORD got = _lread(hCfgFile, lp, chunk);
        if (got == 0 || got == 0xFFFF) break;
        lp += got;
        dwSize -= got;
    }
    return TRUE;
}

HANDLE ReadBlock(HANDLE h, DWORD dwPos, DWORD dwSize) {
    // One byte more than asked, left zero: a string that lacks its zero in
    // a damaged file still ends inside the block.
    HANDLE hNew = h ? GlobalReAlloc(h, dwSize + 1, GMEM_MOVEABLE | GMEM_ZEROINIT)
                    : GlobalAlloc(DataBlockFlags(), dwSize + 1);
    if (!hNew) {
        MemoryError(120, dwSize);
        return 0;
    }
    LPSTR lp = GlobalLock(hNew);
    if (!lp) {
        LockError("ReadBlock -- Lock failed!");
        if (!h) GlobalFree(hNew);
        return 0;
    }
    std::memset(lp, 0, dwSize + 1);
    OpenMenuFile();
    BOOL fRead = ReadAt(lp, dwPos, dwSize);
    CloseMenuFile();
    GlobalUnlock(hNew);
    if (!fRead) {
        StoreMessage(MessageOwner(), IDS_CANTOPENCFG, MB_OK);
        if (h) GlobalDiscard(hNew);
        else GlobalFree(hNew);
        return 0;
    }
    return hNew;
}

LPSTR LockOrLoadEx(HANDLE& h, DWORD dwPos, DWORD dwSize, BOOL* pfRead) {
    if (pfRead) *pfRead = FALSE;
    if (h == 0 || (GlobalFlags(h) & GMEM_DISCARDED)) {
        HANDLE hNew = ReadBlock(h, dwPos, dwSize);
        if (!hNew) return nullptr;
        h = hNew;
        if (pfRead) *pfRead = TRUE;
    }
    return GlobalLock(h);
}

LPSTR LockOrLoad(HANDLE& h, DWORD dwPos, DWORD dwSize) { return LockOrLoadEx(h, dwPos, dwSize, nullptr); }

// A MenuData read from a file: header and items agree with the record, and
// every string offset lies inside the string space.
static void RepairMenuData(DirRec* fprDir, MenuData* fprM) {
    WORD wSize = fprDir->wSSSize;
    fprM->wItemCount = fprDir->wItemCount;
    fprM->wSSSize = wSize;
    if (fprM->wTitle >= wSize) fprM->wTitle = 0;
    // Records are packed: fields go through memcpy, never a WORD pointer.
    static constexpr std::size_t kAll[] = {offsetof(MenuItem, wName),   offsetof(MenuItem, wDescription),
                                           offsetof(MenuItem, wHelp),   offsetof(MenuItem, wPrompt),
                                           offsetof(MenuItem, wFiles),  offsetof(MenuItem, wDirectory),
                                           offsetof(MenuItem, wPassword)};
    static constexpr std::size_t kProgram[] = {offsetof(MenuItem, wProgram), offsetof(MenuItem, wParams)};
    auto fix = [wSize](MenuItem& it, std::size_t off) {
        WORD w;
        std::memcpy(&w, reinterpret_cast<char*>(&it) + off, sizeof w);
        if (w >= wSize) std::memset(reinterpret_cast<char*>(&it) + off, 0, sizeof w);
    };
    for (WORD i = 0; i < fprDir->wItemCount; ++i) {
        MenuItem& it = fprM->items[i];
        DWORD dwFlags;
        std::memcpy(&dwFlags, &it.dwFlags, sizeof dwFlags);
        if (!(dwFlags & ITEM_FOLDER))
            for (std::size_t off : kProgram) fix(it, off);
        for (std::size_t off : kAll) fix(it, off);
    }
}

MenuData* LockDirMenu(DirRec* fprDir) {
    BOOL fRead;
    auto* fprM = reinterpret_cast<MenuData*>(LockOrLoadEx(
        fprDir->hMenuData, fprDir->dwMenuDataPos, MenuDataSize(fprDir->wItemCount), &fRead));
    if (fprM && fRead) RepairMenuData(fprDir, fprM);
    return fprM;
}

LPSTR LockDirStrings(DirRec* fprDir) { return LockOrLoad(fprDir->hSS, fprDir->dwSSPos, fprDir->wSSSize); }

ICONBLOCK* LockDirIcon(DirRec* fprDir, WORD i) {
    DirEntry& e = fprDir->entries[i];
    return reinterpret_cast<ICONBLOCK*>(LockOrLoad(e.hIcon, e.dwIconPos, ICON_SIZE));
}

void UnlockDirMenu(DirRec* fprDir) { GlobalUnlock(fprDir->hMenuData); }
void UnlockDirStrings(DirRec* fprDir) { GlobalUnlock(fprDir->hSS); }
void UnlockDirIcon(DirRec* fprDir, WORD i) { GlobalUnlock(fprDir->entries[i].hIcon); }

LPCSTR SSString(LPCSTR lpSS, WORD wSize, WORD wOffset) {
    if (!lpSS || wOffset == 0 || wOffset >= wSize) return "";
    return lpSS + wOffset;
}

WORD SSStringLen(LPCSTR lpSS, WORD wSize, WORD wOffset) {
    if (!lpSS || wOffset == 0 || wOffset >= wSize) return 0;
    const void* z = std::memchr(lpSS + wOffset, 0, wSize - wOffset);
    return static_cast<WORD>(z ? static_cast<LPCSTR>(z) - (lpSS + wOffset) : wSize - wOffset);
}

// ---- Folders ------------------------------------------------------------------------------

// How deep a folder read from a file may lie below the top; deeper trees in
// a file are taken as damaged (the routines that walk a tree recurse).
constexpr int MAX_FILE_DEPTH = 200;

// TRUE when dwPos is the MenuData of hOwner or of one of its owners: a
// folder that contains itself. Also TRUE for an absurd depth.
static BOOL IsOwnAncestor(HANDLE hOwner, DWORD dwPos) {
    int depth = 0;
    for (HANDLE h = hOwner; h; ++depth) {
        if (depth >= MAX_FILE_DEPTH) return TRUE;
        auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(h));
        if (!fprDir) return FALSE;
        BOOL fSame = fprDir->dwMenuDataPos == dwPos;
        HANDLE hNext = fprDir->hOwner;
        GlobalUnlock(h);
        if (fSame) return TRUE;
        h = hNext;
    }
    return FALSE;
}

// The largest folder that fits a 64 KB block of items.
constexpr WORD MAX_FILE_ITEMS = static_cast<WORD>((0xFFFF - MENUDATA_HEADER) / MENUITEM_SIZE);

HANDLE LoadMenu(HANDLE hOwner, DWORD dwPos) {
    if (hOwner && IsOwnAncestor(hOwner, dwPos)) {
        StoreMessage(MessageOwner(), IDS_INVALIDCFG, MB_OK);
        return 0;
    }
    HANDLE hM = GlobalAlloc(DataBlockFlags(), MENUDATA_HEADER);
    if (!hM) {
        MemoryError(10, MENUDATA_HEADER);
        return 0;
    }
    OpenMenuFile();
    auto* fprM = reinterpret_cast<MenuData*>(GlobalLock(hM));
    if (!fprM) {
        CloseMenuFile();
        GlobalFree(hM);
        LockError("LoadMenu -- Lock failed!");
        return 0;
    }
    if (!ReadAt(reinterpret_cast<LPSTR>(fprM), dwPos, MENUDATA_HEADER)) {
        GlobalUnlock(hM);
        GlobalFree(hM);
        CloseMenuFile();
        StoreMessage(MessageOwner(), IDS_CANTOPENCFG, MB_OK);
        return 0;
    }
    WORD n = fprM->wItemCount;
    GlobalUnlock(hM);

    DWORD dwSize = MenuDataSize(n);
    HANDLE hBig = n > MAX_FILE_ITEMS ? 0 : GlobalReAlloc(hM, dwSize + 1, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!hBig) {
        GlobalFree(hM);
        CloseMenuFile();
        MemoryError(20, dwSize);
        return 0;
    }
    hM = hBig;
    fprM = reinterpret_cast<MenuData*>(GlobalLock(hM));
    if (!fprM) {
        GlobalFree(hM);
        CloseMenuFile();
        LockError("LoadMenu -- Lock failed!");
        return 0;
    }
    // The header again with the items: growing the block may have let the
    // platform drop the unlocked header in the shell.
    ReadAt(reinterpret_cast<LPSTR>(fprM), dwPos, dwSize);

    HANDLE hDir = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DirRecSize(n));
    if (!hDir) {
        GlobalUnlock(hM);
        GlobalFree(hM);
        CloseMenuFile();
        MemoryError(40, DirRecSize(n));
        return 0;
    }
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    if (!fprDir) {
        GlobalUnlock(hM);
        GlobalFree(hM);
        GlobalFree(hDir);
        CloseMenuFile();
        LockError("LoadMenu -- Lock failed!");
        return 0;
    }
    fprDir->hOwner = hOwner;
    fprDir->hMenuData = hM;
    fprDir->dwMenuDataPos = dwPos;
    fprDir->dwSSPos = fprM->dwSSPos;
    fprDir->wSSSize = fprM->wSSSize;
    fprDir->wItemCount = n;
    for (WORD i = 0; i < n; ++i) fprDir->entries[i].dwIconPos = fprM->items[i].dwIconPos;
    RepairMenuData(fprDir, fprM);
    GlobalUnlock(hM);
    GlobalUnlock(hDir);

    BOOL fOk = LoadMenuBlocks(hDir);
    CloseMenuFile();
    if (fOk) return hDir;
    CleanupGlobalMemory(hDir);
    return 0;
}

BOOL LoadMenuBlocks(HANDLE hDir) {
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    if (!fprDir) {
        LockError("LoadMenu -- Lock failed!");
        return FALSE;
    }
    BOOL fOk = FALSE;
    WORD nIcons = 0;
    MenuData* fprM = LockDirMenu(fprDir);
    LPSTR lpSS = nullptr;
    if (fprM) lpSS = LockDirStrings(fprDir);
    if (lpSS) {
        fOk = TRUE;
        for (WORD i = 0; i < fprDir->wItemCount; ++i) {
            if (fprDir->entries[i].dwIconPos == 0) continue;
            if (!LockDirIcon(fprDir, i)) {
                fOk = FALSE;
                nIcons = i;
                break;
            }
            nIcons = static_cast<WORD>(i + 1);
        }
    }
    for (WORD i = 0; i < nIcons; ++i)
        if (fprDir->entries[i].dwIconPos != 0) UnlockDirIcon(fprDir, i);
    if (lpSS) UnlockDirStrings(fprDir);
    if (fprM) UnlockDirMenu(fprDir);
    GlobalUnlock(hDir);
    return fOk;
}

// A refused free is told to the window with the focus; the cleanup goes on.
static void SayFreeFailed(LPCSTR szWhat) { MessageBox(GetFocus(), szWhat, szProduct, MB_OK); }

static void FreeOrSay(HANDLE& h, LPCSTR szWhat) {
    if (h && GlobalFree(h)) SayFreeFailed(szWhat);
    h = 0;
}

void CleanupGlobalMemory(HANDLE hDir) {
    if (!hDir) return;
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    if (!fprDir) return;
    FreeOrSay(fprDir->hMenuData, "CleanupGlobalMemory -- can't free fprDir->hMenuData");
    FreeOrSay(fprDir->hSS, "CleanupGlobalMemory -- can't free fprDir->hSS");
    for (WORD i = 0; i < fprDir->wItemCount; ++i) {
        DirEntry& e = fprDir->entries[i];
        if (e.hSubDir) {
            CleanupGlobalMemory(e.hSubDir);
            e.hSubDir = 0;
        }
        FreeOrSay(e.hIcon, "CleanupGlobalMemory -- can't free fprDir->hIcon");
    }
    GlobalUnlock(hDir);
    if (GlobalFree(hDir)) SayFreeFailed("CleanupGlobalMemory -- can't free hMenu");
}

HANDLE CreateEmptyMenu(HANDLE hOwner, BOOL fTitle) {
    HANDLE hDir = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DIRREC_HEADER);
    if (!hDir) {
        MemoryError(260, DIRREC_HEADER);
        return 0;
    }
    HANDLE hM = GlobalAlloc(DataBlockFlags(), MENUDATA_HEADER);
    if (!hM) {
        GlobalFree(hDir);
        MemoryError(300, MENUDATA_HEADER);
        return 0;
    }
    char szTitle[80] = "";
    if (fTitle) {
        if (LoadString(hStoreInst, IDS_MAINMENU, szTitle, sizeof szTitle) == 0) lstrcpy(szTitle, "Main Menu");
    }
    WORD wSize = fTitle ? static_cast<WORD>(lstrlen(szTitle) + 2) : 1;
    HANDLE hSS = GlobalAlloc(DataBlockFlags(), wSize);
    if (!hSS) {
        GlobalFree(hM);
        GlobalFree(hDir);
        MemoryError(320, 0);
        return 0;
    }
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    if (!fprDir) {
        LockError("CreateEmptyMenu -- h Lock failure");
    } else {
        auto* fprM = reinterpret_cast<MenuData*>(GlobalLock(hM));
        if (!fprM) {
            LockError("CreateEmptyMenu -- hMenudata Lock failure");
            GlobalUnlock(hDir);
            fprDir = nullptr;
        } else {
            LPSTR lp = GlobalLock(hSS);
            if (!lp) {
                LockError("CreateEmptyMenu -- lp Lock failure");
                GlobalUnlock(hM);
                GlobalUnlock(hDir);
                fprDir = nullptr;
            } else {
                if (fTitle) lstrcpy(lp + 1, szTitle);
                fprM->wSSSize = wSize;
                fprM->wTitle = fTitle ? 1 : 0;
                fprDir->hOwner = hOwner;
                fprDir->hMenuData = hM;
                fprDir->hSS = hSS;
                fprDir->wSSSize = wSize;
                GlobalUnlock(hSS);
                GlobalUnlock(hM);
                GlobalUnlock(hDir);
                return hDir;
            }
        }
    }
    GlobalFree(hSS);
    GlobalFree(hM);
    GlobalFree(hDir);
    return 0;
}
