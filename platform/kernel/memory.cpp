// Global and local heaps over host memory, with the period's accounting.
#include "platform/kernel/memory.h"

#include "platform/kernel/profile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr DWORD kDefaultGlobalBudget = 16u * 1024u * 1024u;
constexpr DWORD kDefaultLocalBudget = 0xF000;
constexpr unsigned char kFreshFill = 0xCC;  // what a block holds without ZEROINIT

// Every allocation of either heap shares one counter, so a test can fail
// "the third allocation" without knowing which heap it falls in.
struct Faults {
    // Runs on whether or not a fault is set. failAt is a position in this count, not a countdown.
    unsigned long attempts = 0;
    unsigned long failAt = 0;    // 0: none
    bool failOnward = false;
};

Faults& TheFaults() {
    static Faults f;
    return f;
}

unsigned long& UseClock() {
    // A count of uses, not a time. Both heaps draw from it, and no two blocks get the same value,
    // so MakeRoom meets no ties.
    static unsigned long tick = 0;
    return tick;
}

std::optional<bool>& MoveOnLockSetting() {
    static std::optional<bool> on;
    return on;
}

bool MoveOnLock() {
    auto& on = MoveOnLockSetting();
    // The environment is read once and the answer kept until SetMoveOnLock replaces it or Reset
    // clears it. Only the first character is tested.
    if (!on) {
        const char* env = std::getenv("QEL_MEM_MOVE");
        on = env && *env == '1';
    }
    return *on;
}

unsigned long& SerialCounter() {
    static unsigned long serial = 0;
    return serial;
}

// Answers true when this allocation is to fail by injection.
bool InjectedFailure() {
    auto& f = TheFaults();
    ++f.attempts;
    if (f.failAt == 0) return false;
    if (f.attempts == f.failAt) {
        // A single fault disarms itself here. With failAt 8, attempt 8 fails in both modes,
        // attempt 9 only when failOnward is set.
        if (!f.failOnward) f.failAt = 0;
        return true;
    }
    return f.failOnward && f.attempts > f.failAt;
}

// Either discarded, with no data and capacity 0, or holding at least capacity bytes, as a shrink
// keeps the larger buffer. The bytes live outside the struct, so a locked pointer survives growth
// of the table, but a Block pointer may not.
struct Block {
    std::unique_ptr<char[]> data;
    DWORD capacity = 0;  // rounded size; 0 when discarded
    WORD flags = 0;
    unsigned locks = 0;
    bool discarded = false;
    bool resource = false;
    // Set once the present locking has been reported; Lock clears it when the count rises from 0.
    bool reported = false;
    unsigned long lastUse = 0;
    unsigned long serial = 0;
};

// A table whose slot index gives the handle, with a running charge held against a budget. Alloc
// and a growing ReAlloc take charge through Reserve; Discard, Free and a shrinking ReAlloc give it
// back, so used_ stays the sum of the costs of the undiscarded blocks. local_ picks rounding,
// cost, handles and discard bits; other GMEM_ flags serve both heaps because the LMEM_ values are
// equal.
class Heap {
public:
    Heap(bool local, std::size_t slots) : local_(local), slots_(slots) {}

    bool IsLocal() const { return local_; }

    DWORD Round(DWORD bytes) const {
        return local_ ? (bytes + 3) & ~DWORD{3} : (bytes + 15) & ~DWORD{15};
    }
    DWORD Cost(DWORD bytes) const {
        if (bytes == 0) return 0;
        return local_ ? qel::mem::LocalCost(bytes) : qel::mem::GlobalCost(bytes);
    }
    DWORD MaxBytes() const { return local_ ? 0xFFFF : 0xFFFFFFF0u; }

