/*
 * Carries DOS-style file calls over to host descriptors. OpenFile turns a DOS name into a host
 * path, checks drive and attributes, opens the file and enters the descriptor in a shared table;
 * the number it gets there is the handle. Reading, writing, seeking, stamping and committing look
 * that number up first, and _lclose ends its life by erasing the entry and closing the descriptor.
 * Failures come back as DOS error words, or as HFILE_ERROR or 0xFFFF from the older calls. The
 * temporary-name functions at the end use the same path resolution but leave no handle open.
 */
#include "platform/dos/file.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/paths.h"
#include "platform/kernel/strings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace qel::dos;
using namespace qel::dos::detail;

namespace {

// DOS handles 0..4 are the standard devices; files start at 5.
constexpr int kFirstHandle = 5;
// The bound itself is not handed out: numbers run from 5 to 254, so at most 250 handles are open
// at once.
constexpr int kMaxHandles = 255;
// Each entry owns one host descriptor, from NewHandle until _lclose erases it.
std::map<int, OpenHandle> gHandles;

}  // namespace

namespace qel::dos::detail {

// The pointer leads into the map, where adding or erasing other handles does not move it. It
// dangles once its own handle is closed.
OpenHandle* FindHandle(HFILE h) {
    auto it = gHandles.find(h);
    return it == gHandles.end() ? nullptr : &it->second;
}

// Takes the lowest free number, so the number of a closed handle comes back into use. On -1
// nothing is stored and the caller still owns the descriptor and has to close it.
int NewHandle(const OpenHandle& h) {
    for (int i = kFirstHandle; i < kMaxHandles; ++i) {
        if (!gHandles.count(i)) {
            gHandles[i] = h;
            return i;
        }
    }
    return -1;
}

// Syncs the directory that holds the file, because fsync on a file alone does not promise that its
// name has reached the disk. The answer is 0 or a host errno, not a DOS error: Commit drops it and
// DosCommitWithEntry translates it.
int SyncEntry(const OpenHandle& h) {
    if (h.dir.empty()) return 0;
    int d = ::open(h.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return errno;
    int rc = ::fsync(d);
    // Kept at once, as the close below may overwrite errno.
    int err = errno;
    ::close(d);
    return rc == 0 || err == EINVAL || err == EROFS ? 0 : err;
}

// The slash at position 0 is kept: "/a/b" gives "/a", while "/a" gives "/" and not an empty
// string.
std::string HostDirOf(const std::string& hostPath) {
    auto slash = hostPath.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : hostPath.substr(0, slash);
}

}  // namespace qel::dos::detail

namespace {

// The file's data reaches the disk; a file system that cannot sync (EINVAL,
// EROFS) has nothing to write.
WORD SyncData(const OpenHandle& h) {
    if (::fsync(h.fd) != 0 && errno != EINVAL && errno != EROFS) return ErrnoToDos(errno, h.drive);
    return 0;
}

// DOS commit: the data must reach the disk; the directory entry goes along
// where it can.
WORD Commit(const OpenHandle& h) {
    if (WORD err = SyncData(h)) return err;
    SyncEntry(h);
    return 0;
}

OpenHandle* Find(HFILE h) { return FindHandle(h); }

// Writes the DOS date word to bytes 0 and 1 and the time word to bytes 2 and 3, the layout of
// OFSTRUCT.reserved. DosGetFileTime takes the bytes apart in the same order.
void StampOf(int fd, BYTE out[4]) {
    WORD date = 0, time = 0;
    struct stat st{};
    if (::fstat(fd, &st) == 0) {
        struct tm tm{};
        time_t t = st.st_mtime;
        localtime_r(&t, &tm);
        // A DOS date counts its years from 1980, so an earlier file keeps both words at 0.
        if (tm.tm_year + 1900 >= 1980) {
            date = DosPackDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
            time = DosPackTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
        }
    }
    // Copied bytewise, since a BYTE array need not be aligned for a WORD.
    std::memcpy(out, &date, 2);
    std::memcpy(out + 2, &time, 2);
}

// Opens a resolved file: 0 and the handle, or the DOS error.
WORD OpenResolved(const Resolved& r, int access, bool create, int& handle) {
    // Creating counts as writing whatever the access bits say, so the drive and read-only checks
    // below apply to it too.
    bool wantsWrite = create || access == OF_WRITE || access == OF_READWRITE;
    if (wantsWrite)
        if (WORD err = CheckWritable(r.drive)) return err;
    // DOS tells a missing file from a missing directory, and callers may act on the difference;
    // OpenFile's disk prompt accepts either.
    if (!create && !r.exists) return r.parentExists ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
    if (create && !r.parentExists) return DOSERR_PATH_NOT_FOUND;
    if (r.exists) {
        // A negative answer, meaning the attributes could not be read, has all bits set and so
        // ends in the access error below.
        int attr = HostAttributes(r.host);
        // Only regular files: a FIFO would block the open or the reads, a
        // device would read without end.
        if (attr & (FA_DIREC | FA_SYSTEM)) return DOSERR_ACCESS_DENIED;
        if (wantsWrite && (attr & FA_RDONLY)) return DOSERR_ACCESS_DENIED;
    }
    // Non-blocking, so that a FIFO put in the file's place after the check
    // cannot hang the open; the descriptor is checked once more below.
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (create)
        flags |= O_RDWR | O_CREAT | O_TRUNC;  // DOS create opens for both
    else if (access == OF_WRITE)
        flags |= O_WRONLY;
    else if (access == OF_READWRITE)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;
    int fd = ::open(r.host.c_str(), flags, 0666);
    // ENXIO is what a non-blocking open for writing gives on a FIFO that nobody reads, so it gets
    // the same answer as other files that are not regular.
    if (fd < 0) return errno == ENXIO ? DOSERR_ACCESS_DENIED : ErrnoToDos(errno, r.drive, !r.parentExists);
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return DOSERR_ACCESS_DENIED;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The access bits of flags decide whether _lwrite will accept the handle; a created file is
    // opened O_RDWR and therefore counts as writable.
    handle = NewHandle({fd, r.drive, (flags & O_ACCMODE) != O_RDONLY, false, HostDirOf(r.host), r.host, {}});
    if (handle < 0) {
        ::close(fd);
        return DOSERR_TOO_MANY_OPEN_FILES;
    }
    return 0;
}

// DriveIndex can answer a negative number, so the index is tested before it reaches the table.
bool IsRemovableDrive(int index) {
    return index >= 0 && table().drives[index].drive.removable;
}

}  // namespace

// Works in two stages. The first only parses the name and fills the OFSTRUCT, which is all
// OF_PARSE needs; the second touches the disk, and repeats for as long as the user answers the
// disk prompt.
HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT of, WORD wStyle) {
    OFSTRUCT local{};
    if (!of) of = &local;
    // The name is copied out before szPathName is rewritten below, so reopening from the same
    // structure works. With no structure given, OF_REOPEN finds an empty name and fails in
    // FullDosPath.
    std::string name = (wStyle & OF_REOPEN) ? std::string(of->szPathName)
                                            : std::string(lpFileName ? lpFileName : "");
    of->cBytes = sizeof(OFSTRUCT);
    of->nErrCode = 0;
    auto fail = [&](WORD err) {
        of->nErrCode = err;
        return HFILE_ERROR;
    };
    std::string full;
    WORD err = 0;
    if (!FullDosPath(name, full, err)) return fail(err);
    // Room is needed for the closing zero: 127 characters fit, and 128 are refused rather than
    // cut, since a cut path could name another file.
    if (full.size() >= sizeof of->szPathName) return fail(DOSERR_PATH_NOT_FOUND);
    lstrcpyn(of->szPathName, full.c_str(), sizeof of->szPathName);
    int drive = DriveIndex(full[0]);
    of->fFixedDisk = IsRemovableDrive(drive) ? 0 : 1;
    // Leaves before Resolve, so the drive need not be ready nor the file exist.
    if (wStyle & OF_PARSE) return 0;
    // Wildcards pass the path parser, because the find calls need them, and have to be turned away
    // here.
    if (full.find_first_of("*?") != std::string::npos) return fail(DOSERR_FILE_NOT_FOUND);

    const bool create = wStyle & OF_CREATE;
    // The two low bits; 0 and 3 both open for reading only.
    const int access = wStyle & 0x03;
    for (;;) {
        Resolved r;
        // Resolved afresh on each round, as another disk may have been put in since the last one.
        err = Resolve(name, r);
        // Deleting is tested first, so it wins when OF_CREATE is set as well.
        if (!err && (wStyle & OF_DELETE)) {
            err = DosDelete(name.c_str());
            if (!err) return 1;
        } else if (!err) {
            int h = -1;
            err = OpenResolved(r, access, create, h);
            if (!err) {
                StampOf(gHandles[h].fd, of->reserved);
                // The file has really been opened by now, so with OF_CREATE it has also been
                // created or truncated. The handle is given back before answering 1.
                if (wStyle & OF_EXIST) {
                    _lclose(h);
                    return 1;
                }
                return h;
            }
        }
        // A floppy that is not there, or not the one with the file.
        bool retry = (wStyle & OF_PROMPT) && IsRemovableDrive(drive) &&
                     (err == DOSERR_DRIVE_NOT_READY || err == DOSERR_FILE_NOT_FOUND ||
                      err == DOSERR_PATH_NOT_FOUND);
        if (!retry) return fail(err);
        // A true answer goes round the loop again; a refusal ends it with its own error, not the
        // one that led to the prompt.
        if (!AskForDisk(static_cast<char>('A' + drive))) return fail(DOSERR_CANCELLED);
    }
}

