// Rectangle helpers, system metrics and colours, cursors and icons.
#include "tests/platform/user/wm_fixture.h"

using namespace wmtest;

namespace {

// Checks rectangle arithmetic against worked cases, then metrics, system colours, cursors, icons
// and window stacking on a 640 by 480 headless screen. The rectangle tests are plain TESTs and
// need no window manager; the others build on WmTest. A window test makes a change, calls Pump so
// that queued messages and paints run, and then reads the message log or the composed pixels.
// Tests that change system colours or register resources undo that as their last step.
constexpr auto R = qel::MakeRect;
// Takes references so that a temporary such as R(0, 0, 0, 0) can be passed. All four edges must
// match, so two empty rectangles at different places are not the same.
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }

TEST(Rects, IntersectUnionSubtractAndPoints) {
    struct Case {
        RECT a, b;
        BOOL meets;
        RECT inter, uni;
    } cases[] = {
        {R(0, 0, 10, 10), R(5, 5, 15, 15), TRUE, R(5, 5, 10, 10), R(0, 0, 15, 15)},
        {R(0, 0, 10, 10), R(10, 0, 20, 10), FALSE, R(0, 0, 0, 0), R(0, 0, 20, 10)},  // edges touch only
        {R(0, 0, 10, 10), R(3, 3, 3, 8), FALSE, R(0, 0, 0, 0), R(0, 0, 10, 10)},     // empty one vanishes
        {R(-5, -5, 0, 0), R(-10, -2, -4, 4), TRUE, R(-5, -2, -4, 0), R(-10, -5, 0, 4)},
    };
    for (const Case& c : cases) {
        RECT i, u;
        // The output is checked even when the result is FALSE, so it must be zeroed. In the last
        // case the larger left and top and the smaller right and bottom give (-5, -2, -4, 0), one
        // pixel wide.
        EXPECT_EQ(IntersectRect(&i, &c.a, &c.b), c.meets);
        EXPECT_TRUE(Same(i, c.inter));
        UnionRect(&u, &c.a, &c.b);
        EXPECT_TRUE(Same(u, c.uni)) << u.left << "," << u.top << "," << u.right << "," << u.bottom;
    }
    RECT r = R(0, 0, 10, 10);
    EXPECT_TRUE(PtInRect(&r, POINT{0, 0}));
    EXPECT_FALSE(PtInRect(&r, POINT{10, 5})) << "right and bottom are outside";
    RECT s, d;
    // This strip spans the full width of r, so what is left, rows 4 to 10, is still one rectangle.
    // The next one, in the middle, would leave a shape that a RECT cannot hold.
    s = R(0, 0, 10, 4);
    EXPECT_TRUE(SubtractRect(&d, &r, &s));
    EXPECT_TRUE(Same(d, R(0, 4, 10, 10)));
    s = R(2, 2, 4, 4);
    SubtractRect(&d, &r, &s);
    EXPECT_TRUE(Same(d, r)) << "a hole leaves the rectangle whole";
    // A positive amount grows both sides and a negative one shrinks them: left 0-2, right 10+2,
    // top 0+3, bottom 10-3.
    InflateRect(&r, 2, -3);
    EXPECT_TRUE(Same(r, R(-2, 3, 12, 7)));
    OffsetRect(&r, 2, -3);
    EXPECT_TRUE(Same(r, R(0, 0, 14, 4)));
    SetRectEmpty(&r);
    EXPECT_TRUE(IsRectEmpty(&r));
}

