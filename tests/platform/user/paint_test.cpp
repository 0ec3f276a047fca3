// Painting: update regions and BeginPaint, erasing with the class brush,
// clipping of children and siblings, ScrollWindow, the screen DC, the
// non-client area, window scroll bars and the caret.
#include "tests/platform/user/wm_fixture.h"

using namespace wmtest;

namespace {

// Paints windows through the message loop and judges the outcome by logged messages, update
// rectangles and composed pixels. Tests that need coloured windows install FillOnPaint as the
// handler and enter a colour for each window in Colors(); others install a small handler that
// notes what BeginPaint reported. Invalid areas wait until Pump or UpdateWindow runs, so a test
// clears the log, triggers the paint, then counts with PaintsOf or reads a pixel with At. Handlers
// capture nothing and share their results through statics.
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
                   kBlack = RGB(0, 0, 0);

// The colour each test window paints.
std::map<HWND, COLORREF>& Colors() {
    // Shared by the tests and FillOnPaint, which has no other way to learn a window's colour.
    // PaintTest empties it before each test.
    static std::map<HWND, COLORREF> m;
    return m;
}

// Fills the whole client area with the window's colour on WM_PAINT.
LONG FillOnPaint(HWND h, WORD msg, WORD, LONG, bool* handled) {
    // Leaving handled false makes LogProc pass the message to DefWindowProc, so this 0 is not the
    // window's answer.
    if (msg != WM_PAINT) return 0;
    *handled = true;
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region. Without it WM_PAINT would keep coming and Pump
    // would not end.
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    // A window with no entry gets one with the value 0, so it paints black.
    COLORREF c = Colors()[h];
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    // The brush was never selected into dc, so it can be deleted before EndPaint.
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
}

class PaintTest : public WmTest {
protected:
    void SetUp() override {
        WmTest::SetUp();
        Colors().clear();
    }
    // Client coordinates become screen coordinates, wherever the window's frame puts its client
    // area. The casts are there because POINT holds 16-bit values.
    POINT ScreenOf(HWND h, int x, int y) {
        POINT p{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        ClientToScreen(h, &p);
        return p;
    }
    // Reads through ScreenPixel, which presents pending drawing first, so the answer includes what
    // was drawn just before the call.
    COLORREF At(HWND h, int x, int y) {
        POINT p = ScreenOf(h, x, y);
        return ScreenPixel(p.x, p.y);
    }
    // Counts since the log was last cleared, so a test clears it right before the step it
    // measures.
    int PaintsOf(HWND h) { return static_cast<int>(Seq(h, {WM_PAINT}).size()); }
};

TEST_F(PaintTest, BeginPaintGivesTheUpdateRegionAndTheEraseFlag) {
    static RECT got;
    static BOOL erased;
    HWND w = Top();
    Pump();
    // Installed after the first Pump, so got and erased can only come from the invalid parts set
    // below.
    H().handler = [](HWND h, WORD msg, WORD, LONG, bool* handled) -> LONG {
        if (msg == WM_ERASEBKGND) {
            *handled = true;
            return 0;  // not erased: BeginPaint reports it
        }
        if (msg != WM_PAINT) return 0;
        *handled = true;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        got = ps.rcPaint;
        erased = ps.fErase;
        EndPaint(h, &ps);
        return 0;
    };
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    InvalidateRect(w, &a, FALSE);
    // Only b asks for an erase, yet that is enough for the whole update. The bounding box takes
    // left 10 and bottom 20 from a, and top 5 and right 40 from b.
    InvalidateRect(w, &b, TRUE);
    Log().clear();
    Pump();
    EXPECT_EQ(PaintsOf(w), 1) << "one WM_PAINT for all the invalid parts";
    EXPECT_EQ(got.left, 10);
    EXPECT_EQ(got.top, 5);
    EXPECT_EQ(got.right, 40);
    EXPECT_EQ(got.bottom, 20);
    EXPECT_TRUE(erased);
    Log().clear();
    Pump();
    EXPECT_EQ(PaintsOf(w), 0) << "BeginPaint validated it";

    InvalidateRect(w, &a, FALSE);
    // A null rectangle validates the whole client area, so the pending WM_PAINT is dropped before
    // Pump can deliver it.
    ValidateRect(w, nullptr);
    Pump();
    EXPECT_EQ(PaintsOf(w), 0);

    InvalidateRect(w, &a, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    UpdateWindow(w);
    // No Pump has run since the invalidation, and the log held no WM_PAINT before it, so this one
    // came from inside UpdateWindow.
    EXPECT_EQ(PaintsOf(w), 1) << "UpdateWindow paints at once";
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
}

TEST_F(PaintTest, EraseUsesTheClassBrushOrSystemColour) {
    // The 1 added to the colour index keeps index 0 apart from a null brush, which means no
    // background.
    RegisterLogClass("BlackBg", 0, COLOR_WINDOWFRAME + 1);
    // Backgrounds 1..COLOR_COUNT mean system colours; no brush handle, not
    // even the first one made, may read as one.
    HBRUSH red = CreateSolidBrush(kRed);
    EXPECT_GT(red, COLOR_COUNT);
    EXPECT_GT(GetStockObject(WHITE_BRUSH), COLOR_COUNT);
    RegisterLogClass("RedBg", 0, red);
    HWND a = Top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, "BlackBg");
    HWND b = Top("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 150, "RedBg");
    Pump();
    EXPECT_EQ(At(a, 50, 50), kBlack);
    EXPECT_EQ(At(b, 50, 50), kRed);
    // The window goes before its brush, because the class still erases with that handle.
    DestroyWindow(b);
    DeleteObject(red);
}

TEST_F(PaintTest, ChildrenKeepTheirPixelsWhateverTheParentPaints) {
    H().handler = FillOnPaint;
    // The first pass has no clipping style and the second has WS_CLIPCHILDREN; the child must look
    // the same in both, and only its paint count differs.
    for (DWORD clip : {DWORD(0), WS_CLIPCHILDREN}) {
        HWND p = Top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE | clip, 0, 0, 300, 200);
        HWND c = Child(p, 1, 50, 50, 60, 40);
        // Colours can be set after creation because nothing is painted until Pump.
        Colors()[p] = kRed;
        Colors()[c] = kBlue;
        Pump();
        EXPECT_EQ(At(c, 10, 10), kBlue);
        EXPECT_EQ(At(p, 10, 10), kRed);
        Log().clear();
        InvalidateRect(p, nullptr, TRUE);
        Pump();
        EXPECT_EQ(At(c, 10, 10), kBlue) << "clip " << clip;
        EXPECT_EQ(PaintsOf(c), clip ? 0 : 1) << "a parent without WS_CLIPCHILDREN repaints its children";
        // Takes the child with it, so the second pass starts without windows from the first.
        DestroyWindow(p);
    }
}

TEST_F(PaintTest, ClipSiblingsKeepsTheUpperSiblingVisible) {
    H().handler = FillOnPaint;
    HWND p = Top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 200);
    HWND lower = Child(p, 1, 10, 10, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    HWND upper = Child(p, 2, 60, 60, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    // Puts upper on top explicitly, so the test does not lean on the order in which children are
    // created.
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Colors()[p] = kWhite;
    Colors()[lower] = kRed;
    Colors()[upper] = kBlue;
    Pump();
    // Only lower is made invalid. If it painted over upper, no repaint of upper would be asked for
    // here to hide the mistake. Its point (70, 70) is (80, 80) in the parent, inside upper's 60 to
    // 160.
    InvalidateRect(lower, nullptr, TRUE);
    Pump();
    EXPECT_EQ(At(lower, 70, 70), kBlue) << "the lower sibling may not paint over the upper one";
    EXPECT_EQ(At(lower, 10, 10), kRed);
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesTheStrip) {
    static int stripeTop;
    HWND w = Top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    Pump();
    // Drawn directly and not from WM_PAINT, so the band can reach its new place only by being
    // moved.
    HDC dc = GetDC(w);
    RECT band{0, 40, 50, 50};
    HBRUSH b = CreateSolidBrush(kBlue);
    FillRect(dc, &band, b);
    DeleteObject(b);
    ReleaseDC(w, dc);
    // A value no update rectangle here can have, so a paint that never came would show.
    stripeTop = -1;
    H().handler = [](HWND h, WORD msg, WORD, LONG, bool* handled) -> LONG {
        if (msg != WM_PAINT) return 0;
        *handled = true;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        stripeTop = ps.rcPaint.top;
        EndPaint(h, &ps);
        return 0;
    };
    ScrollWindow(w, 0, -10, nullptr, nullptr);
    RECT cr;
    GetClientRect(w, &cr);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_EQ(u.top, cr.bottom - 10);
    EXPECT_EQ(u.bottom, cr.bottom);
    // Read before Pump, so this is the work of ScrollWindow itself: rows 40 to 50 are now 30 to
    // 40, which holds 35 but not 45.
    EXPECT_EQ(At(w, 10, 35), kBlue) << "the band moved up by 10";
    EXPECT_NE(At(w, 10, 45), kBlue);
    Pump();
    EXPECT_EQ(stripeTop, cr.bottom - 10);
}

TEST_F(PaintTest, ScreenDCDrawsOverEverythingUntilInvalidatedAway) {
    H().handler = FillOnPaint;
    HWND w = Top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    Colors()[w] = kRed;
    Pump();
    HDC dc = GetDC(0);
    RECT all{0, 0, static_cast<std::int16_t>(GetSystemMetrics(SM_CXSCREEN)),
             static_cast<std::int16_t>(GetSystemMetrics(SM_CYSCREEN))};
    // The screen DC is not clipped to any window, so this covers both the window and the bare
    // desktop at (600, 400).
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(0, dc);
    EXPECT_EQ(At(w, 50, 50), kBlack);
    EXPECT_EQ(ScreenPixel(600, 400), kBlack);
    Log().clear();
    // A null window means the whole screen: the window repaints itself red and the desktop gets
    // its background back.
    InvalidateRect(0, nullptr, TRUE);
    Pump();
    EXPECT_EQ(PaintsOf(w), 1);
    EXPECT_EQ(At(w, 50, 50), kRed);
    EXPECT_NE(ScreenPixel(600, 400), kBlack);
}

TEST_F(PaintTest, GdiFlushShowsDrawingWithoutWaiting) {
    H().handler = FillOnPaint;
    HWND w = Top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    Colors()[w] = kRed;
    Pump();
    // Brings the display up to date first, so that the red read below is known to be what was last
    // presented.
    qel::user::PresentAll();
    // Reads Composite directly. ScreenPixel would present first and hide the very difference this
    // test is after.
    auto shown = [&](int x, int y) {  // what the display has, without presenting
        POINT p = ScreenOf(w, x, y);
        return qel::gdi::PixelToColor(backend->Composite().Row(p.y)[p.x]);
    };
    // A window's DC and the screen's, as an effect draws one frame of each.
    HDC dc = GetDC(w);
    PatBlt(dc, 10, 10, 20, 20, BLACKNESS);
    ReleaseDC(w, dc);
    HDC sdc = GetDC(0);
    PatBlt(sdc, 500, 400, 10, 10, BLACKNESS);
    ReleaseDC(0, sdc);
    EXPECT_EQ(shown(15, 15), kRed) << "drawn, not yet presented";
    EXPECT_TRUE(GdiFlush());
    EXPECT_EQ(shown(15, 15), kBlack);
    EXPECT_EQ(qel::gdi::PixelToColor(backend->Composite().Row(405)[505]), kBlack);
    // Repaints everything, so neither black patch is left on the screen.
    InvalidateRect(0, nullptr, TRUE);
    Pump();
}

TEST_F(PaintTest, CaptionShowsActivation) {
    HWND a = Top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    HWND b = Top("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 250, 0, 200, 150);
    Pump();
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    // A row just below the frame, near the top of the caption. B was created last, so it starts as
    // the active window.
    int y = GetSystemMetrics(SM_CYFRAME) + 2;
    EXPECT_EQ(ScreenPixel(rb.left + 40, rb.top + y), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(ScreenPixel(ra.left + 40, ra.top + y), GetSysColor(COLOR_INACTIVECAPTION));
    SetActiveWindow(a);
    Pump();
    EXPECT_EQ(ScreenPixel(ra.left + 40, ra.top + y), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(ScreenPixel(rb.left + 40, rb.top + y), GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(ScreenPixel(ra.left, ra.top + 60), GetSysColor(COLOR_WINDOWFRAME)) << "the frame's outer line";
}

TEST_F(PaintTest, EmptyScrollRangeHidesTheBarAndClicksScroll) {
    HWND p = Top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND c = Child(p, 1, 0, 0, 200, 150, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    Pump();
    RECT withBar;
    GetClientRect(c, &withBar);
    // The bar takes one pixel less than SM_CXVSCROLL from the client area, hence the 1 added back.
    EXPECT_EQ(withBar.right, 200 - GetSystemMetrics(SM_CXVSCROLL) + 1);
    // An empty range, with both ends equal, removes the bar and its style bit, and the client area
    // gets the full 200 back.
    SetScrollRange(c, SB_VERT, 0, 0, FALSE);
    RECT without;
    GetClientRect(c, &without);
    EXPECT_EQ(without.right, 200);
    EXPECT_FALSE(GetWindowLong(c, GWL_STYLE) & WS_VSCROLL);
    SetScrollRange(c, SB_VERT, 0, 10, TRUE);
    // The return value is the previous position, 0; the new one, 25, is cut to the upper end of
    // the range, 10.
    EXPECT_EQ(SetScrollPos(c, SB_VERT, 25, TRUE), 0);
    EXPECT_EQ(GetScrollPos(c, SB_VERT), 10) << "clamped to the range";
    SetScrollPos(c, SB_VERT, 4, TRUE);
    int lo, hi;
    GetScrollRange(c, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    Pump();
    RECT wr;
    GetWindowRect(c, &wr);
    Log().clear();
    Click(wr.right - 8, wr.bottom - 6);  // the down arrow
    Click(wr.right - 8, wr.top + 5);     // the up arrow
    Pump();
    std::vector<WORD> codes;
    for (const Entry& e : Log())
        if (e.hwnd == c && e.msg == WM_VSCROLL) codes.push_back(e.wParam);
    // Each click gives two messages, the line code for the press and SB_ENDSCROLL for the release.
    EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(PaintTest, CaretBlinksAndHidesWithNesting) {
    HWND w = Top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    Pump();
    // At (20, 20) a caret of 2 by 12 covers columns 20 and 21 and rows 20 to 31, so (20, 22) is
    // inside it and (22, 22) just outside.
    CreateCaret(w, 0, 2, 12);
    SetCaretPos(20, 20);
    EXPECT_EQ(At(w, 20, 22), kWhite) << "a new caret is hidden";
    ShowCaret(w);
    EXPECT_EQ(At(w, 20, 22), kBlack);
    EXPECT_EQ(At(w, 22, 22), kWhite) << "2 pixels wide";
    HideCaret(w);
    // Hiding counts even with a null window. Two hides need two shows, so the first ShowCaret
    // below changes nothing on the screen.
    HideCaret(0);
    ShowCaret(w);
    EXPECT_EQ(At(w, 20, 22), kWhite) << "one ShowCaret per HideCaret";
    ShowCaret(w);
    EXPECT_EQ(At(w, 20, 22), kBlack);
    // The clock is virtual, so a blink comes from advancing it by the blink time and then pumping,
    // with no real wait.
    qel::clock::Advance(GetCaretBlinkTime());
    Pump();
    EXPECT_EQ(At(w, 20, 22), kWhite) << "blinked off";
    qel::clock::Advance(GetCaretBlinkTime());
    Pump();
    EXPECT_EQ(At(w, 20, 22), kBlack);
    EXPECT_EQ(qel::CaretOwner(), w);
    DestroyCaret();
    EXPECT_EQ(At(w, 20, 22), kWhite);
    EXPECT_EQ(qel::CaretOwner(), 0);
}

TEST_F(PaintTest, IconicWindowShowsItsIconAtTheBottom) {
    // The fixture's classes have no icon, so this test registers one that has. LogProc stays the
    // procedure, which lets PaintsOf count its messages.
    WNDCLASS wc{};
    wc.lpfnWndProc = LogProc;
    wc.hInstance = 1;
    wc.hIcon = LoadIcon(0, IDI_HAND);
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "WithIcon";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND w = Top("Iconic", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, "WithIcon");
    // Minimised before the first Pump, so the window has not been painted at its normal size.
    ShowWindow(w, SW_SHOWMINIMIZED);
    Log().clear();
    Pump();
    EXPECT_EQ(PaintsOf(w), 0) << "the class icon is drawn for it";
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 32);
    EXPECT_EQ(At(w, 16, 5), kBlack) << "the stop icon's disc";
    EXPECT_EQ(At(w, 16, 16), kWhite) << "and its bar";
}

}  // namespace
