// The drive table: which host directory each DOS drive letter stands for.
//
// Defaults: C: the user's home directory, Z: the root of the host file
// system, every other letter unassigned. WIN.INI [Qel] keys DriveA= ..
// DriveZ= assign a letter ("DriveA=/media/floppy,removable"; an empty value
// unassigns it), and the environment variable QEL_DRIVE_<letter> (letter
// in upper case, same form) overrides one letter. An unassigned drive, or one whose directory
// is missing, is "not ready". The current drive starts as the one whose
// root holds the host working directory (the longest root), else C:.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qel::dos {

struct Drive {
    bool assigned = false;
    std::string root;       // host directory, absolute, no trailing '/' (except "/")
    bool removable = false;
    std::string currentDir; // DOS form below the root: "" or "WORK\\SUB", upper-cased
};

// The table, read on first use. 'A'..'Z' (any case); nullopt otherwise.
std::optional<Drive> GetDrive(char letter);
// Assigns a letter (tests, and the installer's choice of drives); an empty
// root unassigns it. The current directory goes back to the root.
void SetDrive(char letter, const std::string& hostRoot, bool removable = false);
// Forgets the table: the next use reads WIN.INI and the environment again,
// the current drive and directories start over, limits and the remembered
// critical error are cleared (tests).
void ResetDrives();

// A limit on the free space of a drive in bytes (tests: a full disk);
// nullopt lifts it. Writes through _lwrite and OpenFile handles on that
// drive then store at most what is left of the limit.
void SetFreeSpaceLimit(char letter, std::optional<std::uint64_t> bytes);

// The last critical error (drive not ready, write-protected...), with the
// drive it happened on. A critical error fails the operation and is
// remembered here until taken.
struct CriticalError {
    int code;    // CRITERR_*
    char drive;  // 'A'..'Z'
};
std::optional<CriticalError> LastCriticalError();
// Answers the remembered error and forgets it.
std::optional<CriticalError> TakeCriticalError();
void ClearCriticalError();
// A read fault on a drive (tests: a bad sector): once afterBytes more bytes
// have been read from its files, the next _lread answers an error (0xFFFF;
// a read that reaches the place first answers what lies before it) and
// the read fault is remembered as the critical error. The fault then is
// spent; nullopt lifts it before that.
void SetReadFault(char letter, std::optional<std::uint64_t> afterBytes);
// Marks a drive write-protected (tests: a floppy with its tab open).
void SetWriteProtected(char letter, bool on);

// Asked by OpenFile with OF_PROMPT when a removable drive is not ready;
// true means "retry", false cancels (DOSERR_CANCELLED). The default writes
// a line to stderr and cancels. nullptr restores the default.
void SetInsertDiskPrompt(std::function<bool(char driveLetter)> prompt);
// Called after DosExec has started a program, with its host process id and
// the show value.
void SetProgramStartedHook(std::function<void(int pid, WORD show)> hook);
// Called with true before a program that shares this program's terminal
// starts (DosExecReplace, DosCommand) and with false once it has ended,
// so that a console in full-screen use gives the terminal up meanwhile.
void SetForegroundHook(std::function<void(bool childRuns)> hook);

}  // namespace qel::dos
