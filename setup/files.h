// What both set-up programs, under the window system and in text mode,
// do alike with the disk and the files they copy (setup_files: no window
// system, no console).
#pragma once

#include "platform/types.h"

// Drive A: is the directory SETUP was started from when that directory
// holds CORVANE.EXE and WIN.INI or the environment assign A: nothing.
void UseProgramDirectoryAsDriveA();

// A copied file put in the target's place: hDst, made by
// DosCreateReplacement and written whole, gets the date and time of
// hSrc, reaches the disk with its directory entry and replaces the
// target in one step; then it gets the source's host permissions (a
// program stays a program), never read-only. FALSE when the new file
// could not take the target's place: hDst is then still the caller's to
// discard, and the target is as it was. Closes hDst on success.
BOOL PutCopyInPlace(HFILE hSrc, HFILE hDst, LPCSTR szSource, LPCSTR szTarget);
