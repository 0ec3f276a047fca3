/*
 * Checks an emulation of the Windows global and local heaps that works within a budget. Each block
 * costs its rounded size plus a header; when room runs short, unlocked discardable blocks give up
 * their memory but keep their handles, and GlobalReAlloc brings them back. Global handles start at
 * 0x8000 and local ones lie below, and each family refuses the other's. The heap is shared by the
 * whole process, so the fixture resets it around each test; tests may therefore leave blocks
 * behind and compare Used() with absolute figures.
 */
#include "platform/kernel/memory.h"

#include "kernel_test_util.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the path must change before the cache is dropped, and Reset then
        // takes the budget from the profile it finds. No win.ini exists here yet, so the default
        // budget applies.
        env_.emplace("QEL_WININI", dir_.File("win.ini").c_str());
        qel::profile::FlushCache();
        qel::mem::Reset();
    }
    void TearDown() override {
        qel::mem::Reset();
        env_.reset();
        // Flushed after the variable is restored, so that nothing of the temporary win.ini reaches
        // a later test.
        qel::profile::FlushCache();
    }
    kt::TempDir dir_;
    std::optional<kt::ScopedEnv> env_;
};

TEST_F(MemoryTest, SizesRoundToParagraphsAndCostAHeader) {
    // Sizes round up to 16 bytes and the header adds 16 more: 68 bytes become 80 and cost 96.
    struct Case {
        DWORD bytes, size, cost;
    } cases[] = {
        {1, 16, 32},           {15, 16, 32},          {16, 16, 32},     {17, 32, 48},
        {68, 80, 96},          {0xFFFF, 0x10000, 0x10010},            {0x10000, 0x10000, 0x10010},
        {0x10001, 0x10010, 0x10020},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        DWORD before = qel::mem::Used();
        HANDLE h = GlobalAlloc(GMEM_MOVEABLE, c.bytes);
        ASSERT_NE(h, 0);
        EXPECT_EQ(GlobalSize(h), c.size);
        EXPECT_EQ(qel::mem::GlobalCost(c.bytes), c.cost);
        EXPECT_EQ(qel::mem::Used() - before, c.cost);
        GlobalFree(h);
        EXPECT_EQ(qel::mem::Used(), before);
    }
}

TEST_F(MemoryTest, CompactAnswersTheLargestBlockThatFits) {
    qel::mem::SetBudget(4096);
    HANDLE a = GlobalAlloc(GMEM_MOVEABLE, 100);  // costs 128
    ASSERT_NE(a, 0);
    DWORD largest = GlobalCompact(0);
    // The answer already leaves out the new block's header: 4096 - 128 - 16 = 3952. That is a
    // multiple of 16, so allocating it below fills the budget exactly.
    EXPECT_EQ(largest, 4096u - 128 - 16);
    HANDLE b = GlobalAlloc(GMEM_MOVEABLE, largest);
    EXPECT_NE(b, 0);
    EXPECT_EQ(qel::mem::Used(), 4096u);
    EXPECT_EQ(GlobalCompact(0), 0u);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 1), 0);
    GlobalFree(b);
    // One byte more rounds up to 3968 and costs 3984, with only 3968 free.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, largest + 1), 0);
    // Discardable blocks count as room: an allocation would discard them.
    HANDLE d = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 1000);
    ASSERT_NE(d, 0);
    EXPECT_EQ(GlobalCompact(0), largest);
    EXPECT_FALSE(GlobalFlags(d) & GMEM_DISCARDED);  // answering did not discard
    GlobalLock(d);
    // A locked block cannot be discarded, so its 1024 bytes no longer count as room.
    EXPECT_LT(GlobalCompact(0), largest);
    GlobalUnlock(d);
    GlobalFree(a);
}

