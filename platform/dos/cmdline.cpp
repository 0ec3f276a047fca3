/*
 * Turns the host's arguments into the words a DOS program expects. DosCommandLine joins what
 * DosArguments converts one by one; GetModuleFileName sends the executable's own path through the
 * same HostToDosPath, where an empty result means there is no DOS name to give.
 */
#include "platform/dos/cmdline.h"

#include "platform/dos/paths.h"
#include "platform/kernel/strings.h"

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// A host path: absolute, or relative with a '/'. An absolute word directly
// below the root ("/P") counts only when it exists, so that DOS-style
// switches pass unchanged.
bool LooksLikeHostPath(const std::string& w) {
    if (w.find('/') == std::string::npos) return false;
    if (w[0] != '/') return true;
    // Trailing slashes are skipped first: "/P/" gives last 1 and slash 0, so it must exist, while
    // "/usr/bin" gives slash 4 and passes unchecked.
    auto last = w.find_last_not_of('/');
    if (last == std::string::npos) return true;  // "/"
    auto slash = w.rfind('/', last);
    if (slash != 0) return true;
    return Exists(w);
}

}  // namespace

std::vector<std::string> DosArguments(int argc, char** argv) {
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        std::string w = argv[i];
        if (LooksLikeHostPath(w)) {
            std::string dos = qel::dos::HostToDosPath(w);
            // Without a DOS name the word keeps its host spelling.
            if (!dos.empty()) w = dos;
        }
        out.push_back(std::move(w));
    }
    return out;
}

std::string DosCommandLine(int argc, char** argv) {
    std::string out;
    for (const std::string& w : DosArguments(argc, argv)) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

int GetModuleFileName(HINSTANCE, LPSTR lpFilename, int nSize) {
    if (!lpFilename || nSize <= 0) return 0;
    char buf[PATH_MAX];
    // readlink writes no terminator, so one byte stays free for it.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // Emptied before the failure returns, so an answer of 0 comes with "".
    lpFilename[0] = 0;
    if (n <= 0) return 0;
    buf[n] = 0;
    std::string dos = qel::dos::HostToDosPath(buf);
    if (dos.empty()) return 0;
    lstrcpyn(lpFilename, dos.c_str(), nSize);
    return lstrlen(lpFilename);
}
