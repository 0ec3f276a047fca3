// The automation script run inside the test process: each line's effect on
// a program's message loop, the virtual clock, errors, the dump and the
// screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/backends/headless/headless.h"
#include "platform/backends/headless/script.h"
#include "tests/platform/backends/headless/scripted_desk.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/png.h"
#include "platform/kernel/clock.h"
#include "platform/user/hooks.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"

namespace {

// Runs scripts inside the test process against a window whose procedure writes down what reaches
// it, and compares that record with what the lines should have caused. The fixture empties the
// record and builds a fresh desk before each test; its Run loads the lines, turns the message loop
// and keeps the status and the text printed. Tests that need a loop of their own, polling or
// modal, load the script and set the handlers themselves. Time is virtual, so timer counts and
// times are compared exactly.
struct Seen {
    std::string chars;
    // In order of arrival: "513@10,20" is a mouse message's number at a client point, "down 40" a
    // key code.
    std::vector<std::string> events;
    int timers = 0;
    // The virtual time at each WM_TIMER, one entry for each count in timers.
    std::vector<DWORD> timerTimes;
};
// One record for the whole process, because a window procedure is a plain function and gets no
// pointer to the fixture.
Seen& Got() {
    static Seen s;
    return s;
}

LONG Proc(HWND h, WORD msg, WORD wp, LONG lp) {
    switch (msg) {
    case WM_CHAR: Got().chars += static_cast<char>(wp); return 0;
    case WM_TIMER:
        ++Got().timers;
        Got().timerTimes.push_back(GetCurrentTime());
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: {
        POINT p = MAKEPOINT(lp);
        Got().events.push_back(std::to_string(msg) + "@" + std::to_string(p.x) + "," + std::to_string(p.y) +
                               ((wp & MK_SHIFT) ? "+shift" : ""));
        return 0;
    }
    case WM_KEYDOWN:
        // Shift and Ctrl are left out, so a chord records only its main key.
        if (wp != VK_SHIFT && wp != VK_CONTROL) Got().events.push_back("down " + std::to_string(wp));
        break;
    // Noted and then passed on: the default handling destroys the window, which brings WM_DESTROY.
    case WM_CLOSE: Got().events.push_back("close"); break;
    // 1 agrees to the end of the session; 0 would refuse it.
    case WM_QUERYENDSESSION: Got().events.push_back("query"); return 1;
    case WM_ENDSESSION: Got().events.push_back("end " + std::to_string(wp)); return 0;
    // Makes GetMessage answer 0, so a loop in scripted::Run ends with its status still -1 unless
    // the script finished first.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

class ScriptTest : public ::testing::Test {
protected:
    // Not owned: the desk's SetUp hands the backend over to SetCurrentBackend, and TearDown
    // replaces it there, so this pointer is good only until then.
    qel::HeadlessBackend* backend = nullptr;
    std::string out, err;
    int status = -1;
    HWND main = 0;

    void SetUp() override {
        // Emptied before the window is made, since making it already calls Proc.
        Got() = Seen{};
        scripted::Desk d = scripted::SetUp(Proc, 640, 480, 300, 200);
        backend = d.backend;
        main = d.main;
        ASSERT_TRUE(main);
    }
    void TearDown() override { scripted::TearDown(); }
    // Loads the script and runs the message loop until the script or the program ends.
    void Run(const std::string& script) {
        // The text is appended, so a test that calls Run twice must clear out in between if it
        // searches for line numbers.
        status = scripted::Run({backend, main}, script, [this](const std::string& s) { out += s; },
                               [this](const std::string& s) { err += s; });
    }
};

TEST_F(ScriptTest, KeysAndTypingReachTheFocusAsCharacters) {
    Run("key H shift+I SPACE\n"
        "type a B!\n"
        "key ctrl+shift+A\n");
    EXPECT_EQ(status, 0);
    // The key named H types a small h without shift, and ctrl with A, the first letter, gives
    // character 1.
    EXPECT_EQ(Got().chars, std::string("hI a B!\x01"));
    EXPECT_NE(out.find("1: key H shift+I SPACE -> "), std::string::npos) << out;
    EXPECT_NE(out.find("script ended"), std::string::npos);
}

TEST_F(ScriptTest, KeyDownAndUpAreHalves) {
    Run("keydown DOWN\nkeyup DOWN\nkeydown F5\n");
    EXPECT_EQ(status, 0);
    // 40 is DOWN and 116 is F5. Proc notes no key releases, so the keyup line leaves no entry.
    EXPECT_EQ(Got().events, (std::vector<std::string>{"down 40", "down 116"}));
}

TEST_F(ScriptTest, MouseLinesUseClientPointsOfTheSelectedWindow) {
    Run("click @Scripted 10 20 shift\n"
        "dblclick @\"Main\" 5 5\n"
        "press @Scripted 1 2\n"
        "release 100 100\n");
    EXPECT_EQ(status, 0) << err;
    POINT p{100, 100};
    // The release line names no window, so its point is on the screen, while Proc is told client
    // points. The offset depends on frame and caption and is therefore worked out here.
    ScreenToClient(main, &p);
    // 513, 514 and 515 are button down, up and double click. A dblclick line gives down, up,
    // double click, up; the 515 needs the CS_DBLCLKS style that the desk's class has.
    std::vector<std::string> want = {"513@10,20+shift", "514@10,20+shift", "513@5,5", "514@5,5", "515@5,5",
                                     "514@5,5", "513@1,2",
                                     "514@" + std::to_string(p.x) + "," + std::to_string(p.y)};
    EXPECT_EQ(Got().events, want) << "clicks on separate lines never pair into a double click";
}

TEST_F(ScriptTest, WaitLetsVirtualTimePassTimerByTimer) {
    SetTimer(main, 1, 300, nullptr);
    // No virtual time passes between SetTimer and this line, so start is also when the timer
    // began.
    DWORD start = GetCurrentTime();
    Run("wait 1000\nwait 200\n");
    EXPECT_EQ(status, 0);
    // Ticks at 300, 600 and 900 fall in the first wait. The fourth, at 1200, falls on the last
    // moment of the second, so the timer's period runs on across lines.
    EXPECT_EQ(Got().timers, 4);
    ASSERT_EQ(Got().timerTimes.size(), 4u);
    EXPECT_EQ(Got().timerTimes[0] - start, 300u);
    EXPECT_EQ(Got().timerTimes[3] - start, 1200u);
    EXPECT_EQ(GetCurrentTime() - start, 1200u) << "time stands still except in waits";
}

struct BadLine {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* script;
    const char* message;
};

class ScriptErrors : public ScriptTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(ScriptErrors, EndWithStatusThreeNamingTheLine) {
    Run(GetParam().script);
    EXPECT_EQ(status, 3);
    EXPECT_NE(err.find("script line 2:"), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptErrors,
    ::testing::Values(BadLine{"Unknown", "wait 1\nfrobnicate\nwait 1\n", "unknown command"},
                      BadLine{"BadKey", "# comment\nkey ctrl+NOPE\n", "unknown key"},
                      BadLine{"NoWindow", "\nclick @NoSuchClass 1 1\n", "no visible window"},
                      BadLine{"BadPoint", "wait 0\nmove 1 x\n", "bad point"},
                      BadLine{"PointOutOfRange", "wait 0\nclick 70000 5\n", "bad point"},
                      BadLine{"UnknownMouseWord", "wait 0\nclick 5 5 alt\n", "unknown word"},
                      BadLine{"BadWait", "wait 0\nwait soon\n", "milliseconds"},
                      BadLine{"NegativeWait", "wait 0\nwait -5\n", "milliseconds"},
                      BadLine{"EmptyWait", "wait 0\nwait\n", "milliseconds"},
                      BadLine{"WaitOverAnHour", "wait 3600000\nwait 3600001\n", "from 0 to 3600000"},
                      BadLine{"AbsurdWait", "wait 0\nwait 9223372036854775807\n", "from 0 to 3600000"},
                      BadLine{"WaitBeyondRange", "wait 0\nwait 99999999999999999999999\n", "from 0 to 3600000"},
                      BadLine{"BadScreenshot", "wait 0\nscreenshot\n", "screenshot takes"},
                      BadLine{"WindowVerb", "wait 0\nwindow shake \"A\"\n", "not \"shake\""},
                      BadLine{"WindowTitle", "wait 0\nwindow add Notes\n", "a \"TITLE\""},
                      BadLine{"WindowWord", "wait 0\nwindow add \"A\" hidden\n", "unknown word"},
                      BadLine{"WindowInstance", "wait 0\nwindow add \"A\" instance 0\n", "instance takes"},
                      BadLine{"WindowNobody", "window add \"A\"\nwindow close \"B\"\n", "no other program's window"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTest, OtherProgramsWindowsComeGoAndHearWhatTheySent) {
    Run("window add \"Notes\"\nwindow add \"Find\" popup instance 4\nwindow add \"Draw\" iconic instance 4\n"
        "window iconify \"Notes\"\nwindow restore \"Draw\"\nwindow add \"Gone\"\nwindow close \"Gone\"\n");
    EXPECT_EQ(status, 0) << err;
    // With a null class the title alone decides.
    const HWND notes = FindWindow(nullptr, "Notes"), find = FindWindow(nullptr, "Find"),
               draw = FindWindow(nullptr, "Draw");
    ASSERT_TRUE(notes && find && draw);
    EXPECT_FALSE(FindWindow(nullptr, "Gone"));
    EXPECT_TRUE(IsIconic(notes));
    EXPECT_FALSE(IsIconic(draw));
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLong(find, GWL_STYLE)) & WS_POPUP);
    // Both were added with instance 4 and so belong to one program; Notes was given no number and
    // must belong to another.
    EXPECT_EQ(GetWindowWord(find, GWW_HINSTANCE), GetWindowWord(draw, GWW_HINSTANCE));
    EXPECT_NE(GetWindowWord(notes, GWW_HINSTANCE), GetWindowWord(draw, GWW_HINSTANCE));
    EXPECT_TRUE(qel::TakesMessages(notes));

    // What they are sent is echoed; a message with a pointer never leaves.
    EXPECT_EQ(SendMessage(notes, WM_COMMAND, 56, 0), 0);
    EXPECT_TRUE(PostMessage(draw, WM_SYSCOMMAND, SC_CLOSE, 0));
    // The answer 0 is the same as for the command that did arrive; the count of messages below
    // tells the two apart.
    EXPECT_EQ(SendMessage(notes, WM_SETTEXT, 0, FarPtr("x")), 0);
    EXPECT_FALSE(PostMessage(notes, WM_SETTEXT, 0, FarPtr("x")));
    // Four messages were tried, and the two that carry a pointer are not among those recorded.
    EXPECT_EQ(backend->ForeignMessages().size(), 2u);
    EXPECT_NE(out.find("\"Notes\" got WM_COMMAND 56\n"), std::string::npos) << out;
    // 61536 is SC_CLOSE, 0xF060.
    EXPECT_NE(out.find("\"Draw\" got WM_SYSCOMMAND 61536 (posted)\n"), std::string::npos) << out;
}

TEST_F(ScriptTest, AnotherProgramEndingTheSessionEndsThisOne) {
    // Events from outside name the backend's window, not the HWND, so the one is looked up from
    // the other.
    const qel::BackendWindow bw = qel::user::Find(main)->bw;
    auto sent = [&](WORD msg, WORD wParam) {
        qel::BackendEvent e;
        e.kind = qel::BackendEvent::Kind::Sent;
        e.window = bw;
        e.message = msg;
        e.wParam = wParam;
        return e;
    };
    backend->Inject(sent(WM_QUERYENDSESSION, 0));
    backend->Inject(sent(WM_SETTEXT, 0));  // a pointer's message: never delivered from outside
    // TRUE says that the session really ends; FALSE would call the ending off.
    backend->Inject(sent(WM_ENDSESSION, TRUE));
    Run("wait 100\nkey A\n");
    // There is no "down 65" either: the window was gone before the script reached its key A.
    EXPECT_EQ(Got().events, (std::vector<std::string>{"query", "end 1"})) << "told once";
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(status, -1) << "the program ended before its script did";
}

TEST_F(ScriptTest, CloseAndQuit) {
    Run("close\nkey A\n");
    EXPECT_EQ(Got().events.front(), "close");
    EXPECT_FALSE(IsWindow(main)) << "the program ended by itself before the script did";
    EXPECT_EQ(status, -1);

    status = -1;
    // The first window is destroyed but its class is still registered, so another can be made for
    // the second run.
    main = CreateWindow("Scripted", "Again", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0, 0, 1, nullptr);
    out.clear();
    Run("quit\nkey A\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.find("2:"), std::string::npos) << "nothing runs after quit";
}

TEST_F(ScriptTest, PollingLoopsRunOneLinePerEmptyPeekAndSeeTimePass) {
    backend->LoadScriptText("wait 50\ntype x\nwait 30\nquit\n");
    backend->SetOutput([this](const std::string& s) { out += s; }, [this](const std::string& s) { err += s; });
    bool done = false;
    // Sets a flag where scripted::Run would post a quit message, because the loop below polls and
    // watches done.
    backend->SetFinishHandler([&](int s) {
        status = s;
        done = true;
    });
    DWORD start = GetCurrentTime();
    int peeks = 0;
    MSG m;
    // The cap turns a script that never finishes into a failed test instead of a hang.
    while (!done && peeks < 10000) {
        if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        } else {
            ++peeks;
        }
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Got().chars, "x");
    // 50 + 30 from the two waits: typing and the empty peeks themselves take no virtual time.
    EXPECT_EQ(GetCurrentTime() - start, 80u);
}

// A modal loop of the kind dialogs run: the owner disabled, a nested
// GetMessage loop until the pop-up goes. The script goes on inside it.
TEST_F(ScriptTest, LinesRunInsideModalLoops) {
    // Static because the window procedure below must be a lambda without captures to convert to a
    // function pointer. It is set anew since a static outlives one run of the test.
    static bool modalDone;
    modalDone = false;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, WORD msg, WORD wp, LONG lp) -> LONG {
        if (msg == WM_LBUTTONDOWN) Got().events.push_back("popup click");
        if (msg == WM_CHAR) Got().chars += static_cast<char>(wp);
        // DefWindowProc then destroys the pop-up, and an owner still disabled at that moment could
        // not become active again.
        if (msg == WM_CLOSE) EnableWindow(GetWindow(h, GW_OWNER), TRUE);  // as EndDialog does, before going
        if (msg == WM_DESTROY) modalDone = true;
        return DefWindowProc(h, msg, wp, lp);
    };
    wc.hInstance = 1;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "Popup";
    ASSERT_TRUE(RegisterClass(&wc));
    backend->LoadScriptText(
        "click @\"Main\" 5 5\n"        // on the disabled owner: brings the pop-up forward
        "type ok\n"
        "click @Popup 10 10\n"
        "close\n"
        "type after\n");
    backend->SetOutput([this](const std::string& s) { out += s; }, [this](const std::string& s) { err += s; });
    // Meant to end the second loop: when the pop-up closes, the script still has its last line to
    // type.
    backend->SetFinishHandler([this](int s) {
        status = s;
        PostQuitMessage(0);
    });
    HWND popup = CreateWindow("Popup", "Ask", WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME_BIT, 50, 50, 150, 100,
                         main, 0, 1, nullptr);
    ASSERT_TRUE(popup);
    EnableWindow(main, FALSE);
    SetActiveWindow(main);  // as if the user had clicked elsewhere
    MSG m;
    // modalDone is tested first, so once the pop-up is gone this loop takes no message meant for
    // the next one.
    while (!modalDone && GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_TRUE(modalDone) << out << err;
    EXPECT_EQ(GetActiveWindow(), main) << "the owner is active again";
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(Got().chars, "okafter") << "typing reached the pop-up, then the main window";
    // Had the owner received the first click, "513@5,5" would stand here.
    EXPECT_EQ(Got().events.front(), "popup click") << "the disabled owner got no click";
}

TEST_F(ScriptTest, DumpListsTheWindowTree) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = 1;
    wc.lpszClassName = "Kid";
    RegisterClass(&wc);
    HWND kid = CreateWindow("Kid", "inner", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 5, 6, 50, 40, main, 42, 1, nullptr);
    SetScrollRange(kid, SB_VERT, 0, 9, FALSE);
    SetScrollPos(kid, SB_VERT, 3, FALSE);
    SetFocus(kid);
    CreateCaret(kid, 0, 1, 10);
    SetCaretPos(4, 2);
    EnableWindow(main, TRUE);
    Run("dump\n");
    EXPECT_EQ(status, 0);
    RECT r;
    GetWindowRect(kid, &r);
    char want[200];
    // The two leading spaces are one level of depth. The style is WS_CHILD 0x40000000, WS_VISIBLE
    // 0x10000000 and WS_VSCROLL 0x00200000 added up, and vscroll gives lowest, highest and
    // position.
    std::snprintf(want, sizeof want,
                  "  %04X class=\"Kid\" text=\"inner\" id=42 rect=(%d,%d,%d,%d) style=0x50200000 visible enabled "
                  "focus vscroll=(0,9,3)\n",
                  kid, r.left, r.top, r.right, r.bottom);
    EXPECT_NE(out.find(want), std::string::npos) << out;
    // Left, top, right, bottom: 10 + 300 = 310 and 10 + 200 = 210.
    std::snprintf(want, sizeof want, "%04X class=\"Scripted\" text=\"Main\" rect=(10,10,310,210)", main);
    EXPECT_NE(out.find(want), std::string::npos) << out;
    // The line ends right after active, because the focus is on the child.
    EXPECT_NE(out.find("visible enabled active\n"), std::string::npos) << out;
    std::snprintf(want, sizeof want, "caret: window=%04X pos=(4,2)\n", kid);
    EXPECT_NE(out.find(want), std::string::npos) << out;
}

TEST_F(ScriptTest, ScreenshotRoundTrip) {
    char tmpl[] = "/tmp/qel-shot-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string dir = tmpl;
    // Painting still due is done now; left to the script's loop, it would erase the band drawn
    // below.
    UpdateWindow(main);
    HDC dc = GetDC(main);
    RECT band{0, 0, 30, 20};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &band, red);
    DeleteObject(red);
    ReleaseDC(main, dc);
    Run("screenshot " + dir + "/all.png\nscreenshot " + dir + "/main.png @\"Main\"\n");
    EXPECT_EQ(status, 0) << err;
    qel::Surface all, one;
    ASSERT_TRUE(qel::ReadPng(dir + "/all.png", &all));
    ASSERT_TRUE(qel::ReadPng(dir + "/main.png", &one));
    qel::Surface now = backend->Composite();
    ASSERT_EQ(all.width, 640);
    ASSERT_EQ(all.height, 480);
    EXPECT_EQ(all.pixels, now.pixels);
    EXPECT_EQ(one.width, 300);
    EXPECT_EQ(one.height, 200);
    POINT o{0, 0};
    ClientToScreen(main, &o);
    // The window's picture starts at the window's corner, screen point (10,10), so 10 is taken off
    // both coordinates. The point lies 5 pixels inside the 30 x 20 band.
    EXPECT_EQ(one.Row(o.y - 10 + 5)[o.x - 10 + 5], 0xFF0000u);
    EXPECT_EQ(all.Row(o.y + 5)[o.x + 5], 0xFF0000u);
    std::filesystem::remove_all(dir);
}

}  // namespace
