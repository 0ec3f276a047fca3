#include "platform/dos/cmdline.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/paths.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qel::dos;
using namespace qel::dos::detail;

namespace {

// Started programs are reaped by pid from the SIGCHLD handler, so that no
// other child of the process (one somebody waits for) is taken away.
constexpr int kSlots = 1024;
std::atomic<pid_t> gChildren[kSlots];
struct sigaction gPrevious {};
bool gInstalled = false;

void Sweep() {
    for (auto& slot : gChildren) {
        pid_t pid = slot.load();
        if (pid <= 0) continue;
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) slot.compare_exchange_strong(pid, 0);
    }
}

void OnChild(int sig, siginfo_t* info, void* ctx) {
    int saved = errno;
    Sweep();
    errno = saved;
    if (gPrevious.sa_flags & SA_SIGINFO) {
        if (gPrevious.sa_sigaction) gPrevious.sa_sigaction(sig, info, ctx);
    } else if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN &&
               gPrevious.sa_handler) {
        gPrevious.sa_handler(sig);
    }
}

void InstallReaper() {
    if (gInstalled) return;
    struct sigaction sa {};
    sa.sa_sigaction = OnChild;
    sa.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGCHLD, &sa, &gPrevious);
    gInstalled = true;
}

bool Track(pid_t pid) {
    for (auto& slot : gChildren) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) return true;
    }
    return false;
}

bool HasExtension(const std::string& full) {
    auto cut = full.rfind('\\');
    return full.find('.', cut == std::string::npos ? 0 : cut) != std::string::npos;
}

bool EndsWith(const std::string& full, const char* ext) {
    return full.size() >= 4 && Upper(full.substr(full.size() - 4)) == ext;
}

struct Program {
    std::string host;
    bool batch = false;
    std::string runDir;      // host directory it runs in ("" the current one)
    std::string parameters;  // a PIF's, before the tail
};

qel::dos::ExecFailure gLastFailure;

WORD Fail(WORD err, std::string host, std::string reason) {
    gLastFailure = {err, std::move(host), std::move(reason)};
    return err;
}

WORD Locate(LPCSTR program, Program& out, bool viaPif = false);

// A PIF found: the program it names, with its parameters and directory.
WORD LocatePif(const Resolved& found, Program& out) {
    PifInfo pif;
    std::string why;
    if (WORD err = ReadPif(found.host, pif, why)) return Fail(err, found.host, "not a usable PIF: " + why);
    if (WORD err = Locate(pif.program.c_str(), out, true)) {
        gLastFailure.reason = "the program of PIF " + found.host + ": " + gLastFailure.reason;
        return err;
    }
    if (!pif.directory.empty()) {
        Resolved dir;
        const WORD err = Resolve(pif.directory, dir);
        if (err || !dir.exists || !(HostAttributes(dir.host) & FA_DIREC))
            return Fail(err ? err : DOSERR_PATH_NOT_FOUND, dir.host,
                        "the directory of PIF " + found.host + " (" + pif.directory + ") is not there");
        out.runDir = dir.host;
    }
    out.parameters = pif.parameters;
    return 0;
}

WORD Locate(LPCSTR program, Program& out, bool viaPif) {
    if (!program || !*program) return Fail(DOSERR_FILE_NOT_FOUND, "", "no program name");
    Resolved r;
    if (WORD err = Resolve(program, r)) return Fail(err, "", qel::dos::ErrorText(err));
    std::string base = program;
    Resolved found = r;
    bool triedExtensions = false;
    if (!r.exists && !HasExtension(r.full)) {
        triedExtensions = true;
        for (const char* ext : {".COM", ".EXE", ".BAT"}) {
            Resolved t;
            if (Resolve(base + ext, t) == 0 && t.exists) {
                found = t;
                break;
            }
        }
    }
    if (!found.exists) {
        const WORD err = found.parentExists ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
        return Fail(err, found.host,
                    std::string(found.parentExists ? "not found" : "its directory is not there") +
                        (triedExtensions ? " (also tried .COM, .EXE and .BAT)" : ""));
    }
    struct stat st {};
    if (::stat(found.host.c_str(), &st) != 0) {
        const int e = errno;
        return Fail(ErrnoToDos(e, found.drive), found.host, std::strerror(e));
    }
    if (S_ISDIR(st.st_mode)) return Fail(DOSERR_ACCESS_DENIED, found.host, "is a directory");
    if (EndsWith(found.full, ".PIF")) {
        if (viaPif) return Fail(DOSERR_INVALID_FORMAT, found.host, "a PIF cannot start another PIF");
        return LocatePif(found, out);
    }
    out.host = found.host;
    out.batch = EndsWith(found.full, ".BAT");
    if (!out.batch && ::access(found.host.c_str(), X_OK) != 0)
        return Fail(DOSERR_ACCESS_DENIED, found.host, "not executable");
    return 0;
}

