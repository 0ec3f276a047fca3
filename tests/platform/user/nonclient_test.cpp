// The seams of the non-client area: the menu hooks (bar height, clicks, Alt,
// mnemonics, the system-menu box), moving and sizing with the mouse, and other
// programs' windows as the census sees them.
#include "tests/platform/user/wm_fixture.h"

using namespace wmtest;

namespace {

// Injects mouse and key events into the frame, caption, menu bar and system-menu box, and checks
// how the window manager answers. MenuHookTest swaps the menu hooks for ones that write a short
// string into HookCalls, which Saw then searches, so no real menu code is needed. The drag and
// zoom tests work from window rectangles and the log instead. ForeignBackend hands out a list that
// the test edits, to make other programs' windows come and go.
struct Calls {
    std::vector<std::string> seen;
};
// A function-local static gives the hook lambdas, which capture nothing, a place to write. SetUp
// swaps in an empty one, so strings from an earlier test cannot satisfy Saw.
Calls& HookCalls() {
    static Calls c;
    return c;
}

class MenuHookTest : public WmTest {
protected:
    qel::MenuHooks saved;
    void SetUp() override {
        WmTest::SetUp();
        // Must be read before SetMenuHooks replaces them, or TearDown would have nothing to put
        // back.
        saved = qel::GetMenuHooks();
        HookCalls() = Calls{};
        qel::MenuHooks h;
        // A fixed height lets the test work out where the bar and the client area start.
        h.menuBarHeight = [](HWND, int) { return 18; };
        h.paintMenuBar = [](HWND, HDC, const RECT& r) {
            HookCalls().seen.push_back("paint " + std::to_string(r.top) + "-" + std::to_string(r.bottom));
        };
        // The checks below expect how to be 0 for a click, 1 for Alt alone and 2 for a mnemonic.
        // Only the low byte of arg is recorded.
        h.trackMenuBar = [](HWND, int how, LONG arg) {
            HookCalls().seen.push_back("bar " + std::to_string(how) + " " + std::to_string(arg & 0xFF));
        };
        h.trackSystemMenu = [](HWND, POINT, bool byKeyboard) {
            HookCalls().seen.push_back(std::string("sys ") + (byKeyboard ? "key" : "mouse"));
        };
        h.destroyWindowMenus = [](HWND) { HookCalls().seen.push_back("destroy menus"); };
        qel::SetMenuHooks(h);
    }
    void TearDown() override {
        qel::SetMenuHooks(saved);
        WmTest::TearDown();
    }
    bool Saw(const std::string& s) {
        // Looks for an exact string anywhere in the record, whatever its order or number. The
        // record is not emptied during a test, so an earlier match still counts.
        return std::find(HookCalls().seen.begin(), HookCalls().seen.end(), s) != HookCalls().seen.end();
    }
};

TEST_F(MenuHookTest, MenuBarTakesItsHeightAndGetsTheInput) {
    // At (0, 0) the window's own coordinates are also screen coordinates, which the sums below
    // rely on.
    HWND w = CreateWindow("Log", "M", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0x55, 1, nullptr);
    ASSERT_EQ(GetMenu(w), 0x55);
    Pump();
    RECT cr;
    GetClientRect(w, &cr);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    // The caption takes one row less than SM_CYCAPTION before the bar begins, hence the 1 taken
    // off.
    int frame = GetSystemMetrics(SM_CYFRAME), cap = GetSystemMetrics(SM_CYCAPTION) - 1;
    EXPECT_EQ(o.y, frame + cap + 18) << "the client area starts below the bar";
    EXPECT_TRUE(Saw("paint " + std::to_string(frame + cap) + "-" + std::to_string(frame + cap + 18)));

    Click(100, frame + cap + 5);
    Pump();
    EXPECT_TRUE(Saw("bar 0 " + std::to_string(MAKELPARAMPOINT(100, frame + cap + 5) & 0xFF)));
    Key(VK_MENU, true, 0x100);
    Key(VK_MENU, false, 0);
    Pump();
    EXPECT_TRUE(Saw("bar 1 0")) << "Alt alone enters the bar";
    Key(VK_MENU, true, 0x100);
    // F goes down while Alt is held, so releasing Alt afterwards is not Alt alone. The hook
    // receives the lower-case letter, which the record shows as 102.
    Key('F', true, 0x100);
    Key('F', false, 0x100);
    Key(VK_MENU, false, 0);
    Pump();
    EXPECT_TRUE(Saw("bar 2 " + std::to_string('f'))) << "Alt+F is a mnemonic";
    Click(frame + 3, frame + 3);
    Pump();
    EXPECT_TRUE(Saw("sys mouse"));
    Key(VK_MENU, true, 0x100);
    Key(VK_SPACE, true, 0x100);
    Pump();
    EXPECT_TRUE(Saw("sys key")) << "Alt+Space opens the system menu";
    // Without a menu the client area moves up by the bar's 18 rows, and does so without a Pump.
    SetMenu(w, 0);
    GetClientRect(w, &cr);
    o = POINT{0, 0};
    ClientToScreen(w, &o);
    EXPECT_EQ(o.y, frame + cap);
    SetMenu(w, 0x56);
    DestroyWindow(w);
    EXPECT_TRUE(Saw("destroy menus"));
}

TEST_F(WmTest, CaptionDragMovesAndFrameDragSizes) {
    HWND w = Top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
    Pump();
    Log().clear();
    Mouse(150, 58);
    Mouse(150, 58, 1, true);
    // The pointer moves by (30, 20) with the button down, so the corner goes from (50, 50) to (80,
    // 70) and the size stays.
    Mouse(180, 78);
    Mouse(180, 78, 1, false);
    Pump();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_FALSE(Seq(w, {WM_MOVE}).empty());
    // Right and bottom are exclusive, so this is the last pixel of the lower right corner.
    // Dragging it by (40, 10) turns 200 by 150 into 240 by 160, with the left edge still at 80.
    Mouse(r.right - 1, r.bottom - 1);
    Mouse(r.right - 1, r.bottom - 1, 1, true);
    Mouse(r.right + 39, r.bottom + 9);
    Mouse(r.right + 39, r.bottom + 9, 1, false);
    Pump();
    RECT s;
    GetWindowRect(w, &s);
    EXPECT_EQ(s.left, 80);
    EXPECT_EQ(s.right - s.left, 240);
    EXPECT_EQ(s.bottom - s.top, 160);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(WmTest, ZoomBoxZoomsOnRelease) {
    HWND w = Top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
    Pump();
    RECT r;
    GetWindowRect(w, &r);
    int y = r.top + GetSystemMetrics(SM_CYFRAME) + 5;
    Mouse(r.right - 10, y);
    Mouse(r.right - 10, y, 1, true);
    Mouse(r.right - 10, y + 60);  // away from the box
    Mouse(r.right - 10, y + 60, 1, false);
    Pump();
    EXPECT_FALSE(IsZoomed(w)) << "released outside: nothing";
    // The window has not moved, so the coordinates taken from r still hit the box.
    Click(r.right - 10, y);
    Pump();
    EXPECT_TRUE(IsZoomed(w));
}

// Returns a copy of list on each call, so an edit to list shows up at the next enumeration.
class ForeignBackend : public qel::HeadlessBackend {
public:
    std::vector<qel::ForeignWindow> list;
    std::vector<qel::ForeignWindow> ForeignWindows() override { return list; }
};

TEST_F(WmTest, OtherProgramsWindowsJoinTheEnumeration) {
    auto fb = std::make_unique<ForeignBackend>();
    // Taken before the move below empties fb; the backend is then owned elsewhere, and f is how
    // the test still reaches its list.
    ForeignBackend* f = fb.get();
    f->list = {qel::ForeignWindow{11, "MS-DOS Executive", 500, true, false, true, RECT{0, 440, 32, 472}},
               qel::ForeignWindow{12, "Notes", 600, false, false, true, RECT{10, 10, 200, 200}},
               qel::ForeignWindow{13, "Notes - Find", 600, false, true, true, RECT{20, 20, 100, 80}}};
    qel::SetCurrentBackend(std::move(fb));
    // The fixture's pointer must follow the new backend, as Key and Mouse inject through it.
    backend = f;
    HWND mine = Top("Mine");
    // Static because the enumeration callback captures nothing; it is cleared since it outlives
    // the test body.
    static std::vector<HWND> seen;
    seen.clear();
    EnumWindows([](HWND h, LONG) -> BOOL {
        seen.push_back(h);
        return TRUE;
    }, 0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], mine);
    HWND exec = FindWindow(nullptr, "MS-DOS Executive");
    ASSERT_TRUE(exec);
    EXPECT_TRUE(IsIconic(exec));
    HWND notes = FindWindow(nullptr, "Notes");
    HWND find = FindWindow(nullptr, "Notes - Find");
    // The two Notes windows share the program number 600, so they must show one instance; 500 and
    // the test's own window must show others.
    EXPECT_EQ(GetWindowWord(notes, GWW_HINSTANCE), GetWindowWord(find, GWW_HINSTANCE));
    EXPECT_NE(GetWindowWord(notes, GWW_HINSTANCE), GetWindowWord(exec, GWW_HINSTANCE));
    EXPECT_NE(GetWindowWord(notes, GWW_HINSTANCE), GetWindowWord(mine, GWW_HINSTANCE));
    EXPECT_TRUE(GetWindowLong(find, GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(SendMessage(exec, WM_COMMAND, 56, 0), 0);
    // Dropping the entry stands for the program closing its window. The next FindWindow must
    // notice, and the old handle must stop being valid.
    f->list.erase(f->list.begin());
    EXPECT_EQ(FindWindow(nullptr, "MS-DOS Executive"), 0) << "gone when the program closed it";
    EXPECT_FALSE(IsWindow(exec));
    EXPECT_EQ(FindWindow(nullptr, "Notes"), notes) << "the same handle while it lives";
}

}  // namespace
