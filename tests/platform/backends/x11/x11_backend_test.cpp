// The X11 backend against a real X server (Xvfb), with openbox as the
// window manager where one is needed and xdotool as the user.
#include "platform/backends/x11/x11_backend.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/kernel/profile.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/backends/x11/x11_private.h"
#include "tests/platform/backends/x11/x11_test_env.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace qel::x11 {
namespace {

using x11test::Server;
using Kind = BackendEvent::Kind;

std::unique_ptr<X11Backend> Open(const Server& s) {
    auto b = CreateX11Backend(s.display.c_str());
    return std::unique_ptr<X11Backend>(static_cast<X11Backend*>(b.release()));
}

constexpr auto R = qel::MakeRect;

TopLevelDesc Desc(const std::string& title, RECT r) {
    TopLevelDesc d;
    d.title = title;
    d.rect = r;
    return d;
}

// Pumps the backend until an event satisfies pred or ms pass. The bound is
// generous: a loaded machine may be slow, and only a failure waits it out.
std::optional<BackendEvent> Await(Backend& b, const std::function<bool(const BackendEvent&)>& pred,
                                  int ms = 20000) {
    DWORD end = Ticks() + static_cast<DWORD>(ms);
    BackendEvent ev;
    while (static_cast<std::int32_t>(end - Ticks()) > 0) {
        if (b.WaitEvent(ev, end) && pred(ev)) return ev;
    }
    return std::nullopt;
}

// Pumps for ms, keeping every event.
void Pump(Backend& b, int ms, std::vector<BackendEvent>& into) {
    DWORD end = Ticks() + static_cast<DWORD>(ms);
    BackendEvent ev;
    while (static_cast<std::int32_t>(end - Ticks()) > 0)
        if (b.WaitEvent(ev, end)) into.push_back(ev);
}

// Pumps until cond holds (checked after each event or 50 ms).
bool Until(Backend& b, const std::function<bool()>& cond, int ms = 20000) {
    DWORD end = Ticks() + static_cast<DWORD>(ms);
    BackendEvent ev;
    while (!cond()) {
        if (static_cast<std::int32_t>(end - Ticks()) <= 0) return false;
        b.WaitEvent(ev, Ticks() + 50);
    }
    return true;
}

// A surface with a pattern that shows misplaced pixels: x, y and a mark.
Surface Pattern(int w, int h, std::uint32_t salt = 0) {
    Surface s;
    s.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.Row(y)[x] = ((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x ^ y ^ salt) & 0xFF);
    return s;
}

// The server's pixels through xwd, as 0x00RRGGBB.
struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
};

std::uint32_t Be32(const std::string& d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3]));
}

std::optional<Shot> Xwd(const Server& s, const std::string& which) {
    std::string out;
    std::vector<std::string> args = {"xwd", "-silent"};
    if (which == "root") args.push_back("-root");
    else args.insert(args.end(), {"-id", which});
    if (x11test::Run(s, args, &out) != 0 || out.size() < 100) return std::nullopt;
    std::uint32_t headerSize = Be32(out, 0), width = Be32(out, 16), height = Be32(out, 20),
                  byteOrder = Be32(out, 28), bpp = Be32(out, 44), bpl = Be32(out, 48),
                  ncolors = Be32(out, 76);
    if (bpp != 32) return std::nullopt;
    std::size_t data = headerSize + ncolors * 12;
    if (out.size() < data + static_cast<std::size_t>(bpl) * height) return std::nullopt;
    Shot shot;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::size_t at = data + static_cast<std::size_t>(y) * bpl + x * 4;
            std::uint32_t v = byteOrder == 0  // LSBFirst
                                  ? Be32(std::string{out[at + 3], out[at + 2], out[at + 1], out[at]}, 0)
                                  : Be32(out, at);
            shot.px.push_back(v & 0xFFFFFF);
        }
    return shot;
}

std::string Hex(unsigned long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", v);
    return buf;
}

// Shows a window and waits until the window manager has it on the screen.
BackendWindow ShowNew(X11Backend& b, const std::string& title, RECT r) {
    BackendWindow w = b.CreateWindow(Desc(title, r));
    b.ShowWindow(w, true);
    Display* d = b.display();
    Until(b, [&] {
        XWindowAttributes wa{};
        return XGetWindowAttributes(d, b.XWindowOf(w), &wa) && wa.map_state == IsViewable;
    });
    return w;
}

// Gives the window the keyboard and waits until the server says it has it.
bool Focus(X11Backend& b, BackendWindow w) {
    b.ActivateWindow(w);
    return Until(b, [&] {
        Window f;
        int revert;
        XGetInputFocus(b.display(), &f, &revert);
        return f == b.XWindowOf(w);
    });
}

std::vector<long> Prop(Display* d, Window w, const char* name, Atom type) {
    Atom actual;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    std::vector<long> v;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual, &format,
                           &n, &after, &data) == Success &&
        data && format == 32)
        v.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
    if (data) XFree(data);
    return v;
}

// ---- Without a server ----------------------------------------------------------

TEST(X11Backend, NoDisplayGivesNoBackend) {
    EXPECT_EQ(CreateX11Backend(":4093"), nullptr);
}

// ---- With the window manager ------------------------------------------------------

class X11WithWm : public ::testing::Test {
protected:
    void SetUp() override {
        QEL_NEED_SERVER(s, x11test::ServerWithWm);
        server = s;
        // A WIN.INI of our own, not the user's.
        char tmpl[] = "/tmp/qel-x11-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        winIni = dir + "/win.ini";
        setenv("QEL_WININI", winIni.c_str(), 1);
        b = Open(*s);
        ASSERT_NE(b, nullptr);
    }
    void TearDown() override {
        b.reset();
        for (int pid : children) x11test::Stop(pid);
        if (!dir.empty()) {
            std::remove(winIni.c_str());
            rmdir(dir.c_str());
        }
    }
    // An xlogo of our own; answers its window once the window manager has
    // it on the screen (it lists a window before it maps it).
    Window StartXlogo(const std::string& title, int* pidOut = nullptr) {
        int pid = x11test::Spawn(*server, {"xlogo", "-title", title});
        children.push_back(pid);
        if (pidOut) *pidOut = pid;
        Window found = 0;
        Until(*b, [&] {
            for (const ForeignWindow& f : b->ForeignWindows())
                if (f.title == title && f.visible) found = f.id;
            return found != 0;
        });
        return found;
    }
    const Server* server = nullptr;
    std::unique_ptr<X11Backend> b;
    std::vector<int> children;
    std::string dir, winIni;
};

