// The message loop and its input filter.
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "platform/user/menu/accel.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// The release of the key or button whose press ended the saver: it belongs
// to the input that woke the screen, which reaches no window.
WORD wWakeKey;     // virtual key, 0 none
int nWakeButton;   // 1 left, 2 right, 3 middle, 0 none

// The button of a press or release (client or non-client), 0 for other
// messages; *pfDown tells which.
int ButtonOf(WORD m, BOOL* pfDown) {
    WORD first = 0;
    if (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) first = WM_LBUTTONDOWN;
    else if (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK) first = WM_NCLBUTTONDOWN;
    if (!first) return 0;
    const int k = m - first;
    *pfDown = k % 3 != 1;
    return k / 3 + 1;
}

void NoteWakingInput(const MSG* lpMsg) {
    BOOL fDown = FALSE;
    wWakeKey = 0;
    nWakeButton = 0;
    if (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN) wWakeKey = lpMsg->wParam;
    else if (const int b = ButtonOf(lpMsg->message, &fDown); b && fDown) nWakeButton = b;
}

BOOL IsWakingRelease(const MSG* lpMsg) {
    const WORD m = lpMsg->message;
    BOOL fDown = FALSE;
    const int b = ButtonOf(m, &fDown);
    if (wWakeKey && (m == WM_KEYUP || m == WM_SYSKEYUP) && lpMsg->wParam == wWakeKey) {
        wWakeKey = 0;
        return TRUE;
    }
    if (nWakeButton && b == nWakeButton) {
        nWakeButton = 0;
        return !fDown;  // a new press first: the release was lost elsewhere
    }
    return FALSE;
}

}  // namespace

BOOL IsInputMessage(WORD message) {
    return (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) ||
           (message >= WM_KEYDOWN && message <= WM_SYSDEADCHAR);
}

BOOL FilterLoopMessage(const MSG* lpMsg) {
    const WORD m = lpMsg->message;
    if (!IsInputMessage(m)) return TRUE;
    if ((m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) && !GetFocus()) return FALSE;
    if (IsWakingRelease(lpMsg)) return FALSE;
    if (m == WM_KEYUP) return FALSE;
    if (hwndMain) {
        KillTimer(hwndMain, TIMER_IDLE);
        SetTimer(hwndMain, TIMER_IDLE, IDLE_PERIOD, nullptr);
    }
    if (fSaverOn) {
        EndSaver();
        NoteWakingInput(lpMsg);
        return FALSE;
    }
    return TRUE;
}

int FrameRun() {
    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        if (!FilterLoopMessage(&msg)) continue;
        if (!TranslateAccelerator(hwndMain, hAccel, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return msg.wParam;
}
