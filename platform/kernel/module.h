// The running program: its instance, a second copy's detection, and the
// version of the window system it believes it runs on.
#pragma once

#include "platform/types.h"

#include <string>

// Low byte the major version (1 or 2), high byte the minor (1 for 1.x,
// 3 for 2.x). QEL_WINVER=1|2 overrides [Qel] WinVersion= of WIN.INI;
// default 2.
WORD GetVersion();

namespace qel {

// The hInstance value of this program (never 0).
HINSTANCE ThisInstance();

// Non-null (an hPrevInstance value) when a copy of the same program already
// runs for this user on this display. Takes a lock file (flock) in
// $XDG_RUNTIME_DIR/corvane, else /tmp/corvane-<uid>, held for the life of
// the process. Program names compare without case. A headless backend uses a
// display id unique to its process. Asking again in the same process answers
// the first answer.
HINSTANCE DetectPrevInstance(const char* programName, const std::string& displayId);

// Gives up this process's lock files now, for a process that ends without
// running its exit handlers (_Exit).
void ReleaseInstanceLocks();

// Whether a copy of the program runs for this user on this display (holds
// the lock DetectPrevInstance takes), without taking the lock.
bool ProgramRunning(const char* programName, const std::string& displayId);

// The platform's program directory, where its own programs lie (the
// MS-DOS Executive "qel-executive", WIN.COM): WIN.INI [Qel] Programs= when
// set (~ the home directory), else the first that holds qel-executive of
// "qel" beside the running program's file (links resolved; installed
// programs), "qel" beside that file's directory (the program disk's
// copies), "qel" beside the first "corvane" along the host PATH (links
// resolved), the installed place and the build's place. "" when none is.
// It stands first on the DOS PATH.
std::string ProgramsDirectory();

// A host path of a WIN.INI setting: "~" or "~/..." in the home directory.
std::string HomeExpanded(const std::string& path);

// The MS-DOS Executive's file: [Qel] Executive= when set (~ expanded; ""
// for none), else qel-executive in ProgramsDirectory() ("" when there is
// none). *named (when given) says whether Executive= named it.
std::string ExecutiveProgram(bool* named = nullptr);

// A directory of this process's user alone for files of the moment
// (locks, markers): $XDG_RUNTIME_DIR/corvane, else /tmp/corvane-<uid>;
// "" when none can be had safely.
std::string PrivateRuntimeDirectory();

}  // namespace qel