TEST_F(MemoryTest, HandlesAreDistinctNonZeroAndLocksNest) {
    std::set<HANDLE> seen;
    for (int i = 0; i < 50; ++i) {
        HANDLE h = GlobalAlloc(GMEM_MOVEABLE, 10);
        ASSERT_NE(h, 0);
        EXPECT_TRUE(seen.insert(h).second);
    }
    HANDLE h = *seen.begin();
    char* p1 = GlobalLock(h);
    char* p2 = GlobalLock(h);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2);
    // The result tells whether the block is still locked: true while one lock remains, false once
    // the count reaches zero.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0);
    EXPECT_FALSE(GlobalUnlock(h));  // unbalanced unlock does not underflow
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0);
}

TEST_F(MemoryTest, HandleTableRunsOutAndRecovers) {
    // Every 16-bit value from 0x8000 but 0xFFFF: the even ones, then the
    // odd ones (a menu with an icon on each of its 27,930 items needs them).
    std::vector<HANDLE> all;
    // The table ends this loop, not the budget: 32767 blocks at 32 bytes each take about 1 MB of
    // the default 16 MB.
    for (HANDLE h; (h = GlobalAlloc(GMEM_MOVEABLE, 1)) != 0;) all.push_back(h);
    EXPECT_EQ(all.size(), 0x7FFFu);
    EXPECT_EQ(std::set<HANDLE>(all.begin(), all.end()).size(), all.size());
    EXPECT_EQ(all.front(), 0x8000);
    // The 0x4000 even handles come first, so index 0x3FFF holds 0x8000 + 2 * 0x3FFF = 0xFFFE and
    // the next index starts the odd ones.
    EXPECT_EQ(all[0x3FFF], 0xFFFE);
    EXPECT_EQ(all[0x4000], 0x8001);
    EXPECT_EQ(all.back(), 0xFFFD);
    for (HANDLE h : {all[0x3FFF], all[0x4000], all.back()}) {
        SCOPED_TRACE(h);
        EXPECT_NE(GlobalLock(h), nullptr);
        GlobalUnlock(h);
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0);
        EXPECT_EQ(GlobalSize(h), 16u);
        EXPECT_EQ(LocalLock(h), nullptr);
    }
    EXPECT_EQ(GlobalLock(0xFFFF), nullptr);
    GlobalFree(all[100]);
    // With the table full, the handle just freed is the only one left to give.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 1), all[100]);
    GlobalFree(all[0x5000]);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 1), all[0x5000]);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 1), 0);
}

TEST_F(MemoryTest, FreedHandlesComeBackOnlyAfterTheOthers) {
    // Blocks made and freed one after another, a few kept: no handle is
    // given out twice in a row, and the table does not grow without end.
    std::vector<HANDLE> kept;
    for (int i = 0; i < 8; ++i) kept.push_back(GlobalAlloc(GMEM_MOVEABLE, 4));
    HANDLE last = 0;
    std::set<HANDLE> seen;
    for (int i = 0; i < 200000; ++i) {
        HANDLE h = GlobalAlloc(GMEM_MOVEABLE, 4);
        ASSERT_NE(h, 0);
        ASSERT_NE(h, last);
        seen.insert(h);
        GlobalFree(h);
        last = h;
    }
    EXPECT_LE(seen.size(), 512u);
    // Two handles taking turns would also pass the check against last; the lower bound demands a
    // longer rotation.
    EXPECT_GE(seen.size(), 200u);
    for (HANDLE h : kept) GlobalFree(h);
}

