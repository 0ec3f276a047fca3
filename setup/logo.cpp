// The logo screen: the logo, "presents" and the product's name on white,
// laid out by LogoLayout. The first painting brings them in one after the
// other (dissolved, assembled, slid in from the top, with half a second
// between them); later paintings copy them plainly.
#include <cstdio>

#include "about/about.h"
#include "frame/bitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "setup/setup.h"

namespace {

enum LogoBitmap { BMP_QELLOGO, BMP_PRESENTS, BMP_NAMELOGO, BMP_LOGOCOUNT };
const char* const kLogoNames[BMP_LOGOCOUNT] = {"QelLogo", "Presents", "NameLogo"};
const COLORREF kLogoColours[BMP_LOGOCOUNT] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 0)};
HBITMAP ahbmLogo[BMP_LOGOCOUNT];

// Half a second on the one-shot timer. The sequence's timer, should it
// come meanwhile, is handed on once the painting is done.
void LogoWait(HWND hwnd, BOOL* pfSequenceDue) {
    SetTimer(hwnd, TIMER_LOGOWAIT, LOGO_WAIT, nullptr);
    MSG msg;
    while (GetMessage(&msg, hwnd, WM_TIMER, WM_TIMER)) {
        if (msg.wParam == TIMER_LOGOWAIT) break;
        if (msg.wParam == TIMER_SEQUENCE) *pfSequenceDue = TRUE;
    }
    KillTimer(hwnd, TIMER_LOGOWAIT);
}

}  // namespace

BOOL LoadLogoBitmaps(HINSTANCE hInstance) {
    BOOL fAll = TRUE;
    for (int i = 0; i < BMP_LOGOCOUNT; ++i) {
        ahbmLogo[i] = LoadBitmap(hInstance, kLogoNames[i]);
        if (ahbmLogo[i]) {
            ahbmLogo[i] = FitAspect(ahbmLogo[i], 1);
        } else {
            // The screen goes without it.
            std::fprintf(stderr, "Setup: the bitmap %s could not be loaded\n", kLogoNames[i]);
            fAll = FALSE;
        }
    }
    return fAll;
}

void DeleteLogoBitmaps() {
    for (HBITMAP& hbm : ahbmLogo) {
        if (hbm) DeleteObject(hbm);
        hbm = 0;
    }
}

void PaintLogoScreen(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    int acx[BMP_LOGOCOUNT] = {}, acy[BMP_LOGOCOUNT] = {};
    for (int i = 0; i < BMP_LOGOCOUNT; ++i) {
        BITMAP bm{};
        if (ahbmLogo[i] && GetObject(ahbmLogo[i], sizeof bm, &bm)) {
            acx[i] = bm.bmWidth;
            acy[i] = bm.bmHeight;
        }
    }
    POINT ptOrigin{0, 0};
    ClientToScreen(hwnd, &ptOrigin);
    const LogoPlaces place = LogoLayout(rc.right, rc.bottom, acx, acy, ptOrigin.x);
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));

    auto colour = [&](int i) { SetTextColor(hdc, kLogoColours[i]); };
    if (fFirstPaint) {
        BOOL fSequenceDue = FALSE;
        colour(BMP_QELLOGO);
        if (ahbmLogo[BMP_QELLOGO]) DissolveBitmap(hdc, ahbmLogo[BMP_QELLOGO], place.x[0], place.y[0]);
        LogoWait(hwnd, &fSequenceDue);
        colour(BMP_PRESENTS);
        // Short of memory for its work the assembly draws nothing: the
        // picture then comes plainly.
        if (ahbmLogo[BMP_PRESENTS] && !AssembleBitmap(hdc, ahbmLogo[BMP_PRESENTS], place.x[1], place.y[1]))
            DrawBitmap(hdc, ahbmLogo[BMP_PRESENTS], place.x[1], place.y[1]);
        LogoWait(hwnd, &fSequenceDue);
        colour(BMP_NAMELOGO);
        if (ahbmLogo[BMP_NAMELOGO])
            ScrollInBitmap(hdc, ahbmLogo[BMP_NAMELOGO], place.x[2], place.y[2], SCROLL_FROM_TOP, 1);
        fFirstPaint = FALSE;
        if (fSequenceDue) PostMessage(hwnd, WM_TIMER, TIMER_SEQUENCE, 0);
    } else {
        for (int i = 0; i < BMP_LOGOCOUNT; ++i) {
            colour(i);
            if (ahbmLogo[i]) DrawBitmap(hdc, ahbmLogo[i], place.x[i], place.y[i]);
        }
    }
    EndPaint(hwnd, &ps);
}
