#include "tools/corvane-cfg/hostread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cfgtool {

bool ReadHostFile(const std::string& path, std::size_t limit, bool fStream, std::string& bytes,
                  std::string& error) {
    bytes.clear();
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return false;
    };
    // Non-blocking, so that neither a FIFO without a writer nor a device
    // holds the open; the kind is checked on the open descriptor.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return fail(std::strerror(err));
    }
    const bool regular = S_ISREG(st.st_mode);
    if (!regular && !(fStream && S_ISFIFO(st.st_mode))) {
        ::close(fd);
        return fail("not a regular file");
    }
    if (regular && static_cast<std::size_t>(st.st_size) > limit) {
        ::close(fd);
        return fail("larger than " + std::to_string(limit) + " bytes");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A file's room at once: a large menu is not copied again as it grows.
    if (regular) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return fail(std::strerror(err));
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            return fail("larger than " + std::to_string(limit) + " bytes");
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace cfgtool
