/*
 * Checks that data pointers and window procedures come back unchanged after being carried in a
 * LONG, with null as zero.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/types.h"

TEST(FarPtr, RoundTripsPointersAcrossRegions) {
    std::vector<std::vector<char>> blocks;
    // Each block is larger than 64 KB, so the last offset does not fit in 16 bits.
    for (int i = 0; i < 64; ++i) blocks.emplace_back(100000 + i);
    for (auto& b : blocks) {
        for (std::size_t off : {std::size_t{0}, std::size_t{1}, b.size() - 1}) {
            char* p = b.data() + off;
            LONG lp = FarPtr(p);
            EXPECT_NE(lp, 0);
            EXPECT_EQ(NearPtr(lp), p);
        }
    }
}

TEST(FarPtr, NullIsZeroBothWays) {
    EXPECT_EQ(FarPtr(nullptr), 0);
    EXPECT_EQ(NearPtr(0), nullptr);
}

static LONG Proc(HWND, WORD, WORD, LONG) { return 42; }

TEST(FarPtr, CarriesWindowProcedures) {
    LONG lp = FarProc(&Proc);
    WNDPROC p = NearProc<WNDPROC>(lp);
    EXPECT_EQ(p(0, 0, 0, 0), 42);
}