TEST_F(X11WithWm, LogicalScreenIsTheLargestScaleKeeping480Lines) {
    // 1280 x 1024 halves to 640 x 512; 1024 / 3 would leave fewer than 480 lines.
    EXPECT_EQ(b->scale(), 2);
    EXPECT_EQ(b->ScreenWidth(), 640);
    EXPECT_EQ(b->ScreenHeight(), 512);
    EXPECT_TRUE(b->HasWindowManager());
}

TEST_F(X11WithWm, ScaleSettingOverridesTheDefault) {
    struct Case {
        const char* env;  // QEL_SCALE
        const char* ini;  // WIN.INI [Qel] Scale=
        int scale;
    } cases[] = {
        {"1", nullptr, 1},
        {nullptr, "1", 1},
        {"2", "1", 2},       // the environment wins
        {nullptr, "x", 2},   // no valid setting: the default
        {"0", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.env ? c.env : "-") + "/" + (c.ini ? c.ini : "-"));
        {
            std::FILE* f = std::fopen(winIni.c_str(), "w");
            ASSERT_NE(f, nullptr);
            if (c.ini) std::fprintf(f, "[Qel]\nScale=%s\n", c.ini);
            std::fclose(f);
        }
        qel::profile::FlushCache();
        if (c.env) setenv("QEL_SCALE", c.env, 1);
        auto one = Open(*server);
        unsetenv("QEL_SCALE");
        EXPECT_EQ(one->scale(), c.scale);
        EXPECT_EQ(one->ScreenWidth(), 1280 / c.scale);
        EXPECT_EQ(one->ScreenHeight(), 1024 / c.scale);
    }
}

TEST_F(X11WithWm, WindowAppearsWithTitleSizeAndNoDecorations) {
    BackendWindow w = ShowNew(*b, "Caf\xE9 \x80", R(20, 30, 220, 130));
    Window xw = b->XWindowOf(w);
    std::string name;
    x11test::Run(*server, {"xdotool", "getwindowname", Hex(xw)}, &name);
    EXPECT_EQ(name, "Caf\xC3\xA9 \xE2\x82\xAC\n");  // UTF-8 for the window manager
    XWindowAttributes wa{};
    ASSERT_TRUE(XGetWindowAttributes(b->display(), xw, &wa));
    EXPECT_EQ(wa.width, 400);
    EXPECT_EQ(wa.height, 200);
    int x, y;
    Window child;
    XTranslateCoordinates(b->display(), xw, DefaultRootWindow(b->display()), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 60);
    auto motif = Prop(b->display(), xw, "_MOTIF_WM_HINTS", AnyPropertyType);
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0] & 2, 2);  // decorations given...
    EXPECT_EQ(motif[2], 0);      // ...as none
    // Our own windows are not among the others'.
    for (const ForeignWindow& f : b->ForeignWindows()) EXPECT_NE(f.id, xw);
    b->SetTitle(w, "Second");
    x11test::Run(*server, {"xdotool", "getwindowname", Hex(xw)}, &name);
    EXPECT_EQ(name, "Second\n");
}

TEST_F(X11WithWm, DialogIsTransientForItsOwner) {
    BackendWindow owner = ShowNew(*b, "Owner", R(0, 0, 300, 200));
    TopLevelDesc d = Desc("Dialog", R(50, 50, 200, 120));
    d.owner = owner;
    d.popup = d.dialog = true;
    BackendWindow dlg = b->CreateWindow(d);
    Window transient = 0;
    ASSERT_TRUE(XGetTransientForHint(b->display(), b->XWindowOf(dlg), &transient));
    EXPECT_EQ(transient, b->XWindowOf(owner));
    auto type = Prop(b->display(), b->XWindowOf(dlg), "_NET_WM_WINDOW_TYPE", XA_ATOM);
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(static_cast<Atom>(type[0]), XInternAtom(b->display(), "_NET_WM_WINDOW_TYPE_DIALOG", False));
    // Shown, it stands where the platform put it, not where the window manager would.
    b->ShowWindow(dlg, true);
    int x = -1, y = -1;
    EXPECT_TRUE(Until(*b, [&] {
        XWindowAttributes wa{};
        Window child;
        return XGetWindowAttributes(b->display(), b->XWindowOf(dlg), &wa) && wa.map_state == IsViewable &&
               XTranslateCoordinates(b->display(), b->XWindowOf(dlg), DefaultRootWindow(b->display()), 0,
                                     0, &x, &y, &child);
    }));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
}

