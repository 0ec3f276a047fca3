// DOS paths and host paths.
//
// A DOS path "C:\WORK\NOTES.TXT" resolves component by component below the
// drive's root: an exact host name first, else the first name that matches
// without case in sorted order. A component that does not exist stays as
// written (so that new files are created under the name given). "." and
// ".." are handled; ".." at a drive's root stays at the root; "NAME." is
// NAME with an empty extension. '/' counts as a separator like '\'.
#pragma once

#include "platform/types.h"

#include <string>

namespace qel::dos {

// The fully qualified DOS path: drive, backslashes, "." and ".." folded,
// upper-cased, relative names joined to the drive's current directory.
// false (with error a DOS error) for a drive letter outside A..Z or an
// empty name.
bool FullDosPath(const std::string& dosPath, std::string& full, WORD& error);

// The host path of a DOS path. false with error: 15 for an unassigned
// letter, 21 for a drive whose directory is missing (the critical error is
// then remembered), 3 when a directory on the way is missing and
// mustExistParent, 2 when the file itself is missing and mustExist.
bool DosToHostPath(const std::string& dosPath, std::string& hostPath, WORD& error,
                   bool mustExist = false, bool mustExistParent = false);

// The DOS path of a host path: the drive whose root is the longest prefix
// (after making the path absolute and folding "." and ".."), backslashes,
// upper-cased. "" when no drive reaches it.
std::string HostToDosPath(const std::string& hostPath);

// The name as the DOS side sees it: upper-cased; long names stay whole.
std::string DosName(const std::string& hostName);
// Host dotfiles are hidden.
bool IsHiddenHostName(const std::string& hostName);

// DOS wildcard match of one name ("*.*", "?" one char or none at the end of
// a part), without case.
bool MatchDosPattern(const std::string& pattern, const std::string& name);

}  // namespace qel::dos
