// Scroll bar controls: the codes sent for the mouse on each part, thumb
// dragging, repeat while held, and the keys while it has the focus.
#include "tests/platform/user/dialogs/dialogs_fixture.h"

using namespace dlgtest;

namespace {

class Bar : public DlgTest {
protected:
    HWND p = 0, bar = 0;
    int w = 0, h = 0;
    void Make(DWORD style) {
        p = Parent();
        bool vert = (style & SBS_VERT) != 0;
        w = vert ? 16 : 200;
        h = vert ? 200 : 16;
        bar = Control(p, "scrollbar", "", style, 22, 10, 10, w, h);
        SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
        SetScrollPos(bar, SB_CTL, 5, TRUE);
        Pump();
        Notes().clear();
    }
    std::vector<WORD> Codes() { return ScrollCodes(w > h ? WM_HSCROLL : WM_VSCROLL); }
};

struct PartCase {
    const char* name;
    DWORD style;
    int x, y;  // in the bar's client area, on a 16 x 200 (or 200 x 16) bar at position 5 of 0..10
    std::vector<WORD> codes;
};

class BarParts : public Bar, public ::testing::WithParamInterface<PartCase> {};

TEST_P(BarParts, AClickOnAPartSendsItsCodeThenTheEnd) {
    const PartCase& c = GetParam();
    Make(c.style);
    ClickAt(bar, c.x, c.y);
    EXPECT_EQ(Codes(), c.codes);
    // The control leaves its position to the parent.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, BarParts,
    ::testing::Values(PartCase{"UpArrow", SBS_VERT, 8, 4, {SB_LINEUP, SB_ENDSCROLL}},
                      PartCase{"DownArrow", SBS_VERT, 8, 196, {SB_LINEDOWN, SB_ENDSCROLL}},
                      PartCase{"PageAbove", SBS_VERT, 8, 30, {SB_PAGEUP, SB_ENDSCROLL}},
                      PartCase{"PageBelow", SBS_VERT, 8, 170, {SB_PAGEDOWN, SB_ENDSCROLL}},
                      PartCase{"LeftArrow", SBS_HORZ, 4, 8, {SB_LINEUP, SB_ENDSCROLL}},
                      PartCase{"RightArrow", SBS_HORZ, 196, 8, {SB_LINEDOWN, SB_ENDSCROLL}},
                      PartCase{"ThumbAlone", SBS_VERT, 8, 100, {SB_THUMBPOSITION, SB_ENDSCROLL}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bar, DraggingTheThumbTracksThenSetsThePosition) {
    Make(SBS_VERT);
    POINT a{8, 100}, b{8, 183};
    ClientToScreen(bar, &a);
    ClientToScreen(bar, &b);
    Mouse(a);
    Mouse(a, 1, true);
    Mouse(b);
    Mouse(b, 1, false);
    Pump();
    std::vector<WORD> codes = Codes();
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0], SB_THUMBTRACK);
    EXPECT_EQ(codes[1], SB_THUMBPOSITION);
    EXPECT_EQ(codes[2], SB_ENDSCROLL);
    std::vector<LONG> positions;
    for (const Note& n : Notes())
        if (n.msg == WM_VSCROLL && n.wParam != SB_ENDSCROLL) positions.push_back(LOWORD(static_cast<DWORD>(n.lParam)));
    EXPECT_EQ(positions, (std::vector<LONG>{10, 10}));
    // lParam carries the control in its high word.
    EXPECT_EQ(HIWORD(static_cast<DWORD>(Notes().front().lParam)), bar);
}

TEST_F(Bar, HoldingAnArrowRepeats) {
    Make(SBS_VERT);
    POINT a{8, 196};
    ClientToScreen(bar, &a);
    Mouse(a);
    Mouse(a, 1, true);
    Pump();
    // Let the virtual clock run with the button held.
    for (int i = 0; i < 8; ++i) {
        qel::clock::SetTo(qel::clock::Now() + 100);
        Pump();
    }
    Mouse(a, 1, false);
    Pump();
    std::vector<WORD> codes = Codes();
    ASSERT_GE(codes.size(), 4u);
    for (size_t i = 0; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], SB_LINEDOWN);
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);
}