// How a program is started besides what it is.
struct SpawnMode {
    std::optional<WORD> show;  // passed on as QEL_CMDSHOW
    // In this program's process group, on its terminal, with SIGINT and
    // SIGQUIT at their defaults (a program run in the foreground);
    // otherwise in a group of its own.
    bool foreground = false;
    // The tail's words as written (a DOS program's own arguments), not
    // turned into host names.
    bool dosWords = false;
    // A pipe's end the program may write why it started nothing to, named
    // to it by QEL_NOTSTARTED_FD; -1 none.
    int notStartedFd = -1;
};

// Spawns without a shell; the working directory is the DOS current one.
WORD Spawn(const Program& prog, LPCSTR tail, pid_t& pid, const SpawnMode& mode = {}) {
    std::string cwd = prog.runDir;
    if (cwd.empty()) {
        Table& t = table();
        std::string dos = JoinDos(t.current, {}) + t.drives[t.current].drive.currentDir;
        Resolved r;
        if (Resolve(dos, r) == 0 && r.exists) cwd = r.host;
    }
    std::string text = prog.parameters;
    if (tail && *tail) text += (text.empty() ? "" : " ") + std::string(tail);

    std::vector<std::string> args;
    if (prog.batch) args.push_back("/bin/sh");
    args.push_back(prog.host);
    // File names in the tail as seen from where the program runs.
    for (auto& a : mode.dosWords ? qel::dos::SplitCommandTail(text) : qel::dos::HostArguments(text, cwd))
        args.push_back(std::move(a));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    if (mode.foreground) {
        // On our terminal: a Ctrl+C there is for it.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    } else {
        // Its own process group: a Ctrl+C meant for us does not end it.
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    }
    const char* path = prog.batch ? "/bin/sh" : prog.host.c_str();
    std::vector<char*> env = ChildEnvironment();
    // The show value reaches a program of this platform as its nCmdShow.
    std::string cmdShow;
    if (mode.show && *mode.show <= 9) {
        cmdShow = "QEL_CMDSHOW=" + std::to_string(*mode.show);
        env.insert(env.end() - 1, cmdShow.data());
    }
    std::string notStarted;
    if (mode.notStartedFd >= 0) {
        notStarted = std::string(DOS_NOTSTARTED_FD_VAR) + "=" + std::to_string(mode.notStartedFd);
        env.insert(env.end() - 1, notStarted.data());
    }
    int rc = posix_spawn(&pid, path, &actions, &attr, argv.data(), env.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) return 0;
    return Fail(rc == ENOENT ? DOSERR_FILE_NOT_FOUND : ErrnoToDos(rc, -1), prog.host,
                std::string("cannot be started: ") + std::strerror(rc));
}

// A name without drive or directory is looked for in the current
// directory, then in each directory of the DOS PATH, as the command
// interpreter and the exec with path search do.
WORD LocateAlongPath(LPCSTR program, Program& out) {
    const WORD first = Locate(program, out);
    if (first != DOSERR_FILE_NOT_FOUND || !program) return first;
    const std::string name = program;
    if (name.find_first_of(":\\/") != std::string::npos) return first;
    const qel::dos::ExecFailure here = gLastFailure;
    LPCSTR path = DosGetEnv("PATH");
    std::string dirs = path ? path : "";
    std::size_t i = 0;
    while (i <= dirs.size()) {
        std::size_t j = dirs.find(';', i);
        if (j == std::string::npos) j = dirs.size();
        std::string dir = dirs.substr(i, j - i);
        i = j + 1;
        if (dir.empty()) continue;
        if (dir.back() != '\\') dir += '\\';
        if (Locate((dir + name).c_str(), out) == 0) return 0;
    }
    gLastFailure = here;
    gLastFailure.reason += " (nor along the PATH)";
    return first;
}

WORD WaitForChild(pid_t pid, int* exitCode) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return DOSERR_GENERAL_FAILURE;
    }
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return 0;
}

