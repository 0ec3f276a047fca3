// Host file-system details of saving (see hostfile.h).
#include "store/hostfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "platform/dos/paths.h"
#include "platform/kernel/strings.h"

namespace {

bool HostPathOf(LPCSTR szDos, std::string& host) {
    WORD err = 0;
    return qel::dos::DosToHostPath(szDos, host, err);
}

BOOL Exists(LPCSTR szPath) {
    OFSTRUCT of{};
    return OpenFile(szPath, &of, OF_EXIST) != HFILE_ERROR;
}

}  // namespace

BOOL MakeTempNameBeside(LPCSTR szPath, LPCSTR szPrefix, LPSTR lpOut, int cbOut) {
    std::string dir(szPath);
    std::size_t cut = dir.find_last_of("\\:");
    dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
    if (static_cast<int>(dir.size()) + lstrlen(szPrefix) + 9 >= cbOut) return FALSE;
    for (unsigned n = 1; n <= 0xFFFF; ++n) {
        char szName[32];
        wsprintf(szName, "%s%04X.TMP", szPrefix, n);
        std::string candidate = dir + szName;
        if (!Exists(candidate.c_str())) {
            lstrcpy(lpOut, candidate.c_str());
            return TRUE;
        }
    }
    return FALSE;
}

WORD DosRenameNoReplace(LPCSTR szFrom, LPCSTR szTo) {
    if (Exists(szTo)) return DOSERR_ACCESS_DENIED;
    return static_cast<WORD>(DosRename(szFrom, szTo));
}

BOOL IsSameFile(LPCSTR szPathA, LPCSTR szPathB) {
    std::string a, b;
    if (!HostPathOf(szPathA, a) || !HostPathOf(szPathB, b)) return FALSE;
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return FALSE;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

BOOL CommitFile(HFILE hFile, LPCSTR szPath) {
    // A failed flush must be seen; the duplicate's close alone would hide it.
    if (DosCommit(hFile) != 0) return FALSE;
    // Closing a duplicate handle commits the file, as DOS does it.
    HFILE hDup = DosDupHandle(hFile);
    if (hDup == HFILE_ERROR) return FALSE;
    if (_lclose(hDup) == HFILE_ERROR) return FALSE;
    // The directory entry too, so that the new name survives a crash.
    std::string host;
    if (!HostPathOf(szPath, host)) return FALSE;
    std::size_t cut = host.find_last_of('/');
    std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : host.substr(0, cut));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return FALSE;
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    // Some file systems cannot sync a directory; that is no failure to write.
    return rc == 0 || err == EINVAL || err == EROFS;
}

void CopyFileMode(LPCSTR szFrom, LPCSTR szTo) {
    std::string from, to;
    if (!HostPathOf(szFrom, from) || !HostPathOf(szTo, to)) return;
    struct stat st {};
    // Nothing to keep, or not allowed to: the new file keeps what it got.
    if (::stat(from.c_str(), &st) == 0) ::chmod(to.c_str(), st.st_mode & 07777);
}

HFILE OpenCfgFile(LPCSTR szName, OFSTRUCT* lpOf, WORD wFlags) {
    HFILE h = OpenFile(szName, lpOf, static_cast<WORD>(wFlags | OF_READWRITE));
    if (h == HFILE_ERROR && lpOf->nErrCode == DOSERR_ACCESS_DENIED)
        h = OpenFile(szName, lpOf, static_cast<WORD>((wFlags & ~OF_PROMPT) | OF_READ));
    return h;
}
