// Row geometry of the item list and the hidden text of the password prompt.
#include <gtest/gtest.h>

#include <string>

#include "itemlist/itemlist.h"

namespace {

bool Eq(const RECT& r, int l, int t, int ri, int b) {
    return r.left == l && r.top == t && r.right == ri && r.bottom == b;
}

// Bold italic: height 19, ascent 15, width 8; bold ascent 14; small ascent 10.
const RowMetrics kM{19, 15, 8, 14, 10};

TEST(RowGeometry, ProgramRowWithoutIcons) {
    RowLayout r = LayoutRow(kM, 5, 19, 0, 0, TRUE, FALSE, 50, 70, 400);
    EXPECT_EQ(r.yBase, 19);  // Ab + gap - 1
    EXPECT_EQ(r.xKey, 32);
    EXPECT_EQ(r.yKey, 5);    // baseline - bold ascent
    EXPECT_EQ(r.xName, 56);  // 32 + 3 * Wb
    EXPECT_EQ(r.yName, 4);   // baseline - bold italic ascent
    EXPECT_EQ(r.xDesc, 106);
    EXPECT_EQ(r.yDesc, 9);
    EXPECT_TRUE(Eq(r.row.rcText, 31, 5, 177, 24));
    EXPECT_TRUE(Eq(r.row.rcIcon, 0, 0, 0, 0));
    EXPECT_TRUE(Eq(r.row.rcHit, 0, 5, 400, 24));
}

TEST(RowGeometry, FolderRowWithIcons) {
    RowLayout r = LayoutRow(kM, 5, 19, 0, 0, FALSE, TRUE, 50, 0, 400);
    EXPECT_EQ(r.xIcon, 32);
    EXPECT_EQ(r.yIcon, 5);  // a folder's text top follows the bold ascent
    EXPECT_TRUE(Eq(r.row.rcIcon, 31, 4, 65, 22));
    EXPECT_EQ(r.xKey, 80);  // 72 + Wb
    EXPECT_EQ(r.xName, 104);
    EXPECT_EQ(r.yName, 5);
    EXPECT_TRUE(Eq(r.row.rcText, 79, 5, 155, 24));
    EXPECT_TRUE(Eq(r.row.rcHit, 0, 4, 400, 24));  // union of icon and text, full width
}

TEST(RowGeometry, PitchAndScrolling) {
    struct Case {
        WORD top, i;
        WORD rowHeight, gap;
        int yBase;
    } cases[] = {
        {0, 1, 19, 5, 43},   // one pitch of 24 down
        {1, 2, 19, 5, 43},   // scrolled by one
        {3, 0, 19, 5, -53},  // rows above the window go negative
        {0, 3, 16, 10, 15 + 9 + 3 * 26},
    };
    for (const Case& c : cases) {
        RowLayout r = LayoutRow(kM, c.gap, c.rowHeight, c.top, c.i, TRUE, FALSE, 10, 10, 300);
        EXPECT_EQ(r.yBase, c.yBase) << c.top << " " << c.i;
        EXPECT_EQ(r.row.rcText.top, c.yBase - kM.Ab + 1);
    }
}

TEST(RowGeometry, ListTop) {
    // (Ht - 4) x levels + 2 x gap + 12, plus Ht + 3 with the clock.
    EXPECT_EQ(ListTopFor(0, 19, 1, 5, FALSE), 37);
    EXPECT_EQ(ListTopFor(0, 19, 3, 5, FALSE), 67);
    EXPECT_EQ(ListTopFor(0, 19, 1, 10, TRUE), 69);
}

std::string Hidden() { return std::string(PasswordBuf, wPwEnd); }

TEST(PasswordText, TypingCorrectingAndOvertyping) {
    PwClear();
    for (char c : std::string("secrxt")) PwTypeChar(c, wPwCaret, wPwCaret);
    PwBackspace(wPwCaret, wPwCaret);
    PwBackspace(wPwCaret, wPwCaret);
    PwTypeChar('e', wPwCaret, wPwCaret);
    PwTypeChar('t', wPwCaret, wPwCaret);
    EXPECT_EQ(Hidden(), "secret");
    EXPECT_EQ(wPwCaret, 6);

    // "ecr" selected with the mouse and overtyped.
    PwTypeChar('X', 1, 4);
    EXPECT_EQ(Hidden(), "sXet");
    EXPECT_EQ(wPwCaret, 2);
    // A selection given end first counts the same.
    PwBackspace(4, 2);
    EXPECT_EQ(Hidden(), "sX");
    PwDelete(0, 0);
    EXPECT_EQ(Hidden(), "X");
    PwDelete(1, 1);  // nothing after the caret
    EXPECT_EQ(Hidden(), "X");
    PwBackspace(0, 0);  // nothing before it
    EXPECT_EQ(Hidden(), "X");
}

TEST(PasswordText, FourteenCharactersAtMost) {
    PwClear();
    for (int i = 0; i < 20; ++i) PwTypeChar(static_cast<char>('a' + i), wPwCaret, wPwCaret);
    EXPECT_EQ(Hidden(), "abcdefghijklmn");
    EXPECT_EQ(PasswordBuf[14], 0);
    // A full box still takes a character that replaces a selection.
    PwTypeChar('Z', 0, 2);
    EXPECT_EQ(Hidden(), "Zcdefghijklmn");
    // Selections reaching past the text are held to it.
    PwBackspace(5, 200);
    EXPECT_EQ(Hidden(), "Zcdef");
}

}  // namespace
