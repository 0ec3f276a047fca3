// The editor's item range operations: loading and copying ranges with their
// sub-folders, inserting, removing and pasting items, packing a folder's
// strings, and Cut, Copy and Paste on the item clipboard.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "resources/store/store_resources.h"
#include "store/store.h"
#include "store/store_internal.h"

WORD wSelMode = SEL_CARET;
WORD wAnchor = ANCHOR_DISABLED;
WORD wCurrent = 0;
HANDLE hClip = 0;

namespace {

// A range (a, b) in either order; a larger index of 0xFFFF is no items.
struct Range {
    WORD first = 0;
    WORD count = 0;
};

// FALSE when the range does not lie within a folder of n items.
BOOL MakeRange(WORD a, WORD b, WORD n, Range& r) {
    WORD lo = std::min(a, b), hi = std::max(a, b);
    if (hi == 0xFFFF) {
        r = Range{0, 0};
        return TRUE;
    }
    if (hi >= n) return FALSE;
    r = Range{lo, static_cast<WORD>(hi - lo + 1)};
    return TRUE;
}

WORD LastIndex(WORD n) { return static_cast<WORD>(n - 1); }  // 0 items: 0xFFFF

DirRec* LockDir(HANDLE h, LPCSTR szDiag) {
    auto* p = reinterpret_cast<DirRec*>(h ? GlobalLock(h) : nullptr);
    if (!p) LockError(szDiag);
    return p;
}

MenuData* LockMenuOf(DirRec* fprDir, LPCSTR szDiag) {
    MenuData* p = LockDirMenu(fprDir);
    if (!p) LockError(szDiag);
    return p;
}

WORD ItemCountOf(HANDLE hDir, LPCSTR szDiag) {
    DirRec* p = LockDir(hDir, szDiag);
    if (!p) return 0;
    WORD n = p->wItemCount;
    GlobalUnlock(hDir);
    return n;
}

BOOL IsFolderItem(const MenuItem& it) { return (it.dwFlags & ITEM_FOLDER) != 0; }

// The string fields of an item that PackStringSpace moves, in its order, as
// byte offsets into the record (the records are packed: no WORD pointers).
int StringFields(const MenuItem& it, std::size_t fields[10]) {
    int n = 0;
    BOOL fProgram = !IsFolderItem(it);
    if (fProgram) {
        fields[n++] = offsetof(MenuItem, wProgram);
        fields[n++] = offsetof(MenuItem, wParams);
    }
    fields[n++] = offsetof(MenuItem, wName);
    fields[n++] = offsetof(MenuItem, wDescription);
    fields[n++] = offsetof(MenuItem, wHelp);
    fields[n++] = offsetof(MenuItem, wPassword);
    if (fProgram) {
        fields[n++] = offsetof(MenuItem, wPrompt);
        fields[n++] = offsetof(MenuItem, wFiles);
        fields[n++] = offsetof(MenuItem, wDirectory);
    }
    return n;
}

WORD GetField(const MenuItem& it, std::size_t off) {
    WORD w;
    std::memcpy(&w, reinterpret_cast<const char*>(&it) + off, sizeof w);
    return w;
}

void SetField(MenuItem& it, std::size_t off, WORD w) {
    std::memcpy(reinterpret_cast<char*>(&it) + off, &w, sizeof w);
}

constexpr std::size_t kFolderUnused[] = {offsetof(MenuItem, wPrompt), offsetof(MenuItem, wFiles),
                                         offsetof(MenuItem, wDirectory)};

}  // namespace

