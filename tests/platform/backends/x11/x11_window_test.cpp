// Programs' windows through the window manager on the X11 backend: what a
// program sees (messages, states, the screen, other programs) when the
// desktop is real.
#include <gtest/gtest.h>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"
#include "platform/backends/x11/x11_backend.h"
#include "platform/backends/x11/x11_private.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/backends/x11/x11_pump.h"
#include "tests/platform/backends/x11/x11_test_env.h"

#include <X11/Xatom.h>

namespace {

using qel::x11::X11Backend;
using qel::x11test::Server;

struct Logged {
    HWND hwnd;
    WORD msg;
    WORD wParam;
    LONG lParam;
};

std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

bool g_refuseEnd = false;  // WM_QUERYENDSESSION answers 0

LONG LogProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (msg != WM_TIMER) Log().push_back(Logged{hwnd, msg, wParam, lParam});
    if (msg == WM_QUERYENDSESSION && g_refuseEnd) return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::string Hex(unsigned long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", v);
    return buf;
}

std::vector<HWND>* g_enumInto = nullptr;
BOOL Collect(HWND h, LONG) {
    g_enumInto->push_back(h);
    return TRUE;
}

class X11Windows : public ::testing::Test {
protected:
    void SetUp() override {
        QEL_NEED_SERVER(s, qel::x11test::ServerWithWm);
        server = s;
        char tmpl[] = "/tmp/qel-x11w-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        setenv("QEL_WININI", (dir + "/win.ini").c_str(), 1);
        auto b = qel::CreateX11Backend(s->display.c_str());
        ASSERT_NE(b, nullptr);
        x = static_cast<X11Backend*>(b.get());
        qel::gdi::SetDisplay(x->ScreenWidth(), x->ScreenHeight(), x->TrueColor());
        qel::SetCurrentBackend(std::move(b));
        Log().clear();
        g_refuseEnd = false;
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = LogProc;
        wc.hInstance = 1;
        wc.hbrBackground = COLOR_WINDOW + 1;
        wc.lpszClassName = "XLog";
        ASSERT_TRUE(RegisterClass(&wc));
    }
    void TearDown() override {
        if (x) {
            qel::user::ResetForTests();
            qel::SetCurrentBackend(nullptr);
        }
        for (int pid : children) qel::x11test::Stop(pid);
        if (!dir.empty()) {
            std::remove((dir + "/win.ini").c_str());
            rmdir(dir.c_str());
        }
    }

    HWND Top(const char* title, int x0 = 20, int y0 = 30, int w = 300, int h = 200) {
        HWND hwnd = CreateWindow("XLog", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x0, y0, w, h, 0, 0, 1, nullptr);
        UpdateWindow(hwnd);
        // A timer keeps the loop below turning while nothing else happens.
        SetTimer(hwnd, 77, 50, nullptr);
        PumpUntil([&] {
            XWindowAttributes wa{};
            return XGetWindowAttributes(x->display(), XOf(hwnd), &wa) && wa.map_state == IsViewable;
        });
        return hwnd;
    }
    ::Window XOf(HWND hwnd) {
        qel::user::Window* w = qel::user::Find(hwnd);
        return w ? x->XWindowOf(w->bw) : 0;
    }
    // Runs the program's message loop until cond holds or ms pass (a bound
    // for a loaded machine: only a failure waits it out).
    bool PumpUntil(const std::function<bool()>& cond, int ms = 20000) {
        return ::qel::x11test::PumpMessagesUntil(cond, ms);
    }
    void PumpFor(int ms) {
        PumpUntil([] { return false; }, ms);
    }
    // For a condition slow to check (an xwd of the screen): the loop runs a
    // while between checks. Checked after every message, a check longer
    // than the loop's timer keeps that timer always due, and the display's
    // events are never read.
    bool PumpUntilChecked(const std::function<bool()>& cond, int ms = 20000) {
        const DWORD end = GetCurrentTime() + static_cast<DWORD>(ms);
        while (!cond()) {
            if (static_cast<std::int32_t>(end - GetCurrentTime()) <= 0) return false;
            PumpFor(100);
        }
        return true;
    }
    std::optional<Logged> Find(HWND h, WORD msg, std::size_t from = 0) {
        for (std::size_t i = from; i < Log().size(); ++i)
            if (Log()[i].hwnd == h && Log()[i].msg == msg) return Log()[i];
        return std::nullopt;
    }
    bool WaitFor(HWND h, WORD msg, std::size_t from = 0, int ms = 20000) {
        return PumpUntil([&] { return Find(h, msg, from).has_value(); }, ms);
    }
    std::optional<Logged> LastSize(HWND h) {
        std::optional<Logged> last;
        for (const Logged& l : Log())
            if (l.hwnd == h && l.msg == WM_SIZE) last = l;
        return last;
    }
    bool Focused(HWND h) {
        ::Window f;
        int revert;
        XGetInputFocus(x->display(), &f, &revert);
        return f == XOf(h);
    }
    bool MakeActive(HWND h) {
        qel::x11test::Run(*server, {"xdotool", "windowactivate", Hex(XOf(h))});
        return PumpUntil([&] { return Focused(h) && GetActiveWindow() == h; });
    }
    int Xlogo(const std::string& title) {
        int pid = qel::x11test::Spawn(*server, {"xlogo", "-title", title});
        children.push_back(pid);
        return pid;
    }