TEST_F(X11WithWm, ScreenshotMatchesThePresentedSurface) {
    // Every way pixels reach the screen: a pixmap on the server scaled by
    // RENDER or copied at scale 1, and an image made here, in shared memory
    // or put plainly.
    struct Way {
        const char* name;
        const char* scale;  // QEL_SCALE
        bool noRender, noShm;
        PresentMode mode;
        bool shm;
    };
    const Way ways[] = {
        {"RENDER", "2", false, false, PresentMode::Render, false},
        {"copy at scale 1", "1", false, false, PresentMode::Copy, false},
        {"XShmPutImage", "2", true, false, PresentMode::Image, true},
        {"XPutImage", "2", true, true, PresentMode::Image, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        setenv("QEL_SCALE", way.scale, 1);
        if (way.noRender) setenv("QEL_X11_NORENDER", "1", 1);
        if (way.noShm) setenv("QEL_X11_NOSHM", "1", 1);
        auto be = Open(*server);
        unsetenv("QEL_SCALE");
        unsetenv("QEL_X11_NORENDER");
        unsetenv("QEL_X11_NOSHM");
        EXPECT_EQ(be->Mode(), way.mode);
        EXPECT_EQ(be->UsesShm(), way.shm);
        const int k = be->scale();
        BackendWindow w = ShowNew(*be, "Shot", R(10, 10, 90, 60));
        Surface s = Pattern(80, 50);
        be->Present(w, s, s.dirty);
        // Then only a part changes, twice, the second time before the
        // server can have shown the first.
        Surface s2 = s;
        for (int y = 5; y < 15; ++y)
            for (int x = 30; x < 50; ++x) s2.Row(y)[x] = 0x00FF8000;
        s2.Row(40)[70] = 0x0012AB34;  // outside the dirty rectangle: must not show
        be->Present(w, s2, {R(30, 5, 50, 15)});
        for (int x = 30; x < 50; ++x) s2.Row(5)[x] = 0x000080FF;
        be->Present(w, s2, {R(30, 5, 50, 6)});
        XSync(be->display(), False);
        auto shot = Xwd(*server, Hex(be->XWindowOf(w)));
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->width, 80 * k);
        ASSERT_EQ(shot->height, 50 * k);
        auto want = [&](int x, int y) -> std::uint32_t {
            int lx = x / k, ly = y / k;
            if (lx >= 30 && lx < 50 && ly == 5) return 0x000080FF;
            if (lx >= 30 && lx < 50 && ly > 5 && ly < 15) return 0x00FF8000;
            return s.Row(ly)[lx];
        };
        int wrong = 0;
        for (int y = 0; y < 50 * k; ++y)
            for (int x = 0; x < 80 * k; ++x)
                if (shot->at(x, y) != want(x, y) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << Hex(shot->at(x, y)) << " not "
                                  << Hex(want(x, y));
        EXPECT_EQ(wrong, 0);
        // Covered and uncovered, the window shows its pixels again by itself.
        be->ShowWindow(w, false);
        be->ShowWindow(w, true);
        Until(*be, [&] {
            XWindowAttributes wa{};
            return XGetWindowAttributes(be->display(), be->XWindowOf(w), &wa) && wa.map_state == IsViewable;
        });
        BackendEvent ev;
        while (be->WaitEvent(ev, Ticks() + 200)) {
            EXPECT_NE(ev.kind, BackendEvent::Kind::Expose) << "the platform was asked to paint again";
        }
        XSync(be->display(), False);
        shot = Xwd(*server, Hex(be->XWindowOf(w)));
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->at(k * 35, k * 7), 0x00FF8000u);
        EXPECT_EQ(shot->at(k * 35, k * 5), 0x000080FFu);
        EXPECT_EQ(shot->at(k * 3, k * 40), s.Row(40)[3]);
        // The window manager lets go of the window before the next backend
        // comes: a new connection may be given the same window id, and a
        // window manager still busy with the old one would size the new one
        // as the old.
        const long xw = static_cast<long>(be->XWindowOf(w));
        be->DestroyWindow(w);
        ASSERT_TRUE(Until(*be, [&] {
            auto list = Prop(be->display(), DefaultRootWindow(be->display()), "_NET_CLIENT_LIST", XA_WINDOW);
            return std::find(list.begin(), list.end(), xw) == list.end();
        }));
    }
}

// Puts key symbols that the server's keyboard lacks on spare key codes, so
// that xdotool types them without changing the map while we read.
void BindSpareKeys(const Server& s, std::initializer_list<KeySym> syms) {
    Display* d = XOpenDisplay(s.display.c_str());
    ASSERT_NE(d, nullptr);
    int lo, hi, per;
    XDisplayKeycodes(d, &lo, &hi);
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(lo), hi - lo + 1, &per);
    auto it = syms.begin();
    for (int kc = hi; kc >= lo && it != syms.end(); --kc) {
        bool empty = true;
        for (int j = 0; j < per; ++j)
            if (map[(kc - lo) * per + j] != NoSymbol) empty = false;
        if (!empty) continue;
        KeySym pair[2] = {*it, *it};
        XChangeKeyboardMapping(d, kc, 2, pair, 1);
        ++it;
    }
    XFree(map);
    XSync(d, False);
    XCloseDisplay(d);
}

TEST_F(X11WithWm, KeysArriveAsVirtualKeysAndCharacters) {
    BindSpareKeys(*server, {XK_eacute, XK_EuroSign, XK_Cyrillic_a});
    BackendWindow w = ShowNew(*b, "Keys", R(0, 0, 200, 100));
    ASSERT_TRUE(Focus(*b, w));
    struct Case {
        const char* key;
        WORD vk;
        std::uint8_t ch;
        WORD mods;
    } cases[] = {
        {"a", 'A', 'a', 0},
        {"shift+b", 'B', 'B', MK_SHIFT},
        {"ctrl+c", 'C', 3, MK_CONTROL},
        {"alt+f", 'F', 'f', 0x100},
        {"Return", VK_RETURN, '\r', 0},
        {"BackSpace", VK_BACK, 8, 0},
        {"Escape", VK_ESCAPE, 0x1B, 0},
        {"Tab", VK_TAB, '\t', 0},
        {"Delete", VK_DELETE, 0, 0},
        {"F1", VK_F1, 0, 0},
        {"Left", VK_LEFT, 0, 0},
        {"Next", VK_NEXT, 0, 0},
        {"KP_Home", VK_HOME, 0, 0},
        {"eacute", 0, 0xE9, 0},
        {"EuroSign", 0, 0x80, 0},
        {"Cyrillic_a", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        x11test::Run(*server, {"xdotool", "key", "--clearmodifiers", c.key});
        // The key itself, after any modifier key's own event.
        bool nothing = c.ch == 0 && c.vk == 0;
        auto down = Await(*b, [&](const BackendEvent& e) {
            return e.kind == Kind::Key && e.down && e.vk != VK_SHIFT && e.vk != VK_CONTROL && e.vk != VK_MENU;
        }, nothing ? 500 : 20000);
        if (nothing) {
            // Typing something outside the page makes no character at all.
            EXPECT_TRUE(!down || down->ch == 0);
            continue;
        }
        ASSERT_TRUE(down);
        EXPECT_EQ(down->window, w);
        if (c.vk) {
            EXPECT_EQ(down->vk, c.vk);
        }
        EXPECT_EQ(down->ch, c.ch);
        EXPECT_EQ(down->modifiers, c.mods);
        EXPECT_FALSE(down->repeat);
        auto up = Await(*b, [&](const BackendEvent& e) {
            return e.kind == Kind::Key && !e.down && e.vk != VK_SHIFT && e.vk != VK_CONTROL && e.vk != VK_MENU;
        });
        ASSERT_TRUE(up);
        if (c.vk) {
            EXPECT_EQ(up->vk, c.vk);
        }
        EXPECT_EQ(up->ch, 0);
    }
}

TEST_F(X11WithWm, HeldKeyRepeatsAndKeypadFollowsNumLock) {
    BackendWindow w = ShowNew(*b, "Repeat", R(0, 0, 200, 100));
    ASSERT_TRUE(Focus(*b, w));
    // Held past the server's repeat delay: one first press, repeats, one release.
    x11test::Run(*server, {"xdotool", "keydown", "x", "sleep", "1.2", "keyup", "x"});
    std::vector<BackendEvent> all, keys;
    Pump(*b, 300, all);
    for (const BackendEvent& e : all)
        if (e.kind == Kind::Key) keys.push_back(e);
    ASSERT_GE(keys.size(), 3u);
    EXPECT_TRUE(keys.front().down);
    EXPECT_FALSE(keys.front().repeat);
    for (std::size_t i = 1; i + 1 < keys.size(); ++i) {
        EXPECT_TRUE(keys[i].down) << i;
        EXPECT_TRUE(keys[i].repeat) << i;
        EXPECT_EQ(keys[i].vk, 'X');
    }
    EXPECT_FALSE(keys.back().down);
    EXPECT_EQ(keys.back().vk, 'X');
    // With Num Lock on, the keypad's 7 is a digit.
    x11test::Run(*server, {"xdotool", "key", "Num_Lock", "KP_7", "Num_Lock"});
    auto kp = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::Key && e.down && e.vk != VK_NUMLOCK; });
    ASSERT_TRUE(kp);
    EXPECT_EQ(kp->vk, VK_NUMPAD7);
    EXPECT_EQ(kp->ch, '7');
}

