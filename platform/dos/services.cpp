/*
 * Answers DOS-style calls on drives, directories, files, the clock, disk space and the environment
 * from the Linux host. The path calls run in one order: Resolve turns the DOS name into drive,
 * full DOS path and host path, the state of the name is tested, and a call that changes the disk
 * then asks CheckWritable just before the host call, whose errno ErrnoToDos translates. The drive
 * table holds the current drive and each drive's directory; after a change that moves the current
 * directory, SyncHostCwd must run. The environment is a cached block that DosGetEnvironment builds
 * on demand and EnvironmentChanged marks stale.
 */
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/paths.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/kernel/strings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

extern char** environ;

using namespace qel::dos;
using namespace qel::dos::detail;

namespace qel::dos::detail {

// Links are followed, so a dangling link gives -1 just as a missing name does. Callers must test
// for a negative result before testing bits, because -1 has every bit set. A regular file
// ".profile" with mode 0444 gives FA_ARCH | FA_RDONLY | FA_HIDDEN.
int HostAttributes(const std::string& hostPath) {
    struct stat st{};
    if (::stat(hostPath.c_str(), &st) != 0) return -1;
    int attr = 0;
    if (S_ISDIR(st.st_mode))
        attr |= FA_DIREC;
    else if (S_ISREG(st.st_mode))
        attr |= FA_ARCH;
    else
        attr |= FA_SYSTEM;
    // Read-only follows the owner's write bit alone, the bit DosSetFileAttr clears and sets, and
    // not whether this process could write.
    if (!(st.st_mode & S_IWUSR)) attr |= FA_RDONLY;
    auto slash = hostPath.rfind('/');
    if (IsHiddenHostName(slash == std::string::npos ? hostPath : hostPath.substr(slash + 1)))
        attr |= FA_HIDDEN;
    return attr;
}

}  // namespace qel::dos::detail

namespace {

// "/a/b" gives "/a"; "/a" and a name without a slash both give "/".
std::string Parent(const std::string& host) {
    auto slash = host.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return host.substr(0, slash);
}

// The last component in the case the caller typed, which the upper-cased full path has lost. ':'
// also separates, so "C:New.txt" gives "New.txt"; blanks and tabs at the end are dropped.
std::string LastWritten(const std::string& dosPath) {
    auto cut = dosPath.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    return name;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Looks at the directory of each assigned drive, not just the current one, since a drive keeps its
// directory while another is selected. `full` must already be upper-cased, as only the table's
// side is folded here.
bool IsCurrentDirOfADrive(const std::string& full) {
    Table& t = table();
    for (int i = 0; i < 26; ++i) {
        const Drive& d = t.drives[i].drive;
        if (!d.assigned) continue;
        std::string cur = JoinDos(i, {}) + d.currentDir;
        if (Upper(cur) == full) return true;
    }
    return false;
}

// One DOS drive may span host file systems; a rename between them copies
// the file and removes the original, as a rename on one disk would move it.
WORD MoveFile(const std::string& from, const std::string& to, int drive) {
    struct stat st{};
    // stat and open follow a link, so a link is moved as the contents it leads to, and the link
    // itself is what the last unlink removes.
    if (::stat(from.c_str(), &st) != 0) return ErrnoToDos(errno, drive);
    if (!S_ISREG(st.st_mode)) return DOSERR_NOT_SAME_DEVICE;
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return ErrnoToDos(errno, drive);
    // O_EXCL makes the copy fail if the target has appeared meanwhile. It also means that the
    // unlinks of `to` below remove only a file created here.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        int e = errno;
        ::close(in);
        return ErrnoToDos(e, drive);
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // A write may take fewer bytes than asked, so the rest is sent again from `done` until the
        // block is out.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    // Taken before the calls below can overwrite the errno of a failed read or write.
    int e = errno;
    // The copy keeps the original's times, as a rename would. Failing to set them does not fail
    // the move.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok) ::futimens(out, times);
    // The contents must reach the disk before the original is unlinked; otherwise a crash could
    // lose both.
    if (ok && ::fsync(out) != 0) ok = false;
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) {
        ::unlink(to.c_str());
        return e == ENOSPC ? DOSERR_DISK_FULL : ErrnoToDos(e ? e : EIO, drive);
    }
    // If the original cannot be removed, the copy goes instead, so that a failed move leaves the
    // file under its old name only.
    if (::unlink(from.c_str()) != 0) {
        e = errno;
        ::unlink(to.c_str());
        return ErrnoToDos(e, drive);
    }
    return 0;
}

// Environment block handed out by pointer. A rebuild reuses this string, so pointers from
// DosGetEnvironment and DosGetEnv hold only until the first call after EnvironmentChanged.
std::string gEnv;
bool gEnvValid = false;

}  // namespace