BOOL LoadAllData(HANDLE hDir, WORD a, WORD b) {
    DirRec* fprDir = LockDir(hDir, "LoadAllData -- fprDir Lock Error");
    if (!fprDir) return FALSE;
    MenuData* fprM = LockMenuOf(fprDir, "LoadAllData -- Can't lock fprM");
    if (!fprM) {
        GlobalUnlock(hDir);
        return FALSE;
    }
    Range r;
    BOOL fOk = MakeRange(a, b, fprDir->wItemCount, r);
    for (WORD i = r.first; fOk && i < r.first + r.count; ++i) {
        if (!IsFolderItem(fprM->items[i])) continue;
        DirEntry& e = fprDir->entries[i];
        if (!e.hSubDir) {
            e.hSubDir = LoadMenu(hDir, fprM->items[i].dwSubDirPos);
            if (!e.hSubDir) {
                fOk = FALSE;
                break;
            }
        }
        WORD m = ItemCountOf(e.hSubDir, "LoadAllData -- Can't lock fprDirNew");
        fOk = LoadAllData(e.hSubDir, 0, LastIndex(m));
    }
    UnlockDirMenu(fprDir);
    GlobalUnlock(hDir);
    return fOk;
}

DWORD ItemRangeSize(HANDLE hDir, WORD a, WORD b) {
    DirRec* fprDir = LockDir(hDir, "ItemRangeSize -- fprDir Lock Error");
    if (!fprDir) return 0;
    MenuData* fprM = LockMenuOf(fprDir, "ItemRangeSize -- Can't lock fprM");
    if (!fprM) {
        GlobalUnlock(hDir);
        return 0;
    }
    Range r;
    if (!MakeRange(a, b, fprDir->wItemCount, r)) r = Range{};
    DWORD dw = BlockCost(DirRecSize(r.count)) + BlockCost(MenuDataSize(r.count)) + BlockCost(fprDir->wSSSize);
    for (WORD i = r.first; i < r.first + r.count; ++i) {
        const DirEntry& e = fprDir->entries[i];
        if (IsFolderItem(fprM->items[i]) && e.hSubDir) {
            WORD m = ItemCountOf(e.hSubDir, "ItemRangeSize -- fprDir Lock Error");
            dw += ItemRangeSize(e.hSubDir, 0, LastIndex(m));
        }
        if (e.hIcon) dw += 96;
    }
    UnlockDirMenu(fprDir);
    GlobalUnlock(hDir);
    return dw;
}

