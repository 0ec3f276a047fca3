// Program information files as this platform has them: a .PIF is a short
// text file that names the program to start, its parameters and the
// directory it runs in, so that a name found before .COM, .EXE and .BAT
// still starts something real. Anything else in the file is refused with
// the line that is wrong, rather than guessed at.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::dos::detail {

namespace {

constexpr std::size_t kMaxPif = 4096;

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool SameKey(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

}  // namespace

WORD ReadPif(const std::string& hostPath, PifInfo& out, std::string& reason) {
    out = {};
    // Non-blocking, then checked: a FIFO or device never holds the start up.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        reason = std::strerror(e);
        return ErrnoToDos(e, -1);
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        reason = "not an ordinary file";
        return DOSERR_ACCESS_DENIED;
    }
    std::string text;
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            reason = std::strerror(e);
            return ErrnoToDos(e, -1);
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kMaxPif) {
            ::close(fd);
            reason = "larger than 4096 bytes";
            return DOSERR_INVALID_FORMAT;
        }
    }
    ::close(fd);

    int nLine = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find('\n', i);
        if (j == std::string::npos) j = text.size();
        std::string line = text.substr(i, j - i);
        i = j + 1;
        ++nLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (unsigned char c : line) {
            if (c < 0x20 && c != '\t') {
                reason = "line " + std::to_string(nLine) + " holds a control character";
                return DOSERR_INVALID_FORMAT;
            }
        }
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            reason = "line " + std::to_string(nLine) + " is not Key=value";
            return DOSERR_INVALID_FORMAT;
        }
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (SameKey(key, "Program")) out.program = value;
        else if (SameKey(key, "Parameters")) out.parameters = value;
        else if (SameKey(key, "Directory")) out.directory = value;
        else {
            reason = "line " + std::to_string(nLine) + ": unknown key \"" + key + "\"";
            return DOSERR_INVALID_FORMAT;
        }
    }
    if (out.program.empty()) {
        reason = "it names no program (Program=)";
        return DOSERR_INVALID_FORMAT;
    }
    return 0;
}

}  // namespace qel::dos::detail