    const Server* server = nullptr;
    X11Backend* x = nullptr;
    std::vector<int> children;
    std::string dir;
};

TEST_F(X11Windows, ProgramWindowAppearsWithItsTitleSizeAndPixels) {
    HWND h = Top("A Program");
    ::Window xw = XOf(h);
    ASSERT_NE(xw, 0u);
    std::string name;
    qel::x11test::Run(*server, {"xdotool", "getwindowname", Hex(xw)}, &name);
    EXPECT_EQ(name, "A Program\n");
    XWindowAttributes wa{};
    ASSERT_TRUE(XGetWindowAttributes(x->display(), xw, &wa));
    EXPECT_EQ(wa.width, 600);
    EXPECT_EQ(wa.height, 400);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 512);
    // What the server shows is the window's surface, pixel for pixel
    // (doubled), once it has been presented.
    qel::user::Window* w = qel::user::Find(h);
    ASSERT_TRUE(w && w->surface);
    auto be32 = [](const std::string& out, std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(out[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 2])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 3]));
    };
    // The pixels that differ, the first few of them described.
    std::vector<std::string> wrong;
    auto compare = [&] {
        wrong.clear();
        std::string out;
        if (qel::x11test::Run(*server, {"xwd", "-silent", "-id", Hex(xw)}, &out) != 0 || out.size() < 100) {
            wrong.push_back("no xwd dump");
            return false;
        }
        std::size_t data = be32(out, 0) + be32(out, 76) * 12;
        std::uint32_t bpl = be32(out, 48);
        if (be32(out, 44) != 32u || be32(out, 28) != 0u) {  // 32 bits, LSBFirst, as Xvfb on this machine
            wrong.push_back("unexpected dump format");
            return false;
        }
        for (int y = 0; y < 400; y += 3)
            for (int x0 = 0; x0 < 600; x0 += 3) {
                std::size_t at = data + static_cast<std::size_t>(y) * bpl + x0 * 4;
                std::uint32_t got = (static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 2])) << 16) |
                                    (static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 1])) << 8) |
                                    static_cast<unsigned char>(out[at]);
                std::uint32_t want = w->surface->Row(y / 2)[x0 / 2] & 0xFFFFFF;
                if (got != want && wrong.size() < 3)
                    wrong.push_back(std::to_string(x0) + "," + std::to_string(y) + ": " + Hex(got) + " not " + Hex(want));
                else if (got != want)
                    wrong.push_back("");
            }
        return wrong.empty();
    };
    EXPECT_TRUE(PumpUntilChecked(compare)) << wrong.size() << " pixels differ, first " << (wrong.empty() ? "" : wrong[0]);
}