    // Global handles are the even values from 0x8000 first, then the odd
    // ones from 0x8001 (up to 0xFFFD), local ones multiples of 4.
    static constexpr std::size_t kEvenSlots = 0x4000;
    HANDLE HandleOf(std::size_t slot) const {
        if (local_) return static_cast<HANDLE>(4 * (slot + 1));
        if (slot < kEvenSlots) return static_cast<HANDLE>(0x8000 + 2 * slot);
        return static_cast<HANDLE>(0x8001 + 2 * (slot - kEvenSlots));
    }
    // The inverse of HandleOf. Range and alignment refuse the other heap's handles, and an empty
    // slot refuses a freed one. Global 0x8003 gives 0x4000 + 1, slot 0x4001.
    std::optional<std::size_t> SlotOf(HANDLE h) const {
        std::size_t slot;
        if (local_) {
            if (h == 0 || h >= 0x8000 || (h & 3) != 0) return std::nullopt;
            slot = h / 4 - 1;
        } else {
            if (h < 0x8000 || h == 0xFFFF) return std::nullopt;
            slot = (h & 1) ? kEvenSlots + (h - 0x8001) / 2 : (h - 0x8000) / 2;
        }
        if (slot >= blocks_.size() || !blocks_[slot]) return std::nullopt;
        return slot;
    }
    Block* Find(HANDLE h) {
        auto s = SlotOf(h);
        return s ? &*blocks_[*s] : nullptr;
    }

    DWORD Budget() {
        if (!budget_) budget_ = DefaultBudget();
        return *budget_;
    }
    void SetBudget(DWORD b) { budget_ = b; }
    DWORD Used() const { return used_; }

    HANDLE Alloc(WORD flags, DWORD bytes) {
        const WORD disc = local_ ? LMEM_DISCARDABLE : GMEM_DISCARDABLE;
        // LMEM_DISCARDABLE is four bits wide; a request with any one of them gets all four.
        if (flags & disc) flags |= GMEM_MOVEABLE | disc;  // discardable implies moveable
        bool moveable = (flags & GMEM_MOVEABLE) != 0;
        if (InjectedFailure()) return 0;
        if (bytes > MaxBytes()) return 0;
        if (bytes == 0 && !moveable) return 0;
        // Found before the charge is taken, so a full table costs nothing. If Reserve then fails,
        // the slot stays empty for a later call. Discarding inside Reserve never removes slots, so
        // the index stays good.
        auto slot = FreeSlot();
        if (!slot) return 0;
        Block b;
        // ZEROINIT, NODISCARD and NOCOMPACT concern this request alone and are not kept with the
        // block.
        b.flags = flags & (GMEM_MOVEABLE | disc);
        b.serial = ++SerialCounter();
        b.lastUse = ++UseClock();
        if (bytes == 0) {
            b.discarded = true;
        } else {
            DWORD cap = Round(bytes);
            if (!Reserve(Cost(bytes), nullptr, MayDiscard(flags))) return 0;
            b.data = Fresh(cap, (flags & GMEM_ZEROINIT) != 0);
            b.capacity = cap;
        }
        blocks_[*slot].emplace(std::move(b));
        ++live_;
        cursor_ = *slot + 1;
        return HandleOf(*slot);
    }

    HANDLE ReAlloc(HANDLE h, DWORD bytes, WORD flags) {
        Block* b = Find(h);
        if (!b) return 0;
        // Comes before the size tests, so bytes is ignored and the memory and charge stay as they
        // are.
        if (flags & GMEM_MODIFY) {
            WORD disc = local_ ? LMEM_DISCARDABLE : GMEM_DISCARDABLE;
            if (!(b->flags & GMEM_MOVEABLE)) return 0;
            b->flags = static_cast<WORD>((b->flags & ~disc) | ((flags & disc) ? disc : 0));
            return h;
        }
        if (bytes == 0) {
            // A locked block is refused because a caller may hold a pointer into the memory that
            // Discard would release. An already discarded block passes unchanged.
            if (!(flags & GMEM_MOVEABLE) || !(b->flags & GMEM_MOVEABLE) || b->locks > 0) return 0;
            Discard(*b);
            return h;
        }
        if (bytes > MaxBytes()) return 0;
        DWORD cap = Round(bytes);
        DWORD oldCost = b->discarded ? 0 : CostOfCapacity(b->capacity);
        DWORD newCost = Cost(bytes);
        bool zero = (flags & GMEM_ZEROINIT) != 0;
        if (newCost > oldCost || b->discarded) {
            if (InjectedFailure()) return 0;
            // Reserves the difference before the block is touched, so a failure leaves it whole.
            // Passing b as keep stops MakeRoom from discarding the block being grown. Global
            // growth from 16 to 40 bytes raises the cost from 32 to 64 and reserves 32.
            if (!Reserve(newCost - oldCost, b, MayDiscard(flags))) return 0;
        } else {
            used_ -= oldCost - newCost;
        }
        // Growing moves the block; shrinking or staying within its paragraphs
        // keeps it in place.
        if (b->discarded || cap > b->capacity) {
            auto data = Fresh(cap, zero);
            // Overwrites the front of the new fill, so the fill shows just past the old capacity.
            if (!b->discarded) std::memcpy(data.get(), b->data.get(), b->capacity);
            b->data = std::move(data);
        }
        b->capacity = cap;
        b->discarded = false;
        b->lastUse = ++UseClock();
        return h;
    }

