// xprobe: measures one X client from outside, the same way for every
// program, for tools/bench.sh. It starts the program itself and watches the
// whole screen through the DAMAGE extension, so "painted" means the last
// pixel any client changed on the screen, window manager's frame included.
//
//   xprobe start [options] -- CMD...   ms to the first map and to the last
//                                      paint of start-up, peak RSS in KB
//   xprobe keys  [options] -- CMD...   per key: ms from the key (press and
//                                      release through XTEST) to its last paint
//   xprobe idle  [options] -- CMD...   wake-ups and CPU ms per second while idle
//
// Options: --stdin FILE (the program's standard input), --quiet MS (how long
// the screen must stay still to count as done, 300), --timeout MS (10000),
// --keys K1,K2,... and --rounds N (keys), --seconds N (idle, 10) after
// --settle MS (1500: a clock's first tick, a lazy set-up).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Options {
    std::string mode;
    std::string stdinFile;
    double quietMs = 300, timeoutMs = 10000;
    std::vector<std::string> keys;
    int rounds = 5;
    double seconds = 10;
    double settleMs = 1500;
    std::vector<char*> argv;
};

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: xprobe start|keys|idle [--stdin FILE] [--quiet MS] [--timeout MS]\n"
                 "              [--keys K1,K2] [--rounds N] [--seconds N] [--settle MS]\n"
                 "              -- CMD [ARGS...]\n");
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    if (argc < 2) Usage();
    o.mode = argv[1];
    int i = 2;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage();
            return argv[++i];
        };
        if (a == "--") {
            ++i;
            break;
        } else if (a == "--stdin") {
            o.stdinFile = value();
        } else if (a == "--quiet") {
            o.quietMs = std::atof(value().c_str());
        } else if (a == "--timeout") {
            o.timeoutMs = std::atof(value().c_str());
        } else if (a == "--rounds") {
            o.rounds = std::max(1, std::atoi(value().c_str()));
        } else if (a == "--settle") {
            o.settleMs = std::atof(value().c_str());
        } else if (a == "--seconds") {
            o.seconds = std::atof(value().c_str());
        } else if (a == "--keys") {
            std::stringstream ss(value());
            for (std::string k; std::getline(ss, k, ',');)
                if (!k.empty()) o.keys.push_back(k);
        } else {
            Usage();
        }
    }
    for (; i < argc; ++i) o.argv.push_back(argv[i]);
    if (o.argv.empty() || (o.mode != "start" && o.mode != "keys" && o.mode != "idle")) Usage();
    o.argv.push_back(nullptr);
    return o;
}

class Probe {
public:
    explicit Probe(const Options& o) : o_(o) {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) {
            std::fprintf(stderr, "xprobe: cannot open the display\n");
            std::exit(2);
        }
        int error;
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &error)) {
            std::fprintf(stderr, "xprobe: the server has no DAMAGE extension\n");
            std::exit(2);
        }
        root_ = DefaultRootWindow(dpy_);
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
        damage_ = XDamageCreate(dpy_, root_, XDamageReportRawRectangles);
        XSync(dpy_, False);
        Drain(0);  // whatever was on the way before the program
    }
    ~Probe() {
        if (pid_ > 0) Stop();
        XDamageDestroy(dpy_, damage_);
        XCloseDisplay(dpy_);
    }

    void Start() {
        started_ = NowMs();
        pid_ = fork();
        if (pid_ == 0) {
            if (!o_.stdinFile.empty()) {
                int fd = open(o_.stdinFile.c_str(), O_RDONLY);
                if (fd >= 0) dup2(fd, 0);
            }
            execvp(o_.argv[0], o_.argv.data());
            std::perror(o_.argv[0]);
            _exit(127);
        }
    }

    // Handles events until the screen has been still for quietMs after the
    // program's first window, or the timeout.
    bool WaitPainted() {
        double deadline = started_ + o_.timeoutMs;
        while (NowMs() < deadline) {
            double wait = deadline - NowMs();
            if (lastDamage_ > 0 && mapped_ > 0) {
                double quietLeft = lastDamage_ + o_.quietMs - NowMs();
                if (quietLeft <= 0) return true;
                wait = std::min(wait, quietLeft);
            }
            Drain(wait);
        }
        return false;
    }

    // A key pressed and released now: ms to its last paint (-1: nothing changed).
    double Key(const std::string& name) {
        KeySym ks = XStringToKeysym(name.c_str());
        KeyCode kc = ks == NoSymbol ? 0 : XKeysymToKeycode(dpy_, ks);
        if (!kc) {
            std::fprintf(stderr, "xprobe: no key %s\n", name.c_str());
            std::exit(2);
        }
        Drain(0);
        lastDamage_ = 0;
        double pressed = NowMs();
        XTestFakeKeyEvent(dpy_, kc, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, kc, False, CurrentTime);
        XFlush(dpy_);
        double deadline = pressed + o_.timeoutMs;
        while (NowMs() < deadline) {
            double wait = deadline - NowMs();
            if (lastDamage_ > 0) {
                double quietLeft = lastDamage_ + o_.quietMs - NowMs();
                if (quietLeft <= 0) break;
                wait = std::min(wait, quietLeft);
            }
            Drain(wait);
        }
        return lastDamage_ > 0 ? lastDamage_ - pressed : -1;
    }

    // Stops the program and answers its peak RSS in KB.
    long Stop() {
        if (pid_ <= 0) return 0;
        kill(pid_, SIGTERM);
        int status;
        rusage ru{};
        double deadline = NowMs() + 3000;
        for (;;) {
            pid_t r = wait4(pid_, &status, WNOHANG, &ru);
            if (r == pid_) break;
            if (NowMs() > deadline) {
                kill(pid_, SIGKILL);
                wait4(pid_, &status, 0, &ru);
                break;
            }
            Drain(10);  // the program may still talk to the server on its way out
        }
        pid_ = -1;
        return ru.ru_maxrss;
    }

    pid_t pid() const { return pid_; }
    double mapped() const { return mapped_ > 0 ? mapped_ - started_ : -1; }
    double painted() const { return lastDamage_ > 0 ? lastDamage_ - started_ : -1; }

