/*
 * Starts, shares and ends the X servers and helper programs that X11 tests run against. The server
 * with a window manager and the bare one each start on first request; a process-wide holder keeps
 * them, and a failed start is remembered with its reason, not repeated. Children are forked, have
 * their standard streams redirected and exec the program with DISPLAY pointing at the chosen
 * server. A server is handed out only after it has named its display and, where wanted, openbox
 * has mapped a probe window.
 */
#include "tests/platform/backends/x11/x11_test_env.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qel::x11test {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as waiting for ever.
int Remaining(Clock::time_point end) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

// For a forked child only: it ends in exec or in exit code 127. args needs at least the program's
// name.
void ExecWithDisplay(const std::string& display, const std::vector<std::string>& args) {
    // The servers and helpers go with the test even when it dies without its
    // exit handlers (a sanitizer's abort, a time-out's kill).
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died between the two calls no signal will come, but the parent id has changed.
    if (getppid() != parent) _exit(127);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void Quiet() {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // A descriptor of 0 to 2 is itself one of the standard streams and must stay open.
        if (null > 2) close(null);
    }
}

// Xvfb picks a free display number and writes it to the pipe with a newline: "99\n" becomes ":99".
// On failure s stays untouched.
bool StartXvfb(Server& s, std::string* reason) {
    int fds[2];
    if (pipe(fds) != 0) {
        *reason = "pipe failed";
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Quiet();
        std::string fd = std::to_string(fds[1]);
        // With -noreset the server does not reset when its last client leaves, so it can serve one
        // test after another.
        ExecWithDisplay("", {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten",
                             "tcp", "-noreset"});
    }
    // While the parent held this end, an Xvfb that died would not show as end of file, only as the
    // time-out.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        *reason = "fork failed";
        return false;
    }
    std::string number;
    auto end = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, Remaining(end)) <= 0) break;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        Stop(pid);
        *reason = "Xvfb did not start (is it installed?)";
        return false;
    }
    s.display = ":" + number;
    s.xvfbPid = pid;
    return true;
}

// Waits until a window manager owns the screen: _NET_SUPPORTING_WM_CHECK set.
bool WaitForWm(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, PropertyChangeMask);
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    auto end = Clock::now() + std::chrono::seconds(20);
    bool ok = false;
    while (!ok && Remaining(end) > 0) {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        // An absent property also gives Success, but with n at 0.
        if (XGetWindowProperty(d, root, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                               &data) == Success &&
            n == 1)
            ok = true;
        if (data) XFree(data);
        if (ok) break;
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, Remaining(end));
    }
    // The check window comes early in openbox's start; a managed window
    // mapped is the sign that it has begun to handle requests.
    if (ok) {
        ok = false;
        Window probe = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(d, probe, StructureNotifyMask);
        while (!ok && Remaining(end) > 0) {
            // Once maps are redirected, MapNotify comes only when the window manager has acted.
            // The request is repeated every 300 ms, within the 20 seconds shared with the wait
            // above.
            XMapWindow(d, probe);
            XFlush(d);
            auto retry = Clock::now() + std::chrono::milliseconds(300);
            while (!ok && Remaining(retry) > 0) {
                while (XPending(d)) {
                    XEvent e;
                    XNextEvent(d, &e);
                    if (e.type == MapNotify && e.xmap.window == probe) ok = true;
                }
                if (ok) break;
                pollfd p{ConnectionNumber(d), POLLIN, 0};
                poll(&p, 1, Remaining(retry));
            }
        }
        XDestroyWindow(d, probe);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return ok;
}

struct Servers {
    std::unique_ptr<Server> wm, bare;
    std::string wmWhy, bareWhy;
    // Tried with a null pointer means the start failed and the reason string says why.
    bool wmTried = false, bareTried = false;
    pid_t owner = getpid();
    ~Servers() {
        // A child forked by a test that ends through exit() leaves them alone.
        if (getpid() != owner) return;
        // The window manager is stopped before the server it is connected to.
        for (Server* s : {wm.get(), bare.get()}) {
            if (!s) continue;
            if (s->wmPid) Stop(s->wmPid);
            if (s->xvfbPid) Stop(s->xvfbPid);
        }
    }
};

Servers& All() {
    static Servers s;
    return s;
}

}  // namespace

// The holder keeps ownership of the result. Null means failure, and only then is reason written.
const Server* ServerWithWm(std::string* reason) {
    Servers& all = All();
    if (!all.wmTried) {
        all.wmTried = true;
        auto s = std::make_unique<Server>();
        if (StartXvfb(*s, &all.wmWhy)) {
            std::string display = s->display;
            pid_t pid = fork();
            if (pid == 0) {
                Quiet();
                ExecWithDisplay(display, {"openbox", "--sm-disable"});
            }
            s->wmPid = pid > 0 ? pid : 0;
            // An openbox that cannot be run is noticed only when the 20 seconds are over.
            if (pid > 0 && WaitForWm(display)) {
                all.wm = std::move(s);
            } else {
                all.wmWhy = "openbox did not start";
                // This server never reaches the holder, whose destructor would otherwise stop both
                // processes.
                if (s->wmPid) Stop(s->wmPid);
                Stop(s->xvfbPid);
            }
        }
    }
    if (!all.wm) *reason = all.wmWhy;
    return all.wm.get();
}

const Server* BareServer(std::string* reason) {
    Servers& all = All();
    if (!all.bareTried) {
        all.bareTried = true;
        auto s = std::make_unique<Server>();
        if (StartXvfb(*s, &all.bareWhy)) all.bare = std::move(s);
    }
    if (!all.bare) *reason = all.bareWhy;
    return all.bare.get();
}

// Gives the exit code, or -1 when the pipe fails or a signal ended the program.
int Run(const Server& s, const std::vector<std::string>& args, std::string* out) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(fds[1], 1);
        dup2(null, 2);
        ExecWithDisplay(s.display, args);
    }
    // Otherwise the read loop would never see end of file.
    close(fds[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting only after the output is drained keeps a program that fills the pipe from blocking
    // for ever.
    waitpid(pid, &status, 0);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns without waiting; a failed exec shows only as the child's exit code 127. The caller
// passes the pid to Stop, which also reaps it.
int Spawn(const Server& s, const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        Quiet();
        ExecWithDisplay(s.display, args);
    }
    return pid;
}

void Stop(int pid) {
    // kill would take 0 or a negative pid as a process group or as every process it may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    auto end = Clock::now() + std::chrono::seconds(5);
    // A result of -1, for a child already reaped, ends the loop too.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Remaining(end) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        usleep(10000);
    }
}

}  // namespace qel::x11test
