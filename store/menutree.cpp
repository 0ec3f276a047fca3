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
#include "store/blocklock.h"
#include "store/fields.h"
#include "store/folderlock.h"
#include "store/hostfile.h"
#include "store/store.h"
#include "store/store_internal.h"

BOOL fEditor = FALSE;
char szProduct[16] = "Corvane";
StoreHooks storeHooks;

void SetStoreHooks(const StoreHooks& hooks) { storeHooks = hooks; }
const StoreHooks& GetStoreHooks() { return storeHooks; }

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
    HWND h = storeHooks.MainWindow ? storeHooks.MainWindow() : 0;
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
    StoreMessageBox(hwndOwner, sz, szProduct, wType);
}

void MemoryError(WORD wCode, DWORD dwSize) {
    if (wCode == 0) {
        StoreMessageBox(GetFocus(), szOutOfMemory, szProduct, MB_OK);
        return;
    }
    char szCaption[64];
    wsprintf(szCaption, "%s (%d %ld)", szProduct, static_cast<int>(wCode), static_cast<LONG>(dwSize));
    StoreMessageBox(GetFocus(), szOutOfMemory, szCaption, MB_OK);
}

void LockError(LPCSTR szWhat) { StoreMessageBox(MessageOwner(), szWhat, szProduct, MB_OK); }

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
    for (WORD i = 0; i < fprDir->wItemCount; ++i) {
        MenuItem& it = fprM->items[i];
        for (int f = 0; f < F_COUNT; ++f) {
            const auto field = static_cast<ItemField>(f);
            if (ItemFieldIsOffset(it, field) && GetItemField(it, field) >= wSize) SetItemField(it, field, 0);
        }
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
        FolderLock dir(h);
        if (!dir) return FALSE;
        if (dir->dwMenuDataPos == dwPos) return TRUE;
        h = dir->hOwner;
    }
    return FALSE;
}

// The largest folder that fits a 64 KB block of items.
constexpr WORD MAX_FILE_ITEMS = static_cast<WORD>((0xFFFF - MENUDATA_HEADER) / MENUITEM_SIZE);

// Why reading a folder's record failed. It is told once the blocks are
// freed again and the file is closed.
struct LoadFailure {
    enum { LOCK, UNREADABLE, MEMORY } kind = LOCK;
    WORD wCode = 0;  // MemoryError's code and size
    DWORD dwSize = 0;
};

static void Report(const LoadFailure& f) {
    switch (f.kind) {
    case LoadFailure::LOCK: LockError("LoadMenu -- Lock failed!"); break;
    case LoadFailure::UNREADABLE: StoreMessage(MessageOwner(), IDS_CANTOPENCFG, MB_OK); break;
    case LoadFailure::MEMORY: MemoryError(f.wCode, f.dwSize); break;
    }
}

// The folder record of the MenuData at dwPos, read into hHeader (a block
// of the header's size) with the open file; its items are mended. Frees
// hHeader and answers 0 on failure.
static HANDLE ReadFolderRecord(HANDLE hOwner, DWORD dwPos, HANDLE hHeader, LoadFailure& failure) {
    OwnedBlock hM(hHeader);
    WORD n;
    {
        BlockLock<MenuData> head(hM.Get());
        if (!head) return 0;
        if (!ReadAt(head.Bytes(), dwPos, MENUDATA_HEADER)) {
            failure.kind = LoadFailure::UNREADABLE;
            return 0;
        }
        n = head->wItemCount;
    }

    const DWORD dwSize = MenuDataSize(n);
    if (n > MAX_FILE_ITEMS || !GlobalReAlloc(hM.Get(), dwSize + 1, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        failure = {LoadFailure::MEMORY, 20, dwSize};
        return 0;
    }
    BlockLock<MenuData> fprM(hM.Get());
    if (!fprM) return 0;
    // The header again with the items: growing the block may have let the
    // platform drop the unlocked header in the shell.
    ReadAt(fprM.Bytes(), dwPos, dwSize);

    OwnedBlock hDir(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DirRecSize(n)));
    if (!hDir) {
        failure = {LoadFailure::MEMORY, 40, DirRecSize(n)};
        return 0;
    }
    FolderLock dir(hDir.Get());
    if (!dir) return 0;
    dir->hOwner = hOwner;
    dir->hMenuData = hM.Release();
    dir->dwMenuDataPos = dwPos;
    dir->dwSSPos = fprM->dwSSPos;
    dir->wSSSize = fprM->wSSSize;
    dir->wItemCount = n;
    for (WORD i = 0; i < n; ++i) dir->entries[i].dwIconPos = fprM->items[i].dwIconPos;
    RepairMenuData(dir.Dir(), fprM.Get());
    return hDir.Release();
}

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
    LoadFailure failure;
    HANDLE hDir = ReadFolderRecord(hOwner, dwPos, hM, failure);
    if (!hDir) {
        CloseMenuFile();
        Report(failure);
        return 0;
    }
    BOOL fOk = LoadMenuBlocks(hDir);
    CloseMenuFile();
    if (fOk) return hDir;
    CleanupGlobalMemory(hDir);
    return 0;
}

