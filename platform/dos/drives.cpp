/*
 * Maps the 26 DOS drive letters to host directories and answers whether a drive can be used. The
 * table is built on first use and then held in one file-wide pointer, so later changes to the
 * settings go unseen until the drives are reset. Failed checks and some translated host errors
 * pass through one routine that remembers the latest critical error and tells the handler.
 * Simulated disk-full and read-fault limits sit in the table beside each drive and are counted
 * down as callers report their use.
 */
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/drives.h"
#include "platform/dos/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/strings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::dos {
namespace detail {
namespace {

std::unique_ptr<Table> gTable;
std::optional<CriticalError> gCritical;
std::function<bool(char)> gPrompt;
std::function<void(int, WORD)> gStarted;
CRITICALHANDLER gCriticalHandler = nullptr;
std::function<void(bool)> gForeground;

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    return "/";
}

// realpath resolves symbolic links and needs an existing directory, so a missing root gives an
// empty string here while the drive itself stays assigned.
std::string RealOf(const std::string& root) {
    char buf[PATH_MAX];
    if (::realpath(root.c_str(), buf)) return buf;
    return "";
}

void Assign(DriveState& d, const std::string& root, bool removable) {
    d.drive.assigned = !root.empty();
    d.drive.root = root.empty() ? "" : LexicalAbsolute(root);
    d.drive.removable = removable;
    d.drive.currentDir.clear();
    d.realRoot = root.empty() ? "" : RealOf(d.drive.root);
}

// "dir[,removable|,fixed]" with a leading "~" for the home directory.
void ParseSetting(DriveState& d, const std::string& value, char letter) {
    std::string dir = value;
    bool removable = letter == 'A' || letter == 'B';
    // Only a last comma followed by a known flag is cut off; in "/data/a,b" the comma stays part
    // of the directory name. Without a flag, A and B count as removable and the other letters as
    // fixed.
    auto comma = dir.rfind(',');
    if (comma != std::string::npos) {
        std::string flag = Upper(dir.substr(comma + 1));
        if (flag == "REMOVABLE" || flag == "FIXED") {
            removable = flag == "REMOVABLE";
            dir.erase(comma);
        }
    }
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t')) dir.pop_back();
    std::size_t start = dir.find_first_not_of(" \t");
    dir = start == std::string::npos ? "" : dir.substr(start);
    // Only "~" alone or "~/..." is expanded; "~name" is left as it is.
    if (!dir.empty() && dir[0] == '~' && (dir.size() == 1 || dir[1] == '/'))
        dir = HomeDir() + dir.substr(1);
    Assign(d, dir, removable);
}

void Load(Table& t) {
    for (int i = 0; i < 26; ++i) {
        char letter = static_cast<char>('A' + i);
        DriveState& d = t.drives[i];
        d = DriveState{};
        d.drive.removable = letter == 'A' || letter == 'B';
        if (letter == 'C') Assign(d, HomeDir(), false);
        if (letter == 'Z') Assign(d, "/", false);
        std::string key = std::string("Drive") + letter;
        // Each source replaces the whole assignment of the one before, so the order gives the
        // precedence: default, then profile, then environment. A variable that is set but empty
        // therefore unassigns the drive, even C.
        if (const auto value = profile::HostValue(key.c_str())) ParseSetting(d, *value, letter);
        std::string env = std::string("QEL_DRIVE_") + letter;
        if (const char* v = std::getenv(env.c_str())) ParseSetting(d, v, letter);
    }
    // Start on the drive that holds the host working directory.
    t.current = 2;
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) {
        std::string dos = HostToDosPath(cwd);
        // The first three characters are drive, colon and backslash: "C:\WORK\SUB" gives index 2
        // and the directory "WORK\SUB", while "C:\" leaves it empty. A shorter result keeps drive
        // C.
        if (dos.size() >= 3) {
            int idx = DriveIndex(dos[0]);
            t.current = idx;
            t.drives[idx].drive.currentDir = dos.substr(3);
        }
    }
}

}  // namespace

// The pointer is set before Load runs, so a call to table() from within the loading gets this same
// table instead of starting a second load. The reference is valid only until ResetDrives.
Table& table() {
    if (!gTable) {
        gTable = std::make_unique<Table>();
        Load(*gTable);
    }
    return *gTable;
}

