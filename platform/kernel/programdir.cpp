// The platform's program directory: where its own programs lie (the
// MS-DOS Executive, WIN.COM), as the window system of the period had its
// directory on the DOS PATH. A program set up into a directory of the
// user's (C:\WINDOWS\CORVANE) lies far from it, so it is looked for in
// known places as well as beside the running program.
#include "platform/kernel/module.h"

#include "platform/kernel/hostpath.h"
#include "platform/kernel/profile.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QEL_INSTALLED_PROGRAMS
#define QEL_INSTALLED_PROGRAMS ""
#endif
#ifndef QEL_BUILT_PROGRAMS
#define QEL_BUILT_PROGRAMS ""
#endif

namespace {

// What marks the directory as the platform's: the MS-DOS Executive.
constexpr const char* kExecutiveMark = "qel-executive";
// Its name beside an installed program.
constexpr const char* kBesideName = "qel";

bool HoldsPrograms(const std::string& dir) {
    if (dir.empty()) return false;
    struct stat st {};
    const std::string mark = dir + "/" + kExecutiveMark;
    return ::stat(mark.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string DirectoryOf(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? "" : file.substr(0, slash == 0 ? 1 : slash);
}

std::string OwnDirectory() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    return DirectoryOf(buf);
}

std::string Below(const std::string& dir, const char* name) { return (dir == "/" ? "" : dir) + "/" + name; }

// The installed shell's own place, found as the user starts it: the first
// "corvane" along the host PATH, links resolved. Copies of the programs
// set up elsewhere, and an install whose prefix was given only at install
// time, find the platform's programs through it.
std::string ShellDirectoryOnPath() {
    const std::string shell = qel::FindHostProgram("corvane");
    char real[PATH_MAX];
    return !shell.empty() && ::realpath(shell.c_str(), real) ? DirectoryOf(real) : "";
}

}  // namespace

namespace qel {

std::string ProgramsDirectory() {
    if (const auto named = profile::HostValue("Programs")) return HomeExpanded(*named);
    // Beside the program, or beside the directory it lies in (the program
    // disk's copies in lib/corvane/disk).
    if (const std::string own = OwnDirectory(); !own.empty()) {
        if (const std::string beside = Below(own, kBesideName); HoldsPrograms(beside)) return beside;
        if (const std::string parent = DirectoryOf(own); !parent.empty())
            if (const std::string above = Below(parent, kBesideName); HoldsPrograms(above)) return above;
    }
    if (const std::string shell = ShellDirectoryOnPath(); !shell.empty())
        if (const std::string beside = Below(shell, kBesideName); HoldsPrograms(beside)) return beside;
    for (const char* dir : {QEL_INSTALLED_PROGRAMS, QEL_BUILT_PROGRAMS})
        if (HoldsPrograms(dir)) return dir;
    return "";
}

std::string HomeExpanded(const std::string& path) {
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + path.substr(1);
}

std::string ExecutiveProgram(bool* named) {
    const auto path = profile::HostValue("Executive");
    if (named) *named = path.has_value();
    if (path) return HomeExpanded(*path);
    const std::string dir = ProgramsDirectory();
    return dir.empty() ? "" : dir + "/" + kExecutiveMark;
}

}  // namespace qel
