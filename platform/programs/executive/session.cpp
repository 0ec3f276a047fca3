// End Session: the session of the platform's programs on this display. Each
// of their top-level windows is asked (WM_QUERYENDSESSION); only when every
// one agrees is each told WM_ENDSESSION TRUE, and they end, this program
// last. One refusal (the editor with unsaved changes), or a program that
// cannot answer, keeps the session: every window hears WM_ENDSESSION FALSE.
#include "platform/programs/executive/executive_internal.h"

#include <vector>

#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

std::vector<HWND> awndOthers;

// The other programs' windows that take our messages.
BOOL COLLECTWINDOW(HWND hwnd, LONG) {
    if (qel::TakesMessages(hwnd) && GetWindowTask(hwnd) != GetWindowTask(hwndExec)) awndOthers.push_back(hwnd);
    return TRUE;
}

}  // namespace

BOOL EndSession() {
    awndOthers.clear();
    EnumWindows(COLLECTWINDOW, 0);
    const std::vector<HWND> awnd = awndOthers;
    for (HWND h : awnd) {
        if (SendMessage(h, WM_QUERYENDSESSION, 0, 0)) continue;
        for (HWND o : awnd) SendMessage(o, WM_ENDSESSION, FALSE, 0);
        SendMessage(hwndExec, WM_ENDSESSION, FALSE, 0);
        return FALSE;
    }
    for (HWND h : awnd) SendMessage(h, WM_ENDSESSION, TRUE, 0);
    // This program's own windows last (they always agree): told, destroyed.
    return ExitWindows(0, 0);
}
