// The message loop and its input filter.
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "platform/user/menu/accel.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

BOOL IsInputMessage(WORD message) {
    return (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) ||
           (message >= WM_KEYDOWN && message <= WM_SYSDEADCHAR);
}

BOOL FilterLoopMessage(const MSG* lpMsg) {
    const WORD m = lpMsg->message;
    if (!IsInputMessage(m)) return TRUE;
    if ((m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) && !GetFocus()) return FALSE;
    if (m == WM_KEYUP) return FALSE;
    if (hwndMain) {
        KillTimer(hwndMain, TIMER_IDLE);
        SetTimer(hwndMain, TIMER_IDLE, IDLE_PERIOD, nullptr);
    }
    if (fSaverOn) {
        if (Hooks().EndSaver) Hooks().EndSaver();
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
