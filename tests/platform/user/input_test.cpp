// Keyboard and mouse input: translation into characters, key state, mouse
// messages and their coordinates, double clicks, capture, disabled windows,
// and the window states reached through ShowWindow and system commands.
#include "tests/platform/user/wm_fixture.h"

using namespace wmtest;

namespace {

// One row of the key table: the key pressed, the modifiers held with it, and the messages it must
// produce. When charMsg is 0 the test expects no character at all and ch is not looked at.
struct CharCase {
    const char* name;
    WORD vk;
    WORD mods;  // MK_SHIFT, MK_CONTROL, 0x100 Alt
    WORD downMsg;
    WORD charMsg;  // 0: no character
    WORD ch;
};

class KeyTranslation : public WmTest, public ::testing::WithParamInterface<CharCase> {};

// Presses the modifiers first and the key last, then checks the log for one key-down of the tested
// key and, where expected, one character. The key-down and the character are collected separately,
// so their order relative to each other is not checked.
TEST_P(KeyTranslation, KeyDownMakesTheCharacter) {
    const CharCase& c = GetParam();
    HWND w = Top();
    Pump();
    Log().clear();
    // Each modifier arrives as its own key event, with the flags in force at that moment. Shift
    // comes last, so its event also carries Control or Alt when the row asks for them.
    if (c.mods & MK_CONTROL) Key(VK_CONTROL, true, MK_CONTROL);
    if (c.mods & 0x100) Key(VK_MENU, true, 0x100);
    if (c.mods & MK_SHIFT) Key(VK_SHIFT, true, c.mods & (MK_SHIFT | MK_CONTROL | 0x100));
    Key(c.vk, true, c.mods);
    Pump();
    std::vector<Entry> keys, chars;
    for (const Entry& e : Log()) {
        if (e.hwnd != w) continue;
        // The modifiers log key-downs too, so matching wParam against the row's key keeps them out
        // of the count. Characters are not matched this way: a modifier that produced one would
        // fail the test.
        if ((e.msg == WM_KEYDOWN || e.msg == WM_SYSKEYDOWN) && e.wParam == c.vk) keys.push_back(e);
        if (e.msg == WM_CHAR || e.msg == WM_SYSCHAR) chars.push_back(e);
    }
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].msg, c.downMsg);
    if (c.charMsg) {
        ASSERT_EQ(chars.size(), 1u);
        EXPECT_EQ(chars[0].msg, c.charMsg);
        EXPECT_EQ(chars[0].wParam, c.ch);
    } else {
        EXPECT_TRUE(chars.empty());
    }
}

// The key code stays the same while the character depends on the modifiers: 'A' gives 'a' alone
// and 'A' with Shift. Control turns a letter into its place in the alphabet, so C gives 3. Alt
// moves both messages to their WM_SYS forms, and the character stays lower case because Shift is
// up.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTranslation,
                         ::testing::Values(CharCase{"Letter", 'A', 0, WM_KEYDOWN, WM_CHAR, 'a'},
                                           CharCase{"ShiftLetter", 'A', MK_SHIFT, WM_KEYDOWN, WM_CHAR, 'A'},
                                           CharCase{"ShiftDigit", '1', MK_SHIFT, WM_KEYDOWN, WM_CHAR, '!'},
                                           CharCase{"Keypad", VK_NUMPAD7, 0, WM_KEYDOWN, WM_CHAR, '7'},
                                           CharCase{"CtrlLetter", 'C', MK_CONTROL, WM_KEYDOWN, WM_CHAR, 3},
                                           CharCase{"AltLetter", 'F', 0x100, WM_SYSKEYDOWN, WM_SYSCHAR, 'f'},
                                           CharCase{"Return", VK_RETURN, 0, WM_KEYDOWN, WM_CHAR, '\r'},
                                           CharCase{"FunctionKey", VK_F1, 0, WM_KEYDOWN, 0, 0},
                                           CharCase{"Arrow", VK_DOWN, 0, WM_KEYDOWN, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// All four key events are injected before the first message is taken, so the keys are already up
// again when the checks begin. GetKeyState must still report them down, because it follows the
// messages the program has removed so far, not the events that have come in.
TEST_F(WmTest, KeysGoToTheFocusAndKeyStateFollowsTheMessagesTaken) {
    HWND p = Top();
    HWND c = Child(p, 1, 0, 0, 50, 50);
    SetFocus(c);
    Pump();
    Key(VK_SHIFT, true, MK_SHIFT);
    Key('B', true, MK_SHIFT);
    Key('B', false, MK_SHIFT);
    Key(VK_SHIFT, false, 0);
    MSG m;
    // The filter admits key-downs only and takes one message a call, which stops the program's
    // view between the presses and the releases. The two releases stay behind for Pump.
    ASSERT_TRUE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));  // shift down
    EXPECT_EQ(m.hwnd, c);
    ASSERT_TRUE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));  // B down
    EXPECT_EQ(m.wParam, 'B');
    // A negative result means the high bit is set, which is how GetKeyState reports a key that is
    // down.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState('B'), 0);
    Pump();
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState('B'), 0);
}

