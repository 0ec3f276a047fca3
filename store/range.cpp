// The editor's item range operations: loading and copying ranges with their
// sub-folders, inserting, removing and pasting items, packing a folder's
// strings, and Cut, Copy and Paste on the item clipboard.
#include <algorithm>
#include <cstring>

#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "resources/store/store_resources.h"
#include "store/blocklock.h"
#include "store/fields.h"
#include "store/folderlock.h"
#include "store/store.h"
#include "store/store_internal.h"

// Moves runs of items between folders, deep copies and the clipboard hClip. A folder is two
// parallel arrays, entries in its record and items in its MenuData, plus one string space the
// items point into by offset, so arrays and counts must change together. Removing and copying
// leave unused strings behind, and PackStringSpace rebuilds the block without them. MyCopy loads,
// copies and packs a range, MyCut then removes the originals, and MyEditPaste hands the entries of
// a second copy to hCurDir.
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
    // LastIndex(0) is 0xFFFF, so a whole empty folder asked for as (0, LastIndex(0)) ends here as
    // an empty range instead of failing the bounds check.
    if (hi == 0xFFFF) {
        r = Range{0, 0};
        return TRUE;
    }
    if (hi >= n) return FALSE;
    // Both ends are included: (5, 3) in a folder of 6 items gives first 3 and count 3.
    r = Range{lo, static_cast<WORD>(hi - lo + 1)};
    return TRUE;
}

WORD LastIndex(WORD n) { return static_cast<WORD>(n - 1); }  // 0 items: 0xFFFF

// TRUE when the folder record is locked; shows the routine's diagnostic if not.
BOOL Locked(const FolderLock& dir, LPCSTR szDiag) {
    if (!dir) LockError(szDiag);
    return static_cast<bool>(dir);
}

MenuData* MenuOf(FolderLock& dir, LPCSTR szDiag) {
    MenuData* p = dir.Menu();
    if (!p) LockError(szDiag);
    return p;
}

// The lock ends with the call, so the caller may resize the record. 0 answers both an empty folder
// and a failed lock.
WORD ItemCountOf(HANDLE hDir, LPCSTR szDiag) {
    FolderLock dir(hDir);
    return Locked(dir, szDiag) ? dir->wItemCount : 0;
}

// Adds w to every string offset of an item that has one (offset 0, no
// string, stays 0).
void ShiftOffsets(MenuItem& it, WORD w) {
    for (int f = 0; f < F_COUNT; ++f) {
        const auto field = static_cast<ItemField>(f);
        if (!ItemFieldIsOffset(it, field)) continue;
        // With w 100 a string at 7 moves to 107. PasteItems has checked that the joined size fits
        // a WORD.
        if (WORD v = GetItemField(it, field)) SetItemField(it, field, static_cast<WORD>(v + w));
    }
}

// The sub-folders and icons that the entries of a copy under way took:
// freed with the copy unless it is handed on. Entries not reached yet are
// still zero.
class CopiedEntries {
public:
    CopiedEntries(DirRec* fprNew, WORD wCount) : fprNew_(fprNew), wCount_(wCount) {}
    // Reads the entries through the new record, so it must run before that record's lock ends.
    ~CopiedEntries() {
        if (!fprNew_) return;
        for (WORD j = wCount_; j-- > 0;) {
            DirEntry& e = fprNew_->entries[j];
            if (e.hSubDir) CleanupGlobalMemory(e.hSubDir);
            if (e.hIcon) GlobalFree(e.hIcon);
            e.hSubDir = e.hIcon = 0;
        }
    }
    CopiedEntries(const CopiedEntries&) = delete;
    CopiedEntries& operator=(const CopiedEntries&) = delete;
    void Keep() { fprNew_ = nullptr; }

private:
    DirRec* fprNew_;
    WORD wCount_;
};

