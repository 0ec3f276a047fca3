// On an X server with a window manager: Shift starts a program as an icon,
// Ctrl beside the shell. xlogo is the program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/launch/menu_fixture.h"
#include "tests/platform/backends/x11/x11_test_env.h"

namespace {

using qel::x11test::Server;

// A program run on the server to look at it (xdotool, xprop).
int X(const Server& s, const std::vector<std::string>& args, std::string* out = nullptr) {
    return qel::x11test::Run(s, args, out);
}


std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The first window of the class or name, waiting up to thirty seconds (a
// loaded machine may be slow; only a failure waits it out).
std::string FindWindow(const Server& s, const char* how, const std::string& what) {
    std::string out;
    X(s, {"timeout", "30", "xdotool", "search", "--sync", how, what}, &out);
    std::istringstream in(out);
    std::string first;
    std::getline(in, first);
    return Trim(first);
}

// Whether the window manager says the window is iconic, given up to twenty
// seconds to say so (the backend waits for the window to appear first).
bool BecomesIconic(const Server& s, const std::string& w) {
    for (int i = 0; i < 200; ++i) {
        std::string out;
        X(s, {"xprop", "-id", w, "WM_STATE"}, &out);
        if (out.find("Iconic") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// x, y, width, height of a window as xdotool tells them.
struct Geometry {
    int x = -1, y = -1, cx = -1, cy = -1;
};
Geometry GeometryOf(const Server& s, const std::string& w) {
    std::string out;
    X(s, {"xdotool", "getwindowgeometry", "--shell", w}, &out);
    Geometry g;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string k = line.substr(0, eq);
        const int v = std::atoi(line.c_str() + eq + 1);
        if (k == "X") g.x = v;
        if (k == "Y") g.y = v;
        if (k == "WIDTH") g.cx = v;
        if (k == "HEIGHT") g.cy = v;
    }
    return g;
}

// The shell started on the server over a menu of these items, in a
// directory of its own (C: there); its window's id, "" when none came.
struct Started {
    std::string dir, shell;
    int pid = 0;
};
Started StartShell(const Server& s, const std::vector<ProgItem>& items, const std::string& winIni = "[windows]\n") {
    Started st;
    char tmpl[] = "/tmp/launch_x11_XXXXXX";
    st.dir = mkdtemp(tmpl);
    if (!WriteMenu(st.dir + "/X.CFG", items)) return st;
    std::ofstream(st.dir + "/win.ini") << winIni;
    setenv("QEL_WININI", (st.dir + "/win.ini").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", st.dir.c_str(), 1);
    setenv("QEL_DRIVE_C", st.dir.c_str(), 1);
    setenv("QEL_BACKEND", "x11", 1);
    st.pid = qel::x11test::Spawn(s, {CORVANE_BIN, "C:\\X.CFG"});
    st.shell = FindWindow(s, "--name", "^Corvane");
    return st;
}

TEST(LaunchOnX11, ShiftMakesAnIconCtrlPlacesBesideTheShell) {
    QEL_NEED_SERVER(server, qel::x11test::ServerWithWm);
    struct stat st {};
    if (stat("/usr/bin/xlogo", &st) != 0) GTEST_SKIP() << "no xlogo";
    const Started started = StartShell(*server, {P("Logo", 'L', "Z:\\USR\\BIN\\XLOGO"),
                                                 P("Beside", 'B', "Z:\\USR\\BIN\\XLOGO", "-geometry 150x150")});
    const std::string& dir = started.dir;
    const int pid = started.pid;
    const std::string& shell = started.shell;
    ASSERT_FALSE(shell.empty());

    X(*server, {"xdotool", "windowactivate", "--sync", shell});
    X(*server, {"xdotool", "key", "--clearmodifiers", "shift+l"});
    const std::string icon = FindWindow(*server, "--class", "xlogo");
    ASSERT_FALSE(icon.empty()) << "Shift+L started nothing";
    EXPECT_TRUE(BecomesIconic(*server, icon));

    X(*server, {"xdotool", "windowactivate", "--sync", shell});
    X(*server, {"xdotool", "key", "--clearmodifiers", "ctrl+b"});
    std::string beside;
    for (int i = 0; i < 200 && (beside.empty() || beside == icon); ++i) {
        std::string out;
        X(*server, {"xdotool", "search", "--class", "xlogo"}, &out);
        std::istringstream in(out);
        for (std::string w; std::getline(in, w);)
            if (Trim(w) != icon && !Trim(w).empty()) beside = Trim(w);
        if (beside.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(beside.empty()) << "Ctrl+B started nothing";
    // Placed beside the shell: to its right (or its left) rather than over it.
    Geometry gShell, gBeside;
    for (int i = 0; i < 200; ++i) {
        gShell = GeometryOf(*server, shell);
        gBeside = GeometryOf(*server, beside);
        if (gBeside.x >= gShell.x + gShell.cx || gBeside.x + gBeside.cx <= gShell.x) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(gBeside.x >= gShell.x + gShell.cx || gBeside.x + gBeside.cx <= gShell.x)
        << "shell at " << gShell.x << " width " << gShell.cx << ", program at " << gBeside.x;

    qel::x11test::Stop(pid);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The item information box opens where its template puts it, below the
// shell's caption and menu, whether Ctrl+Shift came with a key or a click,
// also after the shell has been moved.
TEST(LaunchOnX11, InfoBoxOpensInOnePlaceByKeyAndByClick) {
    QEL_NEED_SERVER(server, qel::x11test::ServerWithWm);
    const Started started = StartShell(*server, {P("Info", 'I', "Z:\\NOWHERE\\PROGRAM")});
    const std::string& dir = started.dir;
    const int pid = started.pid;
    const std::string& shell = started.shell;
    ASSERT_FALSE(shell.empty());
    X(*server, {"xdotool", "windowmove", "--sync", shell, "120", "90"});
    Geometry gShell;
    for (int i = 0; i < 200 && gShell.x != 120; ++i) {
        gShell = GeometryOf(*server, shell);
        if (gShell.x != 120) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    auto openAndClose = [&](const std::vector<std::string>& how) {
        // Input only once the shell has the focus back: keys sent before
        // would go to the box that is closing.
        for (int i = 0; i < 200; ++i) {
            X(*server, {"xdotool", "windowactivate", "--sync", shell});
            std::string active;
            X(*server, {"xdotool", "getactivewindow"}, &active);
            if (Trim(active) == shell) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        X(*server, how);
        const std::string box = FindWindow(*server, "--name", "^Info$");
        // Where the window manager put it: once it is on the screen (it is
        // found as soon as it exists).
        for (int i = 0; i < 200; ++i) {
            std::string out;
            X(*server, {"xwininfo", "-id", box}, &out);
            if (out.find("IsViewable") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Geometry g = GeometryOf(*server, box);
        X(*server, {"xdotool", "windowactivate", "--sync", box});
        X(*server, {"xdotool", "key", "--clearmodifiers", "Escape"});
        for (int i = 0; i < 200; ++i) {
            std::string out;
            if (X(*server, {"xdotool", "search", "--name", "^Info$"}, &out) != 0 || Trim(out).empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return g;
    };
    // Opened a few times each way: every box where the first was.
    std::vector<Geometry> boxes;
    for (int round = 0; round < 2; ++round) {
        boxes.push_back(openAndClose({"xdotool", "key", "--clearmodifiers", "ctrl+shift+i"}));
        // The first row's name, in the list below the title (logical 124,
        // 109 of the window, at scale 2); a little further the second time,
        // so that the two clicks never make a double click.
        X(*server, {"xdotool", "mousemove", "--window", shell, round ? "268" : "248", "218"});
        boxes.push_back(openAndClose({"sh", "-c", "xdotool keydown ctrl keydown shift click 1 keyup shift keyup ctrl"}));
    }
    const Geometry& first = boxes[0];
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].x, first.x) << "box " << i << (i % 2 ? " by click" : " by key");
        EXPECT_EQ(boxes[i].y, first.y) << "box " << i << (i % 2 ? " by click" : " by key");
    }
    EXPECT_GT(first.x, gShell.x + 100) << "shell at " << gShell.x << "," << gShell.y;
    EXPECT_GT(first.y, gShell.y + 100) << "below the caption and the menu";
    EXPECT_LT(first.x + first.cx, gShell.x + gShell.cx + 2 * 40);

    qel::x11test::Stop(pid);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Load... of a document beside the MS-DOS Executive the platform started:
// the program WIN.INI associates with it, found along the PATH as a host
// program without extension, starts as an icon.
TEST(LaunchOnX11, LoadStartsTheDocumentsProgramAsAnIcon) {
    QEL_NEED_SERVER(server, qel::x11test::ServerWithWm);
    struct stat st {};
    if (stat("/usr/bin/xmessage", &st) != 0) GTEST_SKIP() << "no xmessage";
    const Started started =
        StartShell(*server, {P("Plain", 'P', "Z:\\NOWHERE\\PROGRAM")}, "[windows]\n[extensions]\ntxt=xmessage ^.txt\n");
    ASSERT_FALSE(started.shell.empty());
    std::ofstream(started.dir + "/letter.txt") << "x";
    ASSERT_FALSE(FindWindow(*server, "--name", "^MS-DOS Executive$").empty()) << "Load... needs the Executive";

    X(*server, {"xdotool", "windowactivate", "--sync", started.shell});
    X(*server, {"xdotool", "key", "--clearmodifiers", "alt+f"});
    X(*server, {"xdotool", "key", "--clearmodifiers", "l"});
    // The dialog has the keys once it is the active window.
    ASSERT_EQ(X(*server, {"timeout", "10", "sh", "-c",
                          "until xprop -id \"$(xdotool getactivewindow)\" _NET_WM_WINDOW_TYPE | grep -q DIALOG; "
                          "do sleep 0.1; done"}),
              0);
    X(*server, {"xdotool", "type", "--delay", "20", "letter.txt"});
    X(*server, {"xdotool", "key", "Return"});
    // Asked again until it shows: a search fails as a whole when a window
    // it meets (the dialog going) is destroyed under it.
    std::string w;
    for (int i = 0; i < 100 && w.empty(); ++i) {
        w = FindWindow(*server, "--class", "Xmessage");
        if (w.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(w.empty()) << "nothing started";
    EXPECT_TRUE(BecomesIconic(*server, w));

    X(*server, {"xdotool", "search", "--class", "Xmessage", "windowkill"});
    X(*server, {"xdotool", "search", "--name", "^MS-DOS Executive$", "windowkill"});
    qel::x11test::Stop(started.pid);
    std::system(("rm -rf '" + started.dir + "'").c_str());
}

}  // namespace
