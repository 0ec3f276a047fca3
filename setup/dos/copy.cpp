// Copying the six files from the program disk in A: to the target, one
// after the other, the status line saying which.
//
// As under the window system, each file is written under a temporary name
// beside its target and takes the target's place only when whole, with
// the source's date, time and permissions: a failure never leaves part of
// a file under the target's name, and a file that was there keeps its
// contents until the new ones are complete.
#include "platform/console/bios.h"
#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "platform/kernel/strings.h"
#include "setup/dos/dossetup.h"
#include "setup/files.h"
#include "setup/setup.h"

namespace {

constexpr char szProgramDiskFile[] = "A:\\CORVANE.EXE";
constexpr char szSourceDir[] = "A:\\";
constexpr WORD wBufferParagraphs = (DOS_COPY_BUFFER + 15) / 16;

// What became of one file.
enum FileOutcome { FILE_DONE, FILE_FAILED };

void ReportWith(LPCSTR szFormat, LPCSTR szName) {
    char szText[200];
    wsprintf(szText, szFormat, szName);
    Report(szText);
}

// Step 1: the program disk in A:, asked for until it is there.
DosCopyResult WaitForProgramDisk(const KeyTable& table) {
    for (;;) {
        if (!DiskPrompt(szReadDiskText, szReadDiskTitle, szReadDiskSubtitle, table)) return DOSCOPY_REFUSED;
        const BOOL fThere = DosFileExists(szProgramDiskFile);
        if (ReportCriticalError()) return DOSCOPY_ERROR;
        if (fThere) return DOSCOPY_DONE;
        Report(szNotProgramDisk);
    }
}

// Steps 4.3 to 4.8 for one file whose target is to be written.
FileOutcome CopyOneFile(LPCSTR szSource, LPCSTR szTarget, LPSTR lpBuffer) {
    char szText[200];
    wsprintf(szText, szCopying, szSource, szTarget);
    StatusLine(szText);
    OFSTRUCT ofSrc{};
    const HFILE hSrc = OpenFile(szSource, &ofSrc, OF_READ);
    if (hSrc == HFILE_ERROR) {
        ReportWith(szCantOpen, szSource);
        return FILE_FAILED;
    }
    OFSTRUCT ofDst{};
    const HFILE hDst = DosCreateReplacement(szTarget, "SET", &ofDst);
    BOOL fFailed = FALSE;
    if (hDst == HFILE_ERROR) {
        ReportWith(szCantCreate, szTarget);
        fFailed = TRUE;
    }
    if (ReportCriticalError()) fFailed = TRUE;
    if (!fFailed) {
        for (;;) {
            const WORD cbRead = _lread(hSrc, lpBuffer, DOS_COPY_BUFFER);
            if (cbRead == 0) break;
            if (cbRead == 0xFFFF) {
                // A bad sector says what it was; else the read is told.
                if (!ReportCriticalError()) ReportWith(szCantRead, szSource);
                fFailed = TRUE;
                break;
            }
            if (_lwrite(hDst, lpBuffer, cbRead) != cbRead) {
                ReportWith(szCantWrite, szTarget);
                fFailed = TRUE;
                break;
            }
        }
        if (!fFailed && !PutCopyInPlace(hSrc, hDst, szSource, szTarget)) {
            ReportWith(szCantWrite, szTarget);
            fFailed = TRUE;
        }
    }
    if (fFailed && hDst != HFILE_ERROR) DosDiscardReplacement(hDst);
    _lclose(hSrc);
    return fFailed ? FILE_FAILED : FILE_DONE;
}

}  // namespace

BOOL DosFileExists(LPCSTR szPath) {
    DOSDTA dta{};
    DOSDTA* pOld = DosGetDTA();
    DosSetDTA(&dta);
    const BOOL fThere = DosFindFirst(szPath, FA_NORMAL) == 0;
    DosSetDTA(pOld);
    return fThere;
}

DosCopyResult CopyDosFiles(LPCSTR szTargetDir, const KeyTable& table) {
    if (DosCopyResult r = WaitForProgramDisk(table); r != DOSCOPY_DONE) return r;

    WORD wBuffer = 0;
    LPSTR lpBuffer = nullptr;
    if (DosAllocMemory(wBufferParagraphs, &wBuffer, &lpBuffer) != 0) {
        Report(szNoMemory);
        return DOSCOPY_ERROR;
    }

    ClearScreen();
    BiosSetCursor(2, 5);
    char szText[200];
    wsprintf(szText, szCopyingTo, szTargetDir);
    DosWriteString(szText);

    BOOL fFailed = FALSE;
    for (int i = 0; aszDosSetupFiles[i] && !fFailed; ++i) {
        char szSource[32], szTarget[INSTALLDIR_LIMIT + 32];
        lstrcpy(szSource, szSourceDir);
        lstrcat(szSource, aszDosSetupFiles[i]);
        if (!MakeTargetName(szTargetDir, aszDosSetupFiles[i], szTarget, sizeof szTarget)) {
            ReportWith(szCantCreate, aszDosSetupFiles[i]);
            fFailed = TRUE;
            break;
        }
        if (DosFileExists(szTarget)) {
            SpeakerBeep();
            wsprintf(szText, szExists, static_cast<LPCSTR>(szTarget));
            StatusLine(szText);
            if (KeyChoice("YN", 'Y') == 'N') {
                StatusLine(szSkipping);
                continue;
            }
        }
        if (CopyOneFile(szSource, szTarget, lpBuffer) == FILE_FAILED) fFailed = TRUE;
    }

    DosFreeMemory(wBuffer);
    return fFailed ? DOSCOPY_FAILED : DOSCOPY_DONE;
}
