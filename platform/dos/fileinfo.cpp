// What the host knows of a file that its DOS name does not show: which file
// a name leads to (one file may be reached under several names), its
// permission bits, and whether it would run.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace qel::dos::detail;

namespace {

// A path that must name an existing file: 0, or 2/3 (also for wildcards)
// or the drive's error.
WORD ResolveExisting(LPCSTR path, Resolved& r) {
    if (!path) return DOSERR_FILE_NOT_FOUND;
    if (WORD err = Resolve(path, r)) return err;
    if (r.full.find_first_of("*?") != std::string::npos) return DOSERR_FILE_NOT_FOUND;
    if (!r.exists) return r.parentExists ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
    return 0;
}

}  // namespace

WORD DosSameFile(LPCSTR pathA, LPCSTR pathB, BOOL* same) {
    if (same) *same = FALSE;
    Resolved a, b;
    if (WORD err = ResolveExisting(pathA, a)) return err;
    if (WORD err = ResolveExisting(pathB, b)) return err;
    struct stat sa{}, sb{};
    // Links are followed: the file they lead to is the one compared.
    if (::stat(a.host.c_str(), &sa) != 0) return ErrnoToDos(errno, a.drive);
    if (::stat(b.host.c_str(), &sb) != 0) return ErrnoToDos(errno, b.drive);
    if (same) *same = sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return 0;
}

WORD DosCopyFileMode(LPCSTR from, LPCSTR to) {
    Resolved a, b;
    if (WORD err = ResolveExisting(from, a)) return err;
    if (WORD err = ResolveExisting(to, b)) return err;
    if (WORD err = CheckWritable(b.drive)) return err;
    struct stat st{};
    if (::stat(a.host.c_str(), &st) != 0) return ErrnoToDos(errno, a.drive);
    if (::chmod(b.host.c_str(), st.st_mode & 07777) != 0) return ErrnoToDos(errno, b.drive);
    return 0;
}

WORD DosCanExecute(LPCSTR path) {
    Resolved r;
    if (WORD err = ResolveExisting(path, r)) return err;
    struct stat st{};
    if (::stat(r.host.c_str(), &st) != 0) return ErrnoToDos(errno, r.drive);
    // Only an ordinary file runs; a directory or device never does.
    if (!S_ISREG(st.st_mode)) return DOSERR_ACCESS_DENIED;
    return ::access(r.host.c_str(), X_OK) == 0 ? 0 : DOSERR_ACCESS_DENIED;
}
