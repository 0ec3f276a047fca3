// The DOS services as functions with DOS semantics: drive numbers, DOS
// paths (resolved through the drive table, drives.h), and answers that are
// 0 on success or a DOS error code (DOSERR_*), unless a function says
// otherwise.
#pragma once

#include "platform/types.h"

#include <string>

// DOS error codes.
#define DOSERR_NONE 0
#define DOSERR_INVALID_FUNCTION 1
#define DOSERR_FILE_NOT_FOUND 2
#define DOSERR_PATH_NOT_FOUND 3
#define DOSERR_TOO_MANY_OPEN_FILES 4
#define DOSERR_ACCESS_DENIED 5
#define DOSERR_INVALID_HANDLE 6
#define DOSERR_INSUFFICIENT_MEMORY 8
#define DOSERR_INVALID_BLOCK 9  // a memory block that was not allocated
#define DOSERR_INVALID_ENVIRONMENT 10
#define DOSERR_INVALID_FORMAT 11
#define DOSERR_INVALID_ACCESS 12
#define DOSERR_INVALID_DATA 13
#define DOSERR_INVALID_DRIVE 15
#define DOSERR_CURRENT_DIRECTORY 16  // removing a current directory
#define DOSERR_NOT_SAME_DEVICE 17
#define DOSERR_NO_MORE_FILES 18
#define DOSERR_WRITE_PROTECTED 19
#define DOSERR_DRIVE_NOT_READY 21
#define DOSERR_WRITE_FAULT 29
#define DOSERR_READ_FAULT 30
#define DOSERR_GENERAL_FAILURE 31
#define DOSERR_DISK_FULL 39
#define DOSERR_FILE_EXISTS 80
#define DOSERR_CANCELLED 83  // the user refused the insert-disk prompt (fail on INT 24h)

// Critical-error codes (the INT 24h code), as DosGetCriticalError answers them.
#define CRITERR_WRITE_PROTECTED 0
#define CRITERR_UNKNOWN_UNIT 1
#define CRITERR_DRIVE_NOT_READY 2
#define CRITERR_UNKNOWN_COMMAND 3
#define CRITERR_CRC 4
#define CRITERR_BAD_REQUEST 5
#define CRITERR_SEEK 6
#define CRITERR_UNKNOWN_MEDIA 7
#define CRITERR_SECTOR_NOT_FOUND 8
#define CRITERR_OUT_OF_PAPER 9
#define CRITERR_WRITE_FAULT 10
#define CRITERR_READ_FAULT 11
#define CRITERR_GENERAL_FAILURE 12

// File attributes.
#define FA_NORMAL 0x00
#define FA_RDONLY 0x01
#define FA_HIDDEN 0x02
#define FA_SYSTEM 0x04
#define FA_LABEL 0x08
#define FA_DIREC 0x10
#define FA_ARCH 0x20

// Drives and directories. Drive numbers: DosSelectDisk and
// DosGetCurrentDisk count from 0 = A; the others from 1 = A with 0 the
// current drive, as DOS does.
int DosSelectDisk(int drive);  // answers the number of drive letters (26); an unusable drive is not selected
int DosGetCurrentDisk();       // 0 = A
// The current directory of the drive without drive and leading backslash
// ("" at the root, "WORK\\SUB" else), upper-cased; buf holds 64 bytes
// (longer paths are cut, never overrun; DosGetCurrentDirEx takes a size).
WORD DosGetCurrentDir(int drive, LPSTR buf);
WORD DosGetCurrentDirEx(int drive, LPSTR buf, int cbBuf);
WORD DosChangeDir(LPCSTR path);  // also makes that drive's current directory, not the drive
WORD DosMakeDir(LPCSTR path);    // 5 when it exists
WORD DosRemoveDir(LPCSTR path);  // 5 when not empty, 16 for a current directory
// DOS rename: also moves between directories of one drive; an existing
// target answers 5, another drive 17.
WORD DosRename(LPCSTR oldPath, LPCSTR newPath);
WORD DosDelete(LPCSTR path);     // files only; 5 for a directory or read-only file
WORD DosGetFileAttr(LPCSTR path, WORD* attr);
WORD DosSetFileAttr(LPCSTR path, WORD attr);  // read-only is the host write permission
// Whether two paths lead to one host file (the same device and inode), also
// through links, hard links and other drive letters: 0 with *same set, or
// 2/3 when either is missing, or a drive error.
WORD DosSameFile(LPCSTR pathA, LPCSTR pathB, BOOL* same);
// Gives the file `to` the host permission bits of `from`, beyond what the
// read-only attribute shows (who else may read or run it). 0, 2/3 when
// either is missing, 19 for a write-protected drive, 5 when refused.
WORD DosCopyFileMode(LPCSTR from, LPCSTR to);
// Whether the host would run the file as a program (an ordinary file this
// process may execute; links followed): 0, 2/3 when it is missing (also
// for wildcards), 5 when it is not executable or no ordinary file. A
// program without extension tells itself apart from a document only so.
WORD DosCanExecute(LPCSTR path);

