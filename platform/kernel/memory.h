// Global and local memory: moveable blocks known by 16-bit handles.
//
// A block's memory is reachable only between GlobalLock and the matching
// GlobalUnlock (locks nest). Blocks are charged against a budget; when an
// allocation would exceed it, unlocked discardable blocks are discarded,
// least recently used first, before the allocation fails. A discarded block
// keeps its handle: GlobalFlags shows GMEM_DISCARDED, GlobalLock answers
// NULL and GlobalReAlloc to a non-zero size brings it back (zero-filled).
//
// GlobalLock and LocalLock answer LPSTR/PSTR (char*), as the period did.
// Global handles are values in 0x8000..0xFFFD (the even ones first, then the
// odd ones: 32,767 blocks), local handles multiples of 4 in 0x0004..0x7FFC,
// so a handle passed to the wrong heap is refused.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr WORD GMEM_FIXED = 0x0000;
constexpr WORD GMEM_MOVEABLE = 0x0002;
constexpr WORD GMEM_NOCOMPACT = 0x0010;
constexpr WORD GMEM_NODISCARD = 0x0020;
constexpr WORD GMEM_ZEROINIT = 0x0040;
constexpr WORD GMEM_MODIFY = 0x0080;
constexpr WORD GMEM_DISCARDABLE = 0x0100;
constexpr WORD GMEM_NOT_BANKED = 0x1000;
constexpr WORD GMEM_DDESHARE = 0x2000;
constexpr WORD GMEM_SHARE = 0x2000;
constexpr WORD GMEM_NOTIFY = 0x4000;
constexpr WORD GMEM_DISCARDED = 0x4000;  // GlobalFlags answer
constexpr WORD GMEM_LOCKCOUNT = 0x00FF;  // GlobalFlags answer
constexpr WORD GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr WORD GPTR = GMEM_FIXED | GMEM_ZEROINIT;

constexpr WORD LMEM_FIXED = 0x0000;
constexpr WORD LMEM_MOVEABLE = 0x0002;
constexpr WORD LMEM_NOCOMPACT = 0x0010;
constexpr WORD LMEM_NODISCARD = 0x0020;
constexpr WORD LMEM_ZEROINIT = 0x0040;
constexpr WORD LMEM_MODIFY = 0x0080;
constexpr WORD LMEM_DISCARDABLE = 0x0F00;
constexpr WORD LMEM_DISCARDED = 0x4000;  // LocalFlags answer
constexpr WORD LMEM_LOCKCOUNT = 0x00FF;  // LocalFlags answer
constexpr WORD LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr WORD LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr WORD NONZEROLHND = LMEM_MOVEABLE;
constexpr WORD NONZEROLPTR = LMEM_FIXED;

// Global heap. Sizes answer the block's size rounded up to 16 bytes.
// GlobalAlloc(GMEM_MOVEABLE, 0) makes a block that starts out discarded.
HANDLE GlobalAlloc(WORD wFlags, DWORD dwBytes);
// dwBytes 0 with GMEM_MOVEABLE discards the block; GMEM_MODIFY changes only
// GMEM_DISCARDABLE. GMEM_ZEROINIT zero-fills the grown part. The block's
// address may change, also while it is locked. Answers NULL on failure, the
// block then unchanged.
HANDLE GlobalReAlloc(HANDLE hMem, DWORD dwBytes, WORD wFlags);
LPSTR GlobalLock(HANDLE hMem);          // NULL if invalid or discarded
BOOL GlobalUnlock(HANDLE hMem);         // TRUE while still locked
HANDLE GlobalFree(HANDLE hMem);         // NULL on success, else hMem
DWORD GlobalSize(HANDLE hMem);          // 0 if invalid or discarded
WORD GlobalFlags(HANDLE hMem);          // GMEM_DISCARDABLE | GMEM_DISCARDED | lock count
HANDLE GlobalDiscard(HANDLE hMem);      // GlobalReAlloc(h, 0, GMEM_MOVEABLE)
DWORD GlobalCompact(DWORD dwMinFree);   // largest block that could be allocated
HANDLE GlobalHandle(const void* p);     // the block whose memory holds p, or 0
DWORD GetFreeSpace(WORD wFlags);        // free bytes, discardable blocks counted as free

