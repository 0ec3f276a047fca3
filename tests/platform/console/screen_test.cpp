// The text screen as the video BIOS keeps it: scrolling a window, and the
// teletype output the DOS console writes through.
#include <gtest/gtest.h>

#include <string>

#include "platform/console/screen.h"

namespace {

using qel::console::TextScreen;

// Each row's first character: a screen whose rows can be told apart.
TextScreen Lettered(int cols = 80, int rows = 25) {
    // Put moves the cursor, so it is set anew for each row. With 25 rows column 0 reads A to Y,
    // and the cells have the attribute 7 that a later test looks for.
    TextScreen s(cols, rows);
    for (int r = 0; r < rows; ++r) {
        s.SetCursor(r, 0);
        s.Put(static_cast<std::uint8_t>('A' + r));
    }
    return s;
}

std::string FirstColumn(const TextScreen& s) {
    std::string out;
    for (int r = 0; r < s.Rows(); ++r) out += static_cast<char>(s.At(r, 0).ch);
    return out;
}

TEST(TextScreen, ScrollUpMovesAndClearsOnlyItsClampedWindow) {
    // Rows 1 to 4 hold B, C, D, E; scrolled by 2, D and E move to rows 1 and 2 and rows 3 and 4
    // turn blank, giving ADE, two blanks, then F. A count of 0, or one above the window's height,
    // clears the window. A bottom of 60 is cut to row 24, but a window whose edges cross is left
    // alone rather than put right.
    const struct {
        const char* what;
        int lines, top, left, bottom, right;
        std::string column0;  // the first column afterwards
    } cases[] = {
        {"rows 0 to 42 on 25 rows: the whole screen cleared", 0, 0, 0, 42, 79, std::string(25, ' ')},
        {"by 2 lines within rows 1 to 4", 2, 1, 0, 4, 79, "ADE  FGHIJKLMNOPQRSTUVWXY"},
        {"by more lines than the window has: cleared", 9, 20, 0, 24, 79, "ABCDEFGHIJKLMNOPQRST     "},
        {"by 1 line, the window's foot beyond the screen", 1, 22, 0, 60, 200, "ABCDEFGHIJKLMNOPQRSTUVXY "},
        {"a window turned inside out: nothing", 0, 10, 0, 5, 79, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"left beyond right: nothing", 0, 0, 50, 24, 10, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"columns 1 to 79 only: column 0 kept", 0, 0, 1, 24, 79, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextScreen s = Lettered();
        s.ScrollUp(c.lines, 0x70, c.top, c.left, c.bottom, c.right);
        EXPECT_EQ(FirstColumn(s), c.column0);
    }
}

TEST(TextScreen, ScrolledInRowsTakeTheAttributeAndTheRestKeepsItsOwn) {
    TextScreen s = Lettered();
    s.ScrollUp(1, 0x1F, 22, 0, 24, 79);
    // W, X, Y in rows 22 to 24 become X, Y, blank: a moved character brings its attribute 7 along,
    // and the new row has 1Fh at both ends.
    EXPECT_EQ(s.At(22, 0).ch, 'X');
    EXPECT_EQ(s.At(22, 0).attr, 7);
    EXPECT_EQ(s.At(24, 0).ch, ' ');
    EXPECT_EQ(s.At(24, 0).attr, 0x1F);
    EXPECT_EQ(s.At(24, 79).attr, 0x1F);
    EXPECT_EQ(s.At(21, 0).attr, 7) << "above the window";
}

struct Written {
    std::string rows[3];
    int row, col;
};

Written Write(int startRow, int startCol, const std::string& text) {
    // With three rows, a few line feeds are enough to reach the scrolling.
    TextScreen s(80, 3);
    s.SetCursor(startRow, startCol);
    for (char ch : text) s.Put(static_cast<std::uint8_t>(ch));
    return {{s.RowText(0), s.RowText(1), s.RowText(2)}, s.CursorRow(), s.CursorCol()};
}

TEST(TextScreen, PutFollowsTheTeletypeRules) {
    const std::string full(80, 'x');
    // The wrap happens as the last column is written, not at the next character: z in row 2,
    // column 79 scrolls at once, leaving z in row 1 and the cursor at 2, 0. In the text of a, b, c
    // and d the third line feed comes on the last row, so a is lost.
    const struct {
        const char* what;
        int row, col;
        std::string text;
        Written want;
    } cases[] = {
        {"plain text moves right", 0, 0, "abc", {{"abc", "", ""}, 0, 3}},
        {"07h rings and writes nothing", 0, 0, "a\ab", {{"ab", "", ""}, 0, 2}},
        {"08h moves left, the next character overwrites", 0, 0, "abc\b\bX", {{"aXc", "", ""}, 0, 2}},
        {"08h at column 0 stays", 1, 0, "\b\bZ", {{"", "Z", ""}, 1, 1}},
        {"0Dh returns to column 0 of the same row", 0, 0, "Loading\rSo", {{"Soading", "", ""}, 0, 2}},
        {"0Ah goes down, keeping the column", 0, 0, "ab\ncd", {{"ab", "  cd", ""}, 1, 4}},
        {"column 80 wraps to the next row", 0, 0, full + "y", {{full, "y", ""}, 1, 1}},
        {"a line feed below the last row scrolls up", 0, 0, "a\r\nb\r\nc\r\nd", {{"b", "c", "d"}, 2, 1}},
        {"the last cell written: scrolled, the cursor at the next row", 2, 79, "z",
         {{"", std::string(79, ' ') + "z", ""}, 2, 0}},
        {"a hidden cursor (255, 255) writes from a new last row", 255, 255, "hi", {{"", "", "hi"}, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Written got = Write(c.row, c.col, c.text);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(got.rows[r], c.want.rows[r]) << "row " << r;
        EXPECT_EQ(got.row, c.want.row);
        EXPECT_EQ(got.col, c.want.col);
    }
}

TEST(TextScreen, OnlyTheBellAnswersTrueAndAHiddenCursorIsNotShown) {
    TextScreen s;
    // Put writes nothing for a bell, so its answer is how the caller learns that one is due.
    EXPECT_TRUE(s.Put(0x07));
    for (std::uint8_t ch : {std::uint8_t{'a'}, std::uint8_t{0x08}, std::uint8_t{0x0A}, std::uint8_t{0x0D},
                            std::uint8_t{0xDB}})
        EXPECT_FALSE(s.Put(ch));
    EXPECT_TRUE(s.CursorShown());
    s.SetCursor(255, 255);
    EXPECT_FALSE(s.CursorShown());
    // One column past the edge is enough to hide the cursor on this 80 by 25 screen.
    s.SetCursor(24, 80);
    EXPECT_FALSE(s.CursorShown());
    s.SetCursor(24, 79);
    EXPECT_TRUE(s.CursorShown());
}

TEST(TextScreen, RowTextIsUtf8WithoutTrailingBlanks) {
    // 11h lies below the blank, yet it is drawn as an arrowhead rather than obeyed. The blank
    // inside the text stays; the one at its end is cut.
    TextScreen s;
    for (std::uint8_t ch : {std::uint8_t{0xC9}, std::uint8_t{0xCD}, std::uint8_t{0xBB}, std::uint8_t{' '},
                            std::uint8_t{0x11}, std::uint8_t{0xC4}, std::uint8_t{0xD9}, std::uint8_t{' '}})
        s.Put(ch);
    EXPECT_EQ(s.RowText(0), "╔═╗ ◄─┘");
    EXPECT_EQ(s.RowText(1), "");
}

}  // namespace
