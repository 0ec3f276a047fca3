// Messages between two programs of the platform on one X display: the test
// itself and the peer program. A send comes back with the other's answer,
// also when the other sends back while it is being waited for; a post
// arrives; a program that hangs or dies gives the sender 0; another
// client's window takes nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/dc_internal.h"
#include "platform/kernel/clock.h"
#include "platform/user/controls/register.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"
#include "platform/backends/x11/x11_backend.h"
#include "tests/platform/backends/x11/peer.h"
#include "tests/platform/backends/x11/x11_pump.h"
#include "tests/platform/backends/x11/x11_test_env.h"

namespace {

std::vector<WORD> g_got;  // the commands the test's window was sent

LONG TesterProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (msg == WM_COMMAND) {
        g_got.push_back(wParam);
        // Asked by the peer while the test waits for the peer: ask the peer
        // in turn, which waits for the test.
        if (wParam == PEER_TESTER_CMD) return SendMessage(FindWindow(nullptr, "Peer"), WM_COMMAND, PEER_DOUBLE, 50);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class X11Messages : public ::testing::Test {
protected:
    void SetUp() override {
        QEL_NEED_SERVER(s, qel::x11test::ServerWithWm);
        server = s;
        char tmpl[] = "/tmp/x11_messages_XXXXXX";
        dir = mkdtemp(tmpl);
        // The peer starts no MS-DOS Executive of its own.
        std::ofstream(dir + "/win.ini") << "[Qel]\nExecutive=\n";
        setenv("QEL_WININI", (dir + "/win.ini").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("PEER_OUT", (dir + "/peer.log").c_str(), 1);
        setenv("QEL_BACKEND", "x11", 1);
        auto b = qel::CreateX11Backend(s->display.c_str());
        ASSERT_NE(b, nullptr);
        qel::gdi::SetDisplay(b->ScreenWidth(), b->ScreenHeight(), b->TrueColor());
        qel::SetCurrentBackend(std::move(b));
        qel::RegisterStandardControls();
        g_got.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = TesterProc;
        wc.hInstance = 1;
        wc.hbrBackground = COLOR_WINDOW + 1;
        wc.lpszClassName = "Tester";
        ASSERT_TRUE(RegisterClass(&wc));
        tester = CreateWindow("Tester", PEER_TESTER, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 200, 120, 0, 0, 1,
                              nullptr);
        ASSERT_TRUE(tester);
        SetTimer(tester, 1, 50, nullptr);  // the pump looks again at least this often
    }
    void TearDown() override {
        qel::user::ResetForTests();
        qel::SetCurrentBackend(nullptr);
        for (int pid : children) qel::x11test::Stop(pid);
        if (!dir.empty() && !HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Starts the peer and answers its window, once the test's display shows it.
    HWND StartPeer(const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {PEER_BIN, "Peer"};
        argv.insert(argv.end(), args.begin(), args.end());
        peerPid = qel::x11test::Spawn(*server, argv);
        children.push_back(peerPid);
        HWND peer = 0;
        qel::x11test::PumpMessagesUntil([&] { return (peer = FindWindow(nullptr, "Peer")) != 0; }, 10000);
        return peer;
    }
    std::string PeerLog() {
        std::ifstream f(dir + "/peer.log");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    const qel::x11test::Server* server = nullptr;
    std::string dir;
    HWND tester = 0;
    int peerPid = 0;
    std::vector<int> children;
};

TEST_F(X11Messages, ASendIsAnsweredAndAPostArrives) {
    const HWND peer = StartPeer();
    ASSERT_TRUE(peer);
    EXPECT_TRUE(qel::TakesMessages(peer));
    EXPECT_EQ(SendMessage(peer, WM_COMMAND, PEER_DOUBLE, 21), 42);
    EXPECT_EQ(SendMessage(peer, WM_COMMAND, PEER_DOUBLE, -7), -14);
    // A message whose lParam would be a pointer does not leave the program.
    EXPECT_EQ(SendMessage(peer, WM_SETTEXT, 0, FarPtr("x")), 0);
    EXPECT_FALSE(PostMessage(peer, WM_SETTEXT, 0, FarPtr("x")));
    // Posted: the peer closes its window and ends.
    EXPECT_TRUE(PostMessage(peer, WM_CLOSE, 0, 0));
    EXPECT_TRUE(qel::x11test::PumpMessagesUntil([] { return !FindWindow(nullptr, "Peer"); }, 10000));
    EXPECT_EQ(PeerLog(), "command 1\ncommand 1\ndestroy\nexit\n");
}

TEST_F(X11Messages, SendsBackAndForthDoNotDeadlock) {
    const HWND peer = StartPeer();
    ASSERT_TRUE(peer);
    // The test waits for the peer, which sends to the test, which sends to
    // the peer: three waits deep across two programs.
    EXPECT_EQ(SendMessage(peer, WM_COMMAND, PEER_ASK_BACK, 0), 101);
    EXPECT_EQ(g_got, std::vector<WORD>{PEER_TESTER_CMD});
    EXPECT_EQ(PeerLog(), "command 4\ncommand 1\n");
}

TEST_F(X11Messages, AHungOrDeadProgramAnswersZero) {
    struct Case {
        const char* name;
        std::function<void(HWND peer, int pid)> before;  // what happens to the peer first
        WORD command;
    } cases[] = {
        {"hangs while it handles the message", nullptr, PEER_HANG},
        {"dies while it handles the message", nullptr, PEER_DIE},
        {"stopped before the message", [](HWND, int pid) { kill(pid, SIGSTOP); }, PEER_DOUBLE},
        {"killed before the message", [](HWND, int pid) { kill(pid, SIGKILL); }, PEER_DOUBLE},
    };
    for (const Case& c : cases) {
        const HWND peer = StartPeer();
        ASSERT_TRUE(peer) << c.name;
        if (c.before) c.before(peer, peerPid);
        EXPECT_EQ(SendMessage(peer, WM_COMMAND, c.command, 21), 0) << c.name;
        // The test's own program goes on as before.
        EXPECT_EQ(SendMessage(tester, WM_COMMAND, 99, 0), 0);
        kill(peerPid, SIGKILL);
        qel::x11test::PumpMessagesUntil([] { return !FindWindow(nullptr, "Peer"); }, 10000);
    }
}

TEST_F(X11Messages, AnotherClientsWindowTakesNothing) {
    struct stat st {};
    if (stat("/usr/bin/xlogo", &st) != 0) GTEST_SKIP() << "no xlogo";
    children.push_back(qel::x11test::Spawn(*server, {"xlogo", "-title", "not ours"}));
    HWND logo = 0;
    ASSERT_TRUE(qel::x11test::PumpMessagesUntil([&] { return (logo = FindWindow(nullptr, "not ours")) != 0; }, 10000));
    EXPECT_FALSE(qel::TakesMessages(logo));
    EXPECT_EQ(SendMessage(logo, WM_COMMAND, 1, 0), 0);
    EXPECT_FALSE(PostMessage(logo, WM_CLOSE, 0, 0));
    EXPECT_TRUE(FindWindow(nullptr, "not ours"));
}

}  // namespace
