// File-system details of saving that DOS names alone cannot settle on this
// host: one file reachable under several names, and getting a new file onto
// the disk. The host work is
// the DOS layer's (platform/dos/dos.h).
#pragma once

#include "platform/dos/file.h"
#include "platform/types.h"

// Both names lead to one file (also through other drive letters or links).
BOOL IsSameFile(LPCSTR szPathA, LPCSTR szPathB);
// The open file and its directory entry are on the disk.
BOOL CommitFile(HFILE hFile);

// OpenFile of a menu file for reading and writing (wFlags added), or for
// reading alone when writing is refused: a read-only menu, or one installed
// for all users, still opens in the shell, which only reads it.
HFILE OpenCfgFile(LPCSTR szName, OFSTRUCT* lpOf, WORD wFlags);

// Why a menu file did not open, in words, from OpenFile's DOS error ("not
// found", "permission denied", "a directory, not a file").
const char* ConfigOpenFailure(LPCSTR szName, WORD wDosError);
// The line on standard error for a menu file that cannot be used: its name,
// its host path and why (the message box says only "Can't open").
void ReportConfigProblem(LPCSTR szName, LPCSTR szWhy);