HANDLE CopyAllData(HANDLE hDir, WORD a, WORD b) {
    DirRec* fprDir = LockDir(hDir, "CopyAllData -- fprDir Lock Error");
    if (!fprDir) return 0;
    MenuData* fprM = LockDirMenu(fprDir);
    if (!fprM) {
        GlobalUnlock(hDir);
        return 0;
    }
    LPSTR lpSS = nullptr;
    Range r;
    if (!MakeRange(a, b, fprDir->wItemCount, r)) {
        UnlockDirMenu(fprDir);
        GlobalUnlock(hDir);
        return 0;
    }
    const WORD k = r.count;
    BOOL fReported = FALSE;
    HANDLE hNewSS = 0, hNewM = 0;
    HANDLE hNew = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DirRecSize(k));
    DirRec* fprNew = nullptr;
    MenuData* fprMNew = nullptr;
    if (!hNew) goto release;
    hNewM = GlobalAlloc(DataBlockFlags(), MenuDataSize(k));
    if (!hNewM) goto release;
    hNewSS = GlobalAlloc(DataBlockFlags(), static_cast<DWORD>(fprDir->wSSSize) + 1);
    if (!hNewSS) goto release;

    fprNew = reinterpret_cast<DirRec*>(GlobalLock(hNew));
    if (!fprNew) {
        LockError("CopyAllData -- fprDirNew Lock Error");
        fReported = TRUE;
        goto release;
    }
    fprNew->hMenuData = hNewM;
    fprNew->hSS = hNewSS;
    fprNew->wSSSize = fprDir->wSSSize;
    fprNew->wItemCount = k;
    fprMNew = reinterpret_cast<MenuData*>(GlobalLock(hNewM));
    if (!fprMNew) {
        LockError("CopyAllData -- fprMNew Lock Error");
        fReported = TRUE;
        goto release;
    }
    std::memcpy(fprMNew, fprM, MENUDATA_HEADER);
    fprMNew->wItemCount = k;
    fprMNew->wSSSize = fprDir->wSSSize;
    if (k) std::memcpy(fprMNew->items, fprM->items + r.first, MENUITEM_SIZE * k);
    lpSS = LockDirStrings(fprDir);
    if (!lpSS) {
        LockError("CopyAllData -- Unable to lock lp");
        fReported = TRUE;
        goto release;
    }
    if (LPSTR lpNew = GlobalLock(hNewSS)) {
        std::memcpy(lpNew, lpSS, fprDir->wSSSize);
        GlobalUnlock(hNewSS);
    } else {
        LockError("CopyAllData -- Unable to lock lpNew");
        fReported = TRUE;
        goto release;
    }

    for (WORD j = 0; j < k; ++j) {
        const WORD i = static_cast<WORD>(r.first + j);
        const DirEntry& e = fprDir->entries[i];
        DirEntry& eNew = fprNew->entries[j];
        if (IsFolderItem(fprM->items[i])) {
            if (!e.hSubDir) goto release;  // callers load the range first
            WORD m = ItemCountOf(e.hSubDir, "CopyAllData -- Unable to lock fprDirNext");
            eNew.hSubDir = CopyAllData(e.hSubDir, 0, LastIndex(m));
            if (!eNew.hSubDir) {
                fReported = TRUE;
                goto release;
            }
            if (auto* fprSub = reinterpret_cast<DirRec*>(GlobalLock(eNew.hSubDir))) {
                fprSub->hOwner = hNew;
                GlobalUnlock(eNew.hSubDir);
            }
        }
        if (e.hIcon) {
            eNew.hIcon = GlobalAlloc(DataBlockFlags(), ICON_SIZE);
            if (!eNew.hIcon) goto release;
            LPSTR lpFrom = GlobalLock(e.hIcon);
            LPSTR lpTo = GlobalLock(eNew.hIcon);
            if (lpFrom && lpTo) std::memcpy(lpTo, lpFrom, ICON_SIZE);
            if (lpFrom) GlobalUnlock(e.hIcon);
            if (lpTo) GlobalUnlock(eNew.hIcon);
            if (!lpFrom || !lpTo) {
                LockError(lpFrom ? "CopyAllData -- Unable to lock icon lpNew"
                                 : "CopyAllData -- Unable to lock icon lp");
                fReported = TRUE;
                goto release;
            }
        }
    }
    GlobalUnlock(hNewM);
    GlobalUnlock(hNew);
    UnlockDirStrings(fprDir);
    UnlockDirMenu(fprDir);
    GlobalUnlock(hDir);
    return hNew;

release:
    if (fprNew) {
        // Entries not reached yet are still zero.
        for (WORD j = k; j-- > 0;) {
            DirEntry& eNew = fprNew->entries[j];
            if (eNew.hSubDir) CleanupGlobalMemory(eNew.hSubDir);
            if (eNew.hIcon) GlobalFree(eNew.hIcon);
            eNew.hSubDir = eNew.hIcon = 0;
        }
        GlobalUnlock(hNew);
    }
    if (fprMNew) GlobalUnlock(hNewM);
    if (hNewSS) GlobalFree(hNewSS);
    if (hNewM) GlobalFree(hNewM);
    if (hNew) GlobalFree(hNew);
    if (lpSS) UnlockDirStrings(fprDir);
    UnlockDirMenu(fprDir);
    GlobalUnlock(hDir);
    if (!fReported) MemoryError(140, 0);
    return 0;
}

