// The main window: the logo screen, "About..." of the system menu, and the
// set-up's sequence when timer 2 fires (the introduction, the directory,
// the copy); whatever its outcome the window then goes and SETUP ends.
#include "about/about.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "resources/setup/setup_resources.h"
#include "setup/setup.h"

namespace {

BOOL fSequenceStarted;
BOOL fAboutOpen;
BOOL fSequenceWaiting;  // timer 2 came while the About box was open

void RunSetupSequence(HWND hwnd) {
    fSequenceStarted = TRUE;
    KillTimer(hwnd, TIMER_SEQUENCE);
    if (DialogBox(hSetupInst, MAKEINTRESOURCE(DLG_SETUPHELP), hwnd, DLGHELP) == 1 &&
        DialogBox(hSetupInst, MAKEINTRESOURCE(DLG_SETUPCOPY), hwnd, DLGCOPY) == 1)
        nSetupResult = CopyFiles(hwnd);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

}  // namespace

void ResetMainWindowState() {
    fSequenceStarted = FALSE;
    fAboutOpen = FALSE;
    fSequenceWaiting = FALSE;
}

LONG MYWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_PAINT:
        PaintLogoScreen(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        if (wParam != IDM_SETUPABOUT) break;
        // Only before the sequence: the copy's status dialog leaves the
        // main window's menu within reach.
        if (fSequenceStarted || fAboutOpen) return 0;
        fAboutOpen = TRUE;
        AboutBox(hSetupInst, hwnd, kAboutSetup);
        fAboutOpen = FALSE;
        if (fSequenceWaiting) PostMessage(hwnd, WM_TIMER, TIMER_SEQUENCE, 0);
        fSequenceWaiting = FALSE;
        return 0;
    case WM_TIMER:
        if (wParam != TIMER_SEQUENCE || fSequenceStarted) return 0;
        // The About box's own loop hands the timer on; the sequence waits
        // until the box is closed.
        if (fAboutOpen) {
            fSequenceWaiting = TRUE;
            return 0;
        }
        RunSetupSequence(hwnd);
        return 0;
    case WM_CLOSE:
        // Closing the window during the copy is its Cancel.
        if (hDlgStatus) {
            fCopyCancelled = TRUE;
            return 0;
        }
        break;
    case WM_DESTROY:
        KillTimer(hwnd, TIMER_SEQUENCE);
        PostQuitMessage(nSetupResult);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