struct KeyCase {
    WORD vk;
    DWORD style;
    WORD code;
};

TEST_F(Bar, KeysScrollWhileItHasTheFocus) {
    const KeyCase cases[] = {
        {VK_UP, SBS_VERT, SB_LINEUP},     {VK_DOWN, SBS_VERT, SB_LINEDOWN}, {VK_PRIOR, SBS_VERT, SB_PAGEUP},
        {VK_NEXT, SBS_VERT, SB_PAGEDOWN}, {VK_HOME, SBS_VERT, SB_TOP},       {VK_END, SBS_VERT, SB_BOTTOM},
        {VK_LEFT, SBS_HORZ, SB_LINEUP},   {VK_RIGHT, SBS_HORZ, SB_LINEDOWN},
    };
    for (const KeyCase& c : cases) {
        Make(c.style);
        SetFocus(bar);
        Notes().clear();
        Press(c.vk);
        EXPECT_EQ(Codes(), (std::vector<WORD>{c.code, SB_ENDSCROLL})) << c.vk;
        DestroyWindow(p);
    }
    // The dialog manager leaves the arrows to it.
    Make(SBS_VERT);
    EXPECT_EQ(SendMessage(bar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

}  // namespace

namespace {

// The black pixels inside an arrow box, by row (up and down arrows) or by
// column (left and right): each line one run, one pixel at the tip and two
// more at each step away from it, all about one centre line.
void ExpectCleanArrow(const qel::Surface& s, RECT box, bool vertical, bool tipFirst, const std::string& what) {
    std::vector<std::pair<int, int>> runs;  // first and last pixel of each line with ink
    const int lines = vertical ? box.bottom - box.top : box.right - box.left;
    const int across = vertical ? box.right - box.left : box.bottom - box.top;
    for (int i = 1; i < lines - 1; ++i) {
        int first = -1, last = -1, count = 0;
        for (int j = 1; j < across - 1; ++j) {
            const int x = vertical ? box.left + j : box.left + i, y = vertical ? box.top + i : box.top + j;
            if (qel::gdi::PixelToColor(s.Row(y)[x]) != RGB(0, 0, 0)) continue;
            if (first < 0) first = j;
            last = j;
            ++count;
        }
        if (count == 0) continue;
        EXPECT_EQ(count, last - first + 1) << what << ": a notch in line " << i;
        runs.emplace_back(first, last);
    }
    ASSERT_GE(runs.size(), 3u) << what;
    if (!tipFirst) std::reverse(runs.begin(), runs.end());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        EXPECT_EQ(runs[k].second - runs[k].first + 1, static_cast<int>(2 * k + 1)) << what << " line " << k;
        EXPECT_EQ(runs[k].first + runs[k].second, runs[0].first + runs[0].second) << what << ": off centre";
    }
}

TEST_F(Bar, ArrowsAreCleanTriangles) {
    for (int thick : {14, 16, 19}) {
        for (bool vert : {true, false}) {
            HWND parent = Parent();
            HWND b = Control(parent, "scrollbar", "", vert ? SBS_VERT : SBS_HORZ, 22, 10, 10, vert ? thick : 200,
                             vert ? 200 : thick);
            SetScrollRange(b, SB_CTL, 0, 10, TRUE);
            Pump();
            qel::user::PresentAll();
            const qel::Surface s = backend->Composite();
            RECT rc;
            GetWindowRect(b, &rc);
            // The arrow boxes are squares at both ends.
            const std::string what = std::to_string(thick) + (vert ? " vertical" : " horizontal");
            const RECT first = vert ? qel::MakeRect(rc.left, rc.top, rc.right, rc.top + thick)
                                    : qel::MakeRect(rc.left, rc.top, rc.left + thick, rc.bottom);
            const RECT second = vert ? qel::MakeRect(rc.left, rc.bottom - thick, rc.right, rc.bottom)
                                     : qel::MakeRect(rc.right - thick, rc.top, rc.right, rc.bottom);
            ExpectCleanArrow(s, first, vert, true, what + ", first arrow");
            ExpectCleanArrow(s, second, vert, false, what + ", second arrow");
            DestroyWindow(parent);
        }
    }
}

}  // namespace
