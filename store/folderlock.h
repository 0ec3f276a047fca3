// A folder record locked for the length of one routine, with the blocks of
// the folder it brings in (items, strings, icons). Whatever it locked is
// unlocked when it goes out of scope or at Unlock(), so no way out of a
// routine leaves a block locked. A failed lock is only answered (null, or
// false); the caller shows its own diagnostic, named after its routine.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "store/cfgfile.h"
#include "store/fields.h"

// An item copied out of its folder, so that nothing stays locked while a
// dialog runs or a program starts.
struct ItemSnapshot {
    WORD wIndex = 0;
    MenuItem item{};
    DirEntry entry{};
    std::string text[F_COUNT];  // every string field ("" where absent); not the password
    BYTE abPassword[PASSWORD_FIELD] = {};  // the whole stored block: it may hold a zero early

    const std::string& Name() const { return text[F_NAME]; }
};

class FolderLock {
public:
    explicit FolderLock(HANDLE hDir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    explicit operator bool() const { return fprDir_ != nullptr; }
    DirRec* operator->() const { return fprDir_; }
    DirRec* Dir() const { return fprDir_; }
    HANDLE Handle() const { return hDir_; }

    // The folder's items and strings through LockOrLoad, each locked once
    // however often asked; null after the store has reported the failure.
    MenuData* Menu();
    LPSTR Strings();
    // Both at once: FALSE unless both could be had.
    BOOL MenuAndStrings();
    // The string at wOffset of the folder's string space ("" for none).
    LPCSTR String(WORD wOffset);
    // Entry i's own icon (only for entries with an icon), locked until
    // UnlockIcon(i) or the end.
    ICONBLOCK* Icon(WORD i);
    void UnlockIcon(WORD i);

    // The items both the record and the block know of (a damaged file's
    // block may say otherwise), at most wMost; the items must be locked.
    WORD ItemCount(WORD wMost = 0xFFFF);
    // Copies item i out; FALSE when it does not exist or its blocks could
    // not be had.
    BOOL Snapshot(WORD i, ItemSnapshot* pOut);

    // Unlocks the strings alone (before their block is freed or replaced);
    // Strings() locks them again.
    void UnlockStrings();
    // Unlocks everything now (before a dialog); the object is then empty.
    void Unlock();

private:
    HANDLE hDir_ = 0;
    DirRec* fprDir_ = nullptr;
    MenuData* fprM_ = nullptr;
    LPSTR lpSS_ = nullptr;
    BOOL fMenuFailed_ = FALSE;
    BOOL fStringsFailed_ = FALSE;
    std::vector<WORD> icons_;  // lock count per entry
};

// The item count of a folder record (0 when it cannot be locked).
WORD FolderItemCount(HANDLE hDir);