TEST_F(X11Windows, KeysAndClicksArriveAsMessages) {
    HWND h = Top("Input");
    ASSERT_TRUE(MakeActive(h));
    SetFocus(h);
    std::size_t from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "key", "a"});
    ASSERT_TRUE(WaitFor(h, WM_KEYUP, from));
    auto down = Find(h, WM_KEYDOWN, from);
    auto ch = Find(h, WM_CHAR, from);
    ASSERT_TRUE(down && ch);
    EXPECT_EQ(down->wParam, 'A');
    EXPECT_EQ(ch->wParam, 'a');

    from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "key", "alt+x"});
    ASSERT_TRUE(WaitFor(h, WM_SYSKEYUP, from));
    bool sysX = false;
    for (std::size_t i = from; i < Log().size(); ++i)
        if (Log()[i].msg == WM_SYSKEYDOWN && Log()[i].wParam == 'X') sysX = true;
    EXPECT_TRUE(sysX);

    // A click in the client area, in client coordinates of the logical screen.
    POINT org{0, 0};
    ClientToScreen(h, &org);
    int px = (org.x + 40) * 2 + 1, py = (org.y + 25) * 2 + 1;
    from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "mousemove", std::to_string(px), std::to_string(py), "click", "1"});
    ASSERT_TRUE(WaitFor(h, WM_LBUTTONUP, from));
    auto press = Find(h, WM_LBUTTONDOWN, from);
    ASSERT_TRUE(press);
    EXPECT_EQ(MAKEPOINT(press->lParam).x, 40);
    EXPECT_EQ(MAKEPOINT(press->lParam).y, 25);
    EXPECT_TRUE(press->wParam & MK_LBUTTON);
    // Two quick clicks: the window manager above the backend makes the double click.
    PumpFor(700);
    from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(WaitFor(h, WM_LBUTTONDBLCLK, from));
    from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "click", "3"});
    EXPECT_TRUE(WaitFor(h, WM_RBUTTONUP, from));
}

// A timer whose work outlasts its period is always due; the display's
// input must still be read between its ticks.
WORD SlowTick(HWND, WORD, int, DWORD) {
    usleep(30000);
    return 0;
}

TEST_F(X11Windows, InputArrivesWhileASlowTimerIsAlwaysDue) {
    HWND h = Top("Busy");
    ASSERT_TRUE(MakeActive(h));
    SetFocus(h);
    SetTimer(h, 99, 10, SlowTick);
    std::size_t from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "key", "a"});
    EXPECT_TRUE(WaitFor(h, WM_KEYUP, from));
    KillTimer(h, 99);
}

TEST_F(X11Windows, MinimiseAndZoomGiveTheRightSizeMessages) {
    HWND h = Top("States", 20, 30, 300, 200);
    ::Window xw = XOf(h);
    Display* d = x->display();
    auto wmState = [&] {
        Atom a = XInternAtom(d, "WM_STATE", False), type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        long v = -1;
        if (XGetWindowProperty(d, xw, a, 0, 2, False, a, &type, &format, &n, &after, &data) == Success && n)
            v = reinterpret_cast<long*>(data)[0];
        if (data) XFree(data);
        return v;
    };
    RECT client;
    GetClientRect(h, &client);

    // The program minimises: an icon on the desktop, SIZEICONIC.
    ShowWindow(h, SW_SHOWMINIMIZED);
    auto size = LastSize(h);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->wParam, SIZEICONIC);
    EXPECT_TRUE(PumpUntil([&] { return wmState() == IconicState; }));
    EXPECT_TRUE(IsIconic(h));

    // The user opens it from the desktop: SIZENORMAL with the old client size.
    qel::x11test::Run(*server, {"xdotool", "windowactivate", Hex(xw)});
    ASSERT_TRUE(PumpUntil([&] { return !IsIconic(h); }));
    size = LastSize(h);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->wParam, SIZENORMAL);
    EXPECT_EQ(LOWORD(size->lParam), client.right);
    EXPECT_EQ(HIWORD(size->lParam), client.bottom);

    // The program zooms: the window manager gives it the work area.
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_TRUE(PumpUntil([&] {
        XWindowAttributes wa{};
        return XGetWindowAttributes(d, xw, &wa) && wa.width == 1280 && wa.height == 1024;
    }));
    // The program learns of it when the backend has read the configure.
    EXPECT_TRUE(PumpUntil([&] {
        RECT r;
        GetWindowRect(h, &r);
        return r.right - r.left == 640 && r.bottom - r.top == 512 && LastSize(h) &&
               LastSize(h)->wParam == SIZEFULLSCREEN;
    }));
    size = LastSize(h);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->wParam, SIZEFULLSCREEN);
    RECT wr;
    GetWindowRect(h, &wr);
    EXPECT_EQ(wr.right - wr.left, 640);
    EXPECT_EQ(wr.bottom - wr.top, 512);
    GetClientRect(h, &client);
    EXPECT_EQ(LOWORD(size->lParam), client.right);
    EXPECT_EQ(HIWORD(size->lParam), client.bottom);

    // Back to normal by the program, then minimised by the user.
    ShowWindow(h, SW_SHOWNORMAL);
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_TRUE(PumpUntil([&] {
        XWindowAttributes wa{};
        return XGetWindowAttributes(d, xw, &wa) && wa.width == 600 && wa.height == 400;
    }));
    EXPECT_TRUE(PumpUntil([&] { return LastSize(h)->wParam == SIZENORMAL; }));
    // And it stays so: no late word from the window manager zooms it again.
    PumpFor(200);
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_EQ(LastSize(h)->wParam, SIZENORMAL);
    qel::x11test::Run(*server, {"xdotool", "windowminimize", Hex(xw)});
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(h); }));
    EXPECT_EQ(LastSize(h)->wParam, SIZEICONIC);
    EXPECT_TRUE(PumpUntil([&] { return wmState() == IconicState; }));
    PumpFor(200);
    EXPECT_TRUE(IsIconic(h));
}