TEST_F(X11WithWm, AsyncKeyStateFollowsTheKeyboard) {
    ShowNew(*b, "Async", R(0, 0, 100, 100));
    x11test::Run(*server, {"xdotool", "keydown", "shift"});
    EXPECT_TRUE(b->AsyncKeyDown(VK_SHIFT));
    EXPECT_FALSE(b->AsyncKeyDown(VK_CONTROL));
    x11test::Run(*server, {"xdotool", "keyup", "shift"});
    EXPECT_FALSE(b->AsyncKeyDown(VK_SHIFT));
}

TEST_F(X11WithWm, ClicksAndMovesArriveInLogicalScreenPoints) {
    BackendWindow w = ShowNew(*b, "Mouse", R(10, 10, 210, 110));
    x11test::Run(*server, {"xdotool", "mousemove", "101", "61"});
    auto mv = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseMove && e.pt.x == 50; });
    ASSERT_TRUE(mv);
    EXPECT_EQ(mv->window, w);
    EXPECT_EQ(mv->pt.y, 30);
    struct Case {
        const char* button;
        int number;
        WORD bit;
    } cases[] = {{"1", 1, MK_LBUTTON}, {"2", 2, MK_MBUTTON}, {"3", 3, MK_RBUTTON}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        x11test::Run(*server, {"xdotool", "click", c.button});
        auto down = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseButton && e.down; });
        ASSERT_TRUE(down);
        EXPECT_EQ(down->button, c.number);
        EXPECT_EQ(down->pt.x, 50);
        EXPECT_EQ(down->pt.y, 30);
        EXPECT_EQ(down->modifiers & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON), c.bit);
        auto up = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseButton && !e.down; });
        ASSERT_TRUE(up);
        EXPECT_EQ(up->modifiers & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON), 0);
        EXPECT_GE(up->time, down->time);
    }
    // The wheel is no button here.
    x11test::Run(*server, {"xdotool", "click", "4"});
    EXPECT_FALSE(Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseButton; }, 300));
    b->SetCursorPos(POINT{300, 200});
    POINT p = b->GetCursorPos();
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 200);
}

TEST_F(X11WithWm, CapturedMouseComesFromAnywhere) {
    BackendWindow w = ShowNew(*b, "Capture", R(10, 10, 110, 60));
    Window logo = StartXlogo("Under the mouse");
    ASSERT_NE(logo, 0u);
    int lx = 0, ly = 0;
    Window child;
    XTranslateCoordinates(b->display(), logo, DefaultRootWindow(b->display()), 10, 10, &lx, &ly, &child);
    std::vector<std::pair<std::string, std::string>> places = {
        {"1001", "801"},                                  // the bare desktop
        {std::to_string(lx), std::to_string(ly)},         // another program's window
    };
    b->SetCapture(w);
    for (const auto& [px, py] : places) {
        SCOPED_TRACE(px + "," + py);
        x11test::Run(*server, {"xdotool", "mousemove", px, py, "click", "1"});
        auto down = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseButton && e.down; });
        ASSERT_TRUE(down);
        EXPECT_EQ(down->window, w);
        EXPECT_EQ(down->pt.x, std::stoi(px) / 2);
        EXPECT_EQ(down->pt.y, std::stoi(py) / 2);
        EXPECT_TRUE(Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseButton && !e.down; }));
    }
    // Released, the desktop's clicks are not ours.
    b->SetCapture(0);
    x11test::Run(*server, {"xdotool", "mousemove", "1001", "801", "click", "1"});
    EXPECT_FALSE(Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseButton; }, 400));
    // A capture taken while the screen overlay has the pointer comes back after it.
    b->SetCapture(w);
    Surface black;
    black.Resize(b->ScreenWidth(), b->ScreenHeight());
    b->PresentScreen(black, {R(0, 0, b->ScreenWidth(), b->ScreenHeight())});
    b->HideScreen();
    x11test::Run(*server, {"xdotool", "click", "1"});
    auto again = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseButton && e.down; });
    ASSERT_TRUE(again);
    EXPECT_EQ(again->window, w);
    b->SetCapture(0);
    EXPECT_TRUE(Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseButton && !e.down; }));

    // A capture taken before its window is on the screen holds once it is.
    BackendWindow later = b->CreateWindow(TopLevelDesc{R(200, 10, 300, 60), "Later"});
    b->SetCapture(later);
    b->ShowWindow(later, true);
    // The server may show it viewable before the backend has read that it
    // is: wait for the grab itself.
    ASSERT_TRUE(Until(*b, [&] { return b->CaptureHeld(); }));
    x11test::Run(*server, {"xdotool", "mousemove", "1001", "801", "click", "1"});
    auto late = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseButton && e.down; });
    ASSERT_TRUE(late);
    EXPECT_EQ(late->window, later);
    b->SetCapture(0);
}

TEST_F(X11WithWm, InputReadLateKeepsTheTimeItHappened) {
    // The program is busy while the user clicks twice, 700 ms apart: read
    // together afterwards, the clicks still are 700 ms apart.
    ShowNew(*b, "Busy", R(10, 10, 210, 110));
    x11test::Run(*server, {"xdotool", "mousemove", "101", "61"});
    ASSERT_TRUE(Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::MouseMove; }));
    x11test::Run(*server, {"xdotool", "click", "--repeat", "2", "--delay", "700", "1"});
    DWORD readAt = Ticks();
    std::vector<DWORD> downs;
    Await(*b, [&](const BackendEvent& e) {
        if (e.kind == Kind::MouseButton && e.down) downs.push_back(e.time);
        return downs.size() == 2;
    });
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_GE(downs[1] - downs[0], 650u);
    EXPECT_LE(static_cast<std::int32_t>(downs[1] - readAt), 0);  // never later than read
}