    char* Lock(HANDLE h) {
        Block* b = Find(h);
        if (!b || b->discarded) return nullptr;
        if (b->locks == 0) {
            b->reported = false;
            // Moves only when the count is 0, since at a higher count an earlier pointer is still
            // in use. The old bytes are overwritten before release, so a stale read is unlikely to
            // look right.
            if (MoveOnLock() && (b->flags & GMEM_MOVEABLE)) {
                auto moved = std::make_unique_for_overwrite<char[]>(b->capacity);
                std::memcpy(moved.get(), b->data.get(), b->capacity);
                std::memset(b->data.get(), 0xDD, b->capacity);
                b->data = std::move(moved);
            }
        }
        ++b->locks;
        b->lastUse = ++UseClock();
        return b->data.get();
    }

    BOOL Unlock(HANDLE h) {
        Block* b = Find(h);
        if (!b) return FALSE;
        // Stops at 0; a surplus unlock would otherwise wrap the unsigned count and leave the block
        // locked.
        if (b->locks > 0) --b->locks;
        return b->locks > 0 ? TRUE : FALSE;
    }

    HANDLE Free(HANDLE h) {
        auto s = SlotOf(h);
        if (!s) return h;
        Block& b = *blocks_[*s];
#ifndef NDEBUG
        if (b.locks > 0 && (b.flags & GMEM_MOVEABLE))
            std::fprintf(stderr, "qel: %s block 0x%04X freed while locked (%u)\n",
                         local_ ? "local" : "global", h, b.locks);
#endif
        if (!b.discarded) used_ -= CostOfCapacity(b.capacity);
        blocks_[*s].reset();
        --live_;
        return 0;
    }

    DWORD Size(HANDLE h) {
        Block* b = Find(h);
        return (!b || b->discarded) ? 0 : b->capacity;
    }

    WORD Flags(HANDLE h) {
        Block* b = Find(h);
        if (!b) return 0;
        // Capped to stay in the low byte: a count of 256 would set 0x0100, which reads as
        // discardable.
        WORD f = static_cast<WORD>(std::min(b->locks, 255u));
        f |= b->flags & (local_ ? LMEM_DISCARDABLE : GMEM_DISCARDABLE);
        if (b->discarded) f |= GMEM_DISCARDED;
        return f;
    }

    // The largest block that could be allocated now, counting what
    // discarding would free; discards first when minFree asks for more
    // than is free.
    DWORD Compact(DWORD minFree) {
        if (minFree > Free()) MakeRoom(minFree, nullptr);
        DWORD room = Free() + Reclaimable();
        DWORD overhead = local_ ? 4 : 16;
        DWORD unit = local_ ? 4 : 16;
        // Also keeps the subtraction below from wrapping. With 100 global bytes of room, 84 masked
        // gives 80, which costs 96 and fits; 96 bytes would cost 112.
        if (room < overhead + unit) return 0;
        return (room - overhead) & ~(unit - 1);
    }

    DWORD FreeSpace() { return Free() + Reclaimable(); }

