// The logo screen's layout for clients of several sizes and places, and
// the target file's name.
#include <gtest/gtest.h>

#include <string>

#include "setup/setup.h"

namespace {

// The bitmaps as FitAspect leaves them on square pixels.
const int kcx[3] = {264, 112, 304};
const int kcy[3] = {80, 20, 44};

TEST(SetupRules, TheLogoScreenFollowsItsFormulas) {
    const struct {
        const char* what;
        int cx, cy, xScreen;
        LogoPlaces expected;
    } cases[] = {
        // g = 85 > 30: all three move up by (85 - 30) / 2.
        {"640 x 461, g 85", 640, 461, 0, {{188, 264, 168}, {58, 243, 350}}},
        // The client's left edge at screen x 4: all x move left by 4.
        {"800 x 581 at x 4, g 125", 800, 581, 4, {{264, 340, 244}, {78, 303, 450}}},
        {"g 30 stays", 640, 294, 0, {{188, 264, 168}, {30, 160, 210}}},
        {"g 31 moves by 0", 640, 297, 0, {{188, 264, 168}, {31, 162, 213}}},
        {"g 32 moves by 1", 640, 300, 0, {{188, 264, 168}, {31, 163, 215}}},
        {"g 25 at x -5", 640, 279, -5, {{185, 261, 165}, {25, 150, 195}}},
        {"g 20 stays", 640, 264, 0, {{188, 264, 168}, {20, 140, 180}}},
        // g < 20: fixed gaps of 20 from the top down.
        {"g 19", 640, 261, 3, {{185, 261, 165}, {20, 140, 180}}},
        {"g 15", 640, 250, 0, {{188, 264, 168}, {20, 140, 180}}},
        {"g negative", 640, 100, 0, {{188, 264, 168}, {20, 140, 180}}},
        // Narrower than the name: aligned, then moved right until nothing
        // starts left of the client.
        {"300 wide", 300, 461, 0, {{20, 96, 0}, {58, 243, 350}}},
        {"301 wide", 301, 461, 0, {{19, 95, 0}, {58, 243, 350}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LogoPlaces p = LogoLayout(c.cx, c.cy, kcx, kcy, c.xScreen);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p.x[i], c.expected.x[i]) << "x of bitmap " << i;
            EXPECT_EQ(p.y[i], c.expected.y[i]) << "y of bitmap " << i;
        }
    }
    // Wherever the client lies, the name starts on a screen x divisible
    // by 8 when it fits.
    for (int xScreen = -9; xScreen <= 9; ++xScreen) {
        const LogoPlaces p = LogoLayout(640, 461, kcx, kcy, xScreen);
        EXPECT_EQ((xScreen + p.x[2]) % 8, 0) << xScreen;
    }
}

TEST(SetupRules, TheTargetNameHasOneBackslashBeforeTheFile) {
    const struct {
        const char* dir;
        const char* expected;
    } cases[] = {
        {"C:\\WINDOWS\\CORVANE", "C:\\WINDOWS\\CORVANE\\CORVANE.EXE"},
        {"C:\\WINDOWS\\CORVANE\\", "C:\\WINDOWS\\CORVANE\\CORVANE.EXE"},
        {"C:\\", "C:\\CORVANE.EXE"},
    };
    for (const auto& c : cases) {
        char sz[TARGETDIR_SIZE + 16];
        ASSERT_TRUE(MakeTargetName(c.dir, "CORVANE.EXE", sz, sizeof sz));
        EXPECT_STREQ(sz, c.expected);
    }
    // A name that does not fit is refused, never cut.
    char szSmall[20];
    EXPECT_FALSE(MakeTargetName("C:\\WINDOWS\\CORVANE", "CORVANE.EXE", szSmall, sizeof szSmall));
    const std::string longest(TARGETDIR_READ, 'D');
    char sz[TARGETDIR_SIZE + 16];
    EXPECT_TRUE(MakeTargetName(longest.c_str(), "-README-.WRI", sz, sizeof sz));
}

TEST(SetupRules, OnlyAsciiLettersAreRaised) {
    char sz[] = "c:\\caf\xe9-dir_1\\x";
    UpperCaseAscii(sz);
    EXPECT_STREQ(sz, "C:\\CAF\xe9-DIR_1\\X");
}

}  // namespace
