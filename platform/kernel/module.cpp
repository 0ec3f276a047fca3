// This program's instance, the second-copy test and the version answer.
#include "platform/kernel/module.h"

#include "platform/kernel/profile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr HINSTANCE kThisInstance = 0x1C06;
constexpr HINSTANCE kPrevInstance = 0x1D06;

// A directory only this user can use, or "" when none can be had safely.
std::string LockDir() {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {
        std::string dir = std::string(run) + "/corvane";
        struct stat st {};
        if ((::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) && ::lstat(dir.c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            return dir;
    }
    std::string dir = "/tmp/corvane-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
    struct stat st {};
    // Someone else's directory (or a link planted there) must not be trusted.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 022) != 0)
        return "";
    return dir;
}

// File-name-safe spelling: other bytes become %XX so distinct ids stay distinct.
std::string Escape(const std::string& s, bool fold) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
            out += fold ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

struct Held {
    int fd = -1;
    std::string path;
    pid_t owner = 0;
    HINSTANCE answer = 0;
};

std::map<std::string, Held>& HeldLocks() {
    static std::map<std::string, Held> held;
    return held;
}

// Lock files go away with their holder, so unique headless display ids do
// not pile up. The file is removed while still locked; an opener checks that
// the file it locked is still the one at the path.
void RemoveLockFiles() {
    for (auto& [key, h] : HeldLocks()) {
        if (h.fd < 0 || h.owner != ::getpid()) continue;  // a forked child leaves them be
        ::unlink(h.path.c_str());
        ::close(h.fd);
        h.fd = -1;
    }
}

// Answers the locked descriptor, -1 when another process holds the lock,
// -2 when the file cannot be used.
int TakeLock(const std::string& path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return -2;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd);
            return err == EWOULDBLOCK ? -1 : -2;
        }
        struct stat mine {}, now {};
        if (::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &now) == 0 && mine.st_ino == now.st_ino &&
            mine.st_dev == now.st_dev)
            return fd;
        ::close(fd);  // removed by its previous holder meanwhile; try again
    }
    return -2;
}

}  // namespace

WORD GetVersion() {
    long major = 2;
    if (const char* env = std::getenv("QEL_WINVER"); env && *env) {
        major = std::strtol(env, nullptr, 10);
    } else {
        major = qel::profile::HostInt("WinVersion", 2);
    }
    if (major != 1 && major != 2) major = 2;
    return major == 1 ? 0x0101 : 0x0302;
}

namespace qel {

HINSTANCE ThisInstance() { return kThisInstance; }

HINSTANCE DetectPrevInstance(const char* programName, const std::string& displayId) {
    std::string key = Escape(programName ? programName : "", true) + "@" + Escape(displayId, false);
    auto& held = HeldLocks();
    if (auto it = held.find(key); it != held.end()) return it->second.answer;
    Held h;
    std::string dir = LockDir();
    if (dir.empty()) {
        std::fprintf(stderr, "qel: no private directory for instance locks\n");
    } else {
        std::string path = dir + "/" + key + ".lock";
        int fd = TakeLock(path);
        if (fd >= 0) {
            static const bool registered = (std::atexit(RemoveLockFiles), true);
            (void)registered;
            h.fd = fd;  // held until the process ends
            h.path = path;
            h.owner = ::getpid();
        } else if (fd == -1) {
            h.answer = kPrevInstance;
        }
    }
    held.emplace(key, h);
    return h.answer;
}

void ReleaseInstanceLocks() { RemoveLockFiles(); }

std::string PrivateRuntimeDirectory() { return LockDir(); }

bool ProgramRunning(const char* programName, const std::string& displayId) {
    const std::string dir = LockDir();
    if (dir.empty()) return false;
    const std::string path =
        dir + "/" + Escape(programName ? programName : "", true) + "@" + Escape(displayId, false) + ".lock";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace qel
