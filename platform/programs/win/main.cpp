// WIN.COM: the window system started for a program, as `WIN PROGRAM`
// started it in the period. The DOS faces of the programs run it (the
// starters of CORVANE and TESSMAR, SETUP's installer), found first on the
// DOS PATH in the platform's program directory.
//
// With a display, PROGRAM takes WIN.COM's place on it, asked for its
// window face. Without one, a session of the window system where the host
// can have one: an X server through xinit, whose first program is the
// MS-DOS Executive, which starts PROGRAM beside it; the session lasts as
// long as the Executive. Otherwise a line on standard error says why, and
// WIN.COM ends with DOS_EXIT_NOTSTARTED, so that its starter says its own
// word.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backends/x11/x11_backend.h"
#include "platform/dos/cmdline.h"
#include "platform/dos/dos.h"
#include "platform/dos/paths.h"
#include "platform/entry/usage.h"
#include "platform/kernel/hostpath.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"

extern char** environ;

namespace {

constexpr const char* kName = "WIN.COM";
// Set in the session's first program (this one again, started by xinit):
// the file that tells the WIN.COM that ran xinit that the session began.
constexpr const char* kSessionMark = "QEL_WIN_SESSION";
// The mark's name in the private runtime directory, before mkstemp's letters.
constexpr const char* kMarkPrefix = "win-";
constexpr const char* kDefaultServer = "X";

const qel::ProgramUsage kUsage{
    kName,
    "the window system started for a program.",
    "[PROGRAM [ARGUMENT...]]",
    "With a display (DISPLAY), PROGRAM takes WIN.COM's place on it, its window\n"
    "face asked for (QEL_BACKEND=x11; QEL_SCRIPT, the DOS console's script, is\n"
    "not handed on); without PROGRAM, the MS-DOS Executive.\n"
    "Without a display, a session of the window system where the host can have\n"
    "one: xinit starts an X server (WIN.INI [Qel] XServer=, its words the server\n"
    "and its arguments; default X; empty: no session) on the first free display,\n"
    "with the MS-DOS Executive as the session's first program, which starts\n"
    "PROGRAM and its arguments beside it; the session ends with the Executive\n"
    "(its End Session).\n"
    "\n"
    "Exit status: PROGRAM's with a display; 0 once a session has run; 125 when\n"
    "nothing could be started (no display and no session, PROGRAM not found),\n"
    "after a line on standard error that says why: the DOS faces of the\n"
    "programs that run WIN.COM then say their own word.\n"};

// The pipe of the DOS program that started this one, for the word on why
// nothing was started (it says it after its own message); -1: none.
int gNotStartedFd = -1;

// Takes the pipe from the environment, kept from the programs started here.
void TakeNotStartedPipe() {
    const char* v = std::getenv(DOS_NOTSTARTED_FD_VAR);
    if (v && *v) {
        char* end = nullptr;
        const long fd = std::strtol(v, &end, 10);
        struct stat st {};
        if (*end == 0 && fd > 2 && fd < 65536 && ::fstat(static_cast<int>(fd), &st) == 0 && S_ISFIFO(st.st_mode)) {
            gNotStartedFd = static_cast<int>(fd);
            ::fcntl(gNotStartedFd, F_SETFD, FD_CLOEXEC);
        }
    }
    ::unsetenv(DOS_NOTSTARTED_FD_VAR);
}

int NotStarted(const std::string& why) {
    const std::string line = std::string(kName) + ": " + why + "\n";
    if (gNotStartedFd >= 0 && ::write(gNotStartedFd, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
        return DOS_EXIT_NOTSTARTED;
    // On a terminal the starter's "Loading..." line is still open.
    std::fprintf(stderr, "%s%s", isatty(2) ? "\n" : "", line.c_str());
    return DOS_EXIT_NOTSTARTED;
}

// PROGRAM as a host file: a host path as given, else its DOS name, with
// the extensions a DOS start tries.
std::string ProgramFile(const std::string& program) {
    if (qel::IsHostExecutable(program)) return program;
    for (const char* ext : {"", ".COM", ".EXE", ".BAT"}) {
        std::string host;
        WORD wError = 0;
        if (qel::dos::DosToHostPath(program + ext, host, wError, true) && qel::IsHostExecutable(host)) return host;
    }
    return "";
}


std::string SelfFile() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    return buf;
}

std::vector<char*> Pointers(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (std::string& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

struct Setting {
    const char* name;
    std::string value;  // "" takes the name out
};

// Our environment with each NAME=value in place of any NAME there was, or
// without NAME for an empty value.
std::vector<std::string> EnvironmentWith(const std::vector<Setting>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        bool replaced = false;
        for (const Setting& s : settings) {
            const std::size_t n = std::strlen(s.name);
            if (std::strncmp(*e, s.name, n) == 0 && (*e)[n] == '=') replaced = true;
        }
        if (!replaced) env.emplace_back(*e);
    }
    for (const Setting& s : settings)
        if (!s.value.empty()) env.push_back(std::string(s.name) + "=" + s.value);
    return env;
}

// What a program of the window system started here gets: its window face
// asked for, and not the script of the DOS console that ran WIN.COM.
std::vector<std::string> WindowEnvironment() {
    return EnvironmentWith({{"QEL_BACKEND", "x11"}, {"QEL_SCRIPT", ""}, {kSessionMark, ""}});
}

// With a display: PROGRAM in WIN.COM's place, its window face asked for.
int StartOnDisplay(const std::vector<std::string>& args) {
    std::vector<std::string> argv = args;
    if (argv.empty()) {
        const std::string executive = qel::ExecutiveProgram();
        if (executive.empty()) return NotStarted("no PROGRAM, and no MS-DOS Executive to start");
        argv.push_back(executive);
    }
    const std::string file = ProgramFile(argv[0]);
    if (file.empty()) return NotStarted("cannot find " + argv[0]);
    argv[0] = file;
    std::vector<std::string> env = WindowEnvironment();
    std::vector<char*> av = Pointers(argv), ev = Pointers(env);
    ::execve(file.c_str(), av.data(), ev.data());
    return NotStarted("cannot start " + file + ": " + std::strerror(errno));
}

// The first display number no server holds.
int FreeDisplay() {
    for (int n = 0; n < 64; ++n) {
        struct stat st {};
        const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n), lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (::stat(sock.c_str(), &st) != 0 && ::stat(lock.c_str(), &st) != 0) return n;
    }
    return -1;
}

// Without a display: xinit with the server, this program again as the
// session's first program (which hands over to the Executive), and a mark
// that says whether the session began.
int StartSession(const std::vector<std::string>& args) {
    const std::string server = qel::profile::HostString("XServer", kDefaultServer);
    if (server.empty()) return NotStarted("no display, and WIN.INI [Qel] XServer= is empty: no session to start");
    std::vector<std::string> serverWords = qel::dos::SplitCommandTail(server);
    if (serverWords.empty()) return NotStarted("no display, and no X server to start");
    const std::string xinit = qel::FindHostProgram("xinit");
    const std::string serverFile = qel::FindHostProgram(serverWords[0]);
    if (xinit.empty() || serverFile.empty())
        return NotStarted("no display, and no window session to start: " +
                          std::string(xinit.empty() ? "xinit is not installed"
                                                    : "the X server " + serverWords[0] + " is not installed"));
    const std::string executive = qel::ExecutiveProgram();
    if (!qel::IsHostExecutable(executive))
        return NotStarted("no MS-DOS Executive (" + (executive.empty() ? std::string("none") : executive) +
                          ") to start the session with");
    // Not a whole session for a program that is not there.
    if (!args.empty() && ProgramFile(args[0]).empty()) return NotStarted("cannot find " + args[0]);
    // xinit takes "--" for the end of its client's words.
    for (const std::string& a : args)
        if (a == "--") return NotStarted("the argument -- cannot be passed through xinit");
    const int display = FreeDisplay();
    if (display < 0) return NotStarted("no free display number for a session");
    const std::string runtime = qel::PrivateRuntimeDirectory();
    if (runtime.empty()) return NotStarted("no private runtime directory for the session's mark");
    std::string mark = runtime + "/" + kMarkPrefix + "XXXXXX";
    const int fd = ::mkstemp(mark.data());
    if (fd < 0) return NotStarted("cannot make the session's mark in " + runtime);
    ::close(fd);

    std::vector<std::string> argv = {xinit, SelfFile()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--");
    argv.push_back(serverFile);
    argv.push_back(":" + std::to_string(display));
    argv.insert(argv.end(), serverWords.begin() + 1, serverWords.end());
    std::vector<std::string> env = EnvironmentWith({{kSessionMark, mark}});
    std::vector<char*> av = Pointers(argv), ev = Pointers(env);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, xinit.c_str(), nullptr, nullptr, av.data(), ev.data());
    if (rc != 0) {
        ::unlink(mark.c_str());
        return NotStarted("cannot start " + xinit + ": " + std::strerror(rc));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) break;
    struct stat st {};
    const bool began = ::lstat(mark.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    ::unlink(mark.c_str());
    if (!began)
        return NotStarted("the window session did not start (xinit ended with status " +
                          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")");
    return 0;
}

// The mark of a session StartSession began: an empty file of ours that it
// made in the private runtime directory, opened for writing (-1 for
// anything else: the variable comes from the environment, and must not
// lead to some other file of the user's).
int OpenSessionMark(const std::string& mark) {
    const std::string runtime = qel::PrivateRuntimeDirectory();
    const std::string prefix = runtime + "/" + kMarkPrefix;
    if (runtime.empty() || mark.compare(0, prefix.size(), prefix) != 0 ||
        mark.find('/', prefix.size()) != std::string::npos)
        return -1;
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || st.st_nlink != 1 ||
        st.st_size != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The session's first program: the mark made, then the Executive with
// PROGRAM and its arguments to start.
int BeginSession(const std::string& mark, const std::vector<std::string>& args) {
    const int fd = OpenSessionMark(mark);
    if (fd < 0) return NotStarted(std::string(kSessionMark) + " names no session mark of this user's: " + mark);
    const std::string executive = qel::ExecutiveProgram();
    // The Executive reads its arguments as one command line: a word with
    // blanks stays one word in double quotes.
    std::vector<std::string> argv = {executive};
    for (const std::string& a : args)
        argv.push_back(a.find_first_of(" \t") == std::string::npos ? a : "\"" + a + "\"");
    std::vector<std::string> env = WindowEnvironment();
    std::vector<char*> av = Pointers(argv), ev = Pointers(env);
    [[maybe_unused]] ssize_t n = ::write(fd, "1\n", 2);
    ::execve(executive.c_str(), av.data(), ev.data());
    std::fprintf(stderr, "%s: cannot start the MS-DOS Executive %s: %s\n", kName, executive.c_str(),
                 std::strerror(errno));
    [[maybe_unused]] const int undone = ::ftruncate(fd, 0);
    ::close(fd);
    return DOS_EXIT_NOTSTARTED;
}

}  // namespace

int main(int argc, char** argv) {
    if (qel::AnswerUsageOption(argc, argv, kUsage)) return 0;
    TakeNotStartedPipe();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    if (const char* mark = std::getenv(kSessionMark); mark && *mark && std::getenv("DISPLAY"))
        return BeginSession(mark, args);
    const char* display = std::getenv("DISPLAY");
    if (display && *display && qel::X11DisplayOpens()) return StartOnDisplay(args);
    return StartSession(args);
}