private:
    // Reads events for up to waitMs (0: only those already there).
    void Drain(double waitMs) {
        XFlush(dpy_);
        if (!XPending(dpy_) && waitMs > 0) {
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, static_cast<int>(waitMs + 0.999));
        }
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            double t = NowMs();
            if (e.type == damageEvent_ + XDamageNotify) {
                if (pid_ > 0 && firstWindow_) lastDamage_ = t;
            } else if (e.type == CreateNotify && pid_ > 0 && !firstWindow_) {
                firstWindow_ = e.xcreatewindow.window;
            } else if (e.type == MapNotify && firstWindow_ && mapped_ == 0) {
                mapped_ = t;
            }
        }
    }

    const Options& o_;
    Display* dpy_;
    Window root_;
    int damageEvent_ = 0;
    Damage damage_;
    pid_t pid_ = -1;
    double started_ = 0, mapped_ = 0, lastDamage_ = 0;
    Window firstWindow_ = 0;
};

struct ProcSample {
    long long cpuNs = 0;
    long long switches = 0;
};

ProcSample Sample(pid_t pid) {
    ProcSample s;
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    sched >> s.cpuNs;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // Each sleep is one voluntary switch; being preempted is no wake-up.
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            s.switches += std::atoll(line.substr(line.find(':') + 1).c_str());
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    Options o = Parse(argc, argv);
    signal(SIGPIPE, SIG_IGN);
    Probe probe(o);
    probe.Start();
    bool painted = probe.WaitPainted();
    if (!painted && probe.painted() < 0) {
        std::fprintf(stderr, "xprobe: %s showed nothing\n", o.argv[0]);
        probe.Stop();
        return 1;
    }
    if (o.mode == "start") {
        double mapped = probe.mapped(), shown = probe.painted();
        long rss = probe.Stop();
        std::printf("mapped_ms %.2f painted_ms %.2f rss_kb %ld\n", mapped, shown, rss);
        return 0;
    }
    if (o.mode == "keys") {
        std::vector<std::vector<double>> times(o.keys.size());
        for (int r = 0; r < o.rounds; ++r)
            for (std::size_t k = 0; k < o.keys.size(); ++k) times[k].push_back(probe.Key(o.keys[k]));
        long rss = probe.Stop();
        for (std::size_t k = 0; k < o.keys.size(); ++k) {
            auto v = times[k];
            std::sort(v.begin(), v.end());
            std::printf("key %s median_ms %.2f min_ms %.2f\n", o.keys[k].c_str(), v[v.size() / 2], v.front());
        }
        std::printf("rss_kb %ld\n", rss);
        return 0;
    }
    // idle: settle first, then count.
    usleep(static_cast<useconds_t>(o.settleMs * 1000));
    ProcSample a = Sample(probe.pid());
    double t0 = NowMs();
    usleep(static_cast<useconds_t>(o.seconds * 1e6));
    ProcSample b = Sample(probe.pid());
    double secs = (NowMs() - t0) / 1000;
    probe.Stop();
    std::printf("wakeups_per_s %.2f cpu_ms_per_s %.3f\n", (b.switches - a.switches) / secs,
                (b.cpuNs - a.cpuNs) / 1e6 / secs);
    return 0;
}
