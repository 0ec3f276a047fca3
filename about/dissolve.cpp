// DissolveBitmap: a picture comes up through an 8 x 8 ordered dither, in as
// many steps as the machine's speed allows.
#include "about/about.h"
#include "about/effect.h"
#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"

namespace {

// Pattern AND source OR (NOT pattern) AND destination: the source where the
// pattern's pixels are on, the screen elsewhere.
constexpr DWORD ROP_PSDPXAX = 0x00CA0749;

}  // namespace

WORD DissolveBitmap(HDC hdc, HBITMAP hbm, int x, int y) {
    BITMAP bm{};
    if (!GetObject(hbm, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return 1;
    const int w = bm.bmWidth, h = bm.bmHeight;
    BYTE abPattern[16] = {};  // 8 rows of 16 bits, all pixels off
    HDC hdcMem = CreateCompatibleDC(hdc);
    HBITMAP hbmPattern = CreateBitmap(8, 8, 1, 1, abPattern);
    if (!hdcMem || !hbmPattern) return ShowPlainly(hdc, hbm, x, y, hdcMem, hbmPattern);
    HGDIOBJ hbmOld = SelectObject(hdcMem, hbm);
    HGDIOBJ hbrOld = SelectObject(hdc, GetStockObject(BLACK_BRUSH));

    // With the black brush each copy leaves the screen as it was.
    const WORD n = CalibrateSteps(41, [&] {
        BitBlt(hdc, x, y, w, h, hdcMem, 0, 0, ROP_PSDPXAX);
        GdiFlush();
    });
    const WORD wMask = DissolveStepMask(n);

    for (int i = 0; i < 64; ++i) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (DissolveOrder(r, c) == i) abPattern[r * 2] |= static_cast<BYTE>(0x80 >> c);
        if (((i + 1) & wMask) != 0) continue;
        SetBitmapBits(hbmPattern, sizeof abPattern, abPattern);
        HBRUSH hbr = CreatePatternBrush(hbmPattern);
        if (!hbr) continue;
        SelectObject(hdc, hbr);
        BitBlt(hdc, x, y, w, h, hdcMem, 0, 0, ROP_PSDPXAX);
        SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        DeleteObject(hbr);
        GdiFlush();
    }

    SelectObject(hdc, hbrOld);
    SelectObject(hdcMem, hbmOld);
    DeleteObject(hbmPattern);
    DeleteDC(hdcMem);
    return 1;
}