TEST_F(X11Windows, ModalDialogStandsWhereThePlatformPutsItAndKeepsItsOwnerFromInput) {
    HWND owner = Top("Owner", 20, 30, 300, 200);
    HWND dlg = CreateWindow("XLog", "Modal", WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 150, 160, 100, owner, 0, 1,
                            nullptr);
    ASSERT_NE(dlg, 0);
    EnableWindow(owner, FALSE);
    UpdateWindow(dlg);
    Display* d = x->display();
    ::Window transient = 0;
    ASSERT_TRUE(XGetTransientForHint(d, XOf(dlg), &transient));
    EXPECT_EQ(transient, XOf(owner));
    int dx = -1, dy = -1;
    EXPECT_TRUE(PumpUntil([&] {
        XWindowAttributes wa{};
        ::Window child;
        return XGetWindowAttributes(d, XOf(dlg), &wa) && wa.map_state == IsViewable &&
               XTranslateCoordinates(d, XOf(dlg), DefaultRootWindow(d), 0, 0, &dx, &dy, &child) &&
               Focused(dlg);
    }));
    EXPECT_EQ(dx, 400);
    EXPECT_EQ(dy, 300);
    // A click on the owner reaches nobody and brings the dialog up.
    POINT org{0, 0};
    ClientToScreen(owner, &org);
    std::size_t from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "mousemove", std::to_string((org.x + 20) * 2),
                                std::to_string((org.y + 20) * 2), "click", "1"});
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == dlg; }));
    PumpFor(300);
    EXPECT_FALSE(Find(owner, WM_LBUTTONDOWN, from));
    EXPECT_EQ(GetActiveWindow(), dlg);
    // The user activates the owner from the desktop: the dialog keeps the keyboard.
    qel::x11test::Run(*server, {"xdotool", "windowactivate", Hex(XOf(owner))});
    EXPECT_TRUE(PumpUntil([&] { return Focused(dlg) && GetActiveWindow() == dlg; }));
    SetFocus(dlg);
    from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "key", "b"});
    EXPECT_TRUE(WaitFor(dlg, WM_KEYUP, from));
    EXPECT_FALSE(Find(owner, WM_KEYDOWN, from));
    // Closed, it gives the owner its input back.
    EnableWindow(owner, TRUE);
    DestroyWindow(dlg);
    ASSERT_TRUE(MakeActive(owner));
    from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "mousemove", std::to_string((org.x + 20) * 2),
                                std::to_string((org.y + 20) * 2), "click", "1"});
    EXPECT_TRUE(WaitFor(owner, WM_LBUTTONDOWN, from));
}

TEST_F(X11Windows, EndOfTheSessionAsksTheProgramFirst) {
    HWND h = Top("Session");
    // Refused: the session goes on, and the window hears it does.
    g_refuseEnd = true;
    raise(SIGTERM);
    ASSERT_TRUE(WaitFor(h, WM_ENDSESSION));
    EXPECT_TRUE(Find(h, WM_QUERYENDSESSION));
    EXPECT_EQ(Find(h, WM_ENDSESSION)->wParam, FALSE);
    EXPECT_TRUE(IsWindow(h));
    // Agreed: told so, and the program's windows go.
    g_refuseEnd = false;
    std::size_t from = Log().size();
    raise(SIGTERM);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
    auto query = Find(h, WM_QUERYENDSESSION, from);
    auto end = Find(h, WM_ENDSESSION, from);
    ASSERT_TRUE(query && end);
    EXPECT_EQ(end->wParam, TRUE);
}

