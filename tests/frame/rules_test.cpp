// The frame's rules that need no window: file names from the command line,
// the clock texts, font heights, row height and gap, aspect correction and
// the [Corvane] Minimize key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <string>

#include "frame/bitmap.h"
#include "frame/frame.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/profile.h"

namespace {

// Calls the frame's functions directly, mostly with tables of inputs and expected results, and
// without starting a program. The profile tests at the end instead use a fixture that points
// QEL_WININI at a temporary file and flushes the profile cache after each change, so that the next
// read sees the new text. Some global state is shared: the saver's generator must still be in its
// first state when its test begins, and the last test overwrites intl and loads the clock names.
TEST(CfgName, CommandLineCases) {
    struct Case {
        const char* cmd;
        const char* want;
    } cases[] = {
        {"  menus\\work", "menus\\work.CFG"},
        {"c:\\my.dir\\work", "c:\\my.dir\\work.CFG"},
        {"work.txt", "work.txt"},
        {"first second.cfg", "first.CFG"},
        {"\tTABBED", "TABBED.CFG"},
        {"a.b/c", "a.b/c.CFG"},
    };
    for (const Case& c : cases) {
        char out[100];
        // TRUE means that the command line gave the name. Leading blanks and tabs are skipped and
        // the next blank ends the name. Only a dot in the last part of the path counts as an
        // extension, so c:\my.dir\work still gets .CFG.
        EXPECT_TRUE(CfgNameFromCmdLine(c.cmd, "C:\\BIN\\CORVANE.EXE", "CORVANE.CFG", out, sizeof out))
            << c.cmd;
        EXPECT_STREQ(out, c.want) << c.cmd;
    }
}

TEST(CfgName, EmptyLineTakesTheProgramsDirectory) {
    struct Case {
        const char* cmd;
        const char* module;
        const char* want;
    } cases[] = {
        {"", "C:\\WINDOWS\\APPS\\CORVANE.EXE", "C:\\WINDOWS\\APPS\\CORVANE.CFG"},
        {"   ", "C:\\CORVANE.EXE", "C:\\CORVANE.CFG"},
        {nullptr, "CORVANE.EXE", "CORVANE.CFG"},
        {"", "/opt/corvane/bin/corvane", "/opt/corvane/bin/CORVANE.CFG"},
    };
    for (const Case& c : cases) {
        char out[100];
        // FALSE tells the caller that the default name was used; blanks alone and a null pointer
        // count as empty. The module's path is kept up to its last slash or backslash, so a bare
        // CORVANE.EXE yields just CORVANE.CFG.
        EXPECT_FALSE(CfgNameFromCmdLine(c.cmd, c.module, "CORVANE.CFG", out, sizeof out));
        EXPECT_STREQ(out, c.want);
    }
}

TEST(CfgName, LongNamesWholeOrNotAtAll) {
    // The extra 16 bytes lie beyond any size passed in, so a write past the end can be seen
    // without damaging other data.
    char out[CFGNAME_MAX + 16];
    // A program deep in the host's directories keeps its whole directory.
    const std::string dir = "Z:\\" + std::string(60, 'a') + "\\" + std::string(60, 'b') + "\\";
    EXPECT_FALSE(CfgNameFromCmdLine("", (dir + "CORVANE").c_str(), "CORVANE.CFG", out, CFGNAME_MAX));
    EXPECT_EQ(std::string(out), dir + "CORVANE.CFG");

    // Names that do not fit come back empty, and nothing is written past the
    // buffer: a cut name could be another file.
    struct Case {
        std::string cmd, module;
        int room;
    } cases[] = {
        {std::string(300, 'x'), "", 100},
        {std::string(96, 'x'), "", 100},            // fits only without ".CFG"
        {std::string(98, 'x') + ".t", "", 100},     // one too many with its extension
        {"", "C:\\" + std::string(90, 'd') + "\\CORVANE.EXE", 100},
    };
    for (const Case& c : cases) {
        std::memset(out, '#', sizeof out);
        CfgNameFromCmdLine(c.cmd.c_str(), c.module.c_str(), "CORVANE.CFG", out, c.room);
        EXPECT_STREQ(out, "") << c.cmd << c.module;
        EXPECT_EQ(out[c.room], '#');
    }
    // The longest names that fit.
    CfgNameFromCmdLine(std::string(95, 'x').c_str(), "", "CORVANE.CFG", out, 100);
    EXPECT_EQ(std::string(out), std::string(95, 'x') + ".CFG");
    CfgNameFromCmdLine((std::string(97, 'x') + ".t").c_str(), "", "CORVANE.CFG", out, 100);
    EXPECT_EQ(std::strlen(out), 99u);
}

// The date is fixed as month 3, day 14, weekday 1, where weekday 0 is Sunday.
ClockTime At(WORD h, WORD m, WORD s) { return ClockTime{3, 14, 1, h, m, s}; }

TEST(ClockText, TimesInBothModes) {
    // With iTime 0, hour 0 shows as 12 and hour 13 as 1; with iTime 1 the hour stays as it is.
    // Either way a one-digit hour is padded with a space, minutes and seconds with a zero, and the
    // AM or PM text is appended.
    IntlSettings twelve;  // AM, PM, ":"
    IntlSettings full;
    full.iTime = 1;
    IntlSettings custom;
    lstrcpy(custom.s1159, "vorm");
    lstrcpy(custom.s2359, "nachm");
    lstrcpy(custom.sTime, ".");
    struct Case {
        const IntlSettings* in;
        ClockTime t;
        const char* want;
    } cases[] = {
        {&twelve, At(0, 5, 9), "12:05:09 AM"},
        {&twelve, At(13, 5, 0), " 1:05:00 PM"},
        {&twelve, At(12, 0, 0), "12:00:00 PM"},
        {&twelve, At(11, 59, 59), "11:59:59 AM"},
        {&full, At(0, 5, 9), " 0:05:09 AM"},
        {&full, At(13, 5, 0), "13:05:00 PM"},
        {&custom, At(23, 7, 1), "11.07.01 nachm"},
        {&custom, At(9, 30, 0), " 9.30.00 vorm"},
    };
    for (const Case& c : cases) {
        char sz[128];
        FormatClockTime(c.t, *c.in, sz);
        EXPECT_STREQ(sz, c.want);
    }
}

TEST(ClockText, LongestIntlStringsFitTheBuffer) {
    // Every [intl] string may hold 49 characters.
    IntlSettings in;
    std::memset(in.s1159, 'a', 49);
    in.s1159[49] = 0;
    std::memset(in.sTime, ':', 49);
    in.sTime[49] = 0;
    char sz[CLOCKTEXT_MAX + 8];
    std::memset(sz, '#', sizeof sz);
    // The sum is hour, separator, minutes, separator, seconds, a space and the suffix: 154
    // characters. Ten o'clock takes s1159, the suffix that was filled to its limit.
    EXPECT_EQ(FormatClockTime(At(10, 20, 30), in, sz), 2 + 49 + 2 + 49 + 2 + 1 + 49);
    EXPECT_LT(std::strlen(sz), static_cast<std::size_t>(CLOCKTEXT_MAX));
    EXPECT_EQ(std::string(sz).substr(0, 2), "10");
    EXPECT_EQ(sz[CLOCKTEXT_MAX], '#');
    const std::string w(49, 'W'), m(49, 'M');
    // Longest date: 49 for the weekday, 2 for the comma and space, 49 for the month, a space and 2
    // digits, 103 in all.
    EXPECT_LT(FormatClockDate(At(1, 0, 0), in, w.c_str(), m.c_str(), sz), CLOCKTEXT_MAX);
}

TEST(ClockText, DateOrderFollowsIDate) {
    IntlSettings in;
    char sz[128];
    FormatClockDate(At(1, 0, 0), in, "Monday", "March", sz);
    EXPECT_STREQ(sz, "Monday, March 14");
    in.iDate = 1;
    FormatClockDate(At(1, 0, 0), in, "Monday", "March", sz);
    EXPECT_STREQ(sz, "Monday, 14 March");
    in.iDate = 2;  // anything but 1 is month first
    FormatClockDate(ClockTime{12, 3, 0, 0, 0, 0}, in, "Sunday", "December", sz);
    EXPECT_STREQ(sz, "Sunday, December 3");
}

TEST(Fonts, HeightsFromScreenHeight) {
    // The heights scale with cy / 350 and are cut down. Medium starts from 14 and 10: 14 * 480 /
    // 350 = 19 and 10 * 480 / 350 = 13. A height of 200 gives the same 10 and 7 that 250 would, so
    // very low screens don't shrink the text further.
    struct Case {
        WORD size;
        int cy, main, small;
    } cases[] = {
        {TEXT_MEDIUM, 350, 14, 10}, {TEXT_MEDIUM, 480, 19, 13}, {TEXT_MEDIUM, 200, 10, 7},
        {TEXT_LARGE, 480, 27, 19},  {TEXT_SMALL, 480, 13, 10},  {TEXT_SMALL, 250, 7, 5},
        {7, 350, 14, 10},  // unknown sizes are Medium
    };
    for (const Case& c : cases) {
        int m = 0, s = 0;
        TextSizeHeights(c.size, c.cy, &m, &s);
        EXPECT_EQ(m, c.main) << c.size << " " << c.cy;
        EXPECT_EQ(s, c.small) << c.size << " " << c.cy;
    }
}

TEST(Fonts, TallScreensKeepGrowing) {
    // 20 x 2000 = 40000 would wrap as a signed 16-bit product.
    struct Case {
        // Each row has a main product above 32767: 20 * 2000, 14 * 2400 and 10 * 4000. Divided by
        // 350 they give 114, 96 and 114.
        WORD size;
        int cy, main, small;
    } cases[] = {{TEXT_LARGE, 2000, 114, 80}, {TEXT_MEDIUM, 2400, 96, 68}, {TEXT_SMALL, 4000, 114, 91}};
    for (const Case& c : cases) {
        int m = 0, s = 0;
        TextSizeHeights(c.size, c.cy, &m, &s);
        EXPECT_EQ(m, c.main) << c.cy;
        EXPECT_EQ(s, c.small) << c.cy;
    }
}

TEST(Spacing, RowHeightAndGap) {
    // Rows with icons are at least 16 high; taller text, such as 19, decides for itself.
    EXPECT_EQ(RowHeightFor(10, TRUE), 16);
    EXPECT_EQ(RowHeightFor(10, FALSE), 10);
    EXPECT_EQ(RowHeightFor(19, TRUE), 19);

    // needed = 4 * 19 + (19 - 4) * 1 + 12 = 103, + 22 with the clock.
    EXPECT_EQ(RowGapFor(50, 4, 19, 19, 1, FALSE), 5);    // too short
    EXPECT_EQ(RowGapFor(103, 4, 19, 19, 1, FALSE), 5);   // exactly full
    // The height left over, 152 - 103 = 49, is divided by 7, and the result is held between 5 and
    // 10. With the clock, 174 - 125 leaves the same 49.
    EXPECT_EQ(RowGapFor(152, 4, 19, 19, 1, FALSE), 7);   // 49 / 7
    EXPECT_EQ(RowGapFor(174, 4, 19, 19, 1, TRUE), 7);    // the clock line takes 22
    EXPECT_EQ(RowGapFor(2000, 4, 19, 19, 1, FALSE), 10); // very tall
    EXPECT_EQ(RowGapFor(400, 0, 19, 19, 1, FALSE), 10);  // empty folder
    EXPECT_EQ(RowGapFor(110, 4, 19, 19, 1, FALSE), 5);   // 7 / 7 = 1, raised to 5
}

TEST(Bitmaps, AspectCorrectedHeight) {
    EXPECT_EQ(FitAspectHeight(27, 1, 1), 34);    // square pixels
    EXPECT_EQ(FitAspectHeight(27, 38, 48), 27);  // the drawing's own aspect
    // The height is multiplied by the first aspect value and 48, then divided by the second and
    // 38: 27 * 36 = 972 and 38 * 48 = 1824, which gives 25 after cutting. Equal values give 27 *
    // 48 / 38 = 34.
    EXPECT_EQ(FitAspectHeight(27, 36, 48), 25);  // 972 * 48 / 1824
}

TEST(SaverRules, GeneratorStartsAtOneAndRepeats) {
    // The linear congruential generator from state 1: the same numbers in
    // every run, 15 bits each.
    ASSERT_EQ(dwSaverRandom, 1u) << "nothing drew before";
    const WORD first[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (WORD w : first) EXPECT_EQ(SaverRandom(), w);
    for (int i = 0; i < 100000; ++i) EXPECT_LE(SaverRandom(), 0x7FFF);
}

TEST(SaverRules, PlacesKeepThePictureOnTheScreen) {
    struct Case {
        WORD r;
        int screen, picture, place;
    } cases[] = {
        {0, 640, 88, 0},
        {551, 640, 88, 551},   // the last place: 640 - 88 - 1
        {552, 640, 88, 0},
        {32767, 640, 88, 32767 % 552},
        {32767, 480, 34, 32767 % 446},
        {1234, 88, 88, 0},     // no room: the one place there is
        {1234, 60, 88, 0},
    };
    // The place is the number modulo the free room, screen less picture: 640 - 88 = 552, so 551
    // stays and 552 wraps to 0. Room of 0 or less must be caught before the division, as with 88 -
    // 88 and 60 - 88.
    for (const Case& c : cases) EXPECT_EQ(SaverPlace(c.r, c.screen, c.picture), c.place) << c.r << " " << c.screen;
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/frame_test_XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/win.ini";
        setenv("QEL_WININI", path_.c_str(), 1);
        qel::profile::FlushCache();
    }
    void TearDown() override {
        // The file has to go first, because rmdir removes only an empty directory.
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
        unsetenv("QEL_WININI");
        qel::profile::FlushCache();
    }
    void Write(const std::string& text) {
        // The temporary stream closes the file at the end of this statement, so the text is on
        // disk before the cache is flushed. Each call replaces the whole file.
        std::ofstream(path_) << text;
        qel::profile::FlushCache();
    }
    std::string dir_, path_;
};

TEST_F(ProfileTest, MinimizeOnlyForLowerCaseYes) {
    Write("[Corvane]\nMinimize=YES\n");
    EXPECT_FALSE(ReadMinimizeSetting());
    Write("[Corvane]\nMinimize=yes\n");
    EXPECT_TRUE(ReadMinimizeSetting());
    Write("");
    EXPECT_FALSE(ReadMinimizeSetting());
    WriteMinimizeSetting(FALSE);
    qel::profile::FlushCache();
    char sz[16];
    // The default passed is empty, so the "no" can come only from the key that was written: FALSE
    // stores a value and does not remove the key.
    GetProfileString("Corvane", "Minimize", "", sz, sizeof sz);
    EXPECT_STREQ(sz, "no");
}

}  // namespace

