// Aspect correction and drawing of bitmaps.
#include "frame/bitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"

HBITMAP FitAspect(HBITMAP hbm, int nStretchMode) {
    HDC hdcScreen = GetDC(0);
    const int ax = GetDeviceCaps(hdcScreen, ASPECTX);
    const int ay = GetDeviceCaps(hdcScreen, ASPECTY);
    // Cross-multiplying compares the ratios without division: a device reporting 38 and 48 gives
    // 1824 on both sides and keeps its bitmap, while equal aspects go on to be stretched.
    if (38L * ay == 48L * ax || ay == 0) {
        ReleaseDC(0, hdcScreen);
        return hbm;
    }
    BITMAP bm{};
    GetObject(hbm, sizeof bm, &bm);
    const int cyNew = FitAspectHeight(bm.bmHeight, ax, ay);
    HBITMAP hbmNew = cyNew > 0 ? CreateBitmap(bm.bmWidth, cyNew, bm.bmPlanes, bm.bmBitsPixel, nullptr) : 0;
    // On failure the caller still owns a usable hbm, at its old height.
    if (!hbmNew) {
        ReleaseDC(0, hdcScreen);
        return hbm;
    }
    HDC hdcSrc = CreateCompatibleDC(hdcScreen);
    HDC hdcDst = CreateCompatibleDC(hdcScreen);
    HGDIOBJ oldSrc = SelectObject(hdcSrc, hbm);
    HGDIOBJ oldDst = SelectObject(hdcDst, hbmNew);
    SetStretchBltMode(hdcDst, nStretchMode);
    StretchBlt(hdcDst, 0, 0, bm.bmWidth, cyNew, hdcSrc, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    // GDI will not delete a bitmap still selected into a DC, so both come out before the clean-up.
    SelectObject(hdcSrc, oldSrc);
    SelectObject(hdcDst, oldDst);
    DeleteDC(hdcSrc);
    DeleteDC(hdcDst);
    ReleaseDC(0, hdcScreen);
    // Only this path consumes hbm, so callers must carry on with the returned handle.
    DeleteObject(hbm);
    return hbmNew;
}

WORD DrawBitmap(HDC hdc, HBITMAP hbm, int x, int y) {
    BITMAP bm{};
    GetObject(hbm, sizeof bm, &bm);
    HDC hdcMem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(hdcMem, hbm);
    BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, hdcMem, 0, 0, SRCCOPY);
    SelectObject(hdcMem, old);
    DeleteDC(hdcMem);
    // The result is 1 even if a GDI call failed.
    return 1;
}
