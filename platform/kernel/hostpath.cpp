/*
 * Resolves a program name to a runnable file by trying absolute PATH directories in order and
 * returning the first hit; one stat-and-access test decides what counts as runnable.
 */
#include "platform/kernel/hostpath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace qel {

bool IsHostExecutable(const std::string& path) {
    struct stat st {};
    // The S_ISREG test is needed because a directory with its x bit set would pass access too.
    // stat follows links.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindHostProgram(const std::string& name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) return IsHostExecutable(name) ? name : "";
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "";
    std::size_t i = 0;
    while (i < dirs.size()) {
        std::size_t j = dirs.find(':', i);
        if (j == std::string::npos) j = dirs.size();
        const std::string dir = dirs.substr(i, j - i);
        i = j + 1;
        // A relative directory would name another program from elsewhere.
        if (dir.empty() || dir[0] != '/') continue;
        if (IsHostExecutable(dir + "/" + name)) return dir + "/" + name;
    }
    return "";
}

}  // namespace qel