// A program on this program's terminal, waited for: meanwhile a Ctrl+C
// there is the program's alone (ours ignores it, as a command
// interpreter's does), and the console has given the terminal up.
WORD RunInForeground(const Program& prog, LPCSTR tail, bool dosWords, int* exitCode, std::string* why = nullptr) {
    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // The program's word on why it started nothing comes back through a
    // pipe, so that its starter can say it after its own message.
    int reason[2] = {-1, -1};
    if (why && ::pipe2(reason, O_CLOEXEC) == 0) ::fcntl(reason[1], F_SETFD, 0);
    ForegroundChild(true);
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);
    pid_t pid = 0;
    SpawnMode mode;
    mode.foreground = true;
    mode.dosWords = dosWords;
    mode.notStartedFd = reason[1];
    WORD err = Spawn(prog, tail, pid, mode);
    if (reason[1] >= 0) ::close(reason[1]);
    if (!err) err = WaitForChild(pid, exitCode);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ForegroundChild(false);
    if (reason[0] >= 0) {
        // Whatever is there; a process it left behind cannot hold us up.
        ::fcntl(reason[0], F_SETFL, O_NONBLOCK);
        char buf[1024];
        ssize_t n;
        while (why->size() < 4096 && (n = ::read(reason[0], buf, sizeof buf)) > 0) why->append(buf, static_cast<std::size_t>(n));
        while (!why->empty() && (why->back() == '\n' || why->back() == '\r')) why->pop_back();
        ::close(reason[0]);
    }
    return err;
}

}  // namespace

namespace qel::dos {

std::vector<std::string> SplitCommandTail(const std::string& tail) {
    std::vector<std::string> out;
    std::string cur;
    bool in = false, quoted = false;
    for (char c : tail) {
        if (c == '"') {
            quoted = !quoted;
            in = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (in) out.push_back(cur);
            cur.clear();
            in = false;
        } else {
            cur += c;
            in = true;
        }
    }
    if (in) out.push_back(cur);
    return out;
}

const ExecFailure& LastExecFailure() { return gLastFailure; }

}  // namespace qel::dos

WORD DosExec(LPCSTR program, LPCSTR tail, WORD show) {
    gLastFailure = {};
    Program prog;
    if (WORD err = Locate(program, prog)) return err;
    InstallReaper();
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    pid_t pid = 0;
    WORD err = Spawn(prog, tail, pid, SpawnMode{show});
    if (!err) Track(pid);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    Sweep();  // in case the table was full, or the signal came before Track
    if (err) return err;
    ProgramStarted(static_cast<int>(pid), show);
    return 0;
}

WORD DosExecWait(LPCSTR program, LPCSTR tail, int* exitCode) {
    gLastFailure = {};
    Program prog;
    if (WORD err = Locate(program, prog)) return err;
    pid_t pid = 0;
    if (WORD err = Spawn(prog, tail, pid)) return err;
    return WaitForChild(pid, exitCode);
}

WORD DosExecReplace(LPCSTR program, LPCSTR tail) {
    gLastFailure = {};
    Program prog;
    if (WORD err = LocateAlongPath(program, prog)) return err;
    int status = 0;
    std::string why;
    if (WORD err = RunInForeground(prog, tail, false, &status, &why)) return err;
    if (status == DOS_EXIT_NOTSTARTED)
        return Fail(DOSERR_INVALID_FORMAT, prog.host, why.empty() ? prog.host + " could not start what it was started for" : why);
    std::fflush(nullptr);
    std::exit(status);
}

WORD DosCommand(LPCSTR command, int* exitCode) {
    gLastFailure = {};
    // The program is the first word (double quotes may hold blanks); the
    // rest is its tail, passed as written.
    std::string text = command ? command : "";
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return Fail(DOSERR_FILE_NOT_FOUND, "", "no command");
    std::string name;
    if (text[i] == '"') {
        const std::size_t close = text.find('"', i + 1);
        name = text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        i = close == std::string::npos ? text.size() : close + 1;
    } else {
        const std::size_t end = text.find_first_of(" \t", i);
        name = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? text.size() : end;
    }
    const std::string tail = text.substr(i);
    Program prog;
    if (WORD err = LocateAlongPath(name.c_str(), prog)) return err;
    return RunInForeground(prog, tail.c_str(), true, exitCode);
}