TEST_F(X11WithWm, DisabledWindowTakesNoInput) {
    BackendWindow w = ShowNew(*b, "Disabled", R(0, 0, 200, 100));
    ASSERT_TRUE(Focus(*b, w));
    b->SetInputEnabled(w, false);
    x11test::Run(*server, {"xdotool", "mousemove", "50", "50", "click", "1", "key", "a"});
    EXPECT_FALSE(Await(*b, [&](const BackendEvent& e) {
        return e.kind == Kind::Key || e.kind == Kind::MouseButton || e.kind == Kind::MouseMove;
    }, 500));
    b->SetInputEnabled(w, true);
    x11test::Run(*server, {"xdotool", "key", "a"});
    EXPECT_TRUE(Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::Key && e.vk == 'A'; }));
}

TEST_F(X11WithWm, DeleteWindowBecomesClose) {
    BackendWindow w = ShowNew(*b, "Close me", R(0, 0, 100, 100));
    // What a window manager sends when the user closes the window.
    Display* other = XOpenDisplay(server->display.c_str());
    ASSERT_NE(other, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = b->XWindowOf(w);
    e.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(other, b->XWindowOf(w), False, NoEventMask, &e);
    XCloseDisplay(other);
    auto close = Await(*b, [](const BackendEvent& ev) { return ev.kind == Kind::Close; });
    ASSERT_TRUE(close);
    EXPECT_EQ(close->window, w);
}

TEST_F(X11WithWm, MinimiseAndZoomRoundTrips) {
    BackendWindow w = ShowNew(*b, "States", R(30, 30, 230, 130));
    Window xw = b->XWindowOf(w);
    Display* d = b->display();
    auto wmState = [&] {
        auto v = Prop(d, xw, "WM_STATE", XInternAtom(d, "WM_STATE", False));
        return v.empty() ? -1L : v[0];
    };
    // Asked by the platform: the window manager does it, and no State event
    // comes back for a change the platform made itself.
    b->SetShowState(w, WindowShowState::Iconic);
    EXPECT_TRUE(Until(*b, [&] { return wmState() == IconicState; }));
    b->SetShowState(w, WindowShowState::Normal);
    b->MoveWindow(w, R(30, 30, 230, 130));
    EXPECT_TRUE(Until(*b, [&] { return wmState() == NormalState; }));
    EXPECT_FALSE(Await(*b, [](const BackendEvent& e) { return e.kind == Kind::State; }, 300));

    b->SetShowState(w, WindowShowState::Zoomed);
    // The window manager may size and move in two steps; the last one counts.
    auto conf = Await(*b, [&](const BackendEvent& e) {
        return e.kind == Kind::Configure && e.window == w && e.rect.left == 0 && e.rect.top == 0;
    });
    ASSERT_TRUE(conf);
    EXPECT_EQ(conf->rect.left, 0);
    EXPECT_EQ(conf->rect.top, 0);
    EXPECT_EQ(conf->rect.right, 640);   // the whole work area, in logical pixels
    EXPECT_EQ(conf->rect.bottom, 512);
    b->SetShowState(w, WindowShowState::Normal);
    b->MoveWindow(w, R(30, 30, 230, 130));
    EXPECT_TRUE(Until(*b, [&] {
        XWindowAttributes wa{};
        return XGetWindowAttributes(d, xw, &wa) && wa.width == 400 && wa.height == 200;
    }));

    // Done by the user through the window manager: State events tell the platform.
    x11test::Run(*server, {"xdotool", "windowminimize", Hex(xw)});
    auto iconic = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::State; });
    ASSERT_TRUE(iconic);
    EXPECT_EQ(iconic->state, WindowShowState::Iconic);
    x11test::Run(*server, {"xdotool", "windowactivate", Hex(xw)});
    auto normal = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::State; });
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->state, WindowShowState::Normal);

    Display* other = XOpenDisplay(server->display.c_str());
    ASSERT_NE(other, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xw;
    e.xclient.message_type = XInternAtom(other, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(other, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(other, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 2;
    XSendEvent(other, DefaultRootWindow(other), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XCloseDisplay(other);
    auto zoomed = Await(*b, [&](const BackendEvent& ev) { return ev.kind == Kind::State; });
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(zoomed->state, WindowShowState::Zoomed);
    // The whole work area, though the state may be told before the new size.
    auto size = Await(*b, [&](const BackendEvent& ev) {
        return ev.kind == Kind::Configure && ev.rect.right - ev.rect.left == 640;
    });
    ASSERT_TRUE(size);
    EXPECT_EQ(size->rect.bottom - size->rect.top, 512);
}

TEST_F(X11WithWm, ActivationFollowsTheWindowManager) {
    BackendWindow w = ShowNew(*b, "Active", R(0, 0, 200, 100));
    ASSERT_TRUE(Focus(*b, w));
    Window logo = StartXlogo("other app");
    ASSERT_NE(logo, 0u);
    ASSERT_TRUE(Focus(*b, w));  // the new window may have taken the focus
    x11test::Run(*server, {"xdotool", "windowactivate", Hex(logo)});
    auto off = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::Deactivate; });
    ASSERT_TRUE(off);
    EXPECT_EQ(off->window, w);
    x11test::Run(*server, {"xdotool", "windowactivate", Hex(b->XWindowOf(w))});
    EXPECT_TRUE(Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::Activate && e.window == w; }));
}

