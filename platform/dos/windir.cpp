// The platform's Windows directory. An installed Windows always had one, and
// programs of the period install below it (SETUP proposes C:\WINDOWS\CORVANE
// and makes only the last level); here it is made the first time it is
// asked for, on drive C:.
#include "platform/dos/dos.h"
#include "platform/kernel/strings.h"

namespace {
constexpr char kWindowsDir[] = "C:\\WINDOWS";
}

WORD GetWindowsDirectory(LPSTR lpBuffer, WORD wSize) {
    const WORD cch = static_cast<WORD>(lstrlen(kWindowsDir));
    // Made when missing; a drive C: that is not there leaves it to the
    // caller's own directory services to report.
    DosMakeDir(kWindowsDir);
    if (!lpBuffer || wSize <= cch) return static_cast<WORD>(cch + 1);
    lstrcpy(lpBuffer, kWindowsDir);
    return cch;
}