// SetFocus(0) leaves the window active but takes the focus away. A plain key without Alt must then
// arrive as WM_SYSKEYDOWN at the active window, and WM_KEYDOWN is in the filter so that a stray
// one would fail the comparison.
TEST_F(WmTest, KeysWithoutFocusGoToTheActiveWindowAsSystemKeys) {
    HWND w = Top();
    Pump();
    SetFocus(0);
    Log().clear();
    Key('Q', true);
    Pump();
    EXPECT_EQ(Seq(w, {WM_KEYDOWN, WM_SYSKEYDOWN}), std::vector<WORD>{WM_SYSKEYDOWN});
}

// The click is placed relative to the child's own origin on the screen, so the expected point (5,
// 7) does not depend on frame or caption sizes.
TEST_F(WmTest, MouseMessagesCarryClientPointsAndKeyFlags) {
    HWND p = Top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
    HWND c = Child(p, 1, 10, 10, 100, 50);
    Pump();
    POINT o{0, 0};
    ClientToScreen(c, &o);
    Log().clear();
    Click(o.x + 5, o.y + 7, MK_SHIFT);
    Pump();
    std::vector<Entry> downs;
    for (const Entry& e : Log())
        if (e.msg == WM_LBUTTONDOWN) downs.push_back(e);
    // The loop gathers button-downs from every window, so a count of one also shows that the
    // parent did not get a copy.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, c);
    EXPECT_EQ(MAKEPOINT(downs[0].lParam).x, 5);
    EXPECT_EQ(MAKEPOINT(downs[0].lParam).y, 7);
    // Only MK_SHIFT was passed to Click; the pressed button adds its own flag to the message.
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON | MK_SHIFT);
    // The sums are ints, and the braces would refuse to narrow them to 16-bit coordinates without
    // the casts.
    EXPECT_EQ(WindowFromPoint(POINT{static_cast<std::int16_t>(o.x + 5), static_cast<std::int16_t>(o.y + 7)}), c);
}

// Runs the same two clicks on a window of each class. They fall on the same point with no clock
// advance between them, so time and distance cannot be what makes the outcomes differ.
TEST_F(WmTest, DoubleClicksOnlyForClassesThatAskForThem) {
    for (const char* cls : {"Log", "Plain"}) {
        HWND w = Top(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, cls);
        Pump();
        POINT o{0, 0};
        ClientToScreen(w, &o);
        Log().clear();
        Click(o.x + 10, o.y + 10);
        Click(o.x + 10, o.y + 10);
        Pump();
        bool dbl = std::string(cls) == "Log";
        // The releases are left out of the filter, so exactly two entries remain: the first press
        // is an ordinary one for both classes, and only the second differs.
        EXPECT_EQ(Seq(w, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
                  (std::vector<WORD>{WM_LBUTTONDOWN, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN}))
            << cls;
        DestroyWindow(w);
    }
}

// The point (400, 300) lies outside the 200 by 200 window, and only a release is injected, so
// nothing but the capture can bring the message to it.
TEST_F(WmTest, CaptureTakesTheMouseAnywhere) {
    HWND a = Top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    Pump();
    SetCapture(a);
    Log().clear();
    Mouse(400, 300, 1, false);
    Pump();
    ASSERT_EQ(Seq(a, {WM_LBUTTONUP}).size(), 1u);
    for (const Entry& e : Log()) {
        if (e.msg != WM_LBUTTONUP) continue;
        {
            POINT c{400, 300};
            ScreenToClient(a, &c);
            // The point is still given in client coordinates under capture, even though it lies
            // beyond the client area.
            EXPECT_EQ(MAKEPOINT(e.lParam).x, c.x);
            EXPECT_EQ(MAKEPOINT(e.lParam).y, c.y);
        }
    }
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);

    // The display is told which top-level window holds the mouse, also when
    // a child takes it, and that it is free when the holder goes.
    HWND child = Child(a, 1, 10, 10, 50, 50);
    EXPECT_EQ(backend->Captured(), 0u);
    SetCapture(child);
    EXPECT_EQ(backend->Captured(), qel::user::Find(a)->bw);
    ReleaseCapture();
    EXPECT_EQ(backend->Captured(), 0u);
    // Here the capture is not released first: destroying the holder has to clear both the window
    // manager's record and the display's.
    SetCapture(child);
    DestroyWindow(child);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(backend->Captured(), 0u);
}