TEST_F(X11WithWm, DragOnTheCaptionIsTheWindowManagers) {
    BackendWindow w = ShowNew(*b, "Drag", R(20, 20, 220, 120));
    // A second client watches the window: when the window manager grabs the
    // pointer for the drag, the pointer leaves it for the grab.
    Display* watch = XOpenDisplay(server->display.c_str());
    ASSERT_NE(watch, nullptr);
    XSelectInput(watch, b->XWindowOf(w), LeaveWindowMask);
    XSync(watch, False);
    auto wmHasPointer = [&] {
        XEvent ev;
        while (XCheckTypedWindowEvent(watch, b->XWindowOf(w), LeaveNotify, &ev))
            if (ev.xcrossing.mode == NotifyGrab) return true;
        return false;
    };
    x11test::Run(*server, {"xdotool", "mousemove", "100", "50", "mousedown", "1"});
    auto press = Await(*b, [](const BackendEvent& e) { return e.kind == Kind::MouseButton && e.down; });
    ASSERT_TRUE(press);
    EXPECT_FALSE(b->BeginMoveResize(w, HTCLIENT, press->pt));
    ASSERT_TRUE(b->BeginMoveResize(w, HTCAPTION, press->pt));
    // The window manager takes the pointer over, follows it and tells where
    // the window went when the button comes up.
    auto dragTo = [&](const std::string& px, const std::string& py) {
        ASSERT_TRUE(Until(*b, wmHasPointer)) << "the window manager never took the pointer";
        x11test::Run(*server, {"xdotool", "mousemove", std::to_string(std::stoi(px) - 9),
                               std::to_string(std::stoi(py) - 9), "mousemove", px, py, "mouseup", "1"});
    };
    dragTo("300", "250");
    EXPECT_TRUE(Await(*b, [&](const BackendEvent& e) {
        return e.kind == Kind::Configure && e.window == w && e.rect.left == 120 && e.rect.top == 120 &&
               e.rect.right - e.rect.left == 200 && e.rect.bottom - e.rect.top == 100;
    }));
    XWindowAttributes wa{};
    ASSERT_TRUE(XGetWindowAttributes(b->display(), b->XWindowOf(w), &wa));
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(b->display(), b->XWindowOf(w), DefaultRootWindow(b->display()), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 240);
    EXPECT_EQ(y, 240);

    // Sized from the frame's corner: in whole logical pixels, however far
    // the pointer goes in screen pixels.
    x11test::Run(*server, {"xdotool", "mousemove", "638", "438", "mousedown", "1"});
    press = Await(*b, [](const BackendEvent& e) { return e.kind == Kind::MouseButton && e.down; });
    ASSERT_TRUE(press);
    ASSERT_TRUE(b->BeginMoveResize(w, HTBOTTOMRIGHT, press->pt));
    dragTo("699", "497");
    // The window manager may tell sizes on the way (a loaded machine sees
    // the moves one by one): the last word is the window's size.
    std::optional<BackendEvent> sized;
    auto settled = [&] {
        return sized && XGetWindowAttributes(b->display(), b->XWindowOf(w), &wa) && wa.width > 440 &&
               sized->rect.right - sized->rect.left == wa.width / 2 &&
               sized->rect.bottom - sized->rect.top == wa.height / 2;
    };
    for (DWORD end = Ticks() + 20000; !settled() && static_cast<std::int32_t>(end - Ticks()) > 0;)
        if (auto e = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::Configure && e.window == w; }, 500))
            sized = e;
    ASSERT_TRUE(sized);
    EXPECT_TRUE(settled()) << "told " << sized->rect.right - sized->rect.left << " wide, the window is " << wa.width;
    EXPECT_EQ(wa.width % 2, 0);
    EXPECT_EQ(wa.height % 2, 0);
    EXPECT_EQ(sized->rect.left, 120);
    EXPECT_EQ(sized->rect.top, 120);
    XCloseDisplay(watch);
}

TEST_F(X11WithWm, ScreenOverlayCoversEverythingAndTakesInput) {
    BackendWindow w = ShowNew(*b, "Under", R(0, 0, 300, 200));
    Surface win = Pattern(300, 200);
    b->Present(w, win, win.dirty);
    Surface screen;
    screen.Resize(b->ScreenWidth(), b->ScreenHeight(), 0);
    for (int y = 100; y < 110; ++y)
        for (int x = 200; x < 240; ++x) screen.Row(y)[x] = 0x00FF0000;
    b->PresentScreen(screen, screen.dirty);
    ASSERT_NE(b->OverlayWindow(), 0u);
    auto shot = Xwd(*server, "root");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->at(10, 10), 0u);             // our window is under the black
    EXPECT_EQ(shot->at(1279, 1023), 0u);
    EXPECT_EQ(shot->at(2 * 220, 2 * 105), 0x00FF0000u);
    // The first key and click reach us, not the window below.
    x11test::Run(*server, {"xdotool", "key", "space"});
    auto key = Await(*b, [](const BackendEvent& e) { return e.kind == Kind::Key && e.down; });
    ASSERT_TRUE(key);
    EXPECT_EQ(key->window, 0u);
    EXPECT_EQ(key->vk, VK_SPACE);
    x11test::Run(*server, {"xdotool", "mousemove", "20", "20", "click", "1"});
    auto click = Await(*b, [](const BackendEvent& e) { return e.kind == Kind::MouseButton && e.down; });
    ASSERT_TRUE(click);
    EXPECT_EQ(click->window, 0u);
    b->HideScreen();
    EXPECT_EQ(b->OverlayWindow(), 0u);
    BackendEvent ev;
    while (b->WaitEvent(ev, Ticks() + 200)) {
    }
    shot = Xwd(*server, "root");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->at(10, 10), win.Row(5)[5]);
    // The keyboard is ours no more.
    x11test::Run(*server, {"xdotool", "key", "space"});
    auto after = Await(*b, [](const BackendEvent& e) { return e.kind == Kind::Key && e.window == 0; }, 300);
    EXPECT_FALSE(after);
}

TEST_F(X11WithWm, AWindowMappedWhileTheProgramDrawsShowsWhole) {
    // An effect right after a window is shown: the program presents step
    // after step and reads no event until it ends.
    BackendWindow w = b->CreateWindow(Desc("Busy", R(40, 40, 240, 190)));
    b->ShowWindow(w, true);
    Surface s = Pattern(200, 150);
    b->Present(w, s, s.dirty);  // before the window manager has mapped it
    Display* d = b->display();
    const DWORD end = Ticks() + 5000;
    bool viewable = false;
    for (int step = 0; static_cast<std::int32_t>(end - Ticks()) > 0; ++step) {
        s.Row(0)[step % 200] ^= 0xFFFFFF;
        b->Present(w, s, {R(step % 200, 0, step % 200 + 1, 1)});
        XWindowAttributes wa{};
        if (!viewable && XGetWindowAttributes(d, b->XWindowOf(w), &wa) && wa.map_state == IsViewable) {
            viewable = true;
            for (int more = 0; more < 20; ++more) {  // a few more steps after the map
                usleep(10000);
                b->Present(w, s, {R(0, 0, 1, 1)});
            }
            break;
        }
        usleep(5000);
    }
    ASSERT_TRUE(viewable);
    auto shot = Xwd(*server, Hex(b->XWindowOf(w)));
    ASSERT_TRUE(shot);
    int wrong = 0;
    for (int y = 10; y < 150; y += 7)
        for (int x = 3; x < 200; x += 7)
            if (shot->at(2 * x, 2 * y) != (s.Row(y)[x] & 0xFFFFFF)) ++wrong;
    EXPECT_EQ(wrong, 0) << "the parts exposed while no event was read";
}