// A new folder record holding items r of the locked folder dir, with the
// whole string space and deep copies of sub-folders and icons. 0 with
// everything of the copy freed again; fReported tells whether a message
// said why already.
HANDLE CopyRange(FolderLock& dir, const Range& r, BOOL& fReported) {
    const WORD k = r.count;
    MenuData* fprM = dir.Menu();
    OwnedBlock hNew(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DirRecSize(k)));
    if (!hNew) return 0;
    OwnedBlock hNewM(GlobalAlloc(DataBlockFlags(), MenuDataSize(k)));
    if (!hNewM) return 0;
    // The whole string space is taken whatever the range, so the copied items keep their offsets;
    // MyCopy packs the surplus away afterwards.
    OwnedBlock hNewSS(GlobalAlloc(DataBlockFlags(), static_cast<DWORD>(dir->wSSSize) + 1));
    if (!hNewSS) return 0;

    auto report = [&](LPCSTR szDiag) -> HANDLE {
        LockError(szDiag);
        fReported = TRUE;
        return 0;
    };
    FolderLock fprNew(hNew.Get());
    if (!fprNew) return report("CopyAllData -- fprDirNew Lock Error");
    // Declared after fprNew, so on a failed return it is destroyed first, while the record is
    // still locked.
    CopiedEntries entries(fprNew.Dir(), k);
    fprNew->hMenuData = hNewM.Get();
    fprNew->hSS = hNewSS.Get();
    fprNew->wSSSize = dir->wSSSize;
    fprNew->wItemCount = k;
    BlockLock<MenuData> fprMNew(hNewM.Get());
    if (!fprMNew) return report("CopyAllData -- fprMNew Lock Error");
    std::memcpy(fprMNew.Get(), fprM, MENUDATA_HEADER);
    fprMNew->wItemCount = k;
    fprMNew->wSSSize = dir->wSSSize;
    if (k) std::memcpy(fprMNew->items, fprM->items + r.first, MENUITEM_SIZE * k);
    LPSTR lpSS = dir.Strings();
    if (!lpSS) return report("CopyAllData -- Unable to lock lp");
    {
        BlockLock<> lpNew(hNewSS.Get());
        if (!lpNew) return report("CopyAllData -- Unable to lock lpNew");
        std::memcpy(lpNew.Get(), lpSS, dir->wSSSize);
    }

    for (WORD j = 0; j < k; ++j) {
        const WORD i = static_cast<WORD>(r.first + j);
        const DirEntry& e = dir->entries[i];
        DirEntry& eNew = fprNew->entries[j];
        if (IsFolderItem(fprM->items[i])) {
            if (!e.hSubDir) return 0;  // callers load the range first
            WORD m = ItemCountOf(e.hSubDir, "CopyAllData -- Unable to lock fprDirNext");
            // The recursion copies the whole sub-folder. Its new record has a zero hOwner until it
            // is pointed at this copy below.
            eNew.hSubDir = CopyAllData(e.hSubDir, 0, LastIndex(m));
            if (!eNew.hSubDir) {
                fReported = TRUE;
                return 0;
            }
            FolderLock sub(eNew.hSubDir);
            if (sub) sub->hOwner = hNew.Get();
        }
        if (e.hIcon) {
            eNew.hIcon = GlobalAlloc(DataBlockFlags(), ICON_SIZE);
            if (!eNew.hIcon) return 0;
            BOOL fFrom, fTo;
            {
                BlockLock<> from(e.hIcon);
                BlockLock<> to(eNew.hIcon);
                fFrom = static_cast<bool>(from);
                fTo = static_cast<bool>(to);
                if (fFrom && fTo) std::memcpy(to.Get(), from.Get(), ICON_SIZE);
            }
            if (!fFrom) return report("CopyAllData -- Unable to lock icon lp");
            if (!fTo) return report("CopyAllData -- Unable to lock icon lpNew");
        }
    }
    entries.Keep();
    hNewM.Release();
    hNewSS.Release();
    return hNew.Release();
}

}  // namespace

// Brings in the sub-folders below items a to b at every depth, as CopyAllData needs them. After a
// failure, those already loaded stay attached to their entries.
BOOL LoadAllData(HANDLE hDir, WORD a, WORD b) {
    FolderLock dir(hDir);
    if (!Locked(dir, "LoadAllData -- fprDir Lock Error")) return FALSE;
    MenuData* fprM = MenuOf(dir, "LoadAllData -- Can't lock fprM");
    if (!fprM) return FALSE;
    Range r;
    if (!MakeRange(a, b, dir->wItemCount, r)) return FALSE;
    for (WORD i = r.first; i < r.first + r.count; ++i) {
        if (!IsFolderItem(fprM->items[i])) continue;
        DirEntry& e = dir->entries[i];
        if (!e.hSubDir) {
            // LoadMenu refuses a position that belongs to hDir or one of its owners, which ends
            // the recursion for a folder that contains itself.
            e.hSubDir = LoadMenu(hDir, fprM->items[i].dwSubDirPos);
            if (!e.hSubDir) return FALSE;
        }
        WORD m = ItemCountOf(e.hSubDir, "LoadAllData -- Can't lock fprDirNew");
        if (!LoadAllData(e.hSubDir, 0, LastIndex(m))) return FALSE;
    }
    return TRUE;
}