// Disables the child first and then the parent as well. The click point is inside the child
// throughout, so the two rounds differ only in which windows are enabled.
TEST_F(WmTest, DisabledWindowsTakeNoInput) {
    HWND w = Top();
    HWND c = Child(w, 1, 0, 0, 100, 100);
    Pump();
    POINT o{5, 5};
    ClientToScreen(c, &o);
    EnableWindow(c, FALSE);
    EXPECT_FALSE(IsWindowEnabled(c));
    Log().clear();
    Click(o.x, o.y);
    Pump();
    EXPECT_TRUE(Seq(c, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
    EXPECT_EQ(Seq(w, {WM_LBUTTONDOWN}).size(), 1u) << "the parent gets what the disabled child would have";
    EnableWindow(w, FALSE);
    Log().clear();
    Click(o.x, o.y);
    Key('A', true);
    Pump();
    // A window argument of 0 makes Seq look at the messages of all windows, so this covers the
    // parent, the child and any other receiver.
    EXPECT_TRUE(Seq(0, {WM_LBUTTONDOWN, WM_KEYDOWN, WM_SYSKEYDOWN}).empty());
}

// The state expected after one ShowWindow command. A sizeKind of -1 means that no WM_SIZE came
// after the log was cleared; the one sent during creation does not count.
struct ShowCase {
    const char* name;
    int cmd;
    bool iconic, zoomed, visible, active;
    int sizeKind;  // wParam of the last WM_SIZE, -1 none
};

class ShowStates : public WmTest, public ::testing::WithParamInterface<ShowCase> {};

// The window starts hidden and another one is made active just before the command, so the active
// column shows whether the command itself activates. IsWindowVisible is expected to be true for an
// icon as well.
TEST_P(ShowStates, ShowWindowSetsTheState) {
    const ShowCase& c = GetParam();
    HWND other = Top("Other");
    HWND w = Top("W", WS_OVERLAPPEDWINDOW, 30, 30, 200, 150);
    SetActiveWindow(other);
    Log().clear();
    ShowWindow(w, c.cmd);
    EXPECT_EQ(IsIconic(w) != 0, c.iconic);
    EXPECT_EQ(IsZoomed(w) != 0, c.zoomed);
    EXPECT_EQ(IsWindowVisible(w) != 0, c.visible);
    EXPECT_EQ(GetActiveWindow() == w, c.active);
    // Keeps only the last WM_SIZE, so a command may pass through other sizes as long as it ends on
    // the right one.
    int last = -1;
    for (const Entry& e : Log())
        if (e.hwnd == w && e.msg == WM_SIZE) last = e.wParam;
    EXPECT_EQ(last, c.sizeKind);
    RECT r;
    GetWindowRect(w, &r);
    // A zoomed window may push its frame past the screen edges, but the top of its client area
    // must stay on the screen.
    if (c.zoomed) {
        RECT cr;
        GetClientRect(w, &cr);
        POINT o{0, 0};
        ClientToScreen(w, &o);
        EXPECT_LE(r.left, 0);
        EXPECT_GE(r.right, 640);
        EXPECT_GE(o.y, 0);
    }
    if (c.iconic) {
        EXPECT_GT(r.top, 400) << "icons lie along the bottom of the screen";
    }
}

// Two pairs of rows differ only in activation: ShowNormal and ShowNoActivate, then ShowMinimized
// and Minimize. The first of each pair makes the window active, the second leaves the other window
// active.
INSTANTIATE_TEST_SUITE_P(
    Commands, ShowStates,
    ::testing::Values(ShowCase{"ShowNormal", SW_SHOWNORMAL, false, false, true, true, -1},
                      ShowCase{"ShowMinimized", SW_SHOWMINIMIZED, true, false, true, true, SIZEICONIC},
                      ShowCase{"ShowMaximized", SW_SHOWMAXIMIZED, false, true, true, true, SIZEFULLSCREEN},
                      ShowCase{"ShowNoActivate", SW_SHOWNOACTIVATE, false, false, true, false, -1},
                      ShowCase{"Minimize", SW_MINIMIZE, true, false, true, false, SIZEICONIC},
                      ShowCase{"Hide", SW_HIDE, false, false, false, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// One window goes through all the steps, so each command starts from the state the previous one
// left. Reordering them changes what the later expectations mean.
TEST_F(WmTest, SystemCommandsToggleBackToNormal) {
    HWND w = Top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 200, 150);
    RECT normal;
    GetWindowRect(w, &normal);
    // Reads the rectangle afresh on each call and compares it with the one saved before the first
    // command.
    auto same = [&]() {
        RECT r;
        GetWindowRect(w, &r);
        return r.left == normal.left && r.top == normal.top && r.right == normal.right && r.bottom == normal.bottom;
    };
    SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(w));
    SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_FALSE(IsZoomed(w)) << "SC_MAXIMIZE on a zoomed window restores it";
    EXPECT_TRUE(same());
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(w));
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(IsIconic(w)) << "SC_MINIMIZE on an iconic window restores it";
    EXPECT_TRUE(same());
    SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(w)) << "SC_MINIMIZE on a zoomed window makes it an icon";
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsZoomed(w)) << "restoring an icon brings back the zoom it had";
    Log().clear();
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(Seq(w, {WM_CLOSE}), std::vector<WORD>{WM_CLOSE});
    EXPECT_FALSE(IsWindow(w)) << "DefWindowProc's WM_CLOSE destroys";
}

