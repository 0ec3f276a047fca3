// Files the way the period's programs open them: OpenFile with its
// OFSTRUCT, and the _l* handle calls. Names are DOS paths (drive letters,
// backslashes, any case) resolved through the drive table (drives.h).
#pragma once

#include "platform/types.h"

#pragma pack(push, 1)
struct OFSTRUCT {
    BYTE cBytes;           // sizeof(OFSTRUCT)
    BYTE fFixedDisk;       // nonzero when the file is on a fixed disk
    WORD nErrCode;         // the DOS error of the last failure, else 0
    BYTE reserved[4];      // the file's DOS date and time words (OF_REOPEN compares nothing)
    char szPathName[128];  // the full DOS path, upper-cased
};
#pragma pack(pop)
using LPOFSTRUCT = OFSTRUCT*;

#define HFILE_ERROR (-1)

// Access (low bits) and sharing.
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
// Actions.
#define OF_PARSE 0x0100     // fill szPathName only; nothing is opened
#define OF_DELETE 0x0200    // delete the file
#define OF_VERIFY 0x0400    // accepted; nothing is compared
#define OF_CANCEL 0x0800    // with OF_PROMPT: the prompt offers Cancel (always does here)
#define OF_CREATE 0x1000    // create or truncate
#define OF_PROMPT 0x2000    // removable drive not ready: ask for the disk
#define OF_EXIST 0x4000     // open and close at once: does it exist?
#define OF_REOPEN 0x8000    // the name is taken from szPathName

// Answers a handle, or HFILE_ERROR with lpReOpenBuff->nErrCode set.
// OF_PARSE answers 0, OF_EXIST and OF_DELETE 1 (not a live handle) on
// success. OF_CREATE opens for reading and writing whatever the access
// bits say, as DOS create does. Sharing modes are accepted, not enforced.
// OF_PROMPT asks through the insert-disk prompt (drives.h) when the drive
// is removable and the disk or the file is not there, and again after each
// retry; a refusal answers DOSERR_CANCELLED.
HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, WORD wStyle);

#define READ 0
#define WRITE 1
#define READ_WRITE 2

HFILE _lopen(LPCSTR lpPathName, int iReadWrite);   // READ, WRITE, READ_WRITE
HFILE _lcreat(LPCSTR lpPathName, int iAttribute);  // 0 normal, 1 read-only, 2 hidden
// Counts are WORDs; 0xFFFF answers an error. A write on a disk that is full
// (or at its test limit) stores what fits and answers that shorter count.
WORD _lread(HFILE hFile, LPVOID lpBuffer, WORD wBytes);
WORD _lwrite(HFILE hFile, const void* lpBuffer, WORD wBytes);
// iOrigin 0 start, 1 current, 2 end; answers the new position or HFILE_ERROR.
LONG _llseek(HFILE hFile, LONG lOffset, int iOrigin);
HFILE _lclose(HFILE hFile);  // 0, or HFILE_ERROR for a handle not open

#define TF_FORCEDRIVE 0x80

// Creates an empty file in the root of the drive (cDriveLetter | TF_FORCEDRIVE
// forces that drive; otherwise the temporary drive, GetTempDrive) named
// <prefix up to 3 chars><hex number>.TMP; wUnique 0 picks a number not yet
// in use, else the file is named by wUnique and not created. Writes the full
// DOS path to lpTempFileName (at least 144 bytes) and answers the number
// used, or 0 when nothing could be created.
int GetTempFileName(BYTE cDriveLetter, LPCSTR lpPrefixString, WORD wUnique,
                    LPSTR lpTempFileName);
// The drive letter for temporary files: the drive of $TEMP or $TMPDIR when
// a drive maps it, else the current drive. cDriveLetter is ignored.
BYTE GetTempDrive(char cDriveLetter);