TEST_F(X11Windows, ClicksReadLateAreNoDoubleClick) {
    // The program is busy while the user clicks twice, slower than a double
    // click: read together afterwards, they stay two single clicks.
    HWND h = Top("Busy");
    ASSERT_TRUE(MakeActive(h));
    POINT org{0, 0};
    ClientToScreen(h, &org);
    qel::x11test::Run(*server, {"xdotool", "mousemove", std::to_string((org.x + 30) * 2),
                                std::to_string((org.y + 30) * 2)});
    PumpFor(200);
    std::size_t from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "click", "--repeat", "2", "--delay",
                                std::to_string(GetDoubleClickTime() + 200), "1"});
    ASSERT_TRUE(PumpUntil([&] {
        int ups = 0;
        for (std::size_t i = from; i < Log().size(); ++i)
            if (Log()[i].hwnd == h && Log()[i].msg == WM_LBUTTONUP) ++ups;
        return ups == 2;
    }));
    EXPECT_FALSE(Find(h, WM_LBUTTONDBLCLK, from));
}

TEST_F(X11Windows, CloseFromTheDesktopBecomesWmClose) {
    HWND h = Top("Closing");
    Display* other = XOpenDisplay(server->display.c_str());
    ASSERT_NE(other, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = XOf(h);
    e.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    XSendEvent(other, XOf(h), False, NoEventMask, &e);
    XCloseDisplay(other);
    EXPECT_TRUE(WaitFor(h, WM_CLOSE));
}

TEST_F(X11Windows, ScreenDrawingCoversTheScreenUntilInvalidated) {
    HWND h = Top("Below");
    PumpFor(100);
    HDC dc = GetDC(0);
    RECT all{0, 0, static_cast<std::int16_t>(GetSystemMetrics(SM_CXSCREEN)),
             static_cast<std::int16_t>(GetSystemMetrics(SM_CYSCREEN))};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(0, dc);
    ASSERT_TRUE(PumpUntil([&] { return x->OverlayWindow() != 0u; }));
    auto black = [&](int px, int py) {
        std::string out;
        qel::x11test::Run(*server, {"xwd", "-silent", "-root"}, &out);
        auto be32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(out[at])) << 24 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 1])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 2])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 3]));
        };
        std::size_t at = be32(0) + be32(76) * 12 + static_cast<std::size_t>(py) * be32(48) + px * 4;
        return out.size() > at + 3 && out[at] == 0 && out[at + 1] == 0 && out[at + 2] == 0;
    };
    // Over our window and elsewhere alike.
    EXPECT_TRUE(PumpUntilChecked([&] { return black(100, 100) && black(1279, 1023); }));
    // The first click goes to the program, not to a window under the mouse.
    std::size_t from = Log().size();
    qel::x11test::Run(*server, {"xdotool", "mousemove", "100", "100", "click", "1"});
    PumpFor(300);
    EXPECT_FALSE(Find(h, WM_LBUTTONDOWN, from));
    InvalidateRect(0, nullptr, TRUE);
    EXPECT_TRUE(PumpUntil([&] { return x->OverlayWindow() == 0u; }));
    // The window's frame and client show again.
    EXPECT_TRUE(PumpUntilChecked([&] { return !black(100, 100); }));
}