TEST_F(MemoryTest, StaleAndForeignHandlesAreRefused) {
    HANDLE g = GlobalAlloc(GMEM_MOVEABLE, 10);
    HANDLE l = LocalAlloc(LMEM_MOVEABLE, 10);
    ASSERT_NE(g, 0);
    ASSERT_NE(l, 0);
    EXPECT_NE(g, l);
    EXPECT_EQ(GlobalLock(l), nullptr);
    EXPECT_EQ(LocalLock(g), nullptr);
    // GlobalFree answers 0 on success and hands the handle back when it refuses.
    EXPECT_EQ(GlobalFree(l), l);
    EXPECT_EQ(GlobalFree(g), 0);
    // A freed handle is refused, and not handed out again right away.
    EXPECT_EQ(GlobalLock(g), nullptr);
    EXPECT_EQ(GlobalSize(g), 0u);
    EXPECT_EQ(GlobalFree(g), g);
    EXPECT_EQ(GlobalReAlloc(g, 20, GMEM_MOVEABLE), 0);
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 10), g);
    // 0x8001 and 0xFFFE lie in the global range but come late in the order of handles, so they
    // have not been given out here.
    for (HANDLE bad : {HANDLE{0}, HANDLE{1}, HANDLE{0x8001}, HANDLE{0xFFFE}}) {
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GlobalFlags(bad), 0);
    }
}

TEST_F(MemoryTest, ReAllocKeepsDataAndZeroFillsOnlyWhenAsked) {
    // 16 to 17 is the smallest growth that adds a paragraph. 100 to 20 shrinks, so there are no
    // new bytes to check and the zero test holds trivially.
    struct Case {
        DWORD from, to;
        WORD flags;
        bool zeroed;
    } cases[] = {
        {20, 100, GMEM_MOVEABLE | GMEM_ZEROINIT, true},
        {20, 100, GMEM_MOVEABLE, false},
        {16, 17, GMEM_ZEROINIT, true},
        {100, 20, GMEM_MOVEABLE | GMEM_ZEROINIT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        HANDLE h = GlobalAlloc(GMEM_MOVEABLE, c.from);
        DWORD oldSize = GlobalSize(h);
        // Fills the rounded size, not just the requested one: for 20 bytes all 32 must survive,
        // and new bytes begin at offset 32.
        std::memset(GlobalLock(h), 0xAB, oldSize);
        GlobalUnlock(h);
        ASSERT_EQ(GlobalReAlloc(h, c.to, c.flags), h);
        DWORD newSize = GlobalSize(h);
        EXPECT_EQ(newSize, (c.to + 15) & ~15u);
        const unsigned char* p = reinterpret_cast<unsigned char*>(GlobalLock(h));
        for (DWORD i = 0; i < std::min(oldSize, newSize); ++i) ASSERT_EQ(p[i], 0xAB) << i;
        bool allZero = true;
        for (DWORD i = oldSize; i < newSize; ++i) allZero = allZero && p[i] == 0;
        // Without GMEM_ZEROINIT the new bytes may hold anything, so nothing is asked of them.
        if (c.zeroed) {
            EXPECT_TRUE(allZero);
        }
        GlobalUnlock(h);
        EXPECT_EQ(qel::mem::Used(), qel::mem::GlobalCost(c.to));
        GlobalFree(h);
    }
}

TEST_F(MemoryTest, OverBudgetDiscardsLeastRecentlyUsedFirst) {
    // 68 bytes round to 80 and cost 96 with the header, so the budget is full after a, b and c.
    qel::mem::SetBudget(3 * 96);  // three 68-byte blocks
    const WORD disc = GMEM_MOVEABLE | GMEM_DISCARDABLE;
    HANDLE a = GlobalAlloc(disc, 68);
    HANDLE b = GlobalAlloc(disc, 68);
    HANDLE c = GlobalAlloc(disc, 68);
    ASSERT_TRUE(a && b && c);
    GlobalLock(a);  // a becomes the most recently used
    GlobalUnlock(a);
    // Locking a moved it behind b and c in age, so b is now the oldest and has to go.
    HANDLE d = GlobalAlloc(GMEM_MOVEABLE, 68);
    ASSERT_NE(d, 0);
    EXPECT_TRUE(GlobalFlags(b) & GMEM_DISCARDED);
    EXPECT_FALSE(GlobalFlags(a) & GMEM_DISCARDED);
    EXPECT_FALSE(GlobalFlags(c) & GMEM_DISCARDED);
    // Locked discardable blocks and plain moveable blocks stay.
    GlobalLock(a);
    GlobalLock(c);
    // Nothing can make room now: a and c are locked and d is not discardable. Once c is unlocked
    // below, the same request succeeds at its expense.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 68), 0);
    EXPECT_FALSE(GlobalFlags(a) & GMEM_DISCARDED);
    EXPECT_FALSE(GlobalFlags(c) & GMEM_DISCARDED);
    EXPECT_FALSE(GlobalFlags(d) & GMEM_DISCARDED);
    GlobalUnlock(c);
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 68), 0);
    EXPECT_TRUE(GlobalFlags(c) & GMEM_DISCARDED);
    GlobalUnlock(a);
}