int DriveIndex(char letter) {
    char c = ansi::ToUpper(letter);
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// DOS numbering: 0 is the current drive, 1 is A and 26 is Z, so 3 gives index 2. Anything else
// gives -1.
int DriveFromNumber(int number) {
    if (number == 0) return table().current;
    return number >= 1 && number <= 26 ? number - 1 : -1;
}

// The index must be 0 to 25, as it is turned into a letter. The error is stored before the handler
// runs, so the handler can already read or clear it; a newer error overwrites an older one.
void RememberCritical(int code, int index) {
    gCritical = CriticalError{code, static_cast<char>('A' + index)};
    if (gCriticalHandler) gCriticalHandler(static_cast<WORD>(code), static_cast<WORD>(index));
}

// Looks at the host on every call, so a directory that appears or vanishes is noticed at once. A
// bad index is a plain error and leaves the remembered critical error alone.
WORD CheckReady(int index) {
    if (index < 0 || index > 25) return DOSERR_INVALID_DRIVE;
    const DriveState& d = table().drives[index];
    struct stat st{};
    if (!d.drive.assigned || ::stat(d.drive.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        RememberCritical(CRITERR_DRIVE_NOT_READY, index);
        return DOSERR_DRIVE_NOT_READY;
    }
    return 0;
}

// Does no range check of its own: the index must already be 0 to 25.
WORD CheckWritable(int index) {
    if (table().drives[index].writeProtected) {
        RememberCritical(CRITERR_WRITE_PROTECTED, index);
        return DOSERR_WRITE_PROTECTED;
    }
    return 0;
}

// pathContext decides only what ENOENT means: a missing directory or a missing file. Pass a
// negative index when no drive is involved; EROFS and EIO are then translated without being
// remembered as critical errors.
WORD ErrnoToDos(int err, int index, bool pathContext) {
    switch (err) {
    case 0: return 0;
    case ENOENT: return pathContext ? DOSERR_PATH_NOT_FOUND : DOSERR_FILE_NOT_FOUND;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DOSERR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EEXIST: case EISDIR: case ENOTEMPTY: case ETXTBSY:
    case EBUSY: case EINVAL:
        return DOSERR_ACCESS_DENIED;
    case EMFILE: case ENFILE: return DOSERR_TOO_MANY_OPEN_FILES;
    case ENOMEM: case EAGAIN: return DOSERR_INSUFFICIENT_MEMORY;
    case EBADF: return DOSERR_INVALID_HANDLE;
    case EXDEV: return DOSERR_NOT_SAME_DEVICE;
    case ENOEXEC: return DOSERR_INVALID_FORMAT;
    case E2BIG: return DOSERR_INVALID_ENVIRONMENT;
    case ENOSPC: case EDQUOT: return DOSERR_DISK_FULL;
    case EROFS:
        if (index >= 0) RememberCritical(CRITERR_WRITE_PROTECTED, index);
        return DOSERR_WRITE_PROTECTED;
    case EIO:
        if (index >= 0) RememberCritical(CRITERR_GENERAL_FAILURE, index);
        return DOSERR_GENERAL_FAILURE;
    default: return DOSERR_GENERAL_FAILURE;
    }
}

void SyncHostCwd() {
    Table& t = table();
    const DriveState& d = t.drives[t.current];
    struct stat st{};
    if (!d.drive.assigned || ::stat(d.drive.root.c_str(), &st) != 0) return;  // no disk: no error yet
    std::string dos = std::string(1, static_cast<char>('A' + t.current)) + ":\\" +
                      d.drive.currentDir;
    std::string host;
    Resolved r;
    if (Resolve(dos, r) == 0 && r.exists) host = r.host;
    if (!host.empty() && ::chdir(host.c_str()) != 0) {
        // The directory vanished; relative host operations keep the old cwd.
    }
}

// Grants are deducted at once: with 100 bytes left, a growth of 150 gets 100 and the next one gets
// 0. Without a limit the growth is granted whole.
std::uint64_t TakeSpace(int index, std::uint64_t growth) {
    if (index < 0) return growth;
    auto& limit = table().drives[index].freeLimit;
    if (!limit) return growth;
    std::uint64_t granted = growth < *limit ? growth : *limit;
    *limit -= granted;
    return granted;
}

// Works in a pair with SpendReadable: with a fault after 100 bytes, a request for 512 is cut to
// 100; once those are reported as spent, the next call fails, and the fault is gone after that.
std::uint64_t Readable(int index, std::uint64_t n, bool* fail) {
    *fail = false;
    if (index < 0) return n;
    auto& fault = table().drives[index].readFault;
    if (!fault) return n;
    if (*fault == 0) {
        fault.reset();
        RememberCritical(CRITERR_READ_FAULT, index);
        *fail = true;
        return 0;
    }
    return n < *fault ? n : *fault;
}

void SpendReadable(int index, std::uint64_t done) {
    if (index < 0) return;
    auto& fault = table().drives[index].readFault;
    // Clamped, so the unsigned count stops at 0 instead of wrapping round.
    if (fault) *fault -= done < *fault ? done : *fault;
}

std::string Upper(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = ansi::ToUpper(c);
    return out;
}

}  // namespace detail

using namespace detail;

std::optional<Drive> GetDrive(char letter) {
    int idx = DriveIndex(letter);
    if (idx < 0) return std::nullopt;
    return table().drives[idx].drive;
}

void SetDrive(char letter, const std::string& hostRoot, bool removable) {
    int idx = DriveIndex(letter);
    if (idx < 0) return;
    DriveState& d = table().drives[idx];
    if (hostRoot.empty()) {
        d.drive.assigned = false;
        d.drive.root.clear();
        d.drive.currentDir.clear();
        d.drive.removable = removable;
        d.realRoot.clear();
    } else {
        d.drive.assigned = true;
        d.drive.root = LexicalAbsolute(hostRoot);
        d.drive.removable = removable;
        d.drive.currentDir.clear();
        d.realRoot = RealOf(d.drive.root);
    }
    EnvironmentChanged();
    // The host working directory follows the current drive only, so changing another letter leaves
    // it alone.
    if (idx == table().current) SyncHostCwd();
}

// Space limits, read faults and write protection live in the table and go with it. The prompt and
// the two hooks are kept.
void ResetDrives() {
    gTable.reset();
    gCritical.reset();
    gCriticalHandler = nullptr;
    ResetSearches();
    EnvironmentChanged();
}

void SetFreeSpaceLimit(char letter, std::optional<std::uint64_t> bytes) {
    int idx = DriveIndex(letter);
    if (idx >= 0) table().drives[idx].freeLimit = bytes;
}

void SetReadFault(char letter, std::optional<std::uint64_t> afterBytes) {
    int idx = DriveIndex(letter);
    if (idx >= 0) table().drives[idx].readFault = afterBytes;
}

void SetWriteProtected(char letter, bool on) {
    int idx = DriveIndex(letter);
    if (idx >= 0) table().drives[idx].writeProtected = on;
}

std::optional<CriticalError> LastCriticalError() { return gCritical; }

std::optional<CriticalError> TakeCriticalError() {
    auto e = gCritical;
    gCritical.reset();
    return e;
}

void ClearCriticalError() { gCritical.reset(); }

void SetInsertDiskPrompt(std::function<bool(char)> prompt) { gPrompt = std::move(prompt); }
void SetProgramStartedHook(std::function<void(int, WORD)> hook) { gStarted = std::move(hook); }
void SetForegroundHook(std::function<void(bool)> hook) { gForeground = std::move(hook); }

namespace detail {
// The answer true asks the caller to try again; without a prompt the request counts as cancelled.
bool AskForDisk(char letter) {
    if (gPrompt) return gPrompt(letter);
    std::fprintf(stderr, "Insert the disk into drive %c: (not ready; cancelled)\n", letter);
    return false;
}
void ProgramStarted(int pid, WORD show) {
    if (gStarted) gStarted(pid, show);
}
void ForegroundChild(bool runs) {
    if (gForeground) gForeground(runs);
}
}  // namespace detail

}  // namespace qel::dos

void DosSetCriticalHandler(CRITICALHANDLER pfnHandler) { qel::dos::detail::gCriticalHandler = pfnHandler; }
