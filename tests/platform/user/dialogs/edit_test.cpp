// Edit controls: the text model's wrapping and soft line breaks, limits,
// masking, keyboard and mouse editing, notifications and the EM_ messages.
#include <cstring>

#include "platform/user/controls/clipboard.h"
#include "platform/user/controls/edit_model.h"
#include "tests/platform/user/dialogs/dialogs_fixture.h"

using namespace dlgtest;
using qel::controls::EditModel;

namespace {

// Every character one unit wide: wrapping in characters.
EditModel Model(bool multi, int wrap = 0) {
    // The measuring function returns the character count itself, so the results do not depend on a
    // font.
    EditModel m(multi, [](const char*, int n) { return n; });
    if (wrap) m.SetWrapWidth(wrap);
    return m;
}

struct WrapCase {
    const char* text;
    int width;
    std::vector<std::string> lines;
};

// In the first case "aaaa bbbb " fills exactly 10 units and "cccc" moves down. A word of 15
// characters is cut after 10. A soft break in the given text splits the line even though
// "wordnext" would fit in 10, and a closing hard break leaves an empty last line.
TEST(EditModelTest, WrapsAtBlanksAndCutsLongWords) {
    const WrapCase cases[] = {
        {"aaaa bbbb cccc", 10, {"aaaa bbbb ", "cccc"}},
        {"aaaa bbbb", 10, {"aaaa bbbb"}},
        {"abcdefghijklmno", 10, {"abcdefghij", "klmno"}},
        {"one\r\ntwo", 10, {"one", "two"}},
        {"one\r\n", 10, {"one", ""}},
        {"a  b", 2, {"a  ", "b"}},                 // blanks hang in the margin
        {"word\r\r\nnext", 10, {"word", "next"}},  // a soft break already in the text
        {"", 10, {""}},
    };
    for (const auto& c : cases) {
        EditModel m = Model(true, c.width);
        m.SetText(c.text);
        std::vector<std::string> got;
        for (int i = 0; i < m.LineCount(); ++i) got.push_back(m.LineText(i));
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST(EditModelTest, SoftLineBreaksRoundTrip) {
    struct Case {
        const char* text;
        const char* formatted;
    };
    const Case cases[] = {
        {"aaaa bbbb cccc", "aaaa bbbb \r\r\ncccc"},
        {"aaaa bbbb cccc dddd eeee", "aaaa bbbb \r\r\ncccc dddd \r\r\neeee"},
        {"short\r\nlines\r\n", "short\r\nlines\r\n"},
        {"abcdefghijklmno\r\nxy", "abcdefghij\r\r\nklmno\r\nxy"},
    };
    for (const auto& c : cases) {
        EditModel m = Model(true, 10);
        m.SetText(c.text);
        // From here Text() shows each wrap as \r\r\n, while the hard \r\n breaks stay as they
        // were.
        m.SetSoftBreaks(true);
        EXPECT_EQ(m.Text(), c.formatted);
        // Given back to a control and taken out again, the text is as it was.
        EditModel back = Model(true, 10);
        back.SetText(m.Text());
        // The second model received the soft breaks as part of its text; switching formatting off
        // takes them out and leaves the hard breaks alone.
        back.SetSoftBreaks(false);
        EXPECT_EQ(back.Text(), c.text);
    }
}

TEST(EditModelTest, TheLimitCutsWhatIsInsertedAndSaysSo) {
    EditModel m = Model(false);
    m.SetLimit(5);
    bool cut = false;
    // Five of the seven characters go in, so the call still succeeds and the loss is reported
    // through the flag alone. TypeChar below fails outright because nothing fits any more.
    EXPECT_TRUE(m.ReplaceSel("abcdefg", &cut));
    EXPECT_TRUE(cut);
    EXPECT_EQ(m.Text(), "abcde");
    EXPECT_FALSE(m.TypeChar('x', &cut));
    EXPECT_TRUE(cut);
    m.SetSel(1, 3);  // replacing a selection makes room
    // Taking "bc" out of "abcde" leaves three characters, so two of the three new ones fit and "Z"
    // is dropped.
    EXPECT_TRUE(m.ReplaceSel("XYZ", &cut));
    EXPECT_EQ(m.Text(), "aXYde");
    EXPECT_TRUE(cut);
    // A single line never takes a line break.
    EditModel one = Model(false);
    one.SetText("first\r\nsecond");
    EXPECT_EQ(one.Text(), "first");
}

struct KeyEdit {
    const char* name;
    const char* text;
    int anchor, caret;
    // A first value of 0x100 or more is a character made by Ch; anything below is a virtual key.
    std::vector<std::pair<WORD, WORD>> keys;  // vk, modifiers
    const char* result;
    int selStart, selEnd;
};

class EditKeys : public DlgTest, public ::testing::WithParamInterface<KeyEdit> {};

TEST_P(EditKeys, KeysEditTheText) {
    const KeyEdit& c = GetParam();
    HWND p = Parent();
    HWND e = Control(p, "edit", c.text, WS_BORDER | ES_AUTOHSCROLL, 5, 10, 10, 200, 20);
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, MAKELONG(static_cast<WORD>(c.anchor), static_cast<WORD>(c.caret)));
    for (auto [vk, mods] : c.keys) {
        // Type sends a character along with the key, while Press leaves it at 0, so text has to go
        // through Type and editing keys through Press.
        if (vk < 0x100) Press(vk, mods);
        else Type(std::string(1, static_cast<char>(vk - 0x100)));
    }
    EXPECT_EQ(Text(e), c.result);
    DWORD sel = static_cast<DWORD>(SendMessage(e, EM_GETSEL, 0, 0));
    // The selection is reported lower end first, whichever way it was made: two Shift+Left from 5
    // put the caret at 3 and read as 3 to 5.
    EXPECT_EQ(LOWORD(sel), c.selStart);
    EXPECT_EQ(HIWORD(sel), c.selEnd);
}

// Moves characters above the virtual key range, so that both fit one list: Ch('X') is 0x158.
constexpr WORD Ch(char c) { return static_cast<WORD>(0x100 + c); }

// In the cut and paste row, Shift+Delete takes "abc" and leaves "def", End goes behind it, and
// Shift+Insert adds "abc" with the caret at 6. Ctrl+Right in "one two" stops at 4, the start of
// the next word.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditKeys,
    ::testing::Values(
        KeyEdit{"TypeReplacesSelection", "hello", 0, 5, {{Ch('X'), 0}}, "X", 1, 1},
        KeyEdit{"Backspace", "hello", 5, 5, {{VK_BACK, 0}}, "hell", 4, 4},
        KeyEdit{"DeleteForward", "hello", 0, 0, {{VK_DELETE, 0}}, "ello", 0, 0},
        KeyEdit{"HomeThenType", "ello", 4, 4, {{VK_HOME, 0}, {Ch('h'), 0}}, "hello", 1, 1},
        KeyEdit{"ShiftLeftSelects", "hello", 5, 5, {{VK_LEFT, MK_SHIFT}, {VK_LEFT, MK_SHIFT}}, "hello", 3, 5},
        KeyEdit{"ShiftEndSelects", "hello", 1, 1, {{VK_END, MK_SHIFT}}, "hello", 1, 5},
        KeyEdit{"CtrlRightByWord", "one two", 0, 0, {{VK_RIGHT, MK_CONTROL}}, "one two", 4, 4},
        KeyEdit{"CutAndPasteByShiftKeys", "abcdef", 0, 3,
                {{VK_DELETE, MK_SHIFT}, {VK_END, 0}, {VK_INSERT, MK_SHIFT}}, "defabc", 6, 6},
        KeyEdit{"CopyByCtrlInsert", "abc", 0, 3, {{VK_INSERT, MK_CONTROL}, {VK_END, 0}, {VK_INSERT, MK_SHIFT}},
                "abcabc", 6, 6},
        KeyEdit{"LeftCollapsesSelection", "hello", 1, 4, {{VK_LEFT, 0}}, "hello", 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DlgTest, TypingNotifiesChangesAndTheLimit) {
    HWND p = Parent();
    HWND e = Control(p, "edit", "", WS_BORDER | ES_AUTOHSCROLL, 5, 10, 10, 200, 20);
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    SetFocus(e);
    Notes().clear();
    Type("abcd");
    EXPECT_EQ(Text(e), "abc");
    std::vector<Cmd> changes, maxes;
    // The two codes are counted apart, and other notifications are ignored. With a limit of 3,
    // "abc" gives three changes and "d" gives one EN_MAXTEXT without a change.
    for (const Cmd& c : Commands()) {
        if (c.code == EN_CHANGE) changes.push_back(c);
        if (c.code == EN_MAXTEXT) maxes.push_back(c);
    }
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(maxes.size(), 1u);
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    // WM_SETTEXT tells a single-line control's parent too; the modify flag starts over.
    Notes().clear();
    SetWindowText(e, "xy");
    EXPECT_EQ(Commands().back(), (Cmd{5, EN_CHANGE}));
    EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
    // Replacing the whole text from outside also drops the undo state left by the typing.
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0) == FALSE);
}

TEST_F(DlgTest, AMaskedFieldShowsTheMaskAndKeepsItsText) {
    HWND p = Parent();
    HWND e = Control(p, "edit", "", WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 5, 10, 10, 200, 20);
    SetFocus(e);
    Type("Secret1");
    EXPECT_EQ(Text(e), "Secret1");
    EXPECT_EQ(GetWindowTextLength(e), 7);
    // Nothing of a masked text reaches the clipboard.
    if (OpenClipboard(p)) {
        // Text left on the clipboard earlier would make the check below fail for the wrong reason,
        // so it is emptied first.
        EmptyClipboard();
        CloseClipboard();
    }
    // Without a selection WM_COPY would have nothing to copy, and the test would prove nothing.
    SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    SendMessage(e, WM_COPY, 0, 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    // The mask can be changed; 0 shows the text itself.
    SendMessage(e, EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(Text(e), "Secret1");
}

TEST_F(DlgTest, MultiLineEditKeepsLinesAndFormatsSoftBreaks) {
    HWND p = Parent();
    HWND e = Control(p, "edit", "", WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 5, 10, 10, 120, 120);
    SetFocus(e);
    Type("first");
    Press(VK_RETURN);  // outside a dialog Enter makes a new line
    Type("second");
    EXPECT_EQ(Text(e), "first\r\nsecond");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 7, 0), 6);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 8, 0), 1);
    char line[16] = {};
    // EM_GETLINE reads the buffer's capacity from its first word, which the copied text then
    // overwrites. The text comes back without a terminator, so the returned length is used to
    // build the string.
    WORD size = sizeof line - 1;
    std::memcpy(line, &size, sizeof size);
    LONG n = SendMessage(e, EM_GETLINE, 1, FarPtr(line));
    EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "second");
    // A long paragraph wraps; with soft breaks on they show in the text.
    std::string para = "the quick brown fox jumps over the lazy dog again and again";
    SetWindowText(e, para.c_str());
    EXPECT_GT(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
    SendMessage(e, EM_FMTLINES, TRUE, 0);
    std::string formatted = Text(e);
    EXPECT_NE(formatted.find("\r\r\n"), std::string::npos);
    SendMessage(e, EM_FMTLINES, FALSE, 0);
    SetWindowText(e, formatted.c_str());
    // The formatted text was set with its soft breaks in it, and this message removes them. The
    // order matters: sent only before SetWindowText, it would have had no breaks to take out.
    SendMessage(e, EM_FMTLINES, FALSE, 0);
    EXPECT_EQ(Text(e), para);
    // The scroll bar follows the lines.
    SetWindowText(e, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12");
    int lo = 0, hi = 0;
    GetScrollRange(e, SB_VERT, &lo, &hi);
    EXPECT_GT(hi, 0);
    SendMessage(e, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(GetScrollPos(e, SB_VERT), hi);
}

TEST_F(DlgTest, TheMouseSetsTheCaretAndDragsASelection) {
    HWND p = Parent();
    HWND e = Control(p, "edit", "abcdefghij", WS_BORDER | ES_AUTOHSCROLL, 5, 10, 10, 300, 24);
    Pump();
    int cw = LOWORD(static_cast<DWORD>(GetDialogBaseUnits()));
    // The click positions are measured with the system font instead of being fixed numbers, so
    // that x3 falls behind "abc" and x7 behind "abcdefg".
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int x3 = 2 + LOWORD(GetTextExtent(dc, "abc", 3));
    int x7 = 2 + LOWORD(GetTextExtent(dc, "abcdefg", 7));
    DeleteDC(dc);
    (void)cw;
    ClickAt(e, x3, 12);
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(3, 3));
    POINT a{static_cast<std::int16_t>(x3), 12}, b{static_cast<std::int16_t>(x7), 12};
    ClientToScreen(e, &a);
    ClientToScreen(e, &b);
    // ClickAt has already moved the clock on by 1000, so this press at the same point is not taken
    // as the second half of a double click. Moving with the button held then carries the selection
    // from 3 to 7.
    Mouse(a);
    Mouse(a, 1, true);
    Mouse(b);
    Mouse(b, 1, false);
    Pump();
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(3, 7));
}

TEST_F(DlgTest, StylesFoldCaseAndUndoPutsTheTextBack) {
    HWND p = Parent();
    HWND e = Control(p, "edit", "", WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE, 5, 10, 10, 200, 20);
    SetFocus(e);
    Type("dos");
    EXPECT_EQ(Text(e), "DOS");
    SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    // Text put in by message goes through the same case folding as typed text. Undo then takes the
    // whole replacement back in one step.
    SendMessage(e, EM_REPLACESEL, 0, FarPtr("win"));
    EXPECT_EQ(Text(e), "WIN");
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    SendMessage(e, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), "DOS");
}

TEST_F(DlgTest, ASingleLineWithoutScrollingStopsAtItsWidth) {
    HWND p = Parent();
    // Without ES_AUTOHSCROLL the control accepts only what fits its width of 60. The exact count
    // depends on the font, so the test checks just that some of the 40 characters went in and some
    // did not.
    HWND e = Control(p, "edit", "", WS_BORDER, 5, 10, 10, 60, 20);
    SetFocus(e);
    Type(std::string(40, 'm'));
    int len = GetWindowTextLength(e);
    EXPECT_GT(len, 0);
    EXPECT_LT(len, 40);
}

}  // namespace