TEST_F(MemoryTest, NoDiscardRequestsLeaveOtherBlocksAlone) {
    // d and a fill this budget, so each further request fits only by discarding d.
    qel::mem::SetBudget(2 * 96);
    HANDLE d = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 68);
    HANDLE a = GlobalAlloc(GMEM_MOVEABLE, 68);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, 68), 0);
    // Growing from 80 to 112 bytes would need d's room, and GMEM_NOCOMPACT rules that out just as
    // GMEM_NODISCARD does.
    EXPECT_EQ(GlobalReAlloc(a, 100, GMEM_MOVEABLE | GMEM_NOCOMPACT), 0);
    EXPECT_FALSE(GlobalFlags(d) & GMEM_DISCARDED);
    // GMEM_DISCARDABLE describes the new block; it does not lift the ban on discarding others.
    HANDLE n = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_NODISCARD, 1);
    EXPECT_EQ(n, 0);
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 68), 0);
    EXPECT_TRUE(GlobalFlags(d) & GMEM_DISCARDED);
}

TEST_F(MemoryTest, ShrinkingKeepsTheBlockInPlace) {
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, 100);
    char* p = GlobalLock(h);
    std::strcpy(p, "stays");
    // The block is locked while it shrinks, so p has to stay valid.
    EXPECT_EQ(GlobalReAlloc(h, 40, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalLock(h), p);
    // 40 bytes had been rounded to 48, so this asks for no new memory.
    EXPECT_EQ(GlobalReAlloc(h, 48, GMEM_MOVEABLE), h);  // still within its paragraphs
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_STREQ(p, "stays");
    GlobalUnlock(h);
    GlobalUnlock(h);
    GlobalUnlock(h);
}

TEST_F(MemoryTest, DiscardedBlockKeepsItsHandleUntilReAllocBringsItBack) {
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 40);
    // 48 is the rounded size of the 40 bytes asked for.
    std::memset(GlobalLock(h), 0x55, 48);
    GlobalUnlock(h);
    DWORD used = qel::mem::Used();
    qel::mem::DiscardAllNow();
    EXPECT_EQ(GlobalFlags(h) & (GMEM_DISCARDED | GMEM_DISCARDABLE), GMEM_DISCARDED | GMEM_DISCARDABLE);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    // Discarding gives back the header's cost too, not only the data.
    EXPECT_EQ(qel::mem::Used(), used - qel::mem::GlobalCost(40));
    // The old contents are lost, so GMEM_ZEROINIT clears the whole block and not just a grown
    // tail.
    EXPECT_EQ(GlobalReAlloc(h, 40, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_FALSE(GlobalFlags(h) & GMEM_DISCARDED);
    const char* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(p[i], 0);
    GlobalUnlock(h);
    EXPECT_EQ(qel::mem::Used(), used);
}

TEST_F(MemoryTest, DiscardingByHandAndZeroSizedBlocks) {
    // A moveable block of size zero is a handle without memory, which counts as discarded. A fixed
    // one has no such state, so the request fails.
    HANDLE z = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(z, 0);
    EXPECT_TRUE(GlobalFlags(z) & GMEM_DISCARDED);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0), 0);
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, 30);
    GlobalLock(h);
    EXPECT_EQ(GlobalDiscard(h), 0);  // locked blocks cannot be discarded
    GlobalUnlock(h);
    // h was not allocated as discardable: that flag concerns discarding to make room, while
    // discarding by hand takes an unlocked moveable block.
    EXPECT_EQ(GlobalDiscard(h), h);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    HANDLE f = GlobalAlloc(GMEM_FIXED, 30);
    EXPECT_EQ(GlobalDiscard(f), 0);
    EXPECT_EQ(GlobalReAlloc(f, 0, GMEM_MOVEABLE), 0);
}

