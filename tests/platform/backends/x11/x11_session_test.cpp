// The end of the session through the desktop's session manager: a small
// manager of our own in a child process registers the backend as its client,
// asks it to save with shutdown and tells the test what the client answered.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/backends/x11/x11_backend.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"
#include "platform/backends/x11/x11_private.h"
#include "tests/platform/backends/x11/x11_pump.h"
#include "tests/platform/backends/x11/x11_test_env.h"

// After the platform's headers: these define Bool and Status as macros.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

namespace qel::x11 {
namespace {

using Kind = BackendEvent::Kind;

// ---- The manager (child process) -------------------------------------------------

int g_report = -1;   // to the test: one letter per thing the client did
SmsConn g_client = nullptr;

void Report(char c) { (void)!write(g_report, &c, 1); }

Status OnRegister(SmsConn conn, SmPointer, char* previousId) {
    std::free(previousId);
    SmsRegisterClientReply(conn, SmsGenerateClientID(conn));
    // A new client is asked to save at once, without shutdown.
    SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
    Report('R');
    return 1;
}
void OnInteractRequest(SmsConn conn, SmPointer, int) {
    Report('I');
    SmsInteract(conn);
}
void OnInteractDone(SmsConn, SmPointer, Bool cancel) { Report(cancel ? 'C' : 'A'); }
void OnSaveYourselfDone(SmsConn, SmPointer, Bool ok) { Report(ok ? 'D' : 'F'); }
void OnClose(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    Report('X');
    SmsCleanUp(conn);
    g_client = nullptr;
}
void OnSetProperties(SmsConn, SmPointer, int n, SmProp** props) {
    for (int i = 0; i < n; ++i) {
        if (std::strcmp(props[i]->name, SmRestartStyleHint) == 0 && props[i]->num_vals == 1 &&
            props[i]->vals[0].length == 1 && *static_cast<char*>(props[i]->vals[0].value) == SmRestartNever)
            Report('N');
        SmFreeProperty(props[i]);
    }
    std::free(props);
}

Status OnNewClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**) {
    g_client = conn;
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = OnRegister;
    cb->interact_request.callback = OnInteractRequest;
    cb->interact_done.callback = OnInteractDone;
    cb->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {};
    cb->save_yourself_phase2_request.callback = [](SmsConn, SmPointer) {};
    cb->save_yourself_done.callback = OnSaveYourselfDone;
    cb->close_connection.callback = OnClose;
    cb->set_properties.callback = OnSetProperties;
    cb->delete_properties.callback = [](SmsConn, SmPointer, int n, char** names) {
        for (int i = 0; i < n; ++i) std::free(names[i]);
        std::free(names);
    };
    cb->get_properties.callback = [](SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); };
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

// Runs the manager: writes its address to idFd, takes commands from
// commandFd (E: save with shutdown, K: shutdown cancelled, Z: die).
[[noreturn]] void RunManager(int idFd, int commandFd) {
    char error[256] = "";
    int count = 0;
    IceListenObj* listeners = nullptr;
    // The libraries' own handlers end the process on a lost connection.
    IceSetIOErrorHandler([](IceConn) {});
    IceSetErrorHandler([](IceConn, Bool, int, unsigned long, int, int, IcePointer) {});
    SmsSetErrorHandler([](SmsConn, Bool, int, unsigned long, int, int, SmPointer) {});
    if (!SmsInitialize("qel-test", "1.0", OnNewClient, nullptr, [](char*) -> Bool { return True; },
                       sizeof error, error) ||
        !IceListenForConnections(&count, &listeners, sizeof error, error) || count == 0)
        _exit(2);
    for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], [](char*) -> Bool { return True; });
    char* ids = IceComposeNetworkIdList(count, listeners);
    std::string line = std::string(ids) + "\n";
    (void)!write(idFd, line.data(), line.size());
    close(idFd);
    IceConn ice = nullptr;
    for (;;) {
        std::vector<pollfd> fds;
        for (int i = 0; i < count; ++i) fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        fds.push_back({commandFd, POLLIN, 0});
        if (ice) fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        for (int i = 0; i < count; ++i)
            if (fds[i].revents & POLLIN) {
                IceAcceptStatus status;
                IceConn c = IceAcceptConnection(listeners[i], &status);
                if (!c) continue;
                while (IceConnectionStatus(c) == IceConnectPending)
                    if (IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError) break;
                if (IceConnectionStatus(c) == IceConnectAccepted) ice = c;
            }
        if (fds[count].revents & (POLLIN | POLLHUP)) {
            char cmd;
            if (read(commandFd, &cmd, 1) != 1) _exit(0);
            if (g_client && cmd == 'E') SmsSaveYourself(g_client, SmSaveLocal, True, SmInteractStyleAny, False);
            if (g_client && cmd == 'K') SmsShutdownCancelled(g_client);
            if (g_client && cmd == 'Z') SmsDie(g_client);
            if (ice) IceFlush(ice);
        }
        if (ice && fds.size() > static_cast<std::size_t>(count + 1) && (fds[count + 1].revents & (POLLIN | POLLHUP))) {
            if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) {
                IceCloseConnection(ice);
                ice = nullptr;
                if (g_client) Report('X');
                g_client = nullptr;
            }
        }
    }
}

