// The help dialogs' rules: the table's scroll positions and the information
// text cut into lines of at most 51 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itemlist/helpdlg.h"

namespace {

std::vector<std::string> Cut(std::string text) {
    NormalizeHelpText(text.data());
    text.resize(std::char_traits<char>::length(text.c_str()));
    std::vector<std::string> lines;
    const int n = static_cast<int>(text.size());
    for (int s = 0; s < n;) {
        char sz[HELP_LINE_MAX];
        const int next = NextHelpLine(text.c_str(), n, s, sz);
        EXPECT_GT(next, s) << "no progress at " << s;
        if (next <= s) break;
        lines.push_back(sz);
        s = next;
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(HelpTable, ScrollPositions) {
    struct Case {
        WORD from, code;
        int pos;
        WORD to;
    } cases[] = {
        {306, SB_LINEDOWN, 0, 309},
        {318, SB_LINEDOWN, 0, 318},  // at the bottom: no change
        {306, SB_LINEUP, 0, 306},    // at the top: no change
        {312, SB_LINEUP, 0, 309},
        {306, SB_PAGEDOWN, 0, 312},  // a page is two rows
        {315, SB_PAGEDOWN, 0, 318},
        {309, SB_PAGEUP, 0, 306},    // would go below the first row
        {318, SB_PAGEUP, 0, 312},
        {306, SB_BOTTOM, 0, 318},
        {315, SB_TOP, 0, 306},
        {306, SB_THUMBPOSITION, 3, 315},
        {306, SB_THUMBPOSITION, 4, 318},
        {312, SB_THUMBPOSITION, 0, 306},
        {306, SB_THUMBPOSITION, 9, 318},
        {306, SB_THUMBPOSITION, -2, 306},
        {309, SB_THUMBTRACK, 4, 309},  // dragging shows nothing until the release
        {309, SB_ENDSCROLL, 0, 309},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpScrollRow(c.from, c.code, c.pos), c.to) << c.from << " code " << c.code << " pos " << c.pos;
}

TEST(InfoText, LinesAreCutAtFiftyOneCharacters) {
    const std::string sixty(60, 'x');
    EXPECT_EQ(Cut(sixty), (Lines{std::string(51, 'x'), std::string(9, 'x')})) << "a hard cut in a word";
    EXPECT_EQ(Cut(std::string(51, 'y')), Lines{std::string(51, 'y')});
    EXPECT_EQ(Cut("There is no more information for this item."),
              Lines{"There is no more information for this item."});

    // Wrapped at the last blank; the blanks that start a wrapped line go.
    const std::string a(40, 'a'), b(20, 'b');
    EXPECT_EQ(Cut(a + "   " + b), (Lines{a + "  ", b}));
    // Exactly 51 characters before a line break: the break is not a line of its own.
    EXPECT_EQ(Cut(std::string(51, 'c') + "\r\nnext"), (Lines{std::string(51, 'c'), "next"}));
    // A word ending at 52: the cut falls on the blank before it.
    EXPECT_EQ(Cut(std::string(45, 'd') + " " + std::string(6, 'e') + " tail"),
              (Lines{std::string(45, 'd'), std::string(6, 'e') + " tail"}));
}

TEST(InfoText, LineBreaksAndIndentation) {
    // Hard breaks keep the indentation of the next line; empty lines stay.
    EXPECT_EQ(Cut("Usage:\r\n   -p  print\r\n\r\nend"), (Lines{"Usage:", "   -p  print", "", "end"}));
    // Soft breaks of a multi-line edit (CR CR LF) count as hard ones.
    EXPECT_EQ(Cut("first part\r\r\nsecond part"), (Lines{"first part", "second part"}));
    EXPECT_EQ(Cut("one\r\r\r\ntwo"), (Lines{"one", "two"}));
    // A closing line break makes no empty last line.
    EXPECT_EQ(Cut("only\r\n"), Lines{"only"});
    // Seven and eight lines come out as seven and eight.
    std::string seven, eight;
    for (int i = 0; i < 7; ++i) seven += "line " + std::to_string(i) + "\r\n";
    eight = seven + "line 7";
    EXPECT_EQ(Cut(seven).size(), 7u);
    EXPECT_EQ(Cut(eight).size(), 8u);
}

TEST(InfoText, NormalizingWorksInPlace) {
    char sz[] = "a\r\r\nb\rc\r\r";
    NormalizeHelpText(sz);
    EXPECT_STREQ(sz, "a\r\nb\rc\r");
}

}  // namespace