// The mask 0x73 lets through the access bits (0x03) and the sharing bits (0x70). Action bits such
// as OF_CREATE or OF_DELETE are dropped, so this call can neither create nor delete.
HFILE _lopen(LPCSTR lpPathName, int iReadWrite) {
    OFSTRUCT of{};
    return OpenFile(lpPathName, &of, static_cast<WORD>(iReadWrite & 0x73));
}

HFILE _lcreat(LPCSTR lpPathName, int iAttribute) {
    OFSTRUCT of{};
    HFILE h = OpenFile(lpPathName, &of, OF_CREATE | OF_READWRITE);
    // Of the attributes only read-only is acted on. It has to be set after the open, since
    // OpenResolved refuses to write to a file that already carries it.
    if (h != HFILE_ERROR && (iAttribute & FA_RDONLY)) {
        // The handle stays writable, as DOS create gives it.
        DosSetFileAttr(of.szPathName, FA_RDONLY);
    }
    return h;
}

WORD _lread(HFILE hFile, LPVOID lpBuffer, WORD wBytes) {
    OpenHandle* h = Find(hFile);
    // A null buffer is accepted when no bytes are asked for.
    if (!h || (!lpBuffer && wBytes)) return 0xFFFF;
    // A test's read fault: the bytes before it, then the failing read.
    bool fault = false;
    const std::size_t want = wBytes ? Readable(h->drive, wBytes, &fault) : 0;
    if (fault) return 0xFFFF;
    std::size_t done = 0;
    // One host read may bring less than asked, so the loop goes on until the count is full, the
    // file ends or an error comes.
    while (done < want) {
        ssize_t n = ::read(h->fd, static_cast<char*>(lpBuffer) + done, want - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // An error after some bytes have arrived gives the short count instead, so the caller
            // does not lose what is already in its buffer.
            if (done == 0) return 0xFFFF;
            break;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Charged with the bytes really read, not with the number asked for.
    SpendReadable(h->drive, done);
    return static_cast<WORD>(done);
}

WORD _lwrite(HFILE hFile, const void* lpBuffer, WORD wBytes) {
    OpenHandle* h = Find(hFile);
    if (!h || !h->writable || (!lpBuffer && wBytes)) return 0xFFFF;
    if (CheckWritable(h->drive)) return 0xFFFF;
    // The position is needed both to work out how far the file grows and as the new end for a
    // write of nothing.
    off_t pos = ::lseek(h->fd, 0, SEEK_CUR);
    struct stat st{};
    if (pos < 0 || ::fstat(h->fd, &st) != 0) return 0xFFFF;
    if (wBytes == 0) {
        // A write of nothing sets the file's end here.
        return ::ftruncate(h->fd, pos) == 0 ? 0 : 0xFFFF;
    }
    // Only growth of the file takes free space.
    std::uint64_t end = static_cast<std::uint64_t>(pos) + wBytes;
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // Overwriting costs nothing. In a file of 100 bytes, writing 30 at position 90 ends at 120 and
    // grows it by 20; writing 5 there ends at 95 and grows it by 0.
    std::uint64_t growth = end > size ? end - size : 0;
    std::uint64_t granted = TakeSpace(h->drive, growth);
    std::size_t want = wBytes - static_cast<std::size_t>(growth - granted);
    std::size_t done = 0;
    while (done < want) {
        ssize_t n = ::write(h->fd, static_cast<const char*>(lpBuffer) + done, want - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSPC || errno == EDQUOT) break;  // a full disk: the short count
            if (done == 0) {
                ErrnoToDos(errno, h->drive);
                return 0xFFFF;
            }
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<WORD>(done);
}

LONG _llseek(HFILE hFile, LONG lOffset, int iOrigin) {
    OpenHandle* h = Find(hFile);
    if (!h || iOrigin < 0 || iOrigin > 2) return HFILE_ERROR;
    int whence = iOrigin == 0 ? SEEK_SET : iOrigin == 1 ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(h->fd, lOffset, whence);
    // A LONG cannot hold more than 0x7FFFFFFF, so a position past 2 GB less one byte is answered
    // as an error.
    if (pos < 0 || pos > 0x7FFFFFFF) return HFILE_ERROR;
    return static_cast<LONG>(pos);
}

HFILE _lclose(HFILE hFile) {
    auto it = gHandles.find(hFile);
    if (it == gHandles.end()) return HFILE_ERROR;
    // Copied out because erasing the entry makes the iterator invalid, and the descriptor is still
    // to be closed.
    int fd = it->second.fd;
    // Duplicating a handle and closing the copy is a well-known DOS way to flush a file, so
    // closing a duplicate commits. This has to come before the close, while the descriptor is
    // still open.
    if (it->second.duplicate) Commit(it->second);
    gHandles.erase(it);
    return ::close(fd) == 0 ? 0 : HFILE_ERROR;
}

// The copy gets its own descriptor and number, so either handle can be closed without ending the
// other. Answers -1 on failure, and fills error, when given, in every case.
HFILE DosDupHandle(HFILE hFile, WORD* error) {
    auto set = [&](WORD e) {
        if (error) *error = e;
    };
    OpenHandle* h = Find(hFile);
    if (!h) {
        set(DOSERR_INVALID_HANDLE);
        return -1;
    }
    // Descriptors duplicated this way share one file position, so a seek or read through one
    // handle moves the other.
    int fd = ::fcntl(h->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        set(ErrnoToDos(errno, h->drive));
        return -1;
    }
    OpenHandle copy = *h;
    copy.fd = fd;
    // Marks the copy so that _lclose commits through it.
    copy.duplicate = true;
    int n = NewHandle(copy);
    if (n < 0) {
        ::close(fd);
        set(DOSERR_TOO_MANY_OPEN_FILES);
        return -1;
    }
    set(0);
    return n;
}

WORD DosCommit(HFILE hFile) {
    OpenHandle* h = Find(hFile);
    if (!h) return DOSERR_INVALID_HANDLE;
    return Commit(*h);
}

// Stricter than DosCommit: a directory entry that could not be synced is reported here, where
// DosCommit ignores it.
WORD DosCommitWithEntry(HFILE hFile) {
    OpenHandle* h = Find(hFile);
    if (!h) return DOSERR_INVALID_HANDLE;
    if (WORD err = SyncData(*h)) return err;
    return ErrnoToDos(SyncEntry(*h), h->drive, true);
}

// Either pointer may be null when the caller wants just one word. A file dated before 1980 gives 0
// in both.
WORD DosGetFileTime(HFILE hFile, WORD* date, WORD* time) {
    OpenHandle* h = Find(hFile);
    if (!h) return DOSERR_INVALID_HANDLE;
    BYTE stamp[4];
    StampOf(h->fd, stamp);
    if (date) std::memcpy(date, stamp, 2);
    if (time) std::memcpy(time, stamp + 2, 2);
    return 0;
}

// Unpacks the DOS bit fields. Date 0x1E6E is year 15, month 3, day 14, so 14 March 1995; time
// 0x6DAF is hour 13, minute 45 and 15 two-second steps, so 13:45:30.
WORD DosSetFileTime(HFILE hFile, WORD date, WORD time) {
    OpenHandle* h = Find(hFile);
    if (!h) return DOSERR_INVALID_HANDLE;
    struct tm tm{};
    tm.tm_year = ((date >> 9) & 0x7F) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = (time >> 11) & 0x1F;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    // Lets mktime work out whether summer time applied on that date, as the DOS words do not say.
    tm.tm_isdst = -1;
    // The bit fields can hold more than a date allows: month 0 becomes -1 here, and 30 two-second
    // steps make 60.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 59)
        return DOSERR_INVALID_DATA;
    time_t t = mktime(&tm);
    struct timespec ts[2];
    ts[0].tv_sec = t;
    ts[0].tv_nsec = 0;
    // The access time is set to the same moment as the modification time.
    ts[1] = ts[0];
    if (::futimens(h->fd, ts) != 0) return ErrnoToDos(errno, h->drive);
    return 0;
}

// The variables hold host paths. One that is unset, empty or under no drive is passed over for the
// next, and the current drive is the last resort.
BYTE GetTempDrive(char) {
    for (const char* var : {"TEMP", "TMP", "TMPDIR"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string dos = HostToDosPath(v);
        if (!dos.empty()) return static_cast<BYTE>(dos[0]);
    }
    return static_cast<BYTE>('A' + table().current);
}

int GetTempFileName(BYTE cDriveLetter, LPCSTR lpPrefixString, WORD wUnique,
                    LPSTR lpTempFileName) {
    std::string dir;
    if (cDriveLetter & TF_FORCEDRIVE) {
        // Without the force bit the letter is left: 'c' | 0x80 is 0xE3 and gives "C:\" again. A
        // zero letter stands for the current drive.
        char letter = static_cast<char>(cDriveLetter & 0x7F);
        if (letter == 0) letter = static_cast<char>('A' + table().current);
        dir = std::string(1, qel::ansi::ToUpper(letter)) + ":\\";
    } else {
        for (const char* var : {"TEMP", "TMP", "TMPDIR"}) {
            const char* v = std::getenv(var);
            if (!v || !*v) continue;
            dir = HostToDosPath(v);
            if (!dir.empty()) break;
        }
        if (dir.empty()) dir = std::string(1, static_cast<char>('A' + table().current)) + ":\\";
        if (dir.back() != '\\') dir += '\\';
    }
    std::string prefix = Upper(lpPrefixString ? lpPrefixString : "");
    if (prefix.size() > 3) prefix.resize(3);
    // Gives at most eight characters before the extension: "~", up to three of prefix and four hex
    // digits. Prefix "doc" with number 26 makes "~DOC001A.TMP".
    auto nameFor = [&](WORD n) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", n);
        return dir + "~" + prefix + hex + ".TMP";
    };
    auto out = [&](const std::string& s) {
        if (lpTempFileName) lstrcpyn(lpTempFileName, s.c_str(), 144);
    };
    // The caller's own number is used as it is, with no look at the disk.
    if (wUnique != 0) {
        out(nameFor(wUnique));
        return wUnique;
    }
    // Numbers go up from the last one used; deterministic, not the clock.
    static WORD next = 1;
    // 65535 rounds try each number from 1 to 0xFFFF once.
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        WORD n = next;
        // Wraps past 0, because 0 is the answer for failure.
        next = static_cast<WORD>(next == 0xFFFF ? 1 : next + 1);
        std::string name = nameFor(n);
        Resolved r;
        if (WORD err = Resolve(name, r)) {
            (void)err;
            out(name);
            return 0;
        }
        if (!r.parentExists) {
            out(name);
            return 0;
        }
        if (r.exists) continue;
        if (CheckWritable(r.drive)) {
            out(name);
            return 0;
        }
        // O_EXCL makes claiming the name one step: if another program creates the file after
        // Resolve looked, the open fails with EEXIST and the loop moves to the next number.
        int fd = ::open(r.host.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            out(name);
            return n;
        }
        if (errno != EEXIST) {
            ErrnoToDos(errno, r.drive);
            out(name);
            return 0;
        }
    }
    return 0;
}