BOOL InsertItems(HANDLE hDir, WORD wAt, WORD wCount) {
    WORD n = ItemCountOf(hDir, "InsertItems -- Can't lock hMem");
    if (wAt > n || static_cast<DWORD>(n) + wCount > 0xFFFF) return FALSE;
    const WORD nNew = static_cast<WORD>(n + wCount);
    DWORD dwDirSize = DirRecSize(nNew);
    if (!GlobalReAlloc(hDir, dwDirSize, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        MemoryError(200, dwDirSize);
        return FALSE;
    }
    DirRec* fprDir = LockDir(hDir, "InsertItems -- Can't lock hMem");
    if (!fprDir) return FALSE;
    std::memmove(&fprDir->entries[wAt + wCount], &fprDir->entries[wAt], DIRENTRY_SIZE * (n - wAt));
    std::memset(&fprDir->entries[wAt], 0, DIRENTRY_SIZE * wCount);

    DWORD dwMSize = MenuDataSize(nNew);
    HANDLE hM = fprDir->hMenuData;
    if (!hM || !GlobalReAlloc(hM, dwMSize, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        // Put the entries back where the items still are.
        std::memmove(&fprDir->entries[wAt], &fprDir->entries[wAt + wCount], DIRENTRY_SIZE * (n - wAt));
        std::memset(&fprDir->entries[n], 0, DIRENTRY_SIZE * wCount);
        GlobalUnlock(hDir);
        MemoryError(220, dwMSize);
        return FALSE;
    }
    auto* fprM = reinterpret_cast<MenuData*>(GlobalLock(hM));
    if (!fprM) {
        std::memmove(&fprDir->entries[wAt], &fprDir->entries[wAt + wCount], DIRENTRY_SIZE * (n - wAt));
        GlobalUnlock(hDir);
        LockError("InsertItems -- Can't lock fprM");
        return FALSE;
    }
    std::memmove(&fprM->items[wAt + wCount], &fprM->items[wAt], MENUITEM_SIZE * (n - wAt));
    std::memset(&fprM->items[wAt], 0, MENUITEM_SIZE * wCount);
    fprM->wItemCount = nNew;
    fprDir->wItemCount = nNew;
    GlobalUnlock(hM);
    GlobalUnlock(hDir);
    return TRUE;
}

// Takes out items without freeing what their entries hold (their icons and
// sub-folders belong to someone else again).
static void DropItems(DirRec* fprDir, MenuData* fprM, WORD first, WORD count) {
    WORD n = fprDir->wItemCount;
    WORD tail = static_cast<WORD>(n - first - count);
    std::memmove(&fprDir->entries[first], &fprDir->entries[first + count], DIRENTRY_SIZE * tail);
    std::memmove(&fprM->items[first], &fprM->items[first + count], MENUITEM_SIZE * tail);
    WORD nNew = static_cast<WORD>(n - count);
    std::memset(&fprDir->entries[nNew], 0, DIRENTRY_SIZE * count);
    std::memset(&fprM->items[nNew], 0, MENUITEM_SIZE * count);
    fprDir->wItemCount = nNew;
    fprM->wItemCount = nNew;
}

BOOL RemoveItems(HANDLE hDir, WORD a, WORD b) {
    DirRec* fprDir = LockDir(hDir, "RemoveItems -- Can't lock fprDir");
    if (!fprDir) return FALSE;
    MenuData* fprM = LockMenuOf(fprDir, "RemoveItems -- Can't lock fprM");
    if (!fprM) {
        GlobalUnlock(hDir);
        return FALSE;
    }
    Range r;
    if (!MakeRange(a, b, fprDir->wItemCount, r)) {
        UnlockDirMenu(fprDir);
        GlobalUnlock(hDir);
        return FALSE;
    }
    for (WORD i = r.first; i < r.first + r.count; ++i) {
        DirEntry& e = fprDir->entries[i];
        if (e.hSubDir) {
            CleanupGlobalMemory(e.hSubDir);
            e.hSubDir = 0;
        }
        if (e.hIcon) {
            GlobalFree(e.hIcon);
            e.hIcon = 0;
        }
    }
    DropItems(fprDir, fprM, r.first, r.count);
    WORD nNew = fprDir->wItemCount;
    HANDLE hM = fprDir->hMenuData;
    UnlockDirMenu(fprDir);
    GlobalUnlock(hDir);
    if (!GlobalReAlloc(hM, MenuDataSize(nNew), GMEM_MOVEABLE)) {
        MemoryError(110, MenuDataSize(nNew));
        return FALSE;
    }
    if (!GlobalReAlloc(hDir, DirRecSize(nNew), GMEM_MOVEABLE)) {
        MemoryError(111, DirRecSize(nNew));
        return FALSE;
    }
    return TRUE;
}

BOOL PasteItems(HANDLE hFrom, HANDLE hTo, WORD wStart) {
    DirRec* fprFrom = LockDir(hFrom, "PasteItems -- Can't lock fprDirFrom");
    if (!fprFrom) return FALSE;
    const WORD n = fprFrom->wItemCount;
    if (!InsertItems(hTo, wStart, n)) {
        GlobalUnlock(hFrom);
        return FALSE;
    }
    DirRec* fprTo = LockDir(hTo, "PasteItems -- Can't lock hTo");
    if (!fprTo) {
        GlobalUnlock(hFrom);
        return FALSE;
    }
    MenuData* fprMFrom = LockMenuOf(fprFrom, "PasteItems -- Can't lock fprMFrom");
    MenuData* fprMTo = fprMFrom ? LockMenuOf(fprTo, "PasteItems -- Can't lock fprMTo") : nullptr;
    if (!fprMTo) {
        // Nothing moved yet: take the empty items out again.
        if (MenuData* p = LockDirMenu(fprTo)) {
            DropItems(fprTo, p, wStart, n);
            UnlockDirMenu(fprTo);
        }
        if (fprMFrom) UnlockDirMenu(fprFrom);
        GlobalUnlock(hTo);
        GlobalUnlock(hFrom);
        return FALSE;
    }
    std::memcpy(&fprTo->entries[wStart], fprFrom->entries, DIRENTRY_SIZE * n);
    std::memcpy(&fprMTo->items[wStart], fprMFrom->items, MENUITEM_SIZE * n);

    const WORD w = fprTo->wSSSize;
    const DWORD dwSize = static_cast<DWORD>(w) + fprFrom->wSSSize;
    HANDLE hSS = fprTo->hSS;
    BOOL fGrown = dwSize <= 0xFFFF && hSS && GlobalReAlloc(hSS, dwSize + 1, GMEM_MOVEABLE | GMEM_ZEROINIT);
    LPSTR lpTo = fGrown ? GlobalLock(hSS) : nullptr;
    LPSTR lpFrom = lpTo ? LockDirStrings(fprFrom) : nullptr;
    if (!lpFrom) {
        // The entries still belong to the source: back to the folder as it was.
        DropItems(fprTo, fprMTo, wStart, n);
        if (lpTo) GlobalUnlock(hSS);
        UnlockDirMenu(fprTo);
        UnlockDirMenu(fprFrom);
        GlobalUnlock(hTo);
        GlobalUnlock(hFrom);
        if (!fGrown) MemoryError(180, dwSize);
        else LockError(lpTo ? "PasteItems -- Can't lock lpFrom" : "PasteItems -- Can't lock lp");
        return FALSE;
    }
    std::memcpy(lpTo + w, lpFrom, fprFrom->wSSSize);
    for (WORD j = 0; j < n; ++j) {
        MenuItem& it = fprMTo->items[wStart + j];
        std::size_t fields[10];
        int c = StringFields(it, fields);
        for (int f = 0; f < c; ++f)
            if (WORD v = GetField(it, fields[f])) SetField(it, fields[f], static_cast<WORD>(v + w));
        if (IsFolderItem(it)) {
            // Never set in a folder item; moved with the rest if a file had them.
            for (std::size_t off : kFolderUnused)
                if (WORD v = GetField(it, off)) SetField(it, off, static_cast<WORD>(v + w));
        }
        HANDLE hSub = fprTo->entries[wStart + j].hSubDir;
        if (auto* fprSub = reinterpret_cast<DirRec*>(hSub ? GlobalLock(hSub) : nullptr)) {
            fprSub->hOwner = hTo;
            GlobalUnlock(hSub);
        }
    }
    fprTo->wSSSize = static_cast<WORD>(dwSize);
    fprMTo->wSSSize = static_cast<WORD>(dwSize);
    UnlockDirStrings(fprFrom);
    GlobalUnlock(hSS);
    UnlockDirMenu(fprTo);
    UnlockDirMenu(fprFrom);
    GlobalUnlock(hTo);
    GlobalUnlock(hFrom);
    PackStringSpace(hTo);
    return TRUE;
}

BOOL PackStringSpace(HANDLE hDir) {
    DirRec* fprDir = LockDir(hDir, "PackStringSpace -- h Lock failure");
    if (!fprDir) return FALSE;
    MenuData* fprM = LockMenuOf(fprDir, "PackStringSpace -- hMenudata Lock failure");
    if (!fprM) {
        GlobalUnlock(hDir);
        return FALSE;
    }
    LPSTR lpOld = LockDirStrings(fprDir);
    if (!lpOld) {
        LockError("PackStringSpace -- lpOld lock error");
        UnlockDirMenu(fprDir);
        GlobalUnlock(hDir);
        return FALSE;
    }
    const WORD wOld = fprDir->wSSSize;
    const WORD n = fprDir->wItemCount;
    auto len = [&](WORD off) -> DWORD { return SSStringLen(lpOld, wOld, off); };

    // What the packed block needs; strings that share bytes in a damaged
    // file are written once per field, so this can exceed the old size.
    DWORD dwNeed = 2 + len(fprM->wTitle);
    for (WORD i = 0; i < n; ++i) {
        std::size_t fields[10];
        int c = StringFields(fprM->items[i], fields);
        for (int f = 0; f < c; ++f)
            if (DWORD l = len(GetField(fprM->items[i], fields[f]))) dwNeed += l + 1;
    }
    const DWORD dwAlloc = std::max<DWORD>(GlobalSize(fprDir->hSS) + 1, dwNeed + 16);
    HANDLE hNew = dwNeed + 16 > 0xFFFF ? 0 : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dwAlloc);
    if (!hNew) {
        UnlockDirStrings(fprDir);
        UnlockDirMenu(fprDir);
        GlobalUnlock(hDir);
        MemoryError(360, GlobalSize(fprDir->hSS) + 1);
        return FALSE;
    }
    LPSTR lpNew = GlobalLock(hNew);
    if (!lpNew) {
        GlobalFree(hNew);
        UnlockDirStrings(fprDir);
        UnlockDirMenu(fprDir);
        GlobalUnlock(hDir);
        LockError("PackStringSpace -- lpNew lock error");
        return FALSE;
    }
    DWORD next = 1;
    auto move = [&](MenuItem& it, std::size_t field) {
        WORD off = GetField(it, field);
        DWORD l = len(off);
        if (l == 0) {
            SetField(it, field, 0);
            return;
        }
        std::memcpy(lpNew + next, lpOld + off, l);
        SetField(it, field, static_cast<WORD>(next));
        next += l + 1;
    };
    {
        DWORD l = len(fprM->wTitle);
        if (l) std::memcpy(lpNew + 1, lpOld + fprM->wTitle, l);
        fprM->wTitle = 1;
        next = 2 + l;
    }
    for (WORD i = 0; i < n; ++i) {
        MenuItem& it = fprM->items[i];
        std::size_t fields[10];
        int c = StringFields(it, fields);
        for (int f = 0; f < c; ++f) move(it, fields[f]);
        if (IsFolderItem(it))
            for (std::size_t off : kFolderUnused) SetField(it, off, 0);
    }
    const WORD wNew = static_cast<WORD>(next + 16);
    fprM->wSSSize = wNew;
    fprDir->wSSSize = wNew;
    GlobalUnlock(hNew);
    UnlockDirStrings(fprDir);
    GlobalFree(fprDir->hSS);
    // Shrinking keeps the block's bytes; if even that is refused the larger
    // block still holds every packed string at its new offset.
    HANDLE hFinal = GlobalReAlloc(hNew, wNew, GMEM_MOVEABLE | GMEM_ZEROINIT);
    fprDir->hSS = hFinal ? hFinal : hNew;
    UnlockDirMenu(fprDir);
    GlobalUnlock(hDir);
    if (!hFinal) {
        MemoryError(380, 0);
        return FALSE;
    }
    return TRUE;
}

// ---- The item clipboard --------------------------------------------------------------

static void FreeClip() {
    if (hClip) CleanupGlobalMemory(hClip);
    hClip = 0;
}

static DWORD SSBlockCost(HANDLE hDir) {
    DWORD dw = 32;
    if (auto* p = reinterpret_cast<DirRec*>(GlobalLock(hDir))) {
        dw = (GlobalSize(p->hSS) & 0xFFF0) + 32;
        GlobalUnlock(hDir);
    }
    return dw;
}

BOOL MyCopy() {
    FreeClip();
    if (!LoadAllData(hCurDir, wAnchor, wCurrent)) return FALSE;
    DWORD dwNeed = ItemRangeSize(hCurDir, wAnchor, wCurrent) + SSBlockCost(hCurDir) + 1024;
    if (dwNeed >= GlobalCompact(0)) {
        MemoryError(0, 0);
        return FALSE;
    }
    hClip = CopyAllData(hCurDir, wAnchor, wCurrent);
    if (!hClip) return FALSE;  // the copy has said why
    if (!GlobalLock(hClip)) {
        LockError("MyCopy -- Unable to lock hClip");
        return FALSE;
    }
    GlobalUnlock(hClip);
    return PackStringSpace(hClip);
}

BOOL MyCut() {
    if (wAnchor == ANCHOR_DISABLED) {
        MessageBox(MessageOwner(), "MyCut -- wAnchor is DISABLED", "Tessmar", MB_OK);
        return FALSE;
    }
    if (!MyCopy()) return FALSE;
    RemoveItems(hCurDir, wAnchor, wCurrent);
    return PackStringSpace(hCurDir);
}

BOOL MyEditPaste() {
    auto* fprClip = reinterpret_cast<DirRec*>(hClip ? GlobalLock(hClip) : nullptr);
    if (!fprClip) {
        LockError("MyEditPaste -- Can't lock hClip");
        return FALSE;
    }
    auto* fprCur = reinterpret_cast<DirRec*>(hCurDir ? GlobalLock(hCurDir) : nullptr);
    if (!fprCur) {
        GlobalUnlock(hClip);
        LockError("MyEditPaste -- Can't lock hCurDir");
        return FALSE;
    }
    const WORD n = fprClip->wItemCount;
    DWORD dwText = GlobalSize(fprClip->hSS) + GlobalSize(fprCur->hSS);
    GlobalUnlock(hCurDir);
    GlobalUnlock(hClip);
    if (dwText > 0xFFFF) {
        StoreMessage(MessageOwner(), IDS_TOOMUCHTEXT, MB_OK);
        return FALSE;
    }
    LONG lNeed = static_cast<LONG>(ItemRangeSize(hClip, 0, LastIndex(n)) + 2 * SSBlockCost(hClip)) +
                 8 * (static_cast<LONG>(n) - 1) + 1024;
    if (lNeed >= static_cast<LONG>(GlobalCompact(0))) {
        MemoryError(0, 0);
        return FALSE;
    }
    HANDLE hCopy = CopyAllData(hClip, 0, LastIndex(n));
    if (!hCopy) return FALSE;
    if (wAnchor != ANCHOR_DISABLED) {
        if (!RemoveItems(hCurDir, wAnchor, wCurrent)) {
            CleanupGlobalMemory(hCopy);
            return FALSE;
        }
        WORD m = std::min(wAnchor, wCurrent);
        if (storeFrame.ListPosition) storeFrame.ListPosition(m, SEL_CARET, FALSE);
        wSelMode = SEL_CARET;
        wAnchor = ANCHOR_DISABLED;
        wCurrent = m;
    }
    const WORD p = wCurrent;
    WORD c = 0;
    if (auto* fprCopy = reinterpret_cast<DirRec*>(GlobalLock(hCopy))) {
        c = fprCopy->wItemCount;
        GlobalUnlock(hCopy);
    }
    if (!PasteItems(hCopy, hCurDir, p)) {
        CleanupGlobalMemory(hCopy);
        return FALSE;
    }
    if (auto* fprCopy = reinterpret_cast<DirRec*>(GlobalLock(hCopy))) {
        GlobalFree(fprCopy->hSS);
        GlobalFree(fprCopy->hMenuData);
        GlobalUnlock(hCopy);
    }
    GlobalFree(hCopy);
    wCurrent = static_cast<WORD>(p + c);
    return TRUE;
}