// Estimates the memory a copy of the range takes. Sub-folders count only once loaded, so
// LoadAllData must come first for a full figure; the string space counts whole, as CopyRange takes
// it whole.
DWORD ItemRangeSize(HANDLE hDir, WORD a, WORD b) {
    FolderLock dir(hDir);
    if (!Locked(dir, "ItemRangeSize -- fprDir Lock Error")) return 0;
    MenuData* fprM = MenuOf(dir, "ItemRangeSize -- Can't lock fprM");
    if (!fprM) return 0;
    Range r;
    if (!MakeRange(a, b, dir->wItemCount, r)) r = Range{};
    DWORD dw = BlockCost(DirRecSize(r.count)) + BlockCost(MenuDataSize(r.count)) + BlockCost(dir->wSSSize);
    for (WORD i = r.first; i < r.first + r.count; ++i) {
        const DirEntry& e = dir->entries[i];
        if (IsFolderItem(fprM->items[i]) && e.hSubDir) {
            WORD m = ItemCountOf(e.hSubDir, "ItemRangeSize -- fprDir Lock Error");
            dw += ItemRangeSize(e.hSubDir, 0, LastIndex(m));
        }
        if (e.hIcon) dw += 96;
    }
    return dw;
}

// The caller owns the new folder and frees it with CleanupGlobalMemory. Sub-folders in the range
// must be loaded beforehand.
HANDLE CopyAllData(HANDLE hDir, WORD a, WORD b) {
    BOOL fReported = FALSE;
    {
        FolderLock dir(hDir);
        if (!Locked(dir, "CopyAllData -- fprDir Lock Error")) return 0;
        if (!dir.Menu()) return 0;
        Range r;
        if (!MakeRange(a, b, dir->wItemCount, r)) return 0;
        if (HANDLE hNew = CopyRange(dir, r, fReported)) return hNew;
    }
    if (!fReported) MemoryError(140, 0);
    return 0;
}

