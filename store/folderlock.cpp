// The scoped folder lock and item snapshots (see folderlock.h).
#include "store/folderlock.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/memory.h"
#include "store/blocklock.h"
#include "store/store.h"

// Locks a folder record on construction and brings in its items, strings and icons when they are
// first asked for, through the store's LockDir calls. Once the record is gone, the accessors
// answer null or "". StoreLockTaken and StoreLockReleased bracket the record's lock, so an OK box
// queued meanwhile shows only after Unlock() has let these blocks go.
FolderLock::FolderLock(HANDLE hDir) : hDir_(hDir) {
    if (hDir_) fprDir_ = reinterpret_cast<DirRec*>(GlobalLock(hDir_));
    if (fprDir_) StoreLockTaken();
}

FolderLock::~FolderLock() { Unlock(); }

MenuData* FolderLock::Menu() {
    if (!fprDir_) return nullptr;
    // A failed load is remembered, so asking again neither reads the file nor shows the store's
    // message a second time.
    if (!fprM_ && !fMenuFailed_) {
        fprM_ = LockDirMenu(fprDir_);
        fMenuFailed_ = fprM_ == nullptr;
    }
    return fprM_;
}

LPSTR FolderLock::Strings() {
    if (!fprDir_) return nullptr;
    if (!lpSS_ && !fStringsFailed_) {
        lpSS_ = LockDirStrings(fprDir_);
        fStringsFailed_ = lpSS_ == nullptr;
    }
    return lpSS_;
}

BOOL FolderLock::MenuAndStrings() { return Menu() && Strings(); }

LPCSTR FolderLock::String(WORD wOffset) {
    LPSTR lp = Strings();
    return SSString(lp, fprDir_ ? fprDir_->wSSSize : 0, wOffset);
}

ICONBLOCK* FolderLock::Icon(WORD i) {
    if (!fprDir_ || i >= fprDir_->wItemCount) return nullptr;
    ICONBLOCK* p = LockDirIcon(fprDir_, i);
    if (p) {
        // The counts grow to the highest index asked for: Icon(4) on an empty vector makes five,
        // the last then raised to 1.
        if (icons_.size() <= i) icons_.resize(i + 1u, 0);
        ++icons_[i];
    }
    return p;
}

void FolderLock::UnlockIcon(WORD i) {
    if (i >= icons_.size() || icons_[i] == 0) return;
    --icons_[i];
    UnlockDirIcon(fprDir_, i);
}

WORD FolderLock::ItemCount(WORD wMost) {
    if (!fprDir_) return 0;
    WORD n = fprDir_->wItemCount;
    if (MenuData* m = Menu()) n = std::min(n, m->wItemCount);
    return std::min(n, wMost);
}

BOOL FolderLock::Snapshot(WORD i, ItemSnapshot* pOut) {
    if (!MenuAndStrings() || i >= ItemCount()) return FALSE;
    ItemSnapshot& s = *pOut;
    s = ItemSnapshot{};
    s.wIndex = i;
    std::memcpy(&s.item, &fprM_->items[i], sizeof s.item);
    s.entry = fprDir_->entries[i];
    for (int f = 0; f < F_COUNT; ++f) {
        if (f == F_PASSWORD || !ItemHasField(s.item, static_cast<ItemField>(f))) continue;
        s.text[f] = String(GetItemField(s.item, static_cast<ItemField>(f)));
    }
    const WORD wPw = s.item.wPassword;
    if ((s.item.dwFlags & ITEM_PASSWORD) && wPw && wPw < fprDir_->wSSSize) {
        // The field may run past the string space: with wSSSize 100 and wPw 92 at most 8 bytes are
        // copied and the rest stays zero.
        const WORD wAvail = static_cast<WORD>(fprDir_->wSSSize - wPw);
        std::memcpy(s.abPassword, lpSS_ + wPw, std::min<WORD>(wAvail, PASSWORD_FIELD));
    }
    return TRUE;
}

void FolderLock::UnlockStrings() {
    if (lpSS_) UnlockDirStrings(fprDir_);
    lpSS_ = nullptr;
}

void FolderLock::Unlock() {
    if (!fprDir_) return;
    for (WORD i = 0; i < icons_.size(); ++i)
        while (icons_[i] > 0) UnlockIcon(i);
    icons_.clear();
    UnlockStrings();
    if (fprM_) UnlockDirMenu(fprDir_);
    fprM_ = nullptr;
    // The record goes last, since the unlocks above read their handles from it.
    GlobalUnlock(hDir_);
    fprDir_ = nullptr;
    StoreLockReleased();  // the messages that waited show now
}

WORD FolderItemCount(HANDLE hDir) {
    FolderLock dir(hDir);
    return dir ? dir->wItemCount : 0;
}