// Local heap: the program's own small records, a 64 KB heap of its own.
HANDLE LocalAlloc(WORD wFlags, WORD wBytes);
HANDLE LocalReAlloc(HANDLE hMem, WORD wBytes, WORD wFlags);
PSTR LocalLock(HANDLE hMem);
BOOL LocalUnlock(HANDLE hMem);
HANDLE LocalFree(HANDLE hMem);
WORD LocalSize(HANDLE hMem);            // rounded up to 4 bytes
WORD LocalFlags(HANDLE hMem);           // LMEM_DISCARDABLE | LMEM_DISCARDED | lock count
HANDLE LocalDiscard(HANDLE hMem);
WORD LocalCompact(WORD wMinFree);
HANDLE LocalHandle(const void* p);

namespace qel::mem {

// Cost of a global block of s bytes against the budget:
// s rounded up to 16, plus a 16-byte arena header.
DWORD GlobalCost(DWORD bytes);
// Cost of a local block: s rounded up to 4, plus 4.
DWORD LocalCost(DWORD bytes);

// Budget of the global heap in bytes (default from [Qel] MemoryBudget= of
// WIN.INI, else 16 MB) and of the local heap (default 0xF000).
void SetBudget(DWORD bytes);
DWORD Budget();
DWORD Used();  // bytes charged by live, undiscarded global blocks
void SetLocalBudget(DWORD bytes);
DWORD LocalUsed();

// Fault injection. Every GlobalAlloc, LocalAlloc and every ReAlloc that
// needs memory (grows a block or brings back a discarded one) counts as an
// allocation. n = 1 is the next one.
void FailAllocation(unsigned n);       // fail the nth allocation from now
void FailAllocationsFrom(unsigned n);  // fail the nth and every later one
void ClearFaults();
unsigned AllocationCount();            // allocations attempted since Reset

// Discard every unlocked discardable block now (both heaps).
void DiscardAllNow();

// When on, a moveable block moves to new memory each time its lock count
// rises from 0 and the old memory is released, so a pointer kept past its
// unlock fails loudly (under AddressSanitizer) instead of working by luck.
// Off by default; QEL_MEM_MOVE=1 turns it on at start.
void SetMoveOnLock(bool on);

struct BlockInfo {
    HANDLE handle;
    bool local;
    DWORD size;        // as GlobalSize/LocalSize answers; 0 when discarded
    WORD flags;        // allocation flags (GMEM_MOVEABLE, GMEM_DISCARDABLE...)
    unsigned locks;
    bool discarded;
    bool resource;     // a loaded resource (owned by the module)
    unsigned long serial;  // allocation number since Reset, for diagnostics
};
std::vector<BlockInfo> LiveBlocks();    // every live block, both heaps
std::vector<BlockInfo> LockedBlocks();  // moveable blocks with locks > 0
std::string Describe(const BlockInfo& b);

// Debug builds: print the moveable blocks still locked to stderr; the
// window manager calls it each time a program asks for its next message.
// Each block is reported once per locking. Answers the number of blocks.
// Release builds answer 0 and print nothing.
std::size_t ReportLockedBlocks();
// Debug builds: print the blocks still allocated (not counting loaded
// resources); the entry calls it at exit. Answers the number of blocks.
std::size_t ReportLeaksAtExit();

// Free everything and return to the defaults (budgets, faults, counters).
void Reset();

// Marks a global block as a loaded resource (used by the resource module).
void MarkResource(HANDLE hMem);
bool IsResource(HANDLE hMem);

}  // namespace qel::mem