TEST_F(MemoryTest, ModifyChangesOnlyDiscardability) {
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, 30);
    // With GMEM_MODIFY the size is ignored. Otherwise a size of 0 would discard the block, and
    // here it keeps its 32 bytes.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_DISCARDABLE), h);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDABLE);
    EXPECT_EQ(GlobalSize(h), 32u);
    qel::mem::DiscardAllNow();
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    HANDLE k = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 30);
    // Leaving out GMEM_DISCARDABLE clears it, so DiscardAllNow passes this block by.
    EXPECT_EQ(GlobalReAlloc(k, 0, GMEM_MODIFY), k);
    EXPECT_FALSE(GlobalFlags(k) & GMEM_DISCARDABLE);
    qel::mem::DiscardAllNow();
    EXPECT_FALSE(GlobalFlags(k) & GMEM_DISCARDED);
}

TEST_F(MemoryTest, FaultInjectionCountsAllocationsThatNeedMemory) {
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, 100);
    std::memset(GlobalLock(h), 7, 112);
    GlobalUnlock(h);

    // Counting starts here and covers both heaps: the local allocation below is the first, the
    // growing GlobalReAlloc the second.
    qel::mem::FailAllocation(2);
    EXPECT_EQ(GlobalReAlloc(h, 50, GMEM_MOVEABLE), h);  // shrinking is not an allocation
    EXPECT_NE(LocalAlloc(LMEM_MOVEABLE, 8), 0);         // 1st
    EXPECT_EQ(GlobalReAlloc(h, 500, GMEM_MOVEABLE), 0); // 2nd fails, block unchanged
    // 64 is the size left by shrinking to 50, and byte 63 is the last one that the failed growth
    // must not touch.
    EXPECT_EQ(GlobalSize(h), 64u);
    EXPECT_EQ(GlobalLock(h)[63], 7);
    GlobalUnlock(h);
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 10), 0);       // 3rd: a single fault only

    // Unlike FailAllocation, this fails the second request and those after it until ClearFaults.
    qel::mem::FailAllocationsFrom(2);
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 10), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 10), 0);
        EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, 10), 0);
    }
    // h is not discardable and keeps its memory, so the next call is a real shrink, from 64 to 32
    // bytes.
    qel::mem::DiscardAllNow();
    EXPECT_EQ(GlobalReAlloc(h, 20, GMEM_MOVEABLE), h);  // shrink still works
    qel::mem::ClearFaults();
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 10), 0);

    // Bringing back a discarded block needs memory, so it can fail too.
    HANDLE d = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 10);
    qel::mem::DiscardAllNow();
    qel::mem::FailAllocation(1);
    EXPECT_EQ(GlobalReAlloc(d, 10, GMEM_MOVEABLE), 0);
    EXPECT_TRUE(GlobalFlags(d) & GMEM_DISCARDED);
    // The failed attempt left the handle in place, and the fault is used up, so trying again
    // works.
    EXPECT_EQ(GlobalReAlloc(d, 10, GMEM_MOVEABLE), d);
}