    HANDLE HandleFor(const void* p) const {
        auto c = static_cast<const char*>(p);
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const auto& b = blocks_[i];
            if (b && !b->discarded && c >= b->data.get() && c < b->data.get() + b->capacity)
                return HandleOf(i);
        }
        return 0;
    }

    void DiscardAll() {
        for (auto& b : blocks_)
            if (b && Discardable(*b)) Discard(*b);
    }

    void List(std::vector<qel::mem::BlockInfo>& out, bool lockedOnly) const {
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const auto& b = blocks_[i];
            if (!b) continue;
            // Fixed blocks are left out even when locked: they are neither discardable nor moved
            // by Lock, so their locks hold nothing back.
            if (lockedOnly && (b->locks == 0 || !(b->flags & GMEM_MOVEABLE))) continue;
            out.push_back(qel::mem::BlockInfo{HandleOf(i), local_, b->discarded ? 0 : b->capacity,
                                              b->flags, b->locks, b->discarded, b->resource,
                                              b->serial});
        }
    }

    // Locked moveable blocks not yet reported since they were locked.
    template <class F> void ForEachUnreportedLocked(F f) {
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            auto& b = blocks_[i];
            if (b && b->locks > 0 && (b->flags & GMEM_MOVEABLE) && !b->reported) {
                b->reported = true;
                f(HandleOf(i));
            }
        }
    }

    void Reset() {
        blocks_.clear();
        used_ = 0;
        live_ = 0;
        cursor_ = 0;
        budget_.reset();
    }

private:
    // The rounded capacity costs the same as the size asked for, so a charge can be given back
    // without storing that size: 17 global bytes cost 48, and so does their capacity of 32.
    DWORD CostOfCapacity(DWORD cap) const { return cap == 0 ? 0 : Cost(cap); }
    DWORD Free() {
        DWORD b = Budget();
        // Lowering the budget can leave used_ above it, and the unsigned difference would then
        // wrap to a huge amount of free space.
        return used_ >= b ? 0 : b - used_;
    }
    static bool Discardable(const Block& b) {
        // The mask covers the single bit of GMEM_DISCARDABLE and all four of LMEM_DISCARDABLE.
        return (b.flags & 0x0F00) && b.locks == 0 && !b.discarded;
    }
    // GMEM_NODISCARD and GMEM_NOCOMPACT ask that nothing be discarded to
    // satisfy this one request.
    static bool MayDiscard(WORD flags) { return !(flags & (GMEM_NODISCARD | GMEM_NOCOMPACT)); }
    DWORD Reclaimable() const {
        DWORD r = 0;
        for (const auto& b : blocks_)
            if (b && Discardable(*b)) r += CostOfCapacity(b->capacity);
        return r;
    }
    void Discard(Block& b) {
        // Must come before capacity is cleared, because the charge is worked out from it.
        if (!b.discarded) used_ -= CostOfCapacity(b.capacity);
        b.data.reset();
        b.capacity = 0;
        b.discarded = true;
    }
    // Discards least recently used blocks until `need` bytes are free.
    void MakeRoom(DWORD need, const Block* keep) {
        // Stops as soon as there is enough. When no victim is left it returns short of need, with
        // earlier victims still discarded, so Reserve has to test again.
        while (Free() < need) {
            Block* victim = nullptr;
            for (auto& b : blocks_)
                if (b && &*b != keep && Discardable(*b) && (!victim || b->lastUse < victim->lastUse))
                    victim = &*b;
            if (!victim) return;
            Discard(*victim);
        }
    }
    bool Reserve(DWORD cost, const Block* keep, bool mayDiscard) {
        if (cost > Free() && mayDiscard) MakeRoom(cost, keep);
        if (cost > Free()) return false;
        used_ += cost;
        return true;
    }
    static std::unique_ptr<char[]> Fresh(DWORD cap, bool zero) {
        auto p = std::make_unique_for_overwrite<char[]>(cap);
        std::memset(p.get(), zero ? 0 : kFreshFill, cap);
        return p;
    }
    // Handles go round the table so that a freed handle is not given out
    // again at once; a stale handle then fails instead of hitting a stranger.
    // The table grows at its end while it is small or at least half of it
    // is in use, so that it stays about twice the blocks there are, up to
    // its most.
    static constexpr std::size_t kSmallTable = 256;
    std::optional<std::size_t> FreeSlot() {
        // Growth waits until the cursor has passed the end. With 256 slots and 100 live blocks,
        // 200 < 256, so the search below wraps to slot 0; with 128 or more live, a slot is added.
        if (blocks_.size() < slots_ && cursor_ >= blocks_.size() &&
            (blocks_.size() < kSmallTable || live_ * 2 >= blocks_.size())) {
            blocks_.emplace_back();
            return blocks_.size() - 1;
        }
        for (std::size_t n = 0; n < blocks_.size(); ++n) {
            std::size_t i = (cursor_ + n) % blocks_.size();
            if (!blocks_[i]) return i;
        }
        // Reached when every slot is taken but the cursor was short of the end, so the first test
        // did not apply.
        if (blocks_.size() < slots_) {
            blocks_.emplace_back();
            return blocks_.size() - 1;
        }
        return std::nullopt;
    }
    DWORD DefaultBudget() const {
        if (local_) return kDefaultLocalBudget;
        std::string v = qel::profile::HostString("MemoryBudget", "");
        if (v.empty()) return kDefaultGlobalBudget;
        char* end = nullptr;
        unsigned long long n = std::strtoull(v.c_str(), &end, 10);
        if (end == v.c_str()) return kDefaultGlobalBudget;
        // The unit must directly follow the digits, in either case: "512k" gives 524288 and "8M"
        // gives 8388608. Anything else there leaves the number as bytes.
        char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(*end)));
        if (unit == 'K') n *= 1024;
        if (unit == 'M') n *= 1024 * 1024;
        return static_cast<DWORD>(std::min<unsigned long long>(n, 0xFFFFFFF0u));
    }

    bool local_;
    std::size_t slots_;
    // An empty optional is a free slot. Single slots are emptied but never erased, because erasing
    // one would shift the handles after it.
    std::vector<std::optional<Block>> blocks_;
    std::size_t live_ = 0;
    std::size_t cursor_ = 0;
    DWORD used_ = 0;
    std::optional<DWORD> budget_;
};