// Opens wCount zeroed places before item wAt; wAt equal to the item count appends. The caller must
// hold no lock on hDir or its items, since both blocks grow and may move.
BOOL InsertItems(HANDLE hDir, WORD wAt, WORD wCount) {
    WORD n = ItemCountOf(hDir, "InsertItems -- Can't lock hMem");
    if (wAt > n || static_cast<DWORD>(n) + wCount > 0xFFFF) return FALSE;
    const WORD nNew = static_cast<WORD>(n + wCount);
    DWORD dwDirSize = DirRecSize(nNew);
    if (!GlobalReAlloc(hDir, dwDirSize, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        MemoryError(200, dwDirSize);
        return FALSE;
    }
    FolderLock dir(hDir);
    if (!Locked(dir, "InsertItems -- Can't lock hMem")) return FALSE;
    // With 5 entries, wAt 2 and wCount 3, entries 2 to 4 move to 5 to 7. memmove is needed because
    // the runs can overlap.
    std::memmove(&dir->entries[wAt + wCount], &dir->entries[wAt], DIRENTRY_SIZE * (n - wAt));
    std::memset(&dir->entries[wAt], 0, DIRENTRY_SIZE * wCount);
    // Puts the entries back where the items still are.
    auto putBack = [&] {
        std::memmove(&dir->entries[wAt], &dir->entries[wAt + wCount], DIRENTRY_SIZE * (n - wAt));
    };

    DWORD dwMSize = MenuDataSize(nNew);
    HANDLE hM = dir->hMenuData;
    if (!hM || !GlobalReAlloc(hM, dwMSize, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        putBack();
        // The places beyond the old count must be zero again, or second copies of icon and
        // sub-folder handles would remain there.
        std::memset(&dir->entries[n], 0, DIRENTRY_SIZE * wCount);
        dir.Unlock();
        MemoryError(220, dwMSize);
        return FALSE;
    }
    // Just grown, so in memory: Menu() only locks it.
    MenuData* fprM = dir.Menu();
    if (!fprM) {
        putBack();
        dir.Unlock();
        LockError("InsertItems -- Can't lock fprM");
        return FALSE;
    }
    std::memmove(&fprM->items[wAt + wCount], &fprM->items[wAt], MENUITEM_SIZE * (n - wAt));
    std::memset(&fprM->items[wAt], 0, MENUITEM_SIZE * wCount);
    fprM->wItemCount = nNew;
    dir->wItemCount = nNew;
    return TRUE;
}

// Takes out items without freeing what their entries hold (their icons and
// sub-folders belong to someone else again).
static void DropItems(DirRec* fprDir, MenuData* fprM, WORD first, WORD count) {
    // With 5 items, first 1 and count 2, the tail is 2: items 3 and 4 move to 1 and 2, and their
    // old places are cleared.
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

// Frees the icons and sub-folders of items a to b and closes the gap. The items' strings stay in
// the string space until PackStringSpace runs.
BOOL RemoveItems(HANDLE hDir, WORD a, WORD b) {
    WORD nNew;
    HANDLE hM;
    {
        FolderLock dir(hDir);
        if (!Locked(dir, "RemoveItems -- Can't lock fprDir")) return FALSE;
        MenuData* fprM = MenuOf(dir, "RemoveItems -- Can't lock fprM");
        if (!fprM) return FALSE;
        Range r;
        if (!MakeRange(a, b, dir->wItemCount, r)) return FALSE;
        for (WORD i = r.first; i < r.first + r.count; ++i) {
            DirEntry& e = dir->entries[i];
            if (e.hSubDir) {
                CleanupGlobalMemory(e.hSubDir);
                e.hSubDir = 0;
            }
            if (e.hIcon) {
                GlobalFree(e.hIcon);
                e.hIcon = 0;
            }
        }
        DropItems(dir.Dir(), fprM, r.first, r.count);
        nNew = dir->wItemCount;
        hM = dir->hMenuData;
    }
    // The items are already gone here, so FALSE from either resize means the blocks were not
    // trimmed, not that the folder is unchanged.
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

// Moves the items of hFrom into hTo before wStart. After TRUE the icons and sub-folders belong to
// hTo though hFrom still lists their handles, so the caller frees only hFrom's own blocks; after
// FALSE hFrom still owns them.
BOOL PasteItems(HANDLE hFrom, HANDLE hTo, WORD wStart) {
    {
        FolderLock from(hFrom);
        if (!Locked(from, "PasteItems -- Can't lock fprDirFrom")) return FALSE;
        const WORD n = from->wItemCount;
        if (!InsertItems(hTo, wStart, n)) return FALSE;
        FolderLock to(hTo);
        if (!Locked(to, "PasteItems -- Can't lock hTo")) return FALSE;
        MenuData* fprMFrom = MenuOf(from, "PasteItems -- Can't lock fprMFrom");
        MenuData* fprMTo = fprMFrom ? MenuOf(to, "PasteItems -- Can't lock fprMTo") : nullptr;
        if (!fprMTo) {
            // Nothing moved yet: take the empty items out again.
            if (MenuData* p = to.Menu()) DropItems(to.Dir(), p, wStart, n);
            return FALSE;
        }
        std::memcpy(&to->entries[wStart], from->entries, DIRENTRY_SIZE * n);
        std::memcpy(&fprMTo->items[wStart], fprMFrom->items, MENUITEM_SIZE * n);

        const WORD w = to->wSSSize;
        // Added as a DWORD so that an overflow shows: 40000 and 30000 give 70000, which is
        // refused, where a WORD would hold 4464.
        const DWORD dwSize = static_cast<DWORD>(w) + from->wSSSize;
        HANDLE hSS = to->hSS;
        // Once grown the block is in memory: Strings() only locks it.
        BOOL fGrown = dwSize <= 0xFFFF && hSS && GlobalReAlloc(hSS, dwSize + 1, GMEM_MOVEABLE | GMEM_ZEROINIT);
        LPSTR lpTo = fGrown ? to.Strings() : nullptr;
        LPSTR lpFrom = lpTo ? from.Strings() : nullptr;
        if (!lpFrom) {
            // The entries still belong to the source: back to the folder as it was.
            DropItems(to.Dir(), fprMTo, wStart, n);
            to.Unlock();
            from.Unlock();
            if (!fGrown) MemoryError(180, dwSize);
            else LockError(lpTo ? "PasteItems -- Can't lock lpFrom" : "PasteItems -- Can't lock lp");
            return FALSE;
        }
        std::memcpy(lpTo + w, lpFrom, from->wSSSize);
        for (WORD j = 0; j < n; ++j) {
            ShiftOffsets(fprMTo->items[wStart + j], w);
            FolderLock sub(to->entries[wStart + j].hSubDir);
            // hOwner still names the source record, which MyEditPaste frees after the paste.
            if (sub) sub->hOwner = hTo;
        }
        to->wSSSize = static_cast<WORD>(dwSize);
        fprMTo->wSSSize = static_cast<WORD>(dwSize);
    }
    // Runs after the locks have ended, because it frees and replaces the string block. Strings no
    // item uses, such as the source's title, are dropped.
    PackStringSpace(hTo);
    return TRUE;
}

// Rebuilds the string space from the title and the strings the items use, and rewrites their
// offsets. The first pass measures and the second copies; both must pick the same strings, or the
// copy would outgrow the block.
BOOL PackStringSpace(HANDLE hDir) {
    FolderLock dir(hDir);
    if (!Locked(dir, "PackStringSpace -- h Lock failure")) return FALSE;
    MenuData* fprM = MenuOf(dir, "PackStringSpace -- hMenudata Lock failure");
    if (!fprM) return FALSE;
    LPSTR lpOld = dir.Strings();
    if (!lpOld) {
        LockError("PackStringSpace -- lpOld lock error");
        return FALSE;
    }
    const WORD wOld = dir->wSSSize;
    const WORD n = dir->wItemCount;
    auto len = [&](WORD off) -> DWORD { return SSStringLen(lpOld, wOld, off); };

    // What the packed block needs; strings that share bytes in a damaged
    // file are written once per field, so this can exceed the old size.
    DWORD dwNeed = 2 + len(fprM->wTitle);
    for (WORD i = 0; i < n; ++i) {
        const MenuItem& it = fprM->items[i];
        for (int f = 0; f < F_COUNT; ++f) {
            const auto field = static_cast<ItemField>(f);
            if (!ItemHasField(it, field)) continue;
            if (DWORD l = len(GetItemField(it, field))) dwNeed += l + 1;
        }
    }
    const DWORD dwOldBlock = GlobalSize(dir->hSS) + 1;
    const DWORD dwAlloc = std::max<DWORD>(dwOldBlock, dwNeed + 16);
    // The second pass ends with next equal to dwNeed, so this bound also keeps next + 16 within a
    // WORD.
    OwnedBlock hNew(dwNeed + 16 > 0xFFFF ? 0 : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dwAlloc));
    if (!hNew) {
        dir.Unlock();
        MemoryError(360, dwOldBlock);
        return FALSE;
    }
    BlockLock<> lpNew(hNew.Get());
    if (!lpNew) {
        hNew.Free();
        dir.Unlock();
        LockError("PackStringSpace -- lpNew lock error");
        return FALSE;
    }
    // The title at 1, then each item's strings in the order of kItemFields.
    DWORD next = 1;
    // Copies the text without its zero; the new block is zero-filled and next skips one byte, so
    // even a string that ran to the end of the old space is ended.
    auto move = [&](MenuItem& it, ItemField field) {
        WORD off = GetItemField(it, field);
        DWORD l = len(off);
        if (l == 0) {
            SetItemField(it, field, 0);
            return;
        }
        std::memcpy(lpNew.Get() + next, lpOld + off, l);
        SetItemField(it, field, static_cast<WORD>(next));
        next += l + 1;
    };
    {
        DWORD l = len(fprM->wTitle);
        if (l) std::memcpy(lpNew.Get() + 1, lpOld + fprM->wTitle, l);
        // Offset 0 means no string, so text starts at 1. A title of 4 letters fills 1 to 4, its
        // zero is at 5 and the first item string goes to 6.
        fprM->wTitle = 1;
        next = 2 + l;
    }
    for (WORD i = 0; i < n; ++i) {
        MenuItem& it = fprM->items[i];
        for (int f = 0; f < F_COUNT; ++f) {
            const auto field = static_cast<ItemField>(f);
            // A folder's Ask for Filename fields are never set; a file's
            // stray ones are dropped.
            if (ItemHasField(it, field)) move(it, field);
            else if (ItemFieldIsOffset(it, field)) SetItemField(it, field, 0);
        }
    }
    const WORD wNew = static_cast<WORD>(next + 16);
    fprM->wSSSize = wNew;
    dir->wSSSize = wNew;
    lpNew.Unlock();
    // No step since the first rewritten offset could fail, so offsets and block change over
    // together. The old block is unlocked before it is freed.
    dir.UnlockStrings();
    GlobalFree(dir->hSS);
    // Shrinking keeps the block's bytes; if even that is refused the larger
    // block still holds every packed string at its new offset.
    HANDLE hFinal = GlobalReAlloc(hNew.Get(), wNew, GMEM_MOVEABLE | GMEM_ZEROINIT);
    dir->hSS = hFinal ? hFinal : hNew.Get();
    hNew.Release();
    dir.Unlock();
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

// Estimates the cost of one string block: 100 bytes count as 96 + 32 = 128.
static DWORD SSBlockCost(HANDLE hDir) {
    FolderLock dir(hDir);
    return dir ? (GlobalSize(dir->hSS) & 0xFFF0) + 32 : 32;
}

BOOL MyCopy() {
    // The old clip goes first, so its memory counts as free in the check below; if the copy then
    // fails, the clipboard is empty.
    FreeClip();
    if (!LoadAllData(hCurDir, wAnchor, wCurrent)) return FALSE;
    // SSBlockCost covers the second string block that PackStringSpace holds beside the first.
    DWORD dwNeed = ItemRangeSize(hCurDir, wAnchor, wCurrent) + SSBlockCost(hCurDir) + 1024;
    if (dwNeed >= GlobalCompact(0)) {
        MemoryError(0, 0);
        return FALSE;
    }
    hClip = CopyAllData(hCurDir, wAnchor, wCurrent);
    if (!hClip) return FALSE;  // the copy has said why
    if (!FolderLock(hClip)) {
        LockError("MyCopy -- Unable to lock hClip");
        return FALSE;
    }
    // The clip still carries all of hCurDir's text; packing keeps the title and what its own items
    // use.
    return PackStringSpace(hClip);
}

BOOL MyCut() {
    if (wAnchor == ANCHOR_DISABLED) {
        StoreMessageBox(MessageOwner(), "MyCut -- wAnchor is DISABLED", "Tessmar", MB_OK);
        return FALSE;
    }
    if (!MyCopy()) return FALSE;
    // The clip holds deep copies, so freeing the originals leaves it whole.
    RemoveItems(hCurDir, wAnchor, wCurrent);
    return PackStringSpace(hCurDir);
}

// Pastes a second copy of the clip, so hClip stays and can be pasted again. A selection is
// replaced; otherwise the items go in before wCurrent.
BOOL MyEditPaste() {
    WORD n;
    DWORD dwText;
    {
        FolderLock clip(hClip);
        if (!clip) {
            LockError("MyEditPaste -- Can't lock hClip");
            return FALSE;
        }
        FolderLock cur(hCurDir);
        if (!cur) {
            clip.Unlock();
            LockError("MyEditPaste -- Can't lock hCurDir");
            return FALSE;
        }
        n = clip->wItemCount;
        // The selection's text counts too, since RemoveItems leaves it in the string space until
        // PasteItems packs.
        dwText = GlobalSize(clip->hSS) + GlobalSize(cur->hSS);
    }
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
    // Taken before the selection is removed, so a failed copy leaves the folder's items as they
    // were.
    HANDLE hCopy = CopyAllData(hClip, 0, LastIndex(n));
    if (!hCopy) return FALSE;
    if (wAnchor != ANCHOR_DISABLED) {
        if (!RemoveItems(hCurDir, wAnchor, wCurrent)) {
            CleanupGlobalMemory(hCopy);
            return FALSE;
        }
        // The items after the selection close up to its lower end: with anchor 6 and current 4,
        // items 4 to 6 go and pasting starts at 4.
        WORD m = std::min(wAnchor, wCurrent);
        if (storeHooks.ListPosition) storeHooks.ListPosition(m, SEL_CARET, FALSE);
        wSelMode = SEL_CARET;
        wAnchor = ANCHOR_DISABLED;
        wCurrent = m;
    }
    const WORD p = wCurrent;
    const WORD c = FolderItemCount(hCopy);
    if (!PasteItems(hCopy, hCurDir, p)) {
        CleanupGlobalMemory(hCopy);
        return FALSE;
    }
    // The entries and items went into the folder; the copy's own blocks go.
    if (FolderLock copy(hCopy); copy) {
        // CleanupGlobalMemory would also free the icons and sub-folders that now belong to
        // hCurDir.
        GlobalFree(copy->hSS);
        GlobalFree(copy->hMenuData);
    }
    GlobalFree(hCopy);
    // The caret lands behind the pasted items: 3 items pasted at 4 leave it at 7.
    wCurrent = static_cast<WORD>(p + c);
    return TRUE;
}