BOOL LoadMenuBlocks(HANDLE hDir) {
    FolderLock dir(hDir);
    if (!dir) {
        LockError("LoadMenu -- Lock failed!");
        return FALSE;
    }
    // Each block stays locked until the last is in, so that making room for
    // one cannot drop another already read (the shell's are discardable).
    if (!dir.MenuAndStrings()) return FALSE;
    for (WORD i = 0; i < dir->wItemCount; ++i)
        if (dir->entries[i].dwIconPos != 0 && !dir.Icon(i)) return FALSE;
    return TRUE;
}

// A refused free is told to the window with the focus; the cleanup goes on.
static void SayFreeFailed(LPCSTR szWhat) { StoreMessageBox(GetFocus(), szWhat, szProduct, MB_OK); }

static void FreeOrSay(HANDLE& h, LPCSTR szWhat) {
    if (h && GlobalFree(h)) SayFreeFailed(szWhat);
    h = 0;
}

void CleanupGlobalMemory(HANDLE hDir) {
    if (!hDir) return;
    FolderLock dir(hDir);
    if (!dir) return;
    FreeOrSay(dir->hMenuData, "CleanupGlobalMemory -- can't free fprDir->hMenuData");
    FreeOrSay(dir->hSS, "CleanupGlobalMemory -- can't free fprDir->hSS");
    for (WORD i = 0; i < dir->wItemCount; ++i) {
        DirEntry& e = dir->entries[i];
        if (e.hSubDir) {
            CleanupGlobalMemory(e.hSubDir);
            e.hSubDir = 0;
        }
        FreeOrSay(e.hIcon, "CleanupGlobalMemory -- can't free fprDir->hIcon");
    }
    dir.Unlock();
    if (GlobalFree(hDir)) SayFreeFailed("CleanupGlobalMemory -- can't free hMenu");
}

HANDLE CreateEmptyMenu(HANDLE hOwner, BOOL fTitle) {
    OwnedBlock hDir(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DIRREC_HEADER));
    if (!hDir) {
        MemoryError(260, DIRREC_HEADER);
        return 0;
    }
    OwnedBlock hM(GlobalAlloc(DataBlockFlags(), MENUDATA_HEADER));
    if (!hM) {
        hDir.Free();
        MemoryError(300, MENUDATA_HEADER);
        return 0;
    }
    char szTitle[80] = "";
    if (fTitle) {
        if (LoadString(hStoreInst, IDS_MAINMENU, szTitle, sizeof szTitle) == 0) lstrcpy(szTitle, "Main Menu");
    }
    WORD wSize = fTitle ? static_cast<WORD>(lstrlen(szTitle) + 2) : 1;
    OwnedBlock hSS(GlobalAlloc(DataBlockFlags(), wSize));
    if (!hSS) {
        hM.Free();
        hDir.Free();
        MemoryError(320, 0);
        return 0;
    }
    // The new blocks are locked as they are: in the shell an allocation may
    // already have dropped one, and there is nothing in the file to read.
    FolderLock dir(hDir.Get());
    if (!dir) {
        LockError("CreateEmptyMenu -- h Lock failure");
        return 0;
    }
    BlockLock<MenuData> fprM(hM.Get());
    if (!fprM) {
        LockError("CreateEmptyMenu -- hMenudata Lock failure");
        return 0;
    }
    BlockLock<> lp(hSS.Get());
    if (!lp) {
        LockError("CreateEmptyMenu -- lp Lock failure");
        return 0;
    }
    if (fTitle) lstrcpy(lp.Get() + 1, szTitle);
    fprM->wSSSize = wSize;
    fprM->wTitle = fTitle ? 1 : 0;
    dir->hOwner = hOwner;
    dir->hMenuData = hM.Release();
    dir->hSS = hSS.Release();
    dir->wSSSize = wSize;
    return hDir.Release();
}

BOOL AppendFolderTitle(HANDLE hDir, LPCSTR szTitle) {
    FolderLock dir(hDir);
    if (!dir || !dir.MenuAndStrings()) return FALSE;
    const WORD g = dir->wSSSize;
    const DWORD cch = static_cast<DWORD>(lstrlen(szTitle));
    if (g + cch + 1 > 0xFFFF) return FALSE;
    dir.UnlockStrings();  // growing moves the block
    HANDLE hNew = GlobalReAlloc(dir->hSS, g + cch + 1, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!hNew) return FALSE;
    dir->hSS = hNew;
    LPSTR lpSS = dir.Strings();
    if (!lpSS) return FALSE;
    std::memcpy(lpSS + g, szTitle, cch + 1);
    MenuData* fprM = dir.Menu();
    fprM->wTitle = g;
    fprM->wSSSize = static_cast<WORD>(g + cch + 1);
    dir->wSSSize = fprM->wSSSize;
    dir->dwSSPos = 0;  // the block no longer matches the file
    return TRUE;
}