TEST_F(WmTest, AltF4ClosesAndCaptionHitTests) {
    HWND w = Top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 200, 150);
    Pump();
    RECT r;
    GetWindowRect(w, &r);
    struct Hit {
        int x, y, code;
    };
    // A height inside the caption, just below the top frame, shared by the caption, system menu
    // and button probes. They differ only in x.
    const int cap = r.top + GetSystemMetrics(SM_CYFRAME) + 5;
    // The right and bottom edges of a rectangle are exclusive, so the last pixel of the corner is
    // at right - 1 and bottom - 1. The final probe lies outside the window.
    for (Hit h : {Hit{r.left + 100, cap, HTCAPTION}, Hit{r.left + 8, cap, HTSYSMENU}, Hit{r.right - 10, cap, HTZOOM},
                  Hit{r.right - 28, cap, HTREDUCE}, Hit{r.left + 1, r.top + 80, HTLEFT},
                  Hit{r.right - 1, r.bottom - 1, HTBOTTOMRIGHT}, Hit{r.left + 100, r.top + 100, HTCLIENT},
                  Hit{r.left - 5, r.top, HTNOWHERE}})
        EXPECT_EQ(static_cast<std::int16_t>(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAMPOINT(h.x, h.y))), h.code)
            << h.x << "," << h.y;
    // F4 with Alt held arrives as a system key, which DefWindowProc turns into a close command and
    // then WM_CLOSE. The window is gone only once Pump has delivered the keys.
    Key(VK_MENU, true, 0x100);
    Key(VK_F4, true, 0x100);
    Pump();
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WmTest, WindowTextWordsAndSubclassing) {
    WNDCLASS wc{};
    wc.lpfnWndProc = LogProc;
    // Four extra bytes hold one long at offset 0, or words at offsets 0 and 2. Offset 4 is the
    // first one past the end.
    wc.cbWndExtra = 4;
    wc.cbClsExtra = 2;
    wc.hInstance = 1;
    wc.lpszClassName = "Extra";
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(&wc)) << "the same class twice";
    // The class was registered under instance 1 but the window is created with 7, so reading
    // GWW_HINSTANCE later shows that the window keeps its own.
    HWND w = CreateWindow("Extra", "Hello", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 7, nullptr);
    char buf[16];
    EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Hello");
    // The size counts the terminator: a buffer of 3 receives two characters, and the returned
    // length leaves the terminator out.
    EXPECT_EQ(GetWindowText(w, buf, 3), 2);
    EXPECT_STREQ(buf, "He");
    SetWindowText(w, "Bye");
    EXPECT_EQ(GetWindowTextLength(w), 3);
    EXPECT_EQ(FindWindow(nullptr, "Bye"), w);
    EXPECT_EQ(FindWindow(nullptr, "By"), 0) << "the whole title must match";
    // Class names match without regard to case.
    EXPECT_EQ(FindWindow("extra", nullptr), w);
    SetWindowWord(w, 2, 0xBEEF);
    EXPECT_EQ(GetWindowWord(w, 2), 0xBEEF);
    // The long covers all four extra bytes, including the word stored at offset 2, so that word
    // has to be checked before this write.
    SetWindowLong(w, 0, 0x12345678);
    EXPECT_EQ(GetWindowLong(w, 0), 0x12345678);
    EXPECT_EQ(GetWindowWord(w, GWW_HINSTANCE), 7);
    EXPECT_EQ(GetWindowWord(w, 4), 0) << "past the extra bytes";
    SetClassWord(w, 0, 0x4242);
    EXPECT_EQ(GetClassWord(w, 0), 0x4242);
    EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_CAPTION);

    // Static because the replacement procedure must be a plain function pointer, and a lambda that
    // captures cannot become one.
    static WNDPROC old;
    old = NearProc<WNDPROC>(GetWindowLong(w, GWL_WNDPROC));
    ASSERT_EQ(old, &LogProc);
    SetWindowLong(w, GWL_WNDPROC, FarProc(+[](HWND h, WORD m, WORD wp, LONG lp) -> LONG {
                      if (m == WM_USER) return 42;
                      return CallWindowProc(old, h, m, wp, lp);
                  }));
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 42);
    Log().clear();
    // This message passes through the replacement to the logging procedure, hence the one entry in
    // the log and the answer 0.
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(Log().size(), 1u) << "other messages reach the old procedure";
    EXPECT_FALSE(UnregisterClass("Extra", 7)) << "still in use";
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("Extra", 7));
}

