// Global blocks that are no folder's (yet): a block locked for one scope,
// and a block owned by a routine until it hands it on. A folder record and
// its own blocks are locked with FolderLock (folderlock.h).
#pragma once

#include "platform/kernel/memory.h"
#include "platform/types.h"

// The store's count of scoped locks held (lockedmsg.cpp): its OK messages
// wait until the last is let go.
void StoreLockTaken();
void StoreLockReleased();

// GlobalLock of a plain block, undone at scope end or at Unlock(). A block
// that cannot be locked (0, discarded) answers false; the caller reports it.
template <class T = char>
class BlockLock {
public:
    explicit BlockLock(HANDLE h) : h_(h), p_(h ? reinterpret_cast<T*>(GlobalLock(h)) : nullptr) {
        if (p_) StoreLockTaken();
    }
    ~BlockLock() { Unlock(); }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;

    explicit operator bool() const { return p_ != nullptr; }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    LPSTR Bytes() const { return reinterpret_cast<LPSTR>(p_); }

    void Unlock() {
        if (!p_) return;
        GlobalUnlock(h_);
        p_ = nullptr;
        StoreLockReleased();
    }

private:
    HANDLE h_;
    T* p_;
};

// A block freed at scope end unless Release() hands it on (into a folder
// record, or to the caller).
class OwnedBlock {
public:
    explicit OwnedBlock(HANDLE h = 0) : h_(h) {}
    ~OwnedBlock() { Free(); }
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;

    explicit operator bool() const { return h_ != 0; }
    HANDLE Get() const { return h_; }
    HANDLE Release() {
        HANDLE h = h_;
        h_ = 0;
        return h;
    }
    void Free() {
        if (h_) GlobalFree(h_);
        h_ = 0;
    }

private:
    HANDLE h_;
};