// Saving over a file in one step (replace.cpp). DosCreateReplacement makes
// a new empty file beside `target` (in the directory of the file a link at
// `target` leads to), named <prefix, cut to 3><4 hex digits>.TMP and
// created exclusively, with the owner and permission bits of the target
// when it exists, and answers its handle, or HFILE_ERROR with of->nErrCode:
// 3 no such directory, 5 a directory, device, FIFO or read-only file in
// the way, 19 write-protected. of->szPathName is the target's full path.
// DosReplaceTarget renames that file over the target in one step (the old
// file, if any, is gone then) and syncs the directory; the handle is then
// the target's. DosDiscardReplacement closes the handle and removes the
// new file while it has not taken the target's place; the target is never
// touched.
struct OFSTRUCT;
HFILE DosCreateReplacement(LPCSTR target, LPCSTR prefix, OFSTRUCT* of);
WORD DosReplaceTarget(HFILE hFile);
WORD DosDiscardReplacement(HFILE hFile);

// Handles (those of OpenFile and _lopen).
// Answers the new handle, or -1 with *error (when given) the DOS error.
HFILE DosDupHandle(HFILE hFile, WORD* error = nullptr);
// Writes the file's data to the disk (fsync); closing a duplicate does the same.
WORD DosCommit(HFILE hFile);
// The data and the directory entry that holds the file's name, so that a
// file just created is still there under its name after a crash. Unlike
// DosCommit a directory that cannot be synced is an error, except where the
// file system cannot sync directories at all (EINVAL, EROFS).
WORD DosCommitWithEntry(HFILE hFile);
// DOS date and time words of the file's last write.
WORD DosGetFileTime(HFILE hFile, WORD* date, WORD* time);
WORD DosSetFileTime(HFILE hFile, WORD date, WORD time);

// Bit n set for each usable drive letter (bit 0 = A): assigned drives, and
// unassigned removable ones (a floppy drive without a disk).
DWORD DosGetDriveMap();

// The AX answer of IOCTL 4408h: 0 removable, 1 fixed, 15 invalid drive
// (an unassigned letter). drive: 0 current, 1 = A.
WORD DosIoctlIsRemovable(int drive);

// Low byte the major version (3), high byte the minor (30): DOS 3.30.
WORD DosGetVersion();

// Date and time from the platform clock (platform/kernel/clock.h).
struct DOSDATE {
    WORD year;      // 1980..2099
    BYTE month;     // 1..12
    BYTE day;       // 1..31
    BYTE dayOfWeek; // 0 Sunday
};
struct DOSTIME {
    BYTE hour;
    BYTE minute;
    BYTE second;
    BYTE hundredths;
};
void DosGetDate(DOSDATE* d);
void DosGetTime(DOSTIME* t);
WORD DosSetDate(const DOSDATE* d);  // DOSERR_INVALID_DATA when invalid
WORD DosSetTime(const DOSTIME* t);
// Packing into the directory-entry words: date (year-1980)<<9 | month<<5 |
// day, time hour<<11 | minute<<5 | second/2.
WORD DosPackDate(int year, int month, int day);
WORD DosPackTime(int hour, int minute, int second);

