// The shell on a real desktop (Xvfb with openbox) beside the MS-DOS
// Executive that the platform starts for it: the automatic zoom as other
// programs come, go and become icons (xlogo, and windows the test makes),
// and End Session through the Executive with every program agreeing or one
// refusing.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/corvane/cfg_fixture.h"
#include "tests/platform/backends/x11/x11_test_env.h"

namespace {

using qel::x11test::Server;

// Only trailing newlines and spaces go; leading ones stay, and a string of nothing else becomes
// empty.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Whether cond comes true within ms, looking every 50 ms.
bool Until(const std::function<bool()>& cond, int ms = 10000) {
    // Only the sleeps are counted, so a cond that itself runs xdotool or xprop stretches the real
    // wait beyond ms. The default of 10000 gives 200 looks here and one more below.
    for (int waited = 0; waited < ms; waited += 50) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A last look, so that a condition that came true during the final sleep still counts.
    return cond();
}

// Asks without blocking: waitpid gives 0 while the child runs and its pid once it has ended. That
// success also reaps the child, so a second call for the same pid gets -1 and answers false. Until
// stops at the first true and so never asks again.
bool Ended(int pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

const FolderDef kTop{"Main Menu", [] {
                         ItemDef d;
                         d.name = "Write";
                         d.key = 'W';
                         return std::vector<ItemDef>{d};
                     }()};

class ShellOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        QEL_NEED_SERVER(s, qel::x11test::ServerWithWm);
        server = s;
        // A writable array and not a literal, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/corvane_x11_XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        // The test's directory is the shell's drive C: StartShell writes dir/X.CFG and names it to
        // the shell as C:\X.CFG. These variables are set before any program is spawned.
        setenv("QEL_DRIVE_C", dir.c_str(), 1);
        setenv("QEL_BACKEND", "x11", 1);
        setenv("PEER_OUT", (dir + "/peer.log").c_str(), 1);
        dpy = XOpenDisplay(server->display.c_str());
        ASSERT_NE(dpy, nullptr);
    }
    void TearDown() override {
        for (int pid : children) qel::x11test::Stop(pid);
        // The Executive is no child of ours: it goes with its window.
        if (!Executive().empty()) X({"xdotool", "search", "--name", "^MS-DOS Executive$", "windowkill"});
        if (dpy) XCloseDisplay(dpy);
        // A failed test keeps its directory, so win.ini, X.CFG and the peer's log can still be
        // looked at.
        if (!HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
    }

    int X(const std::vector<std::string>& args, std::string* out = nullptr) {
        return qel::x11test::Run(*server, args, out);
    }
    // The name is a regular expression, hence the ^ and $ of the callers. Of several matching
    // windows only the first id is returned, and with none the result is empty. Iconic windows are
    // found as well, since the search is not limited to visible ones.
    std::string Search(const std::string& name) {
        std::string out;
        X({"xdotool", "search", "--name", name}, &out);
        std::istringstream in(out);
        std::string first;
        std::getline(in, first);
        return Trim(first);
    }
    std::string Shell() { return Search("^Corvane"); }
    std::string Executive() { return Search("^MS-DOS Executive$"); }
    // Looks for what anywhere in xprop's output for both properties, so it may be an atom such as
    // _NET_WM_STATE_MAXIMIZED_VERT or the word Iconic from WM_STATE.
    bool HasState(const std::string& w, const char* what) {
        std::string out;
        X({"xprop", "-id", w, "_NET_WM_STATE", "WM_STATE"}, &out);
        return out.find(what) != std::string::npos;
    }
    // Finds the shell's window afresh on each call. With no such window the answer is false, the
    // same as for a shell that is not zoomed.
    bool Zoomed() {
        const std::string w = Shell();
        return !w.empty() && HasState(w, "_NET_WM_STATE_MAXIMIZED_VERT");
    }

    // Starts the shell on a menu with these settings; WIN.INI's [Qel] gets qel.
    int StartShell(DWORD flags, const std::string& qel = "") {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the shell starts.
        std::ofstream(dir + "/win.ini") << "[Qel]\n" << qel;
        setenv("QEL_WININI", (dir + "/win.ini").c_str(), 1);
        CfgDef d;
        d.flags = flags | GS_SHOWICONS;
        d.caption = "X";
        d.top = &kTop;
        EXPECT_TRUE(WriteCfg(dir + "/X.CFG", d));
        const int pid = qel::x11test::Spawn(*server, {CORVANE_BIN, "C:\\X.CFG"});
        // Noted before the wait below, so that TearDown stops the process even if its window never
        // appears.
        children.push_back(pid);
        // EXPECT and not ASSERT: gtest's fatal checks need a function returning void, and this one
        // returns the pid.
        EXPECT_TRUE(Until([&] { return !Shell().empty(); })) << "no shell";
        return pid;
    }
    int StartPeer(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {PEER_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        const int pid = qel::x11test::Spawn(*server, argv);
        children.push_back(pid);
        // The first argument is also the title waited for: "Peer" is searched as ^Peer$. So args
        // must not be empty, and its first entry must hold no characters special to a regular
        // expression.
        EXPECT_TRUE(Until([&] { return !Search("^" + args[0] + "$").empty(); })) << "no " << args[0];
        return pid;
    }
    // Special > End Session from the shell's own menu, by keys.
    void ChooseEndSession() {
        const std::string w = Shell();
        // The keys below name no window and go to whichever has the focus, so the shell must be
        // active first; --sync waits for that.
        X({"xdotool", "windowactivate", "--sync", w});
        X({"xdotool", "key", "--clearmodifiers", "alt+s"});
        // Gives the menu time to open before the letter that picks its entry.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        X({"xdotool", "key", "--clearmodifiers", "e"});
    }
    // Reads the whole file anew each time; a log not yet written gives an empty string.
    std::string PeerLog() {
        std::ifstream f(dir + "/peer.log");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    // A window of the test's own connection (so of the test's process).
    Window MakeWindow(const char* title, Window transientFor = 0) {
        Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 600, 100, 120, 80, 0, 0, 0xFFFFFF);
        XStoreName(dpy, w, title);
        // A long and not a pid_t, because Xlib takes format 32 data as an array of long, even
        // where long has 64 bits.
        long pid = getpid();
        XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        // Set before the window is mapped, so the window manager knows it as a dialog from the
        // start.
        if (transientFor) XSetTransientForHint(dpy, w, transientFor);
        XMapWindow(dpy, w);
        XSync(dpy, False);
        return w;
    }

    const Server* server = nullptr;
    std::string dir;
    Display* dpy = nullptr;
    std::vector<int> children;
};

TEST_F(ShellOnX11, TheZoomFollowsProgramsBesideTheIconicExecutive) {
    struct stat st {};
    if (stat("/usr/bin/xlogo", &st) != 0) GTEST_SKIP() << "no xlogo";
    StartShell(GS_AUTOZOOM);
    // The platform started the Executive, as an icon, before the shell.
    const std::string exec = Executive();
    ASSERT_FALSE(exec.empty());
    EXPECT_TRUE(Until([&] { return HasState(exec, "Iconic"); }));
    EXPECT_FALSE(Zoomed());

    const int logo = qel::x11test::Spawn(*server, {"xlogo", "-title", "logo one"});
    children.push_back(logo);
    ASSERT_TRUE(Until([&] { return !Search("^logo one$").empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // a census or more
    // This already holds before xlogo starts, so Until would pass at once. Only the fixed pause
    // gives a wrong zoom time to show.
    EXPECT_FALSE(Zoomed());
    // The last other program goes: the shell takes the screen.
    qel::x11test::Stop(logo);
    EXPECT_TRUE(Until([&] { return Zoomed(); })) << "no zoom when the last program beside the Executive ended";
    // Another starts: the shell makes room.
    children.push_back(qel::x11test::Spawn(*server, {"xlogo", "-title", "logo two"}));
    EXPECT_TRUE(Until([&] { return !Zoomed(); })) << "still zoomed with a new program beside it";
}

TEST_F(ShellOnX11, OneProgramsWindowsCountOnceAndItsDialogsNot) {
    // No Executive: the test's own windows are all there is beside the shell.
    StartShell(GS_AUTOZOOM, "Executive=\n");
    EXPECT_TRUE(Executive().empty());
    const Window a = MakeWindow("first of one program");
    const Window b = MakeWindow("second of one program");
    MakeWindow("its dialog", a);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(Zoomed());
    // Both its windows icons: one application, iconic (the dialog does not count).
    XIconifyWindow(dpy, a, DefaultScreen(dpy));
    // XIconifyWindow only sends the window manager a request, so the result has to be waited for.
    XIconifyWindow(dpy, b, DefaultScreen(dpy));
    XSync(dpy, False);
    EXPECT_TRUE(Until([&] { return Zoomed(); })) << "two windows of one program counted twice, or its dialog counted";
}

TEST_F(ShellOnX11, EndSessionEndsEveryProgramOrNone) {
    struct Case {
        const char* name;
        bool refuse;
    } cases[] = {{"every program agrees", false}, {"the peer refuses", true}};
    for (const Case& c : cases) {
        // Otherwise the second case could read lines left by the first.
        std::remove((dir + "/peer.log").c_str());
        const int shell = StartShell(0);
        ASSERT_FALSE(Executive().empty()) << c.name;
        std::vector<std::string> args = {"Peer"};
        if (c.refuse) args.push_back("refuse");
        const int peer = StartPeer(args);
        ChooseEndSession();
        if (!c.refuse) {
            EXPECT_TRUE(Until([&] { return Ended(shell); })) << c.name << ": the shell goes on";
            EXPECT_TRUE(Until([&] { return Ended(peer); })) << c.name << ": the peer goes on";
            EXPECT_TRUE(Until([&] { return Executive().empty(); })) << c.name << ": the Executive goes on";
            // Compared once, without waiting: the peer's end was awaited above, so its log is
            // complete.
            EXPECT_EQ(PeerLog(), "query\nend yes\ndestroy\nexit\n") << c.name;
        } else {
            // The whole log must match, so a peer that was asked, refused and then went on to
            // "destroy" would fail here.
            EXPECT_TRUE(Until([&] { return PeerLog() == "query\nend no\n"; })) << c.name << ": " << PeerLog();
            // The three checks below hold already if nothing happens; the pause lets a late end
            // show.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(Ended(shell)) << c.name;
            EXPECT_FALSE(Ended(peer)) << c.name;
            EXPECT_FALSE(Executive().empty()) << c.name;
        }
        for (int pid : children) qel::x11test::Stop(pid);
        children.clear();
        if (!Executive().empty()) X({"xdotool", "search", "--name", "^MS-DOS Executive$", "windowkill"});
        // The next case finds its windows by the same titles, so it must not start while the old
        // ones are still there.
        Until([&] { return Executive().empty() && Shell().empty(); });
    }
}

TEST_F(ShellOnX11, WithoutAnExecutiveEndSessionIsGrayed) {
    const int shell = StartShell(0, "Executive=\n");
    ChooseEndSession();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Closes the menu that the grayed entry may have left open, one Escape for the popup and one
    // for the menu bar.
    X({"xdotool", "key", "--clearmodifiers", "Escape", "Escape"});
    EXPECT_FALSE(Ended(shell)) << "a grayed End Session was chosen";
}

}  // namespace