TEST_F(X11WithWm, AFocusGivenWhileTheOverlayHoldsTheKeysWaitsForItsEnd) {
    BackendWindow w = ShowNew(*b, "Saver's owner", R(0, 0, 300, 200));
    ASSERT_TRUE(Focus(*b, w));
    Surface screen;
    screen.Resize(b->ScreenWidth(), b->ScreenHeight(), 0);
    b->PresentScreen(screen, screen.dirty);
    ASSERT_NE(b->OverlayWindow(), 0u);
    // Another program's window appears and the window manager focuses it:
    // the keys still come to us, so we stay active while the overlay shows.
    Window logo = StartXlogo("Appears meanwhile");
    ASSERT_NE(logo, 0u);
    std::vector<BackendEvent> during;
    Pump(*b, 500, during);
    for (const BackendEvent& e : during) EXPECT_NE(e.kind, Kind::Deactivate);
    x11test::Run(*server, {"xdotool", "key", "a"});
    auto key = Await(*b, [](const BackendEvent& e) { return e.kind == Kind::Key && e.down; });
    ASSERT_TRUE(key) << "the key reached the program";
    EXPECT_EQ(key->window, 0u);
    // When it goes, the focus is told as it is.
    b->HideScreen();
    Window focus = None;
    int revert = 0;
    XGetInputFocus(b->display(), &focus, &revert);
    if (focus != b->XWindowOf(w)) {
        auto off = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::Deactivate && e.window == w; });
        EXPECT_TRUE(off) << "the window manager's focus, told after the overlay";
    }
}

TEST_F(X11WithWm, ScreenOverlayStaysAboveWindowsMappedLater) {
    Surface screen;
    screen.Resize(b->ScreenWidth(), b->ScreenHeight(), 0);
    b->PresentScreen(screen, screen.dirty);
    ASSERT_NE(b->OverlayWindow(), 0u);
    BackendEvent ev;
    while (b->WaitEvent(ev, Ticks() + 200)) {
    }
    // Another client puts a white window over everything, as a pop-up would.
    Display* other = XOpenDisplay(server->display.c_str());
    ASSERT_NE(other, nullptr);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = WhitePixel(other, DefaultScreen(other));
    Window pop = XCreateWindow(other, DefaultRootWindow(other), 100, 100, 200, 150, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(other, pop);
    XSync(other, False);
    auto black = [&] {
        auto shot = Xwd(*server, "root");
        return shot && shot->at(150, 150) == 0u;
    };
    EXPECT_TRUE(Until(*b, black)) << "the overlay went back on top";
    XDestroyWindow(other, pop);
    XCloseDisplay(other);
    b->HideScreen();
}

TEST_F(X11WithWm, OtherClientsWindowsAreEnumeratedWithTheirState) {
    int pid = 0;
    Window logo = StartXlogo("census logo", &pid);
    ASSERT_NE(logo, 0u);
    auto mine = [&] {
        std::vector<ForeignWindow> v;
        for (const ForeignWindow& f : b->ForeignWindows())
            if (f.title == "census logo") v.push_back(f);
        return v;
    };
    auto list = mine();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].instance, static_cast<std::uint32_t>(pid));
    EXPECT_FALSE(list[0].iconic);
    EXPECT_FALSE(list[0].popup);
    EXPECT_TRUE(list[0].visible);
    EXPECT_EQ(b->ForeignTitle(list[0].id), "census logo");

    x11test::Run(*server, {"xdotool", "windowminimize", Hex(logo)});
    EXPECT_TRUE(Until(*b, [&] {
        auto l = mine();
        return l.size() == 1 && l[0].iconic;
    }));

    // Transient for another window, or of a dialog's type: a pop-up.
    Display* other = XOpenDisplay(server->display.c_str());
    ASSERT_NE(other, nullptr);
    Window parent = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XSetTransientForHint(other, logo, parent);
    XFlush(other);
    EXPECT_TRUE(Until(*b, [&] {
        auto l = mine();
        return l.size() == 1 && l[0].popup;
    }));
    XDeleteProperty(other, logo, XA_WM_TRANSIENT_FOR);
    Atom type = XInternAtom(other, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    XChangeProperty(other, logo, XInternAtom(other, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    XSync(other, False);
    auto l = mine();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_TRUE(l[0].popup);
    XCloseDisplay(other);
}

TEST_F(X11WithWm, ProgramStartedAsAnIconEndsUpIconic) {
    BackendWindow shell = ShowNew(*b, "Shell", R(0, 0, 200, 150));
    int pid = x11test::Spawn(*server, {"xlogo", "-title", "as icon"});
    children.push_back(pid);
    b->ProgramStarted(pid, 2, shell);
    // Only events move it along: the backend waits for the new client's window.
    bool iconic = Until(*b, [&] {
        for (const ForeignWindow& f : b->ForeignWindows())
            if (f.title == "as icon") return f.iconic;
        return false;
    }, 20000);
    EXPECT_TRUE(iconic);
}

TEST_F(X11WithWm, ProgramStartedBesideTheShellIsPlacedBesideIt) {
    BackendWindow shell = ShowNew(*b, "Shell", R(0, 0, 200, 150));
    int pid = x11test::Spawn(*server, {"xlogo", "-title", "beside", "-geometry", "100x100+900+700"});
    children.push_back(pid);
    b->ProgramStarted(pid, 0xFF7E, shell);
    bool placed = Until(*b, [&] {
        for (const ForeignWindow& f : b->ForeignWindows())
            if (f.title == "beside") return f.rect.left >= 200 && f.rect.left < 260 && f.rect.top < 40;
        return false;
    }, 20000);
    EXPECT_TRUE(placed);
    // Any other show value leaves the program alone.
    int pid2 = x11test::Spawn(*server, {"xlogo", "-title", "alone", "-geometry", "100x100+900+700"});
    children.push_back(pid2);
    b->ProgramStarted(pid2, 1, shell);
    bool seen = Until(*b, [&] {
        for (const ForeignWindow& f : b->ForeignWindows())
            if (f.title == "alone") return true;
        return false;
    });
    ASSERT_TRUE(seen);
    BackendEvent ev;
    b->WaitEvent(ev, Ticks() + 300);
    for (const ForeignWindow& f : b->ForeignWindows())
        if (f.title == "alone") {
            EXPECT_FALSE(f.iconic);
            EXPECT_GE(int{f.rect.left}, 400);  // a copy: the packed field is not aligned
        }
}

// ---- Waiting ---------------------------------------------------------------------------

TEST_F(X11WithWm, WaitEndsAtTheDeadlineOrOnWake) {
    BackendEvent ev;
    while (b->PollEvent(ev)) {
    }
    DWORD start = Ticks();
    EXPECT_FALSE(b->WaitEvent(ev, start + 120));
    EXPECT_GE(Ticks() - start, 120u);
    EXPECT_LT(Ticks() - start, 1000u);

    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        b->Wake();
    });
    start = Ticks();
    bool got = b->WaitEvent(ev, std::nullopt);
    waker.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(ev.kind, Kind::Wake);
    EXPECT_LT(Ticks() - start, 2000u);
}

