// The copied file in the target's place: whole, dated and runnable.
#include <cstdio>

#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "setup/files.h"

// Gives the copy behind hDst the source's time, then commits it and puts it in the target's place.
// Only a failure of those last two steps returns FALSE, with hDst still open; a lost time or
// permission just prints a note.
BOOL PutCopyInPlace(HFILE hSrc, HFILE hDst, LPCSTR szSource, LPCSTR szTarget) {
    WORD wDate = 0, wTime = 0;
    if (DosGetFileTime(hSrc, &wDate, &wTime) != 0 || DosSetFileTime(hDst, wDate, wTime) != 0)
        std::fprintf(stderr, "Setup: %s keeps the time of its copy, not that of %s\n", szTarget, szSource);
    if (DosCommitWithEntry(hDst) != 0 || DosReplaceTarget(hDst) != 0) return FALSE;
    _lclose(hDst);
    WORD wAttr = 0;
    if (DosCopyFileMode(szSource, szTarget) != 0 || DosGetFileAttr(szTarget, &wAttr) != 0 ||
        ((wAttr & FA_RDONLY) && DosSetFileAttr(szTarget, static_cast<WORD>(wAttr & ~FA_RDONLY)) != 0))
        std::fprintf(stderr, "Setup: %s did not get the permissions of %s\n", szTarget, szSource);
    return TRUE;
}
