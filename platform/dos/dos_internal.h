// State shared by the DOS layer's sources; not for use outside platform/dos.
#pragma once

#include "platform/dos/drives.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::dos::detail {

struct DriveState {
    Drive drive;
    std::string realRoot;  // root with links resolved ("" when missing)
    std::optional<std::uint64_t> freeLimit;
    std::optional<std::uint64_t> readFault;  // bytes readable before the failing read
    bool writeProtected = false;
};

struct Table {
    std::array<DriveState, 26> drives;
    int current = 2;  // 0 = A
};

// The table, loaded on first use.
Table& table();
// 0..25 for a letter, -1 otherwise.
int DriveIndex(char letter);
// The drive number argument of most services: 0 current, 1 = A.
int DriveFromNumber(int number);  // -1 when out of range

// Checks that a drive can be used: 0, or 21 not ready (critical error
// remembered). A removable drive's missing directory means no disk.
WORD CheckReady(int index);
// 0, or 19 write-protected (critical error remembered).
WORD CheckWritable(int index);
void RememberCritical(int code, int index);

// The host cwd follows the current drive's current directory.
void SyncHostCwd();

// A DOS error for an errno; EROFS also remembers a critical error.
WORD ErrnoToDos(int err, int index, bool pathContext = false);

// Whether a DOS path can name this host name: not when it holds a
// character a DOS path may not (control characters, < > | ", ':' or '\\').
bool DosCanName(const std::string& hostName);

// Folding of host paths without touching the disk.
std::string LexicalAbsolute(const std::string& hostPath);
// A host path's components, "." and ".." folded.
std::vector<std::string> SplitHost(const std::string& hostPath);

// A resolved DOS path.
struct Resolved {
    int drive = -1;        // 0 = A
    std::string full;      // "C:\\WORK\\A.TXT"
    std::string host;      // host path
    bool exists = false;   // the whole path exists on the host
    bool parentExists = false;
};
// 0 or the DOS error; ready and drive letter checked.
WORD Resolve(const std::string& dosPath, Resolved& out);

// The environment a started program gets (childenv.cpp): ours without the
// settings of this one process (the script, the backend, the screen).
// Points into environ; valid until the environment changes.
std::vector<char*> ChildEnvironment();

// A program information file (pif.cpp): text lines "Key=value" with the
// keys Program (required: the DOS name of the program, resolved as DosExec
// resolves one), Parameters (put before the tail the start is given) and
// Directory (the DOS directory it runs in; default the current one), keys
// without regard to case, blank lines and lines starting with ";" or "#"
// ignored. Answers 0, or 11 (invalid format) with reason naming the line
// that is wrong, 5 for what is no ordinary file; at most 4096 bytes.
struct PifInfo {
    std::string program, parameters, directory;
};
WORD ReadPif(const std::string& hostPath, PifInfo& out, std::string& reason);

// Invalidates the cached environment block.
void EnvironmentChanged();
// Search states of find first/next.
void ResetSearches();

// The free-space limit: the bytes a write of n bytes growing the file by
// `growth` may store; consumes them.
std::uint64_t TakeSpace(int index, std::uint64_t growth);
// The read fault (drives.h): how many of n bytes a read may take; 0 with
// *fail set when this read is the one that fails (the fault is then spent
// and remembered as a critical error). SpendReadable counts what was read.
std::uint64_t Readable(int index, std::uint64_t n, bool* fail);
void SpendReadable(int index, std::uint64_t done);

std::string Upper(const std::string& s);

// The insert-disk prompt and the program-started hook (drives.h).
bool AskForDisk(char letter);
void ProgramStarted(int pid, WORD show);
void ForegroundChild(bool runs);

// A DOS path taken apart: drive 0 = A and the components below the root,
// "." and ".." folded, as written (not upper-cased). 0 or the DOS error.
WORD ParseDos(const std::string& dosPath, int& drive, std::vector<std::string>& parts);
std::string JoinDos(int drive, const std::vector<std::string>& parts);

// An open DOS handle (file.cpp). A replacement (DosCreateReplacement) is
// written under `host`, a temporary name, until it takes `replaces`.
struct OpenHandle {
    int fd = -1;
    int drive = -1;
    bool writable = false;
    bool duplicate = false;  // closing it commits the file
    std::string dir;         // host directory holding the file's entry
    std::string host;        // the file's host path
    std::string replaces;    // the host file a replacement will take the place of
};
// The record of an open handle, or nullptr.
OpenHandle* FindHandle(HFILE h);
// A DOS number for a new record; -1 when all are taken.
int NewHandle(const OpenHandle& h);
// The directory holding the file's name reaches the disk: 0 or the errno
// (none where the file system cannot sync directories).
int SyncEntry(const OpenHandle& h);
// The directory part of a host path ("/" for a file in the root).
std::string HostDirOf(const std::string& hostPath);

// DOS attributes of a host file: directory, archive for regular files,
// system for other kinds, read-only without owner write permission, hidden
// for dotfiles. -1 when it does not exist.
int HostAttributes(const std::string& hostPath);

}  // namespace qel::dos::detail
