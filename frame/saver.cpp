// The screen saver: idle time-out, the black screen with the picture moving
// every three seconds, and the end on the next input.
#include "frame/bitmap.h"
#include "frame/frame.h"
#include "platform/gdi/gdi.h"
#include "platform/user/caret.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "store/store.h"

RECT rcSaverPicture;

namespace {

WORD wSaverState;  // wWindowState when the saver started

HBRUSH BlackBrush() { return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)); }

void SaverFrame() {
    HDC hdc = GetDC(0);
    FillRect(hdc, &rcSaverPicture, BlackBrush());
    // x before y: the places repeat from one run to the next.
    const int left = SaverPlace(SaverRandom(), GetSystemMetrics(SM_CXSCREEN), cxSaver);
    const int top = SaverPlace(SaverRandom(), GetSystemMetrics(SM_CYSCREEN), cySaver);
    SetRect(&rcSaverPicture, left, top, left + cxSaver, top + cySaver);
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkColor(hdc, RGB(255, 0, 0));
    if (hbmSaver) DrawBitmap(hdc, hbmSaver, left, top);
    ReleaseDC(0, hdc);
}

void StartSaver() {
    if (!(CfgGlobals.dwFlags & GS_SCREENSAVER) || fStarting || fSaverOn || !hwndMain) return;
    if (GetActiveWindow() != hwndMain) return;
    if ((CfgGlobals.dwFlags & GS_POPUP) && wWinVersion == 1) return;
    // A menu or a drag holds the capture in a loop of its own, which would
    // take the input that must end the saver.
    if (GetCapture()) return;

    fSaverOn = TRUE;
    wSaverState = wWindowState;
    // Normal and iconic windows too: zoomed for the time the saver shows,
    // given back at its end.
    if (wWindowState != 2) {
        SendMessage(hwndMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        wWindowState = 2;
    }
    ShowCursor(FALSE);
    HideCaret(0);
    HDC hdc = GetDC(0);
    const RECT rcScreen = qel::MakeRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    FillRect(hdc, &rcScreen, BlackBrush());
    ReleaseDC(0, hdc);
    SetRectEmpty(&rcSaverPicture);
    SetTimer(hwndMain, TIMER_SAVER, SAVER_PERIOD, nullptr);
    SaverFrame();
}

}  // namespace

void SaverTimer(WORD wId) {
    if (wId == TIMER_IDLE) StartSaver();
    else if (wId == TIMER_SAVER && fSaverOn) SaverFrame();
}

void EndSaver() {
    fSaverOn = FALSE;
    if (!IsWindow(hwndMain)) return;
    KillTimer(hwndMain, TIMER_SAVER);
    // SC_MAXIMIZE takes the zoomed window back to normal size. An icon goes
    // by way of its normal size, so that opening it later gives that size
    // again and not the saver's zoom.
    if (wSaverState != 2) SendMessage(hwndMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (wSaverState == 1) SendMessage(hwndMain, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    InvalidateRect(0, nullptr, TRUE);
    ShowCaret(0);
    ShowCursor(TRUE);
    UpdateWindow(hwndMain);
}
