// CopyFiles: the distribution files from the root of A: into the target
// directory, one after the other, with the status dialog showing which and
// taking Cancel between two files.
//
// Each file is written under a temporary name beside its target and put in
// its place only when it is whole: a full disk, a failed read or a crash
// never leaves a part of a file under the target's name, and a file that
// was there keeps its old contents until the new ones are complete.
#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/setup/setup_resources.h"
#include "setup/files.h"
#include "setup/setup.h"

namespace {

constexpr char szDiskFile[] = "A:\\CORVANE.EXE";
constexpr char szSourceDir[] = "A:\\";

// What became of one file.
enum CopyOutcome {
    COPY_DONE,       // copied
    COPY_SKIPPED,    // not to be overwritten
    COPY_FAILED,     // failed, told; the next file follows
    COPY_STOPPED,    // failed, told; no further file
    COPY_CANCELLED,  // the user stopped the copy
};

// A message with the caption "Setup"; szArg1 and szArg2 fill its "%s".
int SetupMessage(HWND hwndOwner, WORD wText, WORD wType, LPCSTR szArg1 = nullptr, LPCSTR szArg2 = nullptr) {
    char szFormat[128], szText[400], szCaption[16];
    LoadString(hSetupInst, wText, szFormat, sizeof szFormat);
    LoadString(hSetupInst, IDS_SETUPCAPTION, szCaption, sizeof szCaption);
    wsprintf(szText, szFormat, szArg1, szArg2);
    return MessageBox(hwndOwner, szText, szCaption, wType);
}

// The owner of the messages inside the loop.
HWND LoopOwner(HWND hwndOwner) { return hDlgStatus ? hDlgStatus : hwndOwner; }

// Step 1: the target is the current directory, or made.
BOOL EnterTargetDir(HWND hwndOwner) {
    char szDir[TARGETDIR_SIZE];
    lstrcpyn(szDir, szTargetDir, sizeof szDir);
    StripClosingBackslash(szDir);
    if (DosChangeDir(szDir) == 0 || DosMakeDir(szDir) == 0) return TRUE;
    SetupMessage(hwndOwner, IDS_NODIRECTORY, MB_OK, szTargetDir);
    lstrcpy(szTargetDir, szInitialTargetDir);
    return FALSE;
}

// Step 2: until the program disk is in A:, or the user gives up.
BOOL WaitForProgramDisk(HWND hwndOwner) {
    for (;;) {
        OFSTRUCT of{};
        if (OpenFile(szDiskFile, &of, OF_EXIST) != HFILE_ERROR) return TRUE;
        if (SetupMessage(hwndOwner, IDS_INSERTDISK, MB_OKCANCEL | MB_ICONSTOP) != IDOK) return FALSE;
    }
}

// Step 5.1: what waits for the status dialog (its Cancel among it). A
// quit on the way (the session's end) stops the copy too and is kept.
void HandleStatusMessages() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(msg.wParam);
            fCopyCancelled = TRUE;
            return;
        }
        if (hDlgStatus && IsDialogMessage(hDlgStatus, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void ShowCopying(LPCSTR szSource, LPCSTR szTarget) {
    if (!hDlgStatus) return;
    char szFormat[64], szText[256];
    LoadString(hSetupInst, IDS_COPYING, szFormat, sizeof szFormat);
    wsprintf(szText, szFormat, szSource, szTarget);
    SetDlgItemText(hDlgStatus, IDC_STATUSTEXT, szText);
    // On the screen before the copy holds the loop.
    UpdateWindow(hDlgStatus);
    GdiFlush();
}

// Steps 5.2 to 5.8 for one file.
CopyOutcome CopyOneFile(HWND hwndOwner, LPCSTR szName, LPSTR lpBuffer) {
    const HWND hwndMsg = LoopOwner(hwndOwner);
    char szSource[32];
    lstrcpy(szSource, szSourceDir);
    lstrcat(szSource, szName);
    OFSTRUCT ofSrc{};
    const HFILE hSrc = OpenFile(szSource, &ofSrc, OF_READ);
    if (hSrc == HFILE_ERROR) {
        SetupMessage(hwndMsg, IDS_CANTOPEN, MB_OK, szSource);
        return COPY_STOPPED;
    }

    char szTarget[TARGETDIR_SIZE + 16];
    MakeTargetName(szTargetDir, szName, szTarget, sizeof szTarget);
    OFSTRUCT ofDst{};
    if (OpenFile(szTarget, &ofDst, OF_EXIST) != HFILE_ERROR) {
        const int nAnswer = SetupMessage(hwndMsg, IDS_OVERWRITE, MB_YESNOCANCEL, szTarget);
        if (nAnswer != IDYES) {
            _lclose(hSrc);
            return nAnswer == IDNO ? COPY_SKIPPED : COPY_CANCELLED;
        }
    }
    const HFILE hDst = DosCreateReplacement(szTarget, "SET", &ofDst);
    if (hDst == HFILE_ERROR) {
        _lclose(hSrc);
        SetupMessage(hwndMsg, IDS_CANTCREATE, MB_OK, szTarget);
        return COPY_STOPPED;
    }
    ShowCopying(szSource, szTarget);

    // A failed read is told like a failed write, and neither leaves the
    // part that was copied.
    WORD wFailed = 0;
    for (;;) {
        const WORD cbRead = _lread(hSrc, lpBuffer, COPY_BUFFER_SIZE);
        if (cbRead == 0) break;
        if (cbRead == 0xFFFF) {
            wFailed = IDS_CANTREAD;
            break;
        }
        if (_lwrite(hDst, lpBuffer, cbRead) != cbRead) {
            wFailed = IDS_CANTWRITE;
            break;
        }
    }
    if (!wFailed && !PutCopyInPlace(hSrc, hDst, szSource, szTarget)) wFailed = IDS_CANTWRITE;
    if (wFailed) DosDiscardReplacement(hDst);
    _lclose(hSrc);
    if (!wFailed) return COPY_DONE;
    SetupMessage(hwndMsg, wFailed, MB_OK, wFailed == IDS_CANTREAD ? szSource : szTarget);
    return COPY_FAILED;
}

}  // namespace

int CopyFiles(HWND hwndOwner) {
    fCopyCancelled = FALSE;
    if (!EnterTargetDir(hwndOwner)) return SETUP_FAILED;
    if (!WaitForProgramDisk(hwndOwner)) return SETUP_NOTINSTALLED;

    const HANDLE hBuffer = GlobalAlloc(GMEM_FIXED, COPY_BUFFER_SIZE);
    LPSTR lpBuffer = hBuffer ? GlobalLock(hBuffer) : nullptr;
    if (!lpBuffer) {
        if (hBuffer) GlobalFree(hBuffer);
        SetupMessage(hwndOwner, IDS_NOCOPYMEMORY, MB_OK);
        return SETUP_FAILED;
    }

    hDlgStatus = CreateDialog(hSetupInst, MAKEINTRESOURCE(DLG_SETUPSTATUS), hwndOwner, DLGSTATUS);
    if (hDlgStatus) ShowWindow(hDlgStatus, SW_SHOWNORMAL);

    BOOL fFailed = FALSE, fStopped = FALSE;
    for (int i = 0; *aszSetupFiles[i]; ++i) {
        HandleStatusMessages();
        if (fCopyCancelled) break;
        const CopyOutcome outcome = CopyOneFile(hwndOwner, aszSetupFiles[i], lpBuffer);
        if (outcome == COPY_FAILED || outcome == COPY_STOPPED) fFailed = TRUE;
        if (outcome == COPY_CANCELLED) fStopped = TRUE;
        if (outcome == COPY_STOPPED || outcome == COPY_CANCELLED) break;
    }

    GlobalUnlock(hBuffer);
    GlobalFree(hBuffer);
    if (hDlgStatus) DestroyWindow(hDlgStatus);
    hDlgStatus = 0;

    const BOOL fComplete = !fFailed && !fStopped && !fCopyCancelled;
    SetupMessage(hwndOwner, fComplete ? IDS_COMPLETE : IDS_NOTCOMPLETED, MB_OK | MB_ICONINFORMATION);
    return fFailed ? SETUP_FAILED : fComplete ? SETUP_INSTALLED : SETUP_NOTINSTALLED;
}