// ---- The test -------------------------------------------------------------------------

class X11Session : public ::testing::Test {
protected:
    void SetUp() override {
        QEL_NEED_SERVER(s, x11test::ServerWithWm);
        inherited = HandedDown();
        int ids[2], commands[2], reports[2];
        ASSERT_EQ(pipe(ids), 0);
        ASSERT_EQ(pipe(commands), 0);
        ASSERT_EQ(pipe(reports), 0);
        manager = fork();
        ASSERT_GE(manager, 0);
        if (manager == 0) {
            close(ids[0]);
            close(commands[1]);
            close(reports[0]);
            g_report = reports[1];
            RunManager(ids[1], commands[0]);
        }
        close(ids[1]);
        close(commands[0]);
        close(reports[1]);
        command = commands[1];
        report = reports[0];
        fcntl(report, F_SETFL, fcntl(report, F_GETFL) | O_NONBLOCK);
        std::string address;
        char c;
        pollfd p{ids[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(ids[0], &c, 1) == 1 && c != '\n') address += c;
        close(ids[0]);
        ASSERT_FALSE(address.empty()) << "the session manager did not start";
        setenv("SESSION_MANAGER", address.c_str(), 1);
        auto made = CreateX11Backend(s->display.c_str());
        unsetenv("SESSION_MANAGER");
        ASSERT_NE(made, nullptr);
        b.reset(static_cast<X11Backend*>(made.release()));
    }
    void TearDown() override {
        if (installed) {
            qel::user::ResetForTests();
            qel::SetCurrentBackend(nullptr);
        }
        b.reset();
        if (command >= 0) close(command);
        if (report >= 0) close(report);
        if (manager > 0) x11test::Stop(manager);
    }
    void Send(char c) { ASSERT_EQ(write(command, &c, 1), 1); }
    // Pumps the backend until the manager has reported want (after what came before);
    // any EndSession event on the way is counted.
    bool Heard(const std::string& want, int ms = 20000) {
        DWORD end = Ticks() + static_cast<DWORD>(ms);
        while (heard.find(want) == std::string::npos) {
            if (static_cast<std::int32_t>(end - Ticks()) <= 0) return false;
            BackendEvent ev;
            if (b->WaitEvent(ev, Ticks() + 20) && ev.kind == Kind::EndSession) ++endSessions;
            char buf[16];
            ssize_t n;
            while ((n = read(report, buf, sizeof buf)) > 0) heard.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }
    bool EndSessionArrives() {
        DWORD end = Ticks() + 20000;
        while (endSessions == 0) {
            if (static_cast<std::int32_t>(end - Ticks()) <= 0) return false;
            BackendEvent ev;
            if (b->WaitEvent(ev, end) && ev.kind == Kind::EndSession) ++endSessions;
        }
        --endSessions;
        return true;
    }

    // Reads what the manager has reported so far.
    void ReadReports() {
        char buf[16];
        ssize_t n;
        while ((n = read(report, buf, sizeof buf)) > 0) heard.append(buf, static_cast<std::size_t>(n));
    }

    // The descriptors a started program would get: those without close-on-exec.
    static std::vector<int> HandedDown() {
        std::vector<int> v;
        for (int fd = 3; fd < 1024; ++fd) {
            int flags = fcntl(fd, F_GETFD);
            if (flags >= 0 && !(flags & FD_CLOEXEC)) v.push_back(fd);
        }
        return v;
    }

    int manager = 0, command = -1, report = -1;
    std::vector<int> inherited;  // handed down to the test already
    bool installed = false;
    std::unique_ptr<X11Backend> b;
    std::string heard;
    int endSessions = 0;
};

TEST_F(X11Session, TheBackendsConnectionsAreClosedOnExec) {
    // The display's and the session manager's connections are the
    // backend's; a program it starts must hold neither.
    BackendWindow w = b->CreateWindow(TopLevelDesc{RECT{10, 10, 110, 60}, "Editor"});
    b->ShowWindow(w, true);
    ASSERT_TRUE(Heard("R"));  // the session manager has the client
    std::vector<int> allowed = inherited;
    allowed.push_back(command);
    allowed.push_back(report);
    std::sort(allowed.begin(), allowed.end());
    EXPECT_EQ(HandedDown(), allowed);
}

TEST_F(X11Session, TheProgramIsAskedAndItsAnswerGoesBack) {
    BackendWindow w = b->CreateWindow(TopLevelDesc{RECT{10, 10, 110, 60}, "Editor"});
    b->ShowWindow(w, true);
    // Registered, never to be restarted, and the first save (no shutdown) done at once.
    ASSERT_TRUE(Heard("R"));
    EXPECT_TRUE(Heard("N"));
    EXPECT_TRUE(Heard("D"));
    EXPECT_EQ(endSessions, 0);

    // A shutdown: the client asks to interact, the program is asked, it refuses.
    heard.clear();
    Send('E');
    ASSERT_TRUE(Heard("I"));
    ASSERT_TRUE(EndSessionArrives());
    b->SessionEndAnswered(false);
    EXPECT_TRUE(Heard("CD"));
    Send('K');

    // Asked again, it agrees by closing its last window.
    heard.clear();
    Send('E');
    ASSERT_TRUE(EndSessionArrives());
    b->DestroyWindow(w);
    EXPECT_TRUE(Heard("AD"));

    // The session ends without asking (no interaction allowed): the program is asked now.
    BackendWindow again = b->CreateWindow(TopLevelDesc{RECT{10, 10, 110, 60}, "Again"});
    b->ShowWindow(again, true);
    Send('Z');
    EXPECT_TRUE(EndSessionArrives());
    heard.clear();
    b.reset();
    char buf[16];
    pollfd p{report, POLLIN, 0};
    while (heard.find('X') == std::string::npos && poll(&p, 1, 20000) > 0) {
        ssize_t n = read(report, buf, sizeof buf);
        if (n <= 0) break;
        heard.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_NE(heard.find('X'), std::string::npos);  // the client said goodbye
}

bool g_agree = true;
LONG SessionProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (msg == WM_QUERYENDSESSION) return g_agree ? 1 : 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class X11SessionProgram : public X11Session {
protected:
    // The backend under the window layer, with one program window.
    void Install() {
        X11Backend* x = b.get();
        qel::gdi::SetDisplay(x->ScreenWidth(), x->ScreenHeight(), x->TrueColor());
        qel::SetCurrentBackend(std::move(b));
        installed = true;
        WNDCLASS wc{};
        wc.lpfnWndProc = SessionProc;
        wc.hInstance = 1;
        wc.hbrBackground = COLOR_WINDOW + 1;
        wc.lpszClassName = "XSession";
        ASSERT_TRUE(RegisterClass(&wc));
        h = CreateWindow("XSession", "Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 100, 0, 0, 1,
                         nullptr);
        SetTimer(h, 1, 50, nullptr);  // keeps the loop below turning
    }
    bool PumpUntil(const std::function<bool()>& cond) {
        return ::qel::x11test::PumpMessagesUntil(cond, 20000, [this] { ReadReports(); });
    }
    bool HeardNow(const std::string& want) { return heard.find(want) != std::string::npos; }
    // The program has nothing left to wait for: only the manager's word.
    bool HeardAfterTheProgram(const std::string& want) {
        pollfd p{report, POLLIN, 0};
        while (!HeardNow(want) && poll(&p, 1, 20000) > 0) {
            std::size_t before = heard.size();
            ReadReports();
            if (heard.size() == before) break;  // the manager has gone
        }
        return HeardNow(want);
    }
    HWND h = 0;
};

TEST_F(X11SessionProgram, AProgramThatRefusesKeepsTheSessionGoing) {
    // WM_QUERYENDSESSION answered no: the manager hears the shutdown
    // cancelled, the program goes on, and a later shutdown asks it again.
    Install();
    ASSERT_TRUE(PumpUntil([&] { return HeardNow("D"); }));  // registered, first save
    heard.clear();
    g_agree = false;
    Send('E');
    ASSERT_TRUE(PumpUntil([&] { return HeardNow("CD"); })) << heard;
    EXPECT_TRUE(IsWindow(h));
    Send('K');
    heard.clear();
    g_agree = true;
    Send('E');
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
    EXPECT_TRUE(HeardAfterTheProgram("AD")) << heard;
}

TEST_F(X11SessionProgram, AProgramThatAgreesEndsWithTheSession) {
    // Through the window layer: WM_QUERYENDSESSION answered yes, the
    // windows go, and the manager hears that the program agreed.
    Install();
    ASSERT_TRUE(PumpUntil([&] { return HeardNow("D"); }));  // registered, first save
    heard.clear();
    g_agree = true;
    Send('E');
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
    EXPECT_TRUE(HeardAfterTheProgram("AD")) << heard;
}

}  // namespace
}  // namespace qel::x11
