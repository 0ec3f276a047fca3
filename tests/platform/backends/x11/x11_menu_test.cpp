// Menus on a real desktop: the pop-ups are the program's own drop-downs, so
// the owner keeps the activation and its caption while one is open, a click
// anywhere else closes it, and losing the activation closes it too.
#include <gtest/gtest.h>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/user/controls/register.h"
#include "platform/user/menu/menu.h"
#include "platform/user/menu/menu_internal.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"
#include "platform/backends/x11/x11_backend.h"
#include "platform/backends/x11/x11_private.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/backends/x11/x11_pump.h"
#include "tests/platform/backends/x11/x11_test_env.h"

namespace {

using qel::x11::X11Backend;
using qel::x11test::Server;

enum : WORD { CMD_NEW = 100, CMD_OPEN, CMD_RUN = 200, CMD_EXIT };

const MenuItemTemplate kFile[] = {
    {MF_STRING, CMD_NEW, "&New"},
    {MF_STRING, CMD_OPEN, "&Open..."},
};
const MenuItemTemplate kSpecial[] = {
    {MF_STRING, CMD_RUN, "&Run..."},
    {MF_STRING, CMD_EXIT, "E&xit"},
};
const MenuItemTemplate kBar[] = {
    {MF_POPUP, 0, "&File", kFile, 2},
    {MF_POPUP, 0, "&Special", kSpecial, 2},
};
const MenuTemplate kMenu{kBar, 2};

struct Logged {
    WORD msg;
    WORD wParam;
};
std::vector<Logged> g_log;

LONG MainProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (msg != WM_TIMER) g_log.push_back(Logged{msg, wParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The test's moves, run from a timer so that they go on inside the menu's
// own loop; each answers true when done (an action) or when what it waits
// for has come.
std::vector<std::function<bool()>> g_steps;
std::size_t g_next = 0;
DWORD g_deadline = 0;
bool g_timedOut = false;
HWND g_main = 0;

WORD StepTimer(HWND, WORD, int, DWORD) {
    while (g_next < g_steps.size() && g_steps[g_next]()) ++g_next;
    if (g_next < g_steps.size() && static_cast<std::int32_t>(GetCurrentTime() - g_deadline) > 0) {
        g_timedOut = true;
        g_next = g_steps.size();
        PostMessage(g_main, WM_CANCELMODE, 0, 0);  // out of a menu left open
    }
    return 0;
}

class X11Menus : public ::testing::Test {
protected:
    void SetUp() override {
        QEL_NEED_SERVER(s, qel::x11test::ServerWithWm);
        server = s;
        auto b = qel::CreateX11Backend(s->display.c_str());
        ASSERT_NE(b, nullptr);
        x = static_cast<X11Backend*>(b.get());
        qel::gdi::SetDisplay(x->ScreenWidth(), x->ScreenHeight(), x->TrueColor());
        qel::SetCurrentBackend(std::move(b));
        qel::RegisterStandardControls();
        g_log.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.hInstance = 1;
        wc.hbrBackground = COLOR_WINDOW + 1;
        wc.lpszClassName = "XMenuMain";
        ASSERT_TRUE(RegisterClass(&wc));
        HMENU bar = LoadMenuIndirect(&kMenu);
        ASSERT_NE(bar, 0);
        h = CreateWindow("XMenuMain", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 300, 200, 0, bar, 1,
                         nullptr);
        g_main = h;
        UpdateWindow(h);
        SetTimer(h, 77, 20, StepTimer);
        ASSERT_TRUE(PumpUntil([&] { return Viewable(XOf(h)); }));
    }
    void TearDown() override {
        g_steps.clear();
        if (x) {
            qel::user::ResetForTests();
            qel::SetCurrentBackend(nullptr);
        }
        for (int pid : children) qel::x11test::Stop(pid);
    }

    ::Window XOf(HWND hwnd) {
        qel::user::Window* w = qel::user::Find(hwnd);
        return w ? x->XWindowOf(w->bw) : 0;
    }
    bool Viewable(::Window xw) {
        XWindowAttributes wa{};
        return xw && XGetWindowAttributes(x->display(), xw, &wa) && wa.map_state == IsViewable;
    }
    bool PumpUntil(const std::function<bool()>& cond, int ms = 20000) {
        return ::qel::x11test::PumpMessagesUntil(cond, ms);
    }
    // Runs the steps to their end; false when one waited in vain.
    bool Play(std::vector<std::function<bool()>> steps) {
        g_steps = std::move(steps);
        g_next = 0;
        g_timedOut = false;
        g_deadline = GetCurrentTime() + 10000;
        bool ok = PumpUntil([] { return g_next >= g_steps.size(); }, 40000);
        // Whatever a step left open closes before the checks.
        PumpUntil([] { return qel::menus::OpenPopups().empty(); }, 2000);
        return ok && !g_timedOut;
    }
    bool Focused(HWND hwnd) {
        ::Window f;
        int revert;
        XGetInputFocus(x->display(), &f, &revert);
        return f == XOf(hwnd);
    }
    std::string Xdo(const std::vector<std::string>& args) {
        std::vector<std::string> all{"xdotool"};
        all.insert(all.end(), args.begin(), args.end());
        std::string out;
        qel::x11test::Run(*server, all, &out);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // xdotool's point for a logical screen point.
    std::vector<std::string> At(POINT p) {
        int s = x->scale();
        return {"mousemove", std::to_string(p.x * s + s / 2), std::to_string(p.y * s + s / 2)};
    }
    static POINT Mid(const RECT& r) {
        return POINT{static_cast<std::int16_t>((r.left + r.right) / 2),
                     static_cast<std::int16_t>((r.top + r.bottom) / 2)};
    }
    bool MakeActive() {
        Xdo({"windowactivate", std::to_string(XOf(h))});
        return PumpUntil([&] { return Focused(h) && GetActiveWindow() == h; });
    }
    // Another program's window, far from ours; answers its X window.
    std::string Xlogo(const char* title) {
        int s = x->scale();
        std::string side = std::to_string(100 * s);
        std::string geometry = side + "x" + side + "+" + std::to_string(420 * s) + "+" + std::to_string(300 * s);
        children.push_back(qel::x11test::Spawn(*server, {"xlogo", "-title", title, "-geometry", geometry}));
        std::string id = Xdo({"search", "--sync", "--name", std::string("^") + title + "$"});
        // The window manager focuses a new window when it likes: let it have
        // done so before a test starts from our window being active.
        if (!id.empty()) {
            Xdo({"windowactivate", "--sync", id});
            PumpUntil([&] { return GetActiveWindow() != h; });
        }
        return id;
    }

    // A step: clicks the bar item.
    std::function<bool()> ClickBar(int index) {
        return [this, index] {
            std::vector<std::string> a = At(Mid(qel::menus::BarItemScreenRect(h, index)));
            a.insert(a.end(), {"click", "1"});
            Xdo(a);
            return true;
        };
    }
    std::function<bool()> Keys(std::vector<std::string> keys) {
        return [this, keys] {
            std::vector<std::string> a{"key"};
            a.insert(a.end(), keys.begin(), keys.end());
            Xdo(a);
            return true;
        };
    }
    // A step: waits for one pop-up on the screen, then notes how things stand.
    std::function<bool()> MenuShows() {
        return [this] {
            auto open = qel::menus::OpenPopups();
            if (open.size() != 1 || !Viewable(XOf(open[0]))) return false;
            XWindowAttributes wa{};
            XGetWindowAttributes(x->display(), XOf(open[0]), &wa);
            popupOverride = wa.override_redirect != 0;
            qel::user::Window* w = qel::user::Find(h);
            whileOpen = Focused(h) && GetActiveWindow() == h && w && w->ncActive;
            popup = open[0];
            return true;
        };
    }
    std::function<bool()> MenuGone() {
        return [] { return qel::menus::OpenPopups().empty(); };
    }
    std::function<bool()> ClickItem(int index) {
        return [this, index] {
            RECT r = qel::menus::PopupItemRect(popup, index);
            POINT c = Mid(r);
            ClientToScreen(popup, &c);
            std::vector<std::string> a = At(c);
            a.insert(a.end(), {"click", "1"});
            Xdo(a);
            return true;
        };
    }

    std::vector<WORD> Commands(std::size_t from = 0) const {
        std::vector<WORD> out;
        for (std::size_t i = from; i < g_log.size(); ++i)
            if (g_log[i].msg == WM_COMMAND) out.push_back(g_log[i].wParam);
        return out;
    }
    // The main window was told it lost the activation.
    bool Deactivated(std::size_t from = 0) const {
        for (std::size_t i = from; i < g_log.size(); ++i)
            if ((g_log[i].msg == WM_NCACTIVATE && g_log[i].wParam == FALSE) ||
                (g_log[i].msg == WM_ACTIVATE && g_log[i].wParam == WA_INACTIVE))
                return true;
        return false;
    }

    const Server* server = nullptr;
    X11Backend* x = nullptr;
    HWND h = 0;
    HWND popup = 0;
    bool popupOverride = false;
    bool whileOpen = false;
    std::vector<int> children;
};

TEST_F(X11Menus, AnOpenMenuLeavesItsOwnerActive) {
    ASSERT_TRUE(MakeActive());
    struct Case {
        const char* name;
        std::vector<std::function<bool()>> steps;
        WORD command;
    };
    std::vector<Case> cases{
        {"by mouse, chosen by mouse", {ClickBar(1), MenuShows(), ClickItem(1)}, CMD_EXIT},
        {"by Alt and a mnemonic, chosen by keys", {Keys({"alt+f"}), MenuShows(), Keys({"Down", "Return"})}, CMD_OPEN},
        {"by Alt alone, chosen by mouse", {Keys({"alt"}), Keys({"Right", "Down"}), MenuShows(), ClickItem(0)}, CMD_RUN},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t from = g_log.size();
        popupOverride = whileOpen = false;
        ASSERT_TRUE(Play(c.steps));
        // The pop-up is ours to place and takes no focus: the owner stays
        // the active window with its caption lit, and the X focus stays on it.
        EXPECT_TRUE(popupOverride);
        EXPECT_TRUE(whileOpen);
        ASSERT_TRUE(PumpUntil([&] { return !Commands(from).empty(); }));
        EXPECT_EQ(Commands(from), std::vector<WORD>{c.command});
        EXPECT_FALSE(Deactivated(from));
        EXPECT_TRUE(Focused(h));
        EXPECT_EQ(Xdo({"getactivewindow"}), std::to_string(XOf(h)));
    }
}

TEST_F(X11Menus, AClickOutsideAnOpenMenuClosesItAndSendsNothing) {
    std::string logo = Xlogo("Elsewhere");
    ASSERT_FALSE(logo.empty());
    ASSERT_TRUE(MakeActive());
    std::size_t from = g_log.size();
    // On another program's window: the click is ours while the menu is open,
    // so the window manager does not hand that window the focus.
    auto clickLogo = [this] {
        Xdo({"mousemove", std::to_string(470 * x->scale()), std::to_string(350 * x->scale()), "click", "1"});
        return true;
    };
    ASSERT_TRUE(Play({ClickBar(0), MenuShows(), clickLogo, MenuGone()}));
    EXPECT_TRUE(whileOpen);
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(Commands(from).empty());
    EXPECT_FALSE(Deactivated(from));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_TRUE(Focused(h));
    // After it, a click there is the other program's again.
    Xdo({"click", "1"});
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() != h; }));
    EXPECT_EQ(Xdo({"getactivewindow"}), logo);
}

TEST_F(X11Menus, LosingTheActivationClosesAnOpenMenu) {
    std::string logo = Xlogo("Other");
    ASSERT_FALSE(logo.empty());
    ASSERT_TRUE(MakeActive());
    std::size_t from = g_log.size();
    auto activateLogo = [this, logo] {
        Xdo({"windowactivate", logo});
        return true;
    };
    ASSERT_TRUE(Play({Keys({"alt+s"}), MenuShows(), activateLogo, MenuGone()}));
    EXPECT_TRUE(Commands(from).empty());
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() != h; }));
    qel::user::Window* w = qel::user::Find(h);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->ncActive);
    EXPECT_EQ(GetCapture(), 0);
}

}  // namespace