TEST_F(X11Windows, OtherProgramsAppearInEnumWindows) {
    HWND mine = Top("Shell");
    int pid = Xlogo("Foreign Logo");
    HWND foreign = 0;
    ASSERT_TRUE(PumpUntil([&] { return (foreign = FindWindow(nullptr, "Foreign Logo")) != 0; }));
    // By the exact title only.
    EXPECT_EQ(FindWindow(nullptr, "Foreign"), 0);
    EXPECT_EQ(FindWindow(nullptr, "Foreign Logo "), 0);
    std::vector<HWND> all;
    g_enumInto = &all;
    EnumWindows(Collect, 0);
    int seen = 0;
    for (HWND h : all) {
        char text[64];
        GetWindowText(h, text, sizeof text);
        if (std::strcmp(text, "Foreign Logo") == 0) ++seen;
    }
    EXPECT_EQ(seen, 1);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), mine);  // ours come first
    EXPECT_FALSE(IsIconic(foreign));
    EXPECT_EQ(GetWindowLong(foreign, GWL_STYLE) & WS_POPUP, 0);
    EXPECT_EQ(SendMessage(foreign, WM_USER, 1, 2), 0);
    EXPECT_NE(GetWindowWord(foreign, GWW_HINSTANCE), 1);

    unsigned long logo = 0;
    for (const qel::ForeignWindow& f : x->ForeignWindows())
        if (f.title == "Foreign Logo") logo = f.id;
    ASSERT_NE(logo, 0u);
    qel::x11test::Run(*server, {"xdotool", "windowminimize", Hex(logo)});
    EXPECT_TRUE(PumpUntil([&] {
        HWND f = FindWindow(nullptr, "Foreign Logo");
        return f && IsIconic(f);
    }));
    // Made transient for another window, it is a pop-up.
    Display* other = XOpenDisplay(server->display.c_str());
    ASSERT_NE(other, nullptr);
    ::Window parent = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XSetTransientForHint(other, logo, parent);
    XSync(other, False);
    EXPECT_TRUE(PumpUntil([&] {
        HWND f = FindWindow(nullptr, "Foreign Logo");
        return f && (GetWindowLong(f, GWL_STYLE) & WS_POPUP);
    }));
    XCloseDisplay(other);
    (void)pid;
}

TEST_F(X11Windows, LoweringAWindowRestacksItOnTheDesktop) {
    HWND a = Top("Lower A", 20, 30, 200, 150);
    HWND b = Top("Lower B", 60, 60, 200, 150);
    // The window manager's stacking list, bottom first: where is each of ours?
    auto below = [&](HWND lower, HWND upper) {
        Atom prop = XInternAtom(x->display(), "_NET_CLIENT_LIST_STACKING", False);
        Atom type;
        int format;
        unsigned long n = 0, rest;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x->display(), DefaultRootWindow(x->display()), prop, 0, 1024, False, XA_WINDOW,
                               &type, &format, &n, &rest, &data) != Success || !data)
            return false;
        auto* ids = reinterpret_cast<unsigned long*>(data);
        int lo = -1, up = -1;
        for (unsigned long i = 0; i < n; ++i) {
            if (ids[i] == XOf(lower)) lo = static_cast<int>(i);
            if (ids[i] == XOf(upper)) up = static_cast<int>(i);
        }
        XFree(data);
        return lo >= 0 && up >= 0 && lo < up;
    };
    // Settled: the window manager has done every activation asked of it before this one.
    ASSERT_TRUE(MakeActive(b));
    ASSERT_TRUE(PumpUntil([&] { return below(a, b); }));
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return below(b, a); }));
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return below(a, b); }));
    // Behind a named window of ours.
    SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return below(b, a); }));
}

TEST_F(X11Windows, TwoNewWindowsDoNotTakeTurnsAtTheFocus) {
    // Each shown window asks for the activation; the window manager's focus
    // changes for the first arrive after the second asked. Answered with
    // requests of our own, the two would swap the focus for ever.
    HWND a = Top("Turn A", 20, 30, 200, 150);
    HWND b = Top("Turn B", 60, 60, 200, 150);
    ASSERT_TRUE(PumpUntil([&] { return Focused(b) && GetActiveWindow() == b; }));
    // What is absent cannot be awaited: watch for a while.
    std::size_t from = Log().size();
    PumpFor(600);
    int activations = 0;
    for (std::size_t i = from; i < Log().size(); ++i)
        if (Log()[i].msg == WM_ACTIVATE && (Log()[i].hwnd == a || Log()[i].hwnd == b)) ++activations;
    // Taking turns for ever makes hundreds; a loaded machine may still see
    // a late focus change or two from the window manager settle.
    EXPECT_LE(activations, 8);
    ASSERT_TRUE(PumpUntil([&] { return Focused(b) && GetActiveWindow() == b; }));
}

}  // namespace