Heap& Global() {
    // 0x4000 even handles plus 0x3FFF odd ones. One slot more would yield 0xFFFF, which SlotOf
    // refuses.
    static Heap h(false, 0x7FFF);
    return h;
}
Heap& Local() {
    // The last slot yields 0x7FFC; one more would yield 0x8000, the first global handle.
    static Heap h(true, 0x1FFF);
    return h;
}

}  // namespace

HANDLE GlobalAlloc(WORD wFlags, DWORD dwBytes) { return Global().Alloc(wFlags, dwBytes); }
HANDLE GlobalReAlloc(HANDLE hMem, DWORD dwBytes, WORD wFlags) {
    return Global().ReAlloc(hMem, dwBytes, wFlags);
}
LPSTR GlobalLock(HANDLE hMem) { return Global().Lock(hMem); }
BOOL GlobalUnlock(HANDLE hMem) { return Global().Unlock(hMem); }
HANDLE GlobalFree(HANDLE hMem) { return Global().Free(hMem); }
DWORD GlobalSize(HANDLE hMem) { return Global().Size(hMem); }
WORD GlobalFlags(HANDLE hMem) { return Global().Flags(hMem); }
// Takes ReAlloc's zero-size path, so it answers 0 for a fixed or locked block.
HANDLE GlobalDiscard(HANDLE hMem) { return Global().ReAlloc(hMem, 0, GMEM_MOVEABLE); }
DWORD GlobalCompact(DWORD dwMinFree) { return Global().Compact(dwMinFree); }
HANDLE GlobalHandle(const void* p) { return p ? Global().HandleFor(p) : 0; }
DWORD GetFreeSpace(WORD) { return Global().FreeSpace(); }

HANDLE LocalAlloc(WORD wFlags, WORD wBytes) { return Local().Alloc(wFlags, wBytes); }
HANDLE LocalReAlloc(HANDLE hMem, WORD wBytes, WORD wFlags) {
    return Local().ReAlloc(hMem, wBytes, wFlags);
}
PSTR LocalLock(HANDLE hMem) { return Local().Lock(hMem); }
BOOL LocalUnlock(HANDLE hMem) { return Local().Unlock(hMem); }
HANDLE LocalFree(HANDLE hMem) { return Local().Free(hMem); }
WORD LocalSize(HANDLE hMem) { return static_cast<WORD>(Local().Size(hMem)); }
WORD LocalFlags(HANDLE hMem) { return Local().Flags(hMem); }
HANDLE LocalDiscard(HANDLE hMem) { return Local().ReAlloc(hMem, 0, LMEM_MOVEABLE); }
WORD LocalCompact(WORD wMinFree) {
    // The local budget can be set above 64 KB, so the answer is capped instead of losing its high
    // bits.
    return static_cast<WORD>(std::min<DWORD>(Local().Compact(wMinFree), 0xFFFF));
}
HANDLE LocalHandle(const void* p) { return p ? Local().HandleFor(p) : 0; }