namespace qel::dos::detail {
// Only marks the block stale; the next reader rebuilds it. COMSPEC and PATH are translated through
// the drives' roots, so a change of drives makes the block out of date as much as a change of a
// variable does.
void EnvironmentChanged() { gEnvValid = false; }
}  // namespace qel::dos::detail

// An unassigned or out-of-range drive leaves the selection alone, and the result is 26 either way.
// A caller learns whether the change took effect from DosGetCurrentDisk.
int DosSelectDisk(int drive) {
    Table& t = table();
    if (drive >= 0 && drive < 26 && t.drives[drive].drive.assigned) {
        t.current = drive;
        SyncHostCwd();
    }
    return 26;
}

int DosGetCurrentDisk() { return table().current; }

// The directory comes without drive or leading backslash, so a root gives an empty string. A name
// too long for cbBuf is cut short without an error, and a null buffer just tests the drive.
WORD DosGetCurrentDirEx(int drive, LPSTR buf, int cbBuf) {
    int idx = DriveFromNumber(drive);
    if (idx < 0 || !table().drives[idx].drive.assigned) return DOSERR_INVALID_DRIVE;
    if (buf && cbBuf > 0) lstrcpyn(buf, table().drives[idx].drive.currentDir.c_str(), cbBuf);
    return 0;
}

// The buffer must have room for 64 bytes, the terminator included.
WORD DosGetCurrentDir(int drive, LPSTR buf) { return DosGetCurrentDirEx(drive, buf, 64); }

WORD DosChangeDir(LPCSTR path) {
    if (!path) return DOSERR_PATH_NOT_FOUND;
    Resolved r;
    if (WORD err = Resolve(path, r)) return err;
    // The test for a negative value is needed beside the bit test: -1 would pass as a directory.
    if (!r.exists || !(HostAttributes(r.host) & FA_DIREC) || HostAttributes(r.host) < 0)
        return DOSERR_PATH_NOT_FOUND;
    // Drops the "C:\" in front: "C:\WORK" is stored as "WORK" and the root as "". The drive need
    // not be the current one; then only its remembered directory changes and the host's stays put.
    table().drives[r.drive].drive.currentDir = r.full.substr(3);
    if (r.drive == table().current) SyncHostCwd();
    return 0;
}

WORD DosMakeDir(LPCSTR path) {
    if (!path) return DOSERR_PATH_NOT_FOUND;
    Resolved r;
    if (WORD err = Resolve(path, r)) return err;
    if (HasWildcard(r.full)) return DOSERR_PATH_NOT_FOUND;
    // An existing file or directory of that name is refused alike, before the parent and the write
    // check are looked at.
    if (r.exists) return DOSERR_ACCESS_DENIED;
    if (!r.parentExists) return DOSERR_PATH_NOT_FOUND;
    if (WORD err = CheckWritable(r.drive)) return err;
    if (::mkdir(r.host.c_str(), 0777) != 0) return ErrnoToDos(errno, r.drive, true);
    return 0;
}

WORD DosRemoveDir(LPCSTR path) {
    if (!path) return DOSERR_PATH_NOT_FOUND;
    Resolved r;
    if (WORD err = Resolve(path, r)) return err;
    int attr = r.exists ? HostAttributes(r.host) : -1;
    if (attr < 0 || !(attr & FA_DIREC)) return DOSERR_PATH_NOT_FOUND;
    // Three characters, as in "C:\", is a drive's root.
    if (r.full.size() == 3) return DOSERR_ACCESS_DENIED;
    if (IsCurrentDirOfADrive(r.full)) return DOSERR_CURRENT_DIRECTORY;
    if (WORD err = CheckWritable(r.drive)) return err;
    if (::rmdir(r.host.c_str()) != 0) return ErrnoToDos(errno, r.drive, true);
    return 0;
}

