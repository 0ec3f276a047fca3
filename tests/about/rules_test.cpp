// The effects' rules alone: the slide's step, the dissolve's order and
// steps, the assembly's shift register and displacements.
#include <gtest/gtest.h>

#include <set>

#include "about/about.h"

namespace {

TEST(ScrollInRules, StepFromCalibrationSpeedAndDirection) {
    struct Case {
        WORD n, speed, direction;
        int d, step;
    } cases[] = {
        {20, 3, SCROLL_FROM_RIGHT, 124, 8},   // 250 / 20 = 12, down to a multiple of 8
        {20, 3, SCROLL_FROM_TOP, 124, 12},    // rows are not rounded
        {20, 3, SCROLL_FROM_LEFT, 124, 8},
        {20, 3, SCROLL_FROM_BOTTOM, 124, 12},
        {5000, 3, SCROLL_FROM_RIGHT, 124, 1}, // a fast machine: n is held to b
        {250, 3, SCROLL_FROM_RIGHT, 124, 1},
        {0, 3, SCROLL_FROM_RIGHT, 124, 124},  // no step fitted: one step, of at most d
        {0, 3, SCROLL_FROM_RIGHT, 1000, 248}, // 250 down to 248
        {0, 1, SCROLL_FROM_TOP, 35, 35},      // 150, at most the height
        {1, 1, SCROLL_FROM_TOP, 200, 150},
        {30, 1, SCROLL_FROM_LEFT, 200, 5},    // 150 / 30
        {17, 1, SCROLL_FROM_LEFT, 200, 8},    // 8 stays 8
        {15, 1, SCROLL_FROM_LEFT, 200, 8},    // 10 down to 8
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollInStep(c.n, c.speed, c.direction, c.d), c.step)
            << "n " << c.n << " speed " << c.speed << " direction " << c.direction;
}

TEST(DissolveRules, StepsFromCalibration) {
    struct Case {
        WORD n, mask;
        int steps;
    } cases[] = {{5000, 0, 64}, {41, 0, 64}, {40, 1, 32}, {21, 1, 32}, {20, 3, 16}, {11, 3, 16},
                 {10, 7, 8},    {6, 7, 8},   {5, 15, 4},  {3, 15, 4},  {2, 31, 2},  {0, 31, 2}};
    for (const Case& c : cases) {
        const WORD mask = DissolveStepMask(c.n);
        EXPECT_EQ(mask, c.mask) << c.n;
        int steps = 0;
        for (int i = 0; i < 64; ++i)
            if (((i + 1) & mask) == 0) ++steps;
        EXPECT_EQ(steps, c.steps) << c.n;
    }
}

TEST(DissolveRules, OrderIsTheBayerMatrixMirrored) {
    // Row 0 of the matrix read from the right, and each number once.
    const int row0[8] = {42, 10, 34, 2, 40, 8, 32, 0};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(DissolveOrder(0, c), row0[c]) << c;
    EXPECT_EQ(DissolveOrder(7, 0), 21);
    EXPECT_EQ(DissolveOrder(7, 7), 63);
    EXPECT_EQ(DissolveOrder(4, 3), 1);
    std::set<int> seen;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) seen.insert(DissolveOrder(r, c));
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 63);
    // Two pixels that come up one after the other lie apart.
    for (int i = 0; i < 63; ++i) {
        int ri = 0, ci = 0, rj = 0, cj = 0;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                if (DissolveOrder(r, c) == i) ri = r, ci = c;
                if (DissolveOrder(r, c) == i + 1) rj = r, cj = c;
            }
        EXPECT_GE(std::abs(ri - rj) + std::abs(ci - cj), 2) << i;
    }
}

TEST(AssembleRules, ShiftRegister) {
    // Right shifts, 0xB400 folded in when a 1 falls out.
    EXPECT_EQ(AssembleNextState(0xB400), 0x5A00);
    EXPECT_EQ(AssembleNextState(0x0001), 0xB400);
    EXPECT_EQ(AssembleNextState(0x0003), 0xB401);
    // Never stuck at 0, and 0xB400 comes back only after all 65535 states.
    WORD s = ASSEMBLE_SEED;
    int period = 0;
    do {
        s = AssembleNextState(s);
        ASSERT_NE(s, 0);
        ++period;
    } while (s != ASSEMBLE_SEED && period <= 70000);
    EXPECT_EQ(period, 65535);
}

TEST(AssembleRules, DisplacementsHalveAndLandInPlace) {
    struct Case {
        WORD state;
        int dx, dy;  // frame 3: the pair itself
    } pairs[] = {
        {0x0000, 1, 1}, {0x0007, 8, 1}, {0x0038, 1, 8}, {0x0080, -1, 1}, {0x0040, 1, -1},
        {0x00FF, -8, -8}, {0x5A00, 1, 1}, {0x2D12, 3, 3},
    };
    for (const Case& c : pairs) {
        int dx, dy;
        AssembleDisplacement(c.state, 3, &dx, &dy);
        EXPECT_EQ(dx, c.dx) << std::hex << c.state;
        EXPECT_EQ(dy, c.dy) << std::hex << c.state;
        AssembleDisplacement(c.state, 10, &dx, &dy);
        EXPECT_EQ(dx, c.dx * 128);
        EXPECT_EQ(dy, c.dy * 128);
        AssembleDisplacement(c.state, 2, &dx, &dy);
        EXPECT_EQ(dx, c.dx >> 1) << "arithmetic shift";
        EXPECT_EQ(dy, c.dy >> 1);
        AssembleDisplacement(c.state, 1, &dx, &dy);
        EXPECT_EQ(dx, c.dx >> 2);
        EXPECT_EQ(dy, c.dy >> 2);
        AssembleDisplacement(c.state, 0, &dx, &dy);
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
    }
    int dx, dy;
    AssembleDisplacement(0x0081, 1, &dx, &dy);  // -2 >> 2 is -1, not 0
    EXPECT_EQ(dx, -1);
}

}  // namespace