// The disk transfer area as find first/next fill it. The layout up to the
// name is that of DOS (21 reserved bytes, attribute at 21, time at 22, date
// at 24, size at 26, name at 30); the name field is longer than the classic
// 13 bytes because host names longer than 8.3 come back whole.
#pragma pack(push, 1)
struct DOSDTA {
    BYTE reserved[21];  // the search state; leave it alone between calls
    BYTE attrib;
    WORD wr_time;
    WORD wr_date;
    DWORD size;         // sizes beyond 4 GB answer 0xFFFFFFFF
    char name[260];     // upper-cased, zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(DOSDTA) == 30 + 260);

void DosSetDTA(DOSDTA* dta);  // nullptr restores the default area
DOSDTA* DosGetDTA();
// Searches with DOS wildcard rules ("*.*" also matches names without
// extension, "?" one character or none at the end of a part, no case) and
// the DOS attribute rule: normal files always, plus hidden, system and
// directory entries when asked for. FA_LABEL alone answers 18: host file
// systems have no volume labels. Entries come sorted by name; "." and ".." come first in a
// subdirectory when directories are asked for. Answers 2 or 18 when nothing
// matches, 3 for a missing directory. Each DTA carries its own search, so
// searches in different DTAs may interleave.
WORD DosFindFirst(LPCSTR pattern, WORD attributes);
WORD DosFindNext();  // 18 at the end

// Function 36h. freeBytes and totalBytes are the same sizes in bytes,
// capped at 0xFFFFFFFF (and at the test limit, drives.h).
struct DOSDISKFREE {
    WORD sectorsPerCluster;
    WORD availClusters;
    WORD bytesPerSector;
    WORD totalClusters;
    DWORD freeBytes;
    DWORD totalBytes;
};
WORD DosGetDiskFree(int drive, DOSDISKFREE* out);  // drive 0 current, 1 = A
inline WORD DosGetFreeSpace(int drive, DOSDISKFREE* out) { return DosGetDiskFree(drive, out); }

// The environment block in DOS form: "NAME=value\0" strings and a final
// "\0". PATH holds the host PATH's directories as DOS paths joined by ";"
// (directories no drive reaches are left out), COMSPEC the host command
// interpreter as a DOS path; other variables as they are.
LPCSTR DosGetEnvironment();
// One variable of that block, or nullptr.
LPCSTR DosGetEnv(LPCSTR name);

// Function 4Bh, load and execute: starts the program and returns without
// waiting for it. program is a DOS path (relative to the current
// directory); a name without extension is tried as given, then with .COM,
// .EXE and .BAT. tail is split at blanks, double quotes grouping, and
// passed as the program's arguments without any shell in between; a .BAT
// file runs through /bin/sh. The program's working directory is the DOS
// current directory. A .PIF is a text file of Key=value lines naming the
// program to start (Program=, not another PIF), its Parameters= (put before
// the tail) and its Directory= (its working directory); a PIF that is not
// of that form answers 11. show is passed to the program-started hook
// (drives.h).
// Answers 0, or 2 not found, 3 path not found, 5 access denied, 8 memory,
// 11 invalid format, 15/21 drive errors.
WORD DosExec(LPCSTR program, LPCSTR tail, WORD show);
// The same start, but waits for the program to end (a DOS program's own
// exec); *exitCode gets its exit status (128 + signal when killed). The
// program-started hook is not called.
WORD DosExecWait(LPCSTR program, LPCSTR tail, int* exitCode);

// The exec of a DOS program that hands itself over to another (the
// program starters' WIN.COM): the program is looked for as given, then,
// for a name without drive or directory, in each directory of the DOS
// PATH; it runs on this program's terminal (SIGINT and SIGQUIT left to it
// meanwhile; the foreground hook of drives.h is told), and this program
// then ends with its exit status, as though replaced by it. It answers
// only when the program could not be started: the DOS error (2 not found
// and so on), or 11 when the program ended with DOS_EXIT_NOTSTARTED,
// which a program of the platform (WIN.COM) uses to say that it could
// not start what it was started for.
// Such a program says why on the pipe whose descriptor the variable
// DOS_NOTSTARTED_FD_VAR names, when it is set (DosExecReplace sets it and
// keeps the words in LastExecFailure's reason), else on standard error.
constexpr int DOS_EXIT_NOTSTARTED = 125;
#define DOS_NOTSTARTED_FD_VAR "QEL_NOTSTARTED_FD"
WORD DosExecReplace(LPCSTR program, LPCSTR tail);

// The command interpreter, as the run-time library's system() uses it:
// the first word of the command (double quotes may hold blanks) is the
// program, found as DosExecReplace finds one; the rest are its arguments,
// split at blanks and passed as written (DOS words such as "B:" stay DOS
// words). No host shell parses the text. It runs on this program's
// terminal and is waited for; *exitCode gets its exit status. Answers 0,
// or the DOS error of a program that could not be started.
WORD DosCommand(LPCSTR command, int* exitCode);

// Functions 48h and 49h: DOS memory, taken from the global heap (and its
// budget). DosAllocMemory gives a block of wParagraphs 16-byte paragraphs
// and answers 0 with its segment (for DosFreeMemory) and its address, or 8
// when there is not that much, with *lpwLargest (when given) the most
// paragraphs that could be had. DosFreeMemory answers 0, or 9 for a
// segment that is not allocated.
WORD DosAllocMemory(WORD wParagraphs, WORD* lpwSegment, LPSTR* lplpBlock, WORD* lpwLargest = nullptr);
WORD DosFreeMemory(WORD wSegment);

// Function 25h for interrupt 24h: the program's critical-error handler.
// There is never a question here ("Abort, Retry, Ignore?"): the failing
// operation fails with its DOS error and the error is remembered
// (drives.h); a handler set here is told besides, as it happens, the
// critical-error code (CRITERR_*) and the drive (0 = A). nullptr removes
// it; ResetDrives does too.
typedef void (*CRITICALHANDLER)(WORD wCode, WORD wDrive);
void DosSetCriticalHandler(CRITICALHANDLER pfnHandler);

// The Windows directory ("C:\WINDOWS"), made when it is missing. Answers
// its length, or the size needed (with the zero) when wSize is too small.
WORD GetWindowsDirectory(LPSTR lpBuffer, WORD wSize);

namespace qel::dos {
// Why the last DosExec or DosExecWait failed, for a line on standard error:
// its DOS error, the host path tried ("" when none) and the reason in words.
// Cleared at each start.
struct ExecFailure {
    WORD error = 0;
    std::string host;
    std::string reason;
};
const ExecFailure& LastExecFailure();
// A DOS error in words ("file not found"), for diagnostics.
const char* ErrorText(WORD error);
}  // namespace qel::dos