// Renames within one DOS drive and never over another file. Both names are resolved first, so the
// checks compare host files and not spellings.
WORD DosRename(LPCSTR oldPath, LPCSTR newPath) {
    if (!oldPath || !newPath) return DOSERR_FILE_NOT_FOUND;
    Resolved from, to;
    if (WORD err = Resolve(oldPath, from)) return err;
    if (WORD err = Resolve(newPath, to)) return err;
    if (HasWildcard(from.full) || HasWildcard(to.full)) return DOSERR_FILE_NOT_FOUND;
    if (!from.exists) return from.parentExists ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
    if (from.drive != to.drive) return DOSERR_NOT_SAME_DEVICE;
    if (!to.parentExists) return DOSERR_PATH_NOT_FOUND;
    if (from.full.size() == 3 || to.full.size() == 3) return DOSERR_ACCESS_DENIED;
    std::string target = to.host;
    if (to.exists) {
        // Only the same file under another case may be renamed onto itself.
        if (to.host != from.host) return DOSERR_ACCESS_DENIED;
        // Resolve matched the existing file, so to.host still has the old spelling. With
        // "notes.txt" on the host and a new name of "NOTES.TXT", the target becomes "NOTES.TXT" in
        // the same directory. When the spelling is already right there is nothing to do, and that
        // succeeds even on a drive that cannot be written.
        target = Parent(to.host) + "/" + LastWritten(newPath);
        if (target == from.host) return 0;
    }
    if (WORD err = CheckWritable(from.drive)) return err;
    if (to.exists) {
        if (::rename(from.host.c_str(), target.c_str()) != 0)
            return ErrnoToDos(errno, from.drive, true);
        return 0;
    }
    // RENAME_NOREPLACE lets the kernel refuse a target created since Resolve looked, where a plain
    // rename would overwrite it.
    if (::renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        int e = errno;
        if (e == EXDEV) return MoveFile(from.host, target, from.drive);
        // EINVAL and ENOSYS can mean that the file system or kernel does not know the flag. The
        // target is then looked for by hand; lstat also finds a dangling link, which stat would
        // report as missing.
        if (e != EINVAL && e != ENOSYS) return ErrnoToDos(e, from.drive, true);
        struct stat st{};
        if (::lstat(target.c_str(), &st) == 0) return DOSERR_ACCESS_DENIED;
        if (::rename(from.host.c_str(), target.c_str()) != 0)
            return ErrnoToDos(errno, from.drive, true);
    }
    return 0;
}

WORD DosDelete(LPCSTR path) {
    if (!path) return DOSERR_FILE_NOT_FOUND;
    Resolved r;
    if (WORD err = Resolve(path, r)) return err;
    if (HasWildcard(r.full)) return DOSERR_FILE_NOT_FOUND;
    // A missing name is reported as a missing file when its directory exists, and as a missing
    // path otherwise; the attribute calls below draw the same line.
    if (!r.exists) return r.parentExists ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
    int attr = HostAttributes(r.host);
    if (attr < 0) {
        // A dangling link: remove the link itself.
        attr = 0;
    }
    if (attr & (FA_DIREC | FA_RDONLY)) return DOSERR_ACCESS_DENIED;
    if (WORD err = CheckWritable(r.drive)) return err;
    if (::unlink(r.host.c_str()) != 0) return ErrnoToDos(errno, r.drive);
    return 0;
}

// A null `attr` makes this a plain test for existence. A dangling link counts as not found here,
// although DosDelete can remove it.
WORD DosGetFileAttr(LPCSTR path, WORD* attr) {
    if (!path) return DOSERR_FILE_NOT_FOUND;
    Resolved r;
    if (WORD err = Resolve(path, r)) return err;
    int a = r.exists ? HostAttributes(r.host) : -1;
    if (a < 0) return r.parentExists ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
    if (attr) *attr = static_cast<WORD>(a);
    return 0;
}

