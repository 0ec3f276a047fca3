// DLGABOUT: the About box of the three programs. The logo slides in at the
// first paint; one second after every paint, and every eight seconds after
// that, it flickers through its animation and a sparkle grows and shrinks
// over it.
#include "about/about.h"
#include "frame/bitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

BOOL fAboutFirstPaint;
BOOL fAboutRestart;
RECT rcAboutLogo;
RECT rcAboutSparkle;

namespace {

enum AboutBitmap { BMP_MOVE, BMP_SMALL, BMP_ANIM1, BMP_ANIM2, BMP_ANIM3, BMP_SPARKLE1, BMP_COUNT = BMP_SPARKLE1 + 6 };
constexpr int BMP_NONE = -1;
const char* const kBitmapNames[BMP_COUNT] = {"QelMove",  "QelSmall", "QelAnim1", "QelAnim2",
                                             "QelAnim3", "Sparkle1", "Sparkle2", "Sparkle3",
                                             "Sparkle4", "Sparkle5", "Sparkle6"};

// One run of the animation: what each wait of the frame timer shows, drawn
// before the wait. The logo flickers, then the sparkle grows (holding its
// fifth and last pictures) and shrinks again.
struct RunStep {
    BOOL fSparkle;  // into the sparkle rectangle, else the logo's
    int nBitmap;    // BMP_NONE: nothing new, one more wait
};
constexpr int S(int n) { return BMP_SPARKLE1 + n - 1; }
const RunStep kRun[ABOUT_RUN_WAITS] = {
    {FALSE, BMP_ANIM1}, {FALSE, BMP_ANIM2}, {FALSE, BMP_ANIM3}, {FALSE, BMP_ANIM2}, {FALSE, BMP_ANIM1},
    {FALSE, BMP_SMALL}, {TRUE, S(1)},       {TRUE, S(2)},       {TRUE, S(3)},       {TRUE, S(4)},
    {TRUE, S(5)},       {TRUE, BMP_NONE},   {TRUE, S(6)},       {TRUE, BMP_NONE},   {TRUE, BMP_NONE},
    {TRUE, S(6)},       {TRUE, BMP_NONE},   {TRUE, S(5)},       {TRUE, S(4)},       {TRUE, S(3)},
    {TRUE, S(2)},       {TRUE, S(1)},
};

HBITMAP ahbmAbout[BMP_COUNT];

void SizeOf(int nBitmap, int* pcx, int* pcy) {
    BITMAP bm{};
    if (!ahbmAbout[nBitmap] || !GetObject(ahbmAbout[nBitmap], sizeof bm, &bm)) bm = BITMAP{};
    *pcx = bm.bmWidth;
    *pcy = bm.bmHeight;
}

// The About box draws red on the window's colour.
HDC GetAboutDC(HWND hDlg) {
    HDC hdc = GetDC(hDlg);
    SetTextColor(hdc, RGB(255, 0, 0));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    return hdc;
}

void Copy(HDC hdc, int nBitmap, const RECT& rc) {
    if (ahbmAbout[nBitmap]) DrawBitmap(hdc, ahbmAbout[nBitmap], rc.left, rc.top);
}

void ReleaseAboutBitmaps() {
    for (HBITMAP& hbm : ahbmAbout) {
        if (hbm) DeleteObject(hbm);
        hbm = 0;
    }
}

void FirstPaint(HWND hDlg, HDC hdc) {
    RECT rc;
    GetClientRect(hDlg, &rc);
    int cxSmall, cySmall, cxMove, cyMove;
    SizeOf(BMP_SMALL, &cxSmall, &cySmall);
    SizeOf(BMP_MOVE, &cxMove, &cyMove);
    int x = (rc.right - cxSmall) / 2 + 4;
    const int y = (9 * rc.bottom / 21 - cySmall) / 2 + 2;
    // The logo starts at a screen x divisible by 8.
    POINT pt{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    ClientToScreen(hDlg, &pt);
    x -= pt.x & 7;
    // The moving logo shares its bottom edge with the logo at rest.
    const int yMove = y + cySmall - cyMove;
    if (ahbmAbout[BMP_MOVE]) ScrollInBitmap(hdc, ahbmAbout[BMP_MOVE], x, yMove, SCROLL_FROM_RIGHT, 3);
    if (ahbmAbout[BMP_SMALL]) DrawBitmap(hdc, ahbmAbout[BMP_SMALL], x, y);
    const RECT rcTrail = qel::MakeRect(x + cxSmall, yMove, x + cxMove, y + cySmall);
    if (!IsRectEmpty(&rcTrail)) {
        HBRUSH hbr = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        FillRect(hdc, &rcTrail, hbr);
        DeleteObject(hbr);
    }
    rcAboutLogo = qel::MakeRect(x, y, x + cxSmall, y + cySmall);
    rcAboutSparkle = qel::MakeRect(x + 47, y - 6, x + 47 + 24, y - 6 + 24);
}

void AboutPaint(HWND hDlg) {
    // The dialog's background first, so that what is drawn here stays.
    PAINTSTRUCT ps;
    BeginPaint(hDlg, &ps);
    EndPaint(hDlg, &ps);
    HDC hdc = GetAboutDC(hDlg);
    if (fAboutFirstPaint) FirstPaint(hDlg, hdc);
    else Copy(hdc, BMP_SMALL, rcAboutLogo);
    ReleaseDC(hDlg, hdc);
    fAboutRestart = TRUE;
    fAboutFirstPaint = FALSE;
    KillTimer(hDlg, TIMER_ABOUTSTART);
    SetTimer(hDlg, TIMER_ABOUTSTART, ABOUT_FIRST_DELAY, nullptr);
}

// One run: nothing else is handled until it ends; what comes meanwhile waits.
void AboutRun(HWND hDlg) {
    if (fAboutRestart) KillTimer(hDlg, TIMER_ABOUTSTART);
    SetTimer(hDlg, TIMER_ABOUTFRAME, ABOUT_FRAME_PERIOD, nullptr);
    HDC hdc = GetAboutDC(hDlg);
    for (const RunStep& step : kRun) {
        if (step.nBitmap != BMP_NONE) Copy(hdc, step.nBitmap, step.fSparkle ? rcAboutSparkle : rcAboutLogo);
        MSG msg;
        GetMessage(&msg, hDlg, WM_TIMER, WM_TIMER);
    }
    ReleaseDC(hDlg, hdc);
    KillTimer(hDlg, TIMER_ABOUTFRAME);
    if (fAboutRestart) {
        SetTimer(hDlg, TIMER_ABOUTSTART, ABOUT_REPEAT_DELAY, nullptr);
        fAboutRestart = FALSE;
    }
}

}  // namespace

BOOL DLGABOUT(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const HINSTANCE hInstance = GetWindowWord(hDlg, GWW_HINSTANCE);
        for (int i = 0; i < BMP_COUNT; ++i) ahbmAbout[i] = LoadBitmap(hInstance, kBitmapNames[i]);
        fAboutFirstPaint = TRUE;
        return TRUE;
    }
    case WM_PAINT:
        AboutPaint(hDlg);
        return FALSE;
    case WM_TIMER:
        if (wParam != TIMER_ABOUTSTART) return FALSE;
        AboutRun(hDlg);
        return TRUE;
    case WM_COMMAND:
        ReleaseAboutBitmaps();
        KillTimer(hDlg, TIMER_ABOUTSTART);
        EndDialog(hDlg, 1);
        return TRUE;
    case WM_DESTROY:
        // Closed some other way (the end of the session): the bitmaps go too.
        ReleaseAboutBitmaps();
        return FALSE;
    default:
        return FALSE;
    }
}

int AboutBox(HINSTANCE hInstance, HWND hwndOwner, const AboutProgram& program) {
    return DialogBox(hInstance, MAKEINTRESOURCE(program.wDialog), hwndOwner, DLGABOUT);
}