// Coordinates past 16 bits: MakeRect wraps them as SetRect does, the clamped
// form (a display server's coordinates) holds them at the ends of the range.
TEST(Rects, BuiltFromIntsWrappedOrClamped) {
    struct Case {
        int l, t, r, b;
        RECT wrapped, clamped;
    } cases[] = {
        {1, 2, 3, 4, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {-40000, 0, 40000, 70000, {25536, 0, -25536, 4464}, {-32768, 0, 32767, 32767}},
    };
    for (const Case& c : cases) {
        // Wrapping adds or takes off 65536: -40000 becomes 25536, 40000 becomes -25536 and 70000
        // becomes 4464.
        EXPECT_TRUE(Same(qel::MakeRect(c.l, c.t, c.r, c.b), c.wrapped)) << c.l;
        EXPECT_TRUE(Same(qel::MakeRectClamped(c.l, c.t, c.r, c.b), c.clamped)) << c.l;
        RECT set;
        SetRect(&set, c.l, c.t, c.r, c.b);
        EXPECT_TRUE(Same(set, c.wrapped)) << c.l;
    }
    RECT r = R(0, 0, 10, 10);
    EXPECT_TRUE(qel::RectContains(r, 9, 0));
    EXPECT_FALSE(qel::RectContains(r, 0, 10)) << "right and bottom are outside";
    // The point has to be compared as full ints; cut to 16 bits, 65541 - 65536 = 5 would fall
    // inside r.
    EXPECT_FALSE(qel::RectContains(r, 65541, 5)) << "65541 would wrap to 5";
}

TEST_F(WmTest, MetricsFollowTheScreenAndColoursCanChange) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYFRAME));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    HWND w = Top();
    // Uses up the creation messages and first paint, so that the counts below come from the colour
    // change alone.
    Pump();
    Log().clear();
    int which[] = {COLOR_WINDOW};
    COLORREF values[] = {RGB(0, 255, 255)};
    SetSysColors(1, which, values);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(0, 255, 255));
    // Logged before the next Pump, so SetSysColors delivers this message itself, while the repaint
    // waits for the loop.
    EXPECT_EQ(Seq(w, {WM_SYSCOLORCHANGE}).size(), 1u);
    Pump();
    EXPECT_EQ(Seq(w, {WM_PAINT}).size(), 1u) << "every window repaints in the new colours";
    values[0] = RGB(255, 255, 255);
    SetSysColors(1, which, values);
}

TEST_F(WmTest, CursorsAndIcons) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW), wait = LoadCursor(0, IDC_WAIT);
    EXPECT_TRUE(arrow);
    EXPECT_TRUE(wait);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow) << "built-ins are loaded once";
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(7)), 0);
    EXPECT_TRUE(LoadIcon(0, IDI_APPLICATION));
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    // ShowCursor returns the new display count. It runs 0, -1, -2, -1, 0 here, so the calls
    // balance and the count ends where it began.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_FALSE(DestroyCursor(arrow)) << "a built-in stays";

    // A program's own cursor from its resources.
    static CursorResource cr{};
    cr.xHotSpot = 3;
    cr.yHotSpot = 4;
    std::fill(std::begin(cr.andMask), std::end(cr.andMask), 0xFF);
    // The entry holds the address of cr, not its bytes, so both are static. Instance 9 is the key
    // that LoadCursor must be given too.
    static const qel::ResourceDef defs[] = {{RT_CURSOR, "Hand", &cr, sizeof cr}};
    qel::RegisterResources(9, defs);
    HCURSOR own = LoadCursor(9, "Hand");
    ASSERT_TRUE(own);
    const qel::CursorImage* img = qel::user::CursorImageOf(own);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->hotX, 3);
    EXPECT_EQ(img->hotY, 4);
    EXPECT_EQ(LoadCursor(9, "Missing"), 0);
    qel::ClearResources();
}

TEST_F(WmTest, LoweringAWindowShowsOnTheScreen) {
    // Two windows overlapping at (150, 150): white A below black B.
    RegisterLogClass("Dark", 0, COLOR_WINDOWTEXT + 1);
    HWND a = Top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 200);
    HWND b = Top("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 200, "Dark");
    HWND c = Top("C", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 100, 100);
    Pump();
    auto bw = [](HWND h) { return qel::user::Find(h)->bw; };
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    ASSERT_EQ(ScreenPixel(150, 150), black);
    // Stacking lists the topmost window first, and C, created last, heads it.
    ASSERT_EQ(backend->Stacking(), (std::vector<qel::BackendWindow>{bw(c), bw(b), bw(a)}));

    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ(ScreenPixel(150, 150), white);
    EXPECT_EQ(backend->Stacking(), (std::vector<qel::BackendWindow>{bw(c), bw(a), bw(b)}));

    // Behind a named window: A goes under B, C under A.
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The order of the two calls matters: from C, A, B the first gives C, B, A and this one B, A,
    // C.
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ(ScreenPixel(150, 150), black);
    EXPECT_EQ(backend->Stacking(), (std::vector<qel::BackendWindow>{bw(b), bw(a), bw(c)}));
    // What the screen shows is what the window manager finds under the mouse.
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), b);
}

}  // namespace