// Only FA_RDONLY reaches the host. Hidden, system and archive bits are accepted without effect;
// directory and label bits are refused.
WORD DosSetFileAttr(LPCSTR path, WORD attr) {
    if (!path) return DOSERR_FILE_NOT_FOUND;
    Resolved r;
    if (WORD err = Resolve(path, r)) return err;
    int a = r.exists ? HostAttributes(r.host) : -1;
    if (a < 0) return r.parentExists ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
    if (attr & (FA_DIREC | FA_LABEL)) return DOSERR_ACCESS_DENIED;
    if (WORD err = CheckWritable(r.drive)) return err;
    struct stat st{};
    if (::stat(r.host.c_str(), &st) != 0) return ErrnoToDos(errno, r.drive);
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits, but clearing it gives back only the owner's:
    // 0664 becomes 0444 and then 0644.
    if (attr & FA_RDONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (::chmod(r.host.c_str(), mode) != 0) return ErrnoToDos(errno, r.drive);
    return 0;
}

// Bit 0 is drive A. A removable drive is listed even while nothing is assigned to it; A and C
// alone give 5.
DWORD DosGetDriveMap() {
    DWORD map = 0;
    for (int i = 0; i < 26; ++i) {
        const Drive& d = table().drives[i].drive;
        if (d.assigned || d.removable) map |= DWORD{1} << i;
    }
    return map;
}

// 0 means removable and 1 fixed; an error code comes back through the same value, so callers must
// tell 1 from DOSERR_INVALID_DRIVE.
WORD DosIoctlIsRemovable(int drive) {
    int idx = DriveFromNumber(drive);
    if (idx < 0) return DOSERR_INVALID_DRIVE;
    const Drive& d = table().drives[idx].drive;
    if (d.removable) return 0;
    return d.assigned ? 1 : DOSERR_INVALID_DRIVE;
}

WORD DosGetVersion() { return 0x1E03; }

void DosGetDate(DOSDATE* d) {
    if (!d) return;
    auto now = qel::clock::LocalNow();
    d->year = static_cast<WORD>(now.year);
    d->month = static_cast<BYTE>(now.month);
    d->day = static_cast<BYTE>(now.day);
    d->dayOfWeek = static_cast<BYTE>(now.weekday);
}

void DosGetTime(DOSTIME* t) {
    if (!t) return;
    auto now = qel::clock::LocalNow();
    t->hour = static_cast<BYTE>(now.hour);
    t->minute = static_cast<BYTE>(now.minute);
    t->second = static_cast<BYTE>(now.second);
    t->hundredths = static_cast<BYTE>(now.hundredths);
}

// Starts from the present local time and replaces the date only, so the time of day is kept;
// DosSetTime does the reverse.
WORD DosSetDate(const DOSDATE* d) {
    if (!d) return DOSERR_INVALID_DATA;
    auto now = qel::clock::LocalNow();
    now.year = d->year;
    now.month = d->month;
    now.day = d->day;
    return qel::clock::SetLocal(now) ? 0 : DOSERR_INVALID_DATA;
}

WORD DosSetTime(const DOSTIME* t) {
    if (!t) return DOSERR_INVALID_DATA;
    auto now = qel::clock::LocalNow();
    now.hour = t->hour;
    now.minute = t->minute;
    now.second = t->second;
    now.hundredths = t->hundredths;
    return qel::clock::SetLocal(now) ? 0 : DOSERR_INVALID_DATA;
}

// Year since 1980 in bits 9-15, month in 5-8, day in 0-4: 15 May 1990 is 10<<9 | 5<<5 | 15 =
// 0x14AF. Values are masked, not checked, so a year after 2107 wraps round.
WORD DosPackDate(int year, int month, int day) {
    return static_cast<WORD>(((year - 1980) & 0x7F) << 9 | (month & 0x0F) << 5 | (day & 0x1F));
}

// Hour in bits 11-15, minute in 5-10, seconds halved in 0-4: 13:45:30 gives 0x6DAF. An odd second
// is lost, so 31 packs the same as 30.
WORD DosPackTime(int hour, int minute, int second) {
    return static_cast<WORD>((hour & 0x1F) << 11 | (minute & 0x3F) << 5 | ((second / 2) & 0x1F));
}

WORD DosGetDiskFree(int drive, DOSDISKFREE* out) {
    int idx = DriveFromNumber(drive);
    if (idx < 0) return DOSERR_INVALID_DRIVE;
    if (WORD err = CheckReady(idx)) return err;
    struct statvfs vfs{};
    if (::statvfs(table().drives[idx].drive.root.c_str(), &vfs) != 0)
        return ErrnoToDos(errno, idx);
    std::uint64_t total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    // f_bavail leaves out blocks reserved for privileged users. A drive's freeLimit can lower the
    // figure further but never raise it.
    std::uint64_t avail = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    if (auto limit = table().drives[idx].freeLimit; limit && *limit < avail) avail = *limit;
    if (avail > total) total = avail;
    if (!out) return 0;
    const std::uint64_t sector = 512;
    // Cluster counts are 16 bits, so the cluster size doubles until the total fits. For 1 GiB, 32
    // sectors still give 65536 clusters, one too many, so 64 are used, giving 32768. At 0x8000
    // sectors the doubling stops and larger counts are held at 0xFFFF.
    std::uint64_t spc = 1;
    while (total / (sector * spc) > 0xFFFF && spc < 0x8000) spc *= 2;
    auto clusters = [&](std::uint64_t bytes) {
        std::uint64_t c = bytes / (sector * spc);
        return static_cast<WORD>(c > 0xFFFF ? 0xFFFF : c);
    };
    auto cap = [](std::uint64_t v) {
        return static_cast<DWORD>(v > 0xFFFFFFFFull ? 0xFFFFFFFFull : v);
    };
    out->sectorsPerCluster = static_cast<WORD>(spc);
    out->bytesPerSector = static_cast<WORD>(sector);
    out->availClusters = clusters(avail);
    out->totalClusters = clusters(total);
    out->freeBytes = cap(avail);
    out->totalBytes = cap(total);
    return 0;
}

namespace {
// The platform's program directory (WIN.COM, the MS-DOS Executive), first
// on the PATH as the window system's directory was: "" when no drive
// reaches it.
std::string ProgramsPathEntry() {
    const std::string dir = qel::ProgramsDirectory();
    return dir.empty() ? "" : HostToDosPath(dir);
}
}  // namespace

// The block is a run of NUL-terminated "NAME=value" strings closed by one more NUL, so it must be
// walked string by string; the first terminator is not its end.
LPCSTR DosGetEnvironment() {
    if (gEnvValid) return gEnv.c_str();
    gEnv.clear();
    auto add = [](const std::string& s) {
        gEnv += s;
        gEnv += '\0';
    };
    std::string comspec = HostToDosPath("/bin/sh");
    if (!comspec.empty()) add("COMSPEC=" + comspec);
    const std::string programs = ProgramsPathEntry();
    bool sawPath = false;
    for (char** e = environ; e && *e; ++e) {
        std::string var = *e;
        auto eq = var.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        std::string name = var.substr(0, eq);
        // The host's own COMSPEC is dropped in any case, so it cannot stand beside the one added
        // above. If no drive reaches /bin/sh, there is none at all.
        if (Upper(name) == "COMSPEC") continue;
        if (name == "PATH") {
            // Host directories become DOS ones joined by ';', after the programs directory. Empty,
            // relative and unreachable entries are left out: with a drive E: rooted at /usr and
            // none reaching /opt, "/usr/bin:bin:/opt" adds only "E:\BIN".
            std::string value = var.substr(eq + 1), dosPath = programs;
            std::size_t i = 0;
            while (i <= value.size()) {
                std::size_t j = value.find(':', i);
                if (j == std::string::npos) j = value.size();
                std::string dir = value.substr(i, j - i);
                if (!dir.empty() && dir[0] == '/') {
                    std::string dos = HostToDosPath(dir);
                    if (!dos.empty()) {
                        if (!dosPath.empty()) dosPath += ';';
                        dosPath += dos;
                    }
                }
                i = j + 1;
            }
            add("PATH=" + dosPath);
            sawPath = true;
            continue;
        }
        add(var);
    }
    // Without a host PATH the programs directory must still be searched, so it gets an entry of
    // its own.
    if (!sawPath && !programs.empty()) add("PATH=" + programs);
    gEnv += '\0';
    gEnvValid = true;
    return gEnv.c_str();
}

// An exact match wins wherever it stands; otherwise the first match without case is used. With
// "Temp=x" before "TEMP=y", asking for "TEMP" gives y and "temp" gives x. The result points into
// the cached block and must not be freed.
LPCSTR DosGetEnv(LPCSTR name) {
    if (!name) return nullptr;
    LPCSTR block = DosGetEnvironment();
    std::size_t n = std::strlen(name);
    LPCSTR loose = nullptr;
    for (LPCSTR p = block; *p; p += std::strlen(p) + 1) {
        if (std::strncmp(p, name, n) == 0 && p[n] == '=') return p + n + 1;
        // The length test comes first so that p[n] is not read beyond the end of a shorter string.
        if (!loose && lstrlen(p) > static_cast<int>(n) && p[n] == '=') {
            std::string head(p, n);
            if (Upper(head) == Upper(name)) loose = p + n + 1;
        }
    }
    return loose;
}
