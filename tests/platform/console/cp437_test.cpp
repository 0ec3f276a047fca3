// Code page 437 on a host terminal: Unicode in a UTF-8 locale, the nearest
// ASCII otherwise.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/console/cp437.h"

namespace {

using namespace qel::console;

TEST(Cp437, TheInstallersCharactersShowAsTheirUnicodeAndAscii) {
    const struct {
        std::uint8_t ch;
        const char* utf8;
        char ascii;
    } cases[] = {
        // The double frames of the key tables and the drive's slot.
        {0xC9, "╔", '+'}, {0xBB, "╗", '+'}, {0xC8, "╚", '+'}, {0xBC, "╝", '+'}, {0xCD, "═", '='},
        {0xBA, "║", '|'}, {0xCB, "╦", '+'}, {0xCA, "╩", '+'}, {0xCC, "╠", '+'}, {0xB9, "╣", '+'},
        {0xCE, "╬", '+'},
        // The single frame of the drive picture.
        {0xDA, "┌", '+'}, {0xBF, "┐", '+'}, {0xC0, "└", '+'}, {0xB3, "│", '|'},
        // The Enter key ◄─┘ and the full block.
        {0x11, "◄", '<'}, {0xC4, "─", '-'}, {0xD9, "┘", '+'}, {0xDB, "█", '#'},
        // Around them.
        {'A', "A", 'A'}, {' ', " ", ' '}, {0x00, " ", ' '}, {0xFF, " ", ' '}, {0x82, "é", 'e'},
        {0xE1, "ß", 'B'}, {0xB0, "░", '#'}, {0x7F, "⌂", '^'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ch));
        EXPECT_EQ(Cp437Glyph(c.ch, true), c.utf8);
        EXPECT_EQ(Cp437Glyph(c.ch, false), std::string(1, c.ascii));
    }
}

TEST(Cp437, EveryByteHasOneCharacterAndAPrintableAscii) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const auto ch = static_cast<std::uint8_t>(b);
        const char32_t u = Cp437ToUnicode(ch);
        EXPECT_GE(u, U' ');
        EXPECT_FALSE(u >= 0x7F && u < 0xA0) << "no control character reaches the terminal";
        if (b != 0 && b != 0xFF) {
            EXPECT_TRUE(seen.insert(u).second) << "two bytes, one character";
        }
        const char a = Cp437ToAscii(ch);
        EXPECT_GE(a, ' ');
        EXPECT_LE(a, '~');
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(a, static_cast<char>(b));
        }
        // What a UTF-8 terminal types comes back as the byte.
        if (b >= 0x20 && b != 0xFF) {
            EXPECT_EQ(UnicodeToCp437(u), ch);
        }
    }
    EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
    EXPECT_EQ(UnicodeToCp437(U'\x263A'), std::nullopt) << "the low glyphs are control codes when typed";
}

TEST(Cp437, Utf8EncodesEachLength) {
    const struct {
        char32_t c;
        const char* bytes;
    } cases[] = {{U'A', "A"}, {U'é', "\xc3\xa9"}, {U'═', "\xe2\x95\x90"}, {U'\x1F600', "\xf0\x9f\x98\x80"}};
    for (const auto& c : cases) EXPECT_EQ(Utf8(c.c), c.bytes);
}

}  // namespace