TEST_F(X11WithWm, TerminationSignalEndsTheSession) {
    raise(SIGTERM);  // the backend's handler turns it into an event
    BackendEvent ev;
    ASSERT_TRUE(b->WaitEvent(ev, Ticks() + 2000));
    EXPECT_EQ(ev.kind, Kind::EndSession);
}

// ---- Without a window manager --------------------------------------------------------

TEST(X11Bare, WindowsWithoutAWindowManager) {
    QEL_NEED_SERVER(server, x11test::BareServer);
    auto b = Open(*server);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->HasWindowManager());
    BackendWindow w = b->CreateWindow(Desc("Bare", R(10, 10, 110, 60)));
    b->ShowWindow(w, true);
    // Zoomed is the platform's own placement over the whole screen.
    b->SetShowState(w, WindowShowState::Zoomed);
    b->MoveWindow(w, R(-4, -4, 644, 516));
    XSync(b->display(), False);
    XWindowAttributes wa{};
    ASSERT_TRUE(XGetWindowAttributes(b->display(), b->XWindowOf(w), &wa));
    EXPECT_EQ(wa.x, -8);
    EXPECT_EQ(wa.width, 1296);
    // No window manager list: the root's children that have WM_STATE count.
    Display* other = XOpenDisplay(server->display.c_str());
    ASSERT_NE(other, nullptr);
    Window plain = XCreateSimpleWindow(other, DefaultRootWindow(other), 5, 5, 50, 40, 0, 0, 0);
    Window unmanaged = XCreateSimpleWindow(other, DefaultRootWindow(other), 5, 5, 50, 40, 0, 0, 0);
    XStoreName(other, plain, "managed by nobody");
    XStoreName(other, unmanaged, "no state");
    Atom wmState = XInternAtom(other, "WM_STATE", False);
    long state[2] = {IconicState, 0};
    XChangeProperty(other, plain, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state), 2);
    XMapWindow(other, unmanaged);
    XSync(other, False);
    auto list = b->ForeignWindows();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, "managed by nobody");
    EXPECT_TRUE(list[0].iconic);
    EXPECT_EQ(list[0].instance, static_cast<std::uint32_t>(getpid()));  // the test made it
    EXPECT_EQ(int{list[0].rect.left}, 2);
    EXPECT_EQ(int{list[0].rect.right}, 27);
    XCloseDisplay(other);
    EXPECT_TRUE(b->ForeignWindows().empty());
}

TEST(X11Bare, AWindowManagerThatComesOrGoesIsNoticed) {
    // The backend keeps its answer until the root's properties change or the
    // window manager's check window goes, read or still waiting in the queue.
    QEL_NEED_SERVER(server, x11test::BareServer);
    auto b = Open(*server);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->HasWindowManager());
    EXPECT_FALSE(b->HasWindowManager());
    for (bool pumped : {false, true}) {
        SCOPED_TRACE(pumped ? "events read" : "events still queued");
        // Another client claims the screen as a window manager does...
        Display* wm = XOpenDisplay(server->display.c_str());
        ASSERT_NE(wm, nullptr);
        Window root = DefaultRootWindow(wm);
        Window check = XCreateSimpleWindow(wm, root, 0, 0, 1, 1, 0, 0, 0);
        Atom a = XInternAtom(wm, "_NET_SUPPORTING_WM_CHECK", False);
        XChangeProperty(wm, check, a, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
        XChangeProperty(wm, root, a, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
        XSync(wm, False);
        XSync(b->display(), False);
        if (pumped) EXPECT_TRUE(Until(*b, [&] { return b->HasWindowManager(); }));
        else EXPECT_TRUE(b->HasWindowManager());
        // ...and ends without tidying up: its check window goes, the root
        // still names it.
        XDestroyWindow(wm, check);
        XSync(wm, False);
        XCloseDisplay(wm);
        XSync(b->display(), False);
        if (pumped) EXPECT_TRUE(Until(*b, [&] { return !b->HasWindowManager(); }));
        else EXPECT_FALSE(b->HasWindowManager());
    }
}

TEST(X11Bare, KeysOnAWindowUnderAModalDialogAreTheDialogs) {
    // A window manager may give a disabled owner the keyboard for a moment
    // (here nobody takes it back): a message box over a dialog over the window.
    QEL_NEED_SERVER(server, x11test::BareServer);
    auto b = Open(*server);
    ASSERT_NE(b, nullptr);
    BackendWindow w = b->CreateWindow(Desc("Main", R(0, 0, 200, 100)));
    TopLevelDesc d = Desc("Dialog", R(20, 20, 120, 80));
    d.owner = w;
    d.popup = d.dialog = true;
    BackendWindow dlg = b->CreateWindow(d);
    d.title = "Message";
    d.owner = dlg;
    d.rect = R(300, 300, 400, 350);
    BackendWindow box = b->CreateWindow(d);
    for (BackendWindow x : {w, dlg, box}) b->ShowWindow(x, true);
    b->SetInputEnabled(w, false);
    b->SetInputEnabled(dlg, false);
    Display* dpy = b->display();
    ASSERT_TRUE(Until(*b, [&] {
        XWindowAttributes wa{};
        return XGetWindowAttributes(dpy, b->XWindowOf(w), &wa) && wa.map_state == IsViewable;
    }));
    XSetInputFocus(dpy, b->XWindowOf(w), RevertToParent, CurrentTime);
    XSync(dpy, False);
    x11test::Run(*server, {"xdotool", "key", "c"});
    auto key = Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::Key && e.vk == 'C'; });
    ASSERT_TRUE(key);
    EXPECT_EQ(key->window, box);
    // With no dialog left above it, the disabled window's keys go nowhere.
    b->DestroyWindow(box);
    b->DestroyWindow(dlg);
    XSetInputFocus(dpy, b->XWindowOf(w), RevertToParent, CurrentTime);
    XSync(dpy, False);
    x11test::Run(*server, {"xdotool", "key", "c"});
    EXPECT_FALSE(Await(*b, [&](const BackendEvent& e) { return e.kind == Kind::Key; }, 400));
}

}  // namespace
}  // namespace qel::x11
