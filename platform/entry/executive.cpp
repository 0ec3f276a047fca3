// The MS-DOS Executive started for a program that starts on a shared display
// where none runs, as the window system of the period ran its file manager:
// as an icon, before the program's own windows, so that the program finds
// it there from its first look.
#include "platform/entry/executive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/programs/executive/executive.h"
#include "platform/user/backend.h"

extern char** environ;

namespace {

// The Executive's file name in the platform's program directory.
constexpr const char* kExecutiveFile = "qel-executive";
// How long a program waits for the Executive's window before it goes on.
constexpr DWORD kWaitForWindow = 5000;

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Started on its own (a grandchild nobody waits for), in a session of its
// own, told to show as an icon without taking the activation.
bool Spawn(const std::string& path) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::string(*e).rfind("QEL_CMDSHOW=", 0) != 0) env.emplace_back(*e);
    env.emplace_back("QEL_CMDSHOW=7");  // SW_SHOWMINNOACTIVE
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    // It outlives the program: it holds none of the program's pipes (a
    // caller reading the program's output would wait for it too), but
    // keeps a terminal or a file that standard error goes to.
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    struct stat err {};
    const bool keepErr = fstat(2, &err) == 0 && !S_ISFIFO(err.st_mode) && !S_ISSOCK(err.st_mode);
    const pid_t child = fork();
    if (child < 0) {
        if (null >= 0) close(null);
        return false;
    }
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                if (!keepErr) dup2(null, 2);
            }
            execve(path.c_str(), argv, envp.data());
            _exit(127);
        }
        _exit(0);
    }
    if (null >= 0) close(null);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void StartExecutiveIfNone(const std::string& prog, const std::string& displayId, qel::Backend& backend) {
    // [Qel] Executive=: empty turns it off, a path names another program.
    bool named = false;
    const std::string path = qel::ExecutiveProgram(&named);
    if (named && path.empty()) return;
    const std::string name = named ? BaseName(path) : kExecutiveFile;
    if (BaseName(prog) == name || (named && SameFile("/proc/self/exe", path))) return;  // itself
    if (qel::ProgramRunning(name.c_str(), displayId)) return;
    for (const qel::ForeignWindow& f : backend.ForeignWindows())
        if (f.title == kExecutiveTitle) return;
    if (!named) {
        if (path.empty()) {
            std::fprintf(stderr,
                         "%s: no MS-DOS Executive to start (no platform program directory holds %s; WIN.INI "
                         "[Qel] Programs= names one, Executive= another program, or none when empty)\n",
                         prog.c_str(), kExecutiveFile);
            return;
        }
        if (SameFile("/proc/self/exe", path)) return;
    }
    if (access(path.c_str(), X_OK) != 0) {
        std::fprintf(stderr,
                     "%s: no MS-DOS Executive to start (%s is missing; WIN.INI [Qel] Executive= names "
                     "another, or turns it off when empty)\n",
                     prog.c_str(), path.c_str());
        return;
    }
    if (!Spawn(path)) {
        std::fprintf(stderr, "%s: cannot start the MS-DOS Executive (%s)\n", prog.c_str(), path.c_str());
        return;
    }
    if (!backend.WaitForForeignWindow(kExecutiveTitle, GetCurrentTime() + kWaitForWindow))
        std::fprintf(stderr, "%s: the MS-DOS Executive (%s) shows no window yet; going on without it\n",
                     prog.c_str(), path.c_str());
}
