// The exploding rectangle that plays when a folder opens.
#include <cstdint>

#include "itemlist/itemlist.h"
#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace {

// Plays eight frames that move from a start rectangle toward a target, or toward the client area
// when no target is given. Drawing a frame a second time restores the pixels, so ZoomRect passes
// each outline to XorFrame twice with the same brush selected.
void XorFrame(HDC hdc, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    PatBlt(hdc, r.left, r.top, w, 1, PATINVERT);
    PatBlt(hdc, r.left, r.top, 1, h, PATINVERT);
    PatBlt(hdc, r.right, r.top + 1, 1, h - 1, PATINVERT);
    PatBlt(hdc, r.left + 1, r.bottom, w - 1, 1, PATINVERT);
}

}  // namespace

void ZoomRect(HWND hwnd, const RECT* lprcFrom, const RECT* lprcTo) {
    RECT rcTo;
    if (lprcTo)
        rcTo = *lprcTo;
    else
        GetClientRect(hwnd, &rcTo);
    HDC hdc = GetDC(hwnd);
    static const BYTE abPattern[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0,
                                       0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    HBITMAP hbm = CreateBitmap(8, 8, 1, 1, abPattern);
    HBRUSH hbr = CreatePatternBrush(hbm);
    HGDIOBJ hbrOld = SelectObject(hdc, hbr);

    RECT cur = *lprcFrom, prev = cur, bounds;
    UnionRect(&bounds, lprcFrom, &rcTo);
    const LONG d[4] = {(rcTo.left - cur.left) / 8, (rcTo.top - cur.top) / 8,
                       (rcTo.right - cur.right) / 8, (rcTo.bottom - cur.bottom) / 8};
    for (int k = 0; k < 8; ++k) {
        XorFrame(hdc, cur);
        if (k > 0) XorFrame(hdc, prev);
        // Each step shows on the screen, not only the last state.
        GdiFlush();
        prev = cur;
        std::int16_t* edges[4] = {&cur.left, &cur.top, &cur.right, &cur.bottom};
        for (int e = 0; e < 4; ++e) {
            // The step doubles each round: an edge 256 away has d 32 and moves 1, 2, 4 up to 128.
            const LONG step = (d[e] * (1L << (k + 3))) >> 8;  // arithmetic: toward minus infinity
            *edges[e] = static_cast<std::int16_t>(*edges[e] + step);
        }
        RECT clipped;
        // Rounding down can overshoot: an edge 8 to the left would move 12 in all, so the union
        // stops it.
        IntersectRect(&clipped, &cur, &bounds);
        cur = clipped;
    }
    // Erases the eighth frame; the cur computed after it is never drawn.
    XorFrame(hdc, prev);
    GdiFlush();
    // The brush must leave the DC before it is deleted.
    SelectObject(hdc, hbrOld);
    DeleteObject(hbr);
    DeleteObject(hbm);
    ReleaseDC(hwnd, hdc);
}
