// The platform's program directory: where its own programs lie (the
// MS-DOS Executive, WIN.COM), as the window system of the period had its
// directory on the DOS PATH. A program set up into a directory of the
// user's (C:\WINDOWS\CORVANE) lies far from it, so it is looked for in
// known places as well as beside the running program.
#include "platform/kernel/module.h"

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

std::string OwnDirectory() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    std::string self = buf;
    const std::size_t slash = self.find_last_of('/');
    return slash == std::string::npos ? "" : self.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

namespace qel {

std::string ProgramsDirectory() {
    static const std::string kUnset = "\x01";
    std::string named = profile::HostString("Programs", kUnset);
    if (named != kUnset) return HomeExpanded(named);
    if (const std::string own = OwnDirectory(); !own.empty()) {
        const std::string beside = (own == "/" ? "" : own) + "/" + kBesideName;
        if (HoldsPrograms(beside)) return beside;
    }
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
    static const std::string kUnset = "\x01";
    const std::string path = profile::HostString("Executive", kUnset);
    if (named) *named = path != kUnset;
    if (path != kUnset) return HomeExpanded(path);
    const std::string dir = ProgramsDirectory();
    return dir.empty() ? "" : dir + "/" + kExecutiveMark;
}

}  // namespace qel