TEST_F(MemoryTest, ListsLiveAndLockedBlocks) {
    HANDLE a = GlobalAlloc(GMEM_MOVEABLE, 10);
    HANDLE b = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 20);
    HANDLE f = GlobalAlloc(GMEM_FIXED, 30);
    HANDLE l = LocalAlloc(LMEM_MOVEABLE, 5);
    GlobalLock(a);
    GlobalLock(f);  // fixed blocks need no lock; not listed as locked
    LocalLock(l);
    auto live = qel::mem::LiveBlocks();
    ASSERT_EQ(live.size(), 4u);
    auto locked = qel::mem::LockedBlocks();
    ASSERT_EQ(locked.size(), 2u);
    EXPECT_EQ(locked[0].handle, a);
    EXPECT_FALSE(locked[0].local);
    EXPECT_EQ(locked[1].handle, l);
    EXPECT_TRUE(locked[1].local);
    // Local blocks round to 4 bytes, so 5 becomes 8; a global block would become 16.
    EXPECT_EQ(locked[1].size, 8u);
    EXPECT_NE(qel::mem::Describe(locked[0]).find("locks 1"), std::string::npos);
    (void)b;
}

#ifndef NDEBUG
TEST_F(MemoryTest, LockedBlocksAreReportedOncePerLocking) {
    HANDLE a = GlobalAlloc(GMEM_MOVEABLE, 10);
    EXPECT_EQ(qel::mem::ReportLockedBlocks(), 0u);
    GlobalLock(a);
    testing::internal::CaptureStderr();
    // The result counts the blocks locked now, on every call; only the printing is held to once
    // per locking.
    EXPECT_EQ(qel::mem::ReportLockedBlocks(), 1u);
    EXPECT_EQ(qel::mem::ReportLockedBlocks(), 1u);
    std::string err = testing::internal::GetCapturedStderr();
    // First and last match agree when the text occurs once, but also when it is absent, which the
    // next check rules out.
    EXPECT_EQ(err.find("still locked"), err.rfind("still locked"));  // printed once
    EXPECT_NE(err.find("still locked"), std::string::npos);
    GlobalUnlock(a);
    EXPECT_EQ(qel::mem::ReportLockedBlocks(), 0u);
    GlobalLock(a);  // a new locking is reported again
    testing::internal::CaptureStderr();
    qel::mem::ReportLockedBlocks();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("still locked"), std::string::npos);
    GlobalUnlock(a);
}

TEST_F(MemoryTest, LeaksAtExitListEveryLiveBlock) {
    GlobalAlloc(GMEM_MOVEABLE, 10);
    HANDLE l = LocalAlloc(LMEM_MOVEABLE, 10);
    HANDLE r = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 80);
    qel::mem::MarkResource(r);
    testing::internal::CaptureStderr();
    // Three blocks are live, but the one marked as a resource is not counted.
    EXPECT_EQ(qel::mem::ReportLeaksAtExit(), 2u);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("local block"), std::string::npos);
    LocalFree(l);
    testing::internal::CaptureStderr();
    EXPECT_EQ(qel::mem::ReportLeaksAtExit(), 1u);
    // Ends the capture; the text itself is not needed.
    testing::internal::GetCapturedStderr();
}
#endif

TEST_F(MemoryTest, LocalHeapHasItsOwnBudgetAndRounding) {
    // Local blocks have a header of 4 bytes: 13 rounds to 16 and costs 20, which leaves 1000 - 20
    // - 4 = 976 as the largest block.
    qel::mem::SetLocalBudget(1000);
    HANDLE h = LocalAlloc(LHND, 13);
    ASSERT_NE(h, 0);
    EXPECT_EQ(h % 4, 0);
    EXPECT_LT(h, 0x8000);
    EXPECT_EQ(LocalSize(h), 16);
    EXPECT_EQ(qel::mem::LocalUsed(), 20u);
    EXPECT_EQ(qel::mem::Used(), 0u);
    EXPECT_EQ(LocalCompact(0), 1000 - 20 - 4);
    const char* p = LocalLock(h);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(LocalFlags(h) & LMEM_LOCKCOUNT, 1);
    EXPECT_FALSE(LocalUnlock(h));
    // Even an empty heap could not hold this, as the header brings it to 1004.
    EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, 1000), 0);
    HANDLE d = LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, 500);
    ASSERT_NE(d, 0);
    EXPECT_EQ(LocalFlags(d) & LMEM_DISCARDABLE, LMEM_DISCARDABLE);
    // h, d and this block would take 20 + 504 + 604 = 1128 bytes; without d it is 624.
    EXPECT_NE(LocalAlloc(LMEM_MOVEABLE, 600), 0);  // discards d to fit
    EXPECT_TRUE(LocalFlags(d) & LMEM_DISCARDED);
    EXPECT_EQ(LocalReAlloc(h, 40, LMEM_MOVEABLE | LMEM_ZEROINIT), h);
    EXPECT_EQ(LocalSize(h), 40);
    EXPECT_EQ(LocalFree(h), 0);
    EXPECT_EQ(LocalFree(h), h);
}