namespace {

TEST_F(ProfileTest, IntlKeysAndTheirDefaults) {
    const HINSTANCE h = 77;
    // The strings are registered under the handle passed on below, so that names and defaults can
    // be looked up by it.
    qel::RegisterStrings(h, FrameStrings());
    Write("[windows]\nx=1\n");
    intl = IntlSettings{};
    // A leftover value shows that a missing key is reset to its default and not simply left alone.
    lstrcpy(intl.s1159, "stale");
    ReadIntlSettings(h);
    EXPECT_EQ(intl.iDate, 0);
    EXPECT_EQ(intl.iTime, 0);
    EXPECT_STREQ(intl.s1159, "AM");
    EXPECT_STREQ(intl.s2359, "PM");
    EXPECT_STREQ(intl.sTime, ":");

    Write("[intl]\niDate=1\niTime=1\ns1159=am\ns2359=pm\nsTime=.\n");
    ReadIntlSettings(h);
    EXPECT_EQ(intl.iDate, 1);
    EXPECT_EQ(intl.iTime, 1);
    EXPECT_STREQ(intl.s1159, "am");
    EXPECT_STREQ(intl.s2359, "pm");
    EXPECT_STREQ(intl.sTime, ".");

    // The tables count from 0, so January is entry 0 although ClockTime holds December as 12.
    LoadClockNames(h);
    EXPECT_STREQ(aszWeekday[0], "Sunday");
    EXPECT_STREQ(aszWeekday[6], "Saturday");
    EXPECT_STREQ(aszMonth[0], "January");
    EXPECT_STREQ(aszMonth[11], "December");
}

}  // namespace