// A child's position is given in its parent's client area while GetWindowRect answers in screen
// coordinates, so the parent's client origin is added before comparing. The size includes the
// border: 50 by 40 outside leaves 48 by 38 inside.
TEST_F(WmTest, GeometryAndEnumeration) {
    HWND p = Top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200);
    HWND c = Child(p, 3, 10, 20, 50, 40, WS_CHILD | WS_VISIBLE | WS_BORDER);
    RECT wr, cr;
    GetWindowRect(c, &wr);
    GetClientRect(c, &cr);
    POINT o{0, 0};
    ClientToScreen(p, &o);
    EXPECT_EQ(wr.left, o.x + 10);
    EXPECT_EQ(wr.top, o.y + 20);
    EXPECT_EQ(wr.right - wr.left, 50);
    EXPECT_EQ(cr.right, 48) << "a border takes a pixel each side";
    EXPECT_EQ(cr.bottom, 38);
    MoveWindow(c, 0, 0, 80, 60, TRUE);
    GetClientRect(c, &cr);
    EXPECT_EQ(cr.right, 78);
    EXPECT_EQ(GetParent(c), p);
    EXPECT_TRUE(IsChild(p, c));
    static int count;
    count = 0;
    // The callbacks capture nothing, so they count in a static. Returning TRUE continues the
    // enumeration, and the limit of 100 ends one that would not stop by itself. Only the top-level
    // window is counted here, and only its child in the next call.
    EnumWindows([](HWND, LONG) -> BOOL { return ++count < 100; }, 0);
    EXPECT_EQ(count, 1);
    count = 0;
    EnumChildWindows(p, [](HWND, LONG) -> BOOL { return ++count < 100; }, 0);
    EXPECT_EQ(count, 1);
}

}  // namespace