TEST_F(MemoryTest, HandleFromPointer) {
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, 100);
    char* p = GlobalLock(h);
    EXPECT_EQ(GlobalHandle(p), h);
    // An address inside the block will do, up to the last byte of the rounded size: 100 bytes
    // become 112.
    EXPECT_EQ(GlobalHandle(p + 111), h);
    // An address on the stack lies in no block and gives 0.
    EXPECT_EQ(GlobalHandle(&h), 0);
    GlobalUnlock(h);
}

TEST_F(MemoryTest, MoveOnLockRelocatesMoveableBlocksOnly) {
    qel::mem::SetMoveOnLock(true);
    HANDLE m = GlobalAlloc(GMEM_MOVEABLE, 20);
    HANDLE f = GlobalAlloc(GMEM_FIXED, 20);
    char* p = GlobalLock(m);
    std::strcpy(p, "kept");
    EXPECT_EQ(GlobalLock(m), p);  // nested locks do not move it
    GlobalUnlock(m);
    GlobalUnlock(m);
    // The count had fallen to zero, so this lock moves the block. The contents and the handle go
    // along, but a pointer kept from the earlier lock no longer matches.
    char* q = GlobalLock(m);
    EXPECT_NE(q, p);
    EXPECT_STREQ(q, "kept");
    EXPECT_EQ(GlobalHandle(q), m);
    GlobalUnlock(m);
    char* r = GlobalLock(f);
    GlobalUnlock(f);
    EXPECT_EQ(GlobalLock(f), r);
    qel::mem::SetMoveOnLock(false);
    // With the switch off, the address holds across an unlock again.
    char* s = GlobalLock(m);
    GlobalUnlock(m);
    EXPECT_EQ(GlobalLock(m), s);
    GlobalUnlock(m);
}

TEST_F(MemoryTest, FreeSpaceCountsDiscardableBlocks) {
    qel::mem::SetBudget(1000);
    GlobalAlloc(GMEM_MOVEABLE, 100);
    HANDLE d = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 100);
    // Both blocks cost 128, but only the plain one reduces the answer until d is locked. Headers
    // count as used space.
    EXPECT_EQ(GetFreeSpace(0), 1000u - 128);
    GlobalLock(d);
    EXPECT_EQ(GetFreeSpace(0), 1000u - 256);
    GlobalUnlock(d);
}

TEST_F(MemoryTest, BudgetComesFromTheHostSection) {
    struct Case {
        const char* value;
        DWORD budget;
    } cases[] = {{"65536", 65536}, {"64K", 65536}, {"2m", 2u * 1024 * 1024}, {"junk", 16u << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        kt::WriteFile(dir_.File("win.ini"), std::string("[qel]\nMemoryBudget=") + c.value + "\n");
        // WriteFile goes past the profile functions, so the cached copy has to be dropped before
        // Reset reads the budget.
        qel::profile::FlushCache();
        qel::mem::Reset();
        EXPECT_EQ(qel::mem::Budget(), c.budget);
    }
}

}  // namespace
