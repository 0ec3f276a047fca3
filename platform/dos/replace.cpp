// Saving over a file in one step: the new contents go to a temporary file
// beside the file they replace, and a rename puts them in its place, so the
// name always holds the old file or the new one, whole.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/file.h"
#include "platform/kernel/strings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace qel::dos::detail;

namespace {

// The host file a save over `r` must replace: the file a link leads to, so
// that the link stays a link.
std::string ReplacedHostPath(const Resolved& r) {
    char buf[PATH_MAX];
    if (r.exists && ::realpath(r.host.c_str(), buf)) return buf;
    return r.host;
}

}  // namespace

HFILE DosCreateReplacement(LPCSTR target, LPCSTR prefix, LPOFSTRUCT of) {
    OFSTRUCT local{};
    if (!of) of = &local;
    of->cBytes = sizeof(OFSTRUCT);
    of->nErrCode = 0;
    auto fail = [&](WORD err) {
        of->nErrCode = err;
        return HFILE_ERROR;
    };
    Resolved r;
    if (!target) return fail(DOSERR_FILE_NOT_FOUND);
    if (WORD err = Resolve(target, r)) return fail(err);
    if (r.full.find_first_of("*?") != std::string::npos) return fail(DOSERR_FILE_NOT_FOUND);
    if (r.full.size() >= sizeof of->szPathName) return fail(DOSERR_PATH_NOT_FOUND);
    lstrcpyn(of->szPathName, r.full.c_str(), sizeof of->szPathName);
    of->fFixedDisk = table().drives[r.drive].drive.removable ? 0 : 1;
    if (WORD err = CheckWritable(r.drive)) return fail(err);
    if (!r.parentExists) return fail(DOSERR_PATH_NOT_FOUND);
    struct stat old{};
    bool replacing = false;
    if (r.exists) {
        int attr = HostAttributes(r.host);
        // A directory, a device or a FIFO is never replaced by a file, nor
        // a file its owner made read-only.
        if (attr < 0 || (attr & (FA_DIREC | FA_SYSTEM | FA_RDONLY))) return fail(DOSERR_ACCESS_DENIED);
        replacing = ::stat(r.host.c_str(), &old) == 0;
    }
    std::string replaces = ReplacedHostPath(r);
    std::string dir = HostDirOf(replaces);
    std::string stem = qel::dos::detail::Upper(prefix ? prefix : "");
    if (stem.size() > 3) stem.resize(3);
    // Made only for its owner until it has the old file's bits.
    int fd = -1;
    std::string host;
    for (unsigned n = 1; n <= 0xFFFF && fd < 0; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%04X.TMP", stem.c_str(), n);
        host = (dir == "/" ? "" : dir) + "/" + name;
        fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return fail(ErrnoToDos(errno, r.drive, true));
    }
    if (fd < 0) return fail(DOSERR_ACCESS_DENIED);
    if (replacing) {
        // The owner and group where we may give them (as root), then the
        // permission bits, so that a menu only its owner could read stays so.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            int err = errno;
            ::close(fd);
            ::unlink(host.c_str());
            return fail(ErrnoToDos(err, r.drive));
        }
    }
    int h = NewHandle({fd, r.drive, true, false, dir, host, replaces});
    if (h < 0) {
        ::close(fd);
        ::unlink(host.c_str());
        return fail(DOSERR_TOO_MANY_OPEN_FILES);
    }
    return h;
}

WORD DosReplaceTarget(HFILE hFile) {
    OpenHandle* h = FindHandle(hFile);
    if (!h || h->replaces.empty()) return DOSERR_INVALID_HANDLE;
    if (WORD err = CheckWritable(h->drive)) return err;
    if (::rename(h->host.c_str(), h->replaces.c_str()) != 0) return ErrnoToDos(errno, h->drive);
    h->host = h->replaces;
    h->replaces.clear();
    // The rename is done and cannot be taken back; a directory that does
    // not reach the disk is told, not answered as a failed save.
    if (int err = SyncEntry(*h))
        std::fprintf(stderr, "%s: %s\n", h->dir.c_str(), std::strerror(err));
    return 0;
}

WORD DosDiscardReplacement(HFILE hFile) {
    OpenHandle* h = FindHandle(hFile);
    if (!h) return DOSERR_INVALID_HANDLE;
    // Only a replacement not yet in place is removed, never the file it
    // was to replace.
    std::string temp = h->replaces.empty() ? std::string() : h->host;
    _lclose(hFile);
    if (!temp.empty() && ::unlink(temp.c_str()) != 0 && errno != ENOENT) return ErrnoToDos(errno, -1);
    return 0;
}
