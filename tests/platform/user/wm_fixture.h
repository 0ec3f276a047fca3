// A window manager on a headless backend with a virtual clock, and a window
// class whose procedure logs every message.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/resource.h"
#include "platform/user/hooks.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"

namespace wmtest {

// Runs a window manager that tests drive without a real screen, mouse or clock. Mouse, Key and
// Click inject events into the headless backend, and Pump dispatches the messages that result.
// LogProc records each message in Log, offers it to the handler in H() and otherwise passes it to
// DefWindowProc; Seq and ScreenPixel then read the outcome. Log and H are shared by all tests, and
// SetUp resets them, so a test installs its handler after that.
struct Entry {
    HWND hwnd;
    WORD msg;
    WORD wParam;
    LONG lParam;
};

inline std::vector<Entry>& Log() {
    static std::vector<Entry> log;
    return log;
}

// Per-test behaviour of the logging procedure.
struct Hooks {
    // A plain function pointer, so only a lambda without captures fits, and its results must go
    // through statics. Its return value counts only if it sets handled.
    LONG (*handler)(HWND, WORD, WORD, LONG, bool* handled) = nullptr;
};
inline Hooks& H() {
    static Hooks h;
    return h;
}

inline LONG LogProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    // Logged before the handler runs, so handled messages are recorded too, and messages sent
    // while handling this one come after it.
    Log().push_back(Entry{hwnd, msg, wParam, lParam});
    if (H().handler) {
        bool handled = false;
        LONG r = H().handler(hwnd, msg, wParam, lParam, &handled);
        if (handled) return r;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline void RegisterLogClass(const char* name, WORD style = 0, HBRUSH bg = COLOR_WINDOW + 1) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = LogProc;
    // The same instance number that Top and Child pass to CreateWindow.
    wc.hInstance = 1;
    wc.hbrBackground = bg;
    wc.lpszClassName = name;
    // A failure here leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(RegisterClass(&wc));
}

// The messages of `w` (or every window for 0) among `only`, in order.
inline std::vector<WORD> Seq(HWND w, std::initializer_list<WORD> only) {
    // The order inside the braces has no effect: the result follows the log and keeps repeats.
    std::set<WORD> keep(only);
    std::vector<WORD> out;
    for (const Entry& e : Log())
        if ((!w || e.hwnd == w) && keep.count(e.msg)) out.push_back(e.msg);
    return out;
}

inline void Pump() {
    MSG m;
    // Ends when the queue is empty, so a window that never validates its update region would keep
    // this loop running.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

class WmTest : public ::testing::Test {
protected:
    // Not owned: SetUp moves the backend into SetCurrentBackend and keeps this pointer for Inject
    // and Composite.
    qel::HeadlessBackend* backend = nullptr;

    void SetUp() override {
        qel::clock::UseVirtual(100000);
        auto b = std::make_unique<qel::HeadlessBackend>(640, 480);
        backend = b.get();
        qel::gdi::SetDisplay(640, 480, false);
        qel::SetCurrentBackend(std::move(b));
        Log().clear();
        H() = Hooks{};
        // Only this class asks for double-click messages; Plain does not.
        RegisterLogClass("Log", CS_DBLCLKS);
        RegisterLogClass("Plain");
    }
    void TearDown() override {
        H() = Hooks{};
        // Windows are reset while their backend still exists, and the handler is already cleared,
        // so it sees no message from this.
        qel::user::ResetForTests();
        qel::SetCurrentBackend(nullptr);
        qel::clock::UseReal();
    }

    HWND Top(const char* title = "Top", DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int x = 20, int y = 20,
             int w = 300, int h = 200, const char* cls = "Log") {
        return CreateWindow(cls, title, style, x, y, w, h, 0, 0, 1, nullptr);
    }
    HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
               const char* cls = "Log") {
        // For a child window the menu parameter carries its control id.
        return CreateWindow(cls, "", style, x, y, w, h, parent, static_cast<HMENU>(id), 1, nullptr);
    }
    void Key(WORD vk, bool down, WORD mods = 0, std::uint8_t ch = 0) {
        qel::BackendEvent ev;
        ev.kind = qel::BackendEvent::Kind::Key;
        ev.vk = vk;
        ev.down = down;
        ev.modifiers = mods;
        ev.ch = ch;
        backend->Inject(ev);
    }
    void Mouse(int x, int y, int button = 0, bool down = false, WORD mods = 0) {
        qel::BackendEvent ev;
        // Button 0 means a plain move, for which down has no meaning.
        ev.kind = button ? qel::BackendEvent::Kind::MouseButton : qel::BackendEvent::Kind::MouseMove;
        ev.pt = POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        ev.button = button;
        ev.down = down;
        ev.modifiers = mods;
        backend->Inject(ev);
    }
    void Click(int x, int y, WORD mods = 0) {
        Mouse(x, y);
        Mouse(x, y, 1, true, mods);
        Mouse(x, y, 1, false, mods);
    }
    // The screen pixel as COLORREF.
    COLORREF ScreenPixel(int x, int y) {
        // Composite alone would show only what was last presented.
        qel::user::PresentAll();
        qel::Surface s = backend->Composite();
        return qel::gdi::PixelToColor(s.Row(y)[x]);
    }
};

}  // namespace wmtest
