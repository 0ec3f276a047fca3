/*
 * Checks wsprintf and the ANSI string functions, mostly through tables of inputs and expected
 * results. The formatting tests cover the supported conversions, the 16-bit width of plain
 * integers and the output limit. The rest cover comparison, copying, case conversion, character
 * classes and stepping through a string, with bytes above 0x7F read as Windows-1252 letters.
 */
#include "platform/kernel/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WsprintfTest, FormatsTheWindowsSubset) {
    char buf[1100];
    // The cases share one buffer, so each result is copied into its own std::string before the
    // next call overwrites it.
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {(wsprintf(buf, "%d|%5d|%-5d|%05d", 42, 42, 42, -42), buf), "42|   42|42   |-0042"},
        {(wsprintf(buf, "%u %x %X %#x", 65535u, 0xBEEFu, 0xBEEFu, 255u), buf), "65535 beef BEEF 0xff"},
        {(wsprintf(buf, "%ld %lu %lx %08lX", LONG{-70000}, DWORD{4000000000u}, DWORD{0x12345678u},
                   DWORD{0xABCDu}), buf),
         "-70000 4000000000 12345678 0000ABCD"},
        {(wsprintf(buf, "%s (%d %ld)", "Corvane", 120, LONG{14}), buf), "Corvane (120 14)"},
        {(wsprintf(buf, "[%c][%3c][%-3c]", 'x', 'y', 'z'), buf), "[x][  y][z  ]"},
        {(wsprintf(buf, "[%s][%6s][%-6s][%.2s][%05s]", "ab", "ab", "ab", "abc", "ab"), buf),
         "[ab][    ab][ab    ][ab][   ab]"},
        {(wsprintf(buf, "%.3d|%i|%li", 7, -3, LONG{-4}), buf), "007|-3|-4"},
        {(wsprintf(buf, "100%% %q"), buf), "100% q"},
        {(wsprintf(buf, "%s", static_cast<const char*>(nullptr)), buf), "(null)"},
        {(wsprintf(buf, "end%"), buf), "end%"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Without the l modifier only the low 16 bits count: 70000 - 65536 prints as 4464, and 32768 has
// the sign bit set, so %d gives -32768 where %u would not.
TEST(WsprintfTest, PlainIntegersAreSixteenBits) {
    char buf[64];
    struct Case {
        const char* fmt;
        int value;
        const char* want;
    } cases[] = {
        {"%d", 65535, "-1"},     {"%d", 32768, "-32768"}, {"%u", -1, "65535"},
        {"%x", 0x12345, "2345"}, {"%d", 70000, "4464"},   {"%u", 65536, "0"},
    };
    for (const auto& c : cases) {
        wsprintf(buf, c.fmt, c.value);
        EXPECT_STREQ(buf, c.want) << c.fmt << " " << c.value;
    }
}

// The limit includes the terminator: 1023 characters are kept and counted, the zero lands at index
// 1023, and the # at 1024 must survive. The %d finds no room left.
TEST(WsprintfTest, OutputStopsAt1024Bytes) {
    std::string big(2000, 'a');
    std::string buf(1100, '#');
    int n = wsprintf(buf.data(), "%s%d", big.c_str(), 5);
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(buf[1023], '\0');
    EXPECT_EQ(buf[1024], '#');
}

TEST(AnsiStringTest, CompareCopyConcatenate) {
    EXPECT_LT(lstrcmp("ABC", "abc"), 0);
    EXPECT_EQ(lstrcmp("abc", "abc"), 0);
    EXPECT_GT(lstrcmp("abd", "abc"), 0);
    EXPECT_LT(lstrcmp("ab", "abc"), 0);
    EXPECT_GT(lstrcmp("\xE9", "z"), 0);  // bytes compare unsigned
    // The pair "_x" and "ax" fixes the direction of folding: _ is 0x5F, below a (0x61) but above A
    // (0x41), so folding to upper case would turn the sign around.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Corvane.CFG", "CORVANE.cfg", 0}, {"apple", "Banana", -1}, {"\xC9T\xC9", "\xE9t\xE9", 0},
        {"a", "", 1},                      {"_x", "ax", -1},        {"\x8A", "\x9A", 0},
    };
    for (const auto& c : cases) {
        int r = lstrcmpi(c.a, c.b);
        // Only the sign of the result is compared, as its size is not part of the check.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    char buf[16];
    EXPECT_EQ(lstrcpy(buf, "abc"), buf);
    EXPECT_EQ(lstrcat(buf, "de"), buf);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(lstrlen(buf), 5);
    EXPECT_EQ(lstrlen(nullptr), 0);
    // The count of 5 includes the terminator, so four characters are copied.
    lstrcpyn(buf, "overflowing", 5);
    EXPECT_STREQ(buf, "over");
}

TEST(AnsiStringTest, CaseConversionOfStringsAndSingleCharacters) {
    // Most accented letters differ from their capitals by 0x20, as 0xE9 and 0xC9 do, but 0xFF
    // pairs with 0x9F. The division sign 0xF7 is no letter and stays.
    char s[] = "Corvane \xE9t\xE9 \xFF \xF7";
    EXPECT_EQ(AnsiUpper(s), s);
    EXPECT_STREQ(s, "CORVANE \xC9T\xC9 \x9F \xF7");
    AnsiLower(s);
    EXPECT_STREQ(s, "corvane \xE9t\xE9 \xFF \xF7");
    // AnsiUpper and AnsiLower also take a single character passed in place of the pointer and
    // return it the same way, hence the casts in both directions.
    auto one = [](LPSTR (*f)(LPSTR), unsigned char c) {
        return static_cast<unsigned char>(
            reinterpret_cast<std::uintptr_t>(f(reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(c)))));
    };
    EXPECT_EQ(one(AnsiUpper, 'q'), 'Q');
    EXPECT_EQ(one(AnsiUpper, 0xE0), 0xC0);
    EXPECT_EQ(one(AnsiLower, 'Q'), 'q');
    EXPECT_EQ(one(AnsiUpper, '5'), '5');
    char b[] = "abcd";
    EXPECT_EQ(AnsiUpperBuff(b, 2), 2);
    EXPECT_STREQ(b, "ABcd");
    EXPECT_TRUE(IsCharAlpha('\xE9'));
    // 0xDF is a lower-case letter with no capital in this character set, while 0xD7 is the
    // multiplication sign.
    EXPECT_TRUE(IsCharAlpha('\xDF'));
    EXPECT_FALSE(IsCharAlpha('\xD7'));
    EXPECT_FALSE(IsCharAlpha('5'));
    EXPECT_TRUE(IsCharAlphaNumeric('5'));
    EXPECT_TRUE(IsCharUpper('\xC9'));
    EXPECT_FALSE(IsCharUpper('\xE9'));
    EXPECT_TRUE(IsCharLower('\xDF'));
    EXPECT_FALSE(IsCharLower('!'));
}

TEST(AnsiStringTest, NextPrevAndOemConversion) {
    const char* s = "ab";
    EXPECT_EQ(AnsiNext(s), s + 1);
    // At the terminator AnsiNext stays put, and AnsiPrev does the same at the start, so neither
    // steps outside the string.
    EXPECT_EQ(AnsiNext(s + 2), s + 2);
    EXPECT_EQ(AnsiPrev(s, s + 2), s + 1);
    EXPECT_EQ(AnsiPrev(s, s), s);
    char buf[8];
    EXPECT_TRUE(AnsiToOem("x\xE9", buf));
    EXPECT_STREQ(buf, "x\xE9");
    // Source and destination are the same buffer here, so the conversion must work in place.
    EXPECT_TRUE(OemToAnsi(buf, buf));
    EXPECT_STREQ(buf, "x\xE9");
}

}  // namespace