namespace qel::mem {

// Subtracting 1 keeps an exact multiple from gaining a paragraph: 16 costs 32 and 17 costs 48.
// Zero is handled apart because 0 - 1 would wrap.
DWORD GlobalCost(DWORD bytes) { return bytes == 0 ? 0 : ((bytes - 1) & ~DWORD{0xF}) + 32; }
DWORD LocalCost(DWORD bytes) { return bytes == 0 ? 0 : ((bytes + 3) & ~DWORD{3}) + 4; }

void SetBudget(DWORD bytes) { Global().SetBudget(bytes); }
DWORD Budget() { return Global().Budget(); }
DWORD Used() { return Global().Used(); }
void SetLocalBudget(DWORD bytes) { Local().SetBudget(bytes); }
DWORD LocalUsed() { return Local().Used(); }

void FailAllocation(unsigned n) {
    auto& f = TheFaults();
    // After 5 attempts, n = 3 sets failAt to 8, the third from now; n = 0 disarms.
    f.failAt = n == 0 ? 0 : f.attempts + n;
    f.failOnward = false;
}
void FailAllocationsFrom(unsigned n) {
    auto& f = TheFaults();
    f.failAt = n == 0 ? 0 : f.attempts + n;
    f.failOnward = n != 0;
}
void ClearFaults() {
    TheFaults().failAt = 0;
    TheFaults().failOnward = false;
}
unsigned AllocationCount() { return static_cast<unsigned>(TheFaults().attempts); }

void SetMoveOnLock(bool on) { MoveOnLockSetting() = on; }

void DiscardAllNow() {
    Global().DiscardAll();
    Local().DiscardAll();
}

std::vector<BlockInfo> LiveBlocks() {
    std::vector<BlockInfo> out;
    Global().List(out, false);
    Local().List(out, false);
    return out;
}

std::vector<BlockInfo> LockedBlocks() {
    std::vector<BlockInfo> out;
    Global().List(out, true);
    Local().List(out, true);
    return out;
}

std::string Describe(const BlockInfo& b) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s block 0x%04X: %lu bytes, flags 0x%04X, locks %u, #%lu%s%s",
                  b.local ? "local" : "global", b.handle, static_cast<unsigned long>(b.size),
                  b.flags, b.locks, b.serial, b.discarded ? ", discarded" : "",
                  b.resource ? ", resource" : "");
    return buf;
}

std::size_t ReportLockedBlocks() {
#ifdef NDEBUG
    return 0;
#else
    auto report = [](Heap& heap) {
        heap.ForEachUnreportedLocked([&](HANDLE h) {
            std::vector<BlockInfo> all;
            heap.List(all, true);
            for (const auto& b : all)
                if (b.handle == h)
                    std::fprintf(stderr, "qel: still locked between messages: %s\n",
                                 Describe(b).c_str());
        });
    };
    report(Global());
    report(Local());
    // Counts blocks printed on earlier calls too, so the answer can be above 0 when nothing was
    // printed this time.
    return LockedBlocks().size();
#endif
}

std::size_t ReportLeaksAtExit() {
#ifdef NDEBUG
    return 0;
#else
    std::size_t n = 0;
    for (const auto& b : LiveBlocks()) {
        if (b.resource) continue;
        std::fprintf(stderr, "qel: not freed at exit: %s\n", Describe(b).c_str());
        ++n;
    }
    return n;
#endif
}

void Reset() {
    Global().Reset();
    Local().Reset();
    TheFaults() = Faults{};
    MoveOnLockSetting().reset();
    SerialCounter() = 0;
    UseClock() = 0;
}

void MarkResource(HANDLE hMem) {
    // An unknown handle is ignored. The mark sits on the block, so it outlasts discarding and
    // ReAlloc and goes with Free.
    if (Block* b = Global().Find(hMem)) b->resource = true;
}

bool IsResource(HANDLE hMem) {
    Block* b = Global().Find(hMem);
    return b && b->resource;
}

}  // namespace qel::mem
