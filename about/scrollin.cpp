// ScrollInBitmap: a picture slides into its place from one side, in steps
// as large as the machine's speed asks for.
#include "about/about.h"
#include "about/effect.h"
#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"

namespace {

// Moves the picture's screen rectangle by k pixels in the direction of the
// motion and fills the freed edge from the memory context's strip at off.
void SlideStep(HDC hdc, HDC hdcMem, int x, int y, int w, int h, WORD wDirection, int k, int off) {
    switch (wDirection) {
    case SCROLL_FROM_LEFT:
        BitBlt(hdc, x + k, y, w - k, h, hdc, x, y, SRCCOPY);
        BitBlt(hdc, x, y, k, h, hdcMem, off, 0, SRCCOPY);
        break;
    case SCROLL_FROM_RIGHT:
        BitBlt(hdc, x, y, w - k, h, hdc, x + k, y, SRCCOPY);
        BitBlt(hdc, x + w - k, y, k, h, hdcMem, off, 0, SRCCOPY);
        break;
    case SCROLL_FROM_TOP:
        BitBlt(hdc, x, y + k, w, h - k, hdc, x, y, SRCCOPY);
        BitBlt(hdc, x, y, w, k, hdcMem, 0, off, SRCCOPY);
        break;
    default:
        BitBlt(hdc, x, y, w, h - k, hdc, x, y + k, SRCCOPY);
        BitBlt(hdc, x, y + h - k, w, k, hdcMem, 0, off, SRCCOPY);
        break;
    }
    GdiFlush();
}

}  // namespace

WORD ScrollInBitmap(HDC hdc, HBITMAP hbm, int x, int y, WORD wDirection, WORD wSpeed) {
    BITMAP bm{};
    if (!GetObject(hbm, sizeof bm, &bm)) return 1;
    const int w = bm.bmWidth, h = bm.bmHeight;
    if (wDirection > SCROLL_FROM_BOTTOM) wDirection = SCROLL_FROM_BOTTOM;
    const BOOL fAcross = wDirection < SCROLL_FROM_TOP;
    const int d = fAcross ? w : h;
    if (w <= 0 || h <= 0) return 1;

    HDC hdcMem = CreateCompatibleDC(hdc);
    HBITMAP hbmBlank = CreateBitmap(w, h, bm.bmPlanes, bm.bmBitsPixel, nullptr);
    if (!hdcMem || !hbmBlank) return ShowPlainly(hdc, hbm, x, y, hdcMem, hbmBlank);
    HGDIOBJ hbmOld = SelectObject(hdcMem, hbmBlank);
    PatBlt(hdcMem, 0, 0, w, h, WHITENESS);

    const int kCalib = (fAcross ? 1 : 4) < d ? (fAcross ? 1 : 4) : d;
    const WORD wEnough = static_cast<WORD>(wSpeed * 50 + 100 < 0xFFFF ? wSpeed * 50 + 100 : 0xFFFF);
    const WORD n = CalibrateSteps(wEnough, [&] { SlideStep(hdc, hdcMem, x, y, w, h, wDirection, kCalib, 0); });
    const int s = ScrollInStep(n, wSpeed, wDirection, d);
    const int q = d / s, r = d % s;

    SelectObject(hdcMem, hbm);
    const BOOL fFromStart = wDirection == SCROLL_FROM_LEFT || wDirection == SCROLL_FROM_TOP;
    if (r > 0) {
        // The part that does not fill a whole step comes first.
        const int off = fFromStart ? q * s : 0;
        const int at = fFromStart ? 0 : q * s;
        if (fAcross) BitBlt(hdc, x + at, y, r, h, hdcMem, off, 0, SRCCOPY);
        else BitBlt(hdc, x, y + at, w, r, hdcMem, 0, off, SRCCOPY);
        GdiFlush();
    }
    for (int i = 0; i < q; ++i)
        SlideStep(hdc, hdcMem, x, y, w, h, wDirection, s, fFromStart ? (q - i - 1) * s : i * s + r);

    SelectObject(hdcMem, hbmOld);
    DeleteObject(hbmBlank);
    DeleteDC(hdcMem);
    return 1;
}
