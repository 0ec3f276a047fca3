// AssembleBitmap: a picture's 8 x 8 cells fly in from scattered places and
// land in theirs, in 11 frames.
#include "about/about.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"

namespace {

int Min(int a, int b) { return a < b ? a : b; }

// Bytes of a monochrome bitmap's row: padded to 16 bits.
int RowBytes(int cx) { return (cx + 15) / 16 * 2; }

BOOL IsWhite(const BYTE* pbBits, int nStride, int x, int y) {
    return (pbBits[y * nStride + x / 8] & (0x80 >> (x % 8))) != 0;
}

BOOL CellIsWhite(const BYTE* pbPic, int nStride, int cx, int cy) {
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            if (!IsWhite(pbPic, nStride, cx + i, cy + j)) return FALSE;
    return TRUE;
}

// The cell's black pixels at (px, py) of the work bits; what falls outside
// them is left out, so that a cell at the edge of the clip box still lands.
void DrawCell(BYTE* pbWork, int nWorkStride, int cxWork, int cyWork, const BYTE* pbPic, int nPicStride,
              int cx, int cy, int px, int py) {
    for (int j = 0; j < 8; ++j) {
        const int y = py + j;
        if (y < 0 || y >= cyWork) continue;
        for (int i = 0; i < 8; ++i) {
            const int x = px + i;
            if (x < 0 || x >= cxWork || IsWhite(pbPic, nPicStride, cx + i, cy + j)) continue;
            pbWork[y * nWorkStride + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
        }
    }
}

}  // namespace

WORD AssembleBitmap(HDC hdc, HBITMAP hbm, int x, int y) {
    BITMAP bm{};
    if (!GetObject(hbm, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return 1;
    const int w = bm.bmWidth, h = bm.bmHeight;
    const int w8 = (w + 7) & ~7, h8 = (h + 7) & ~7;

    // The work area: what the flying cells may cover that can show.
    RECT rcClip, rcArea;
    GetClipBox(hdc, &rcClip);
    const RECT rcAround = qel::MakeRect(x - w, y - h, x + 2 * w, y + 2 * h);
    if (!IntersectRect(&rcArea, &rcAround, &rcClip)) return 1;  // none of it can show
    const int cxWork = rcArea.right - rcArea.left, cyWork = rcArea.bottom - rcArea.top;
    // Free margins around the picture. On the right and at the bottom they
    // are measured from the picture's own edge: from the padded one a clip
    // box ending inside the padding would keep the last columns unrefreshed.
    const int nFreeLeft = x - rcArea.left, nFreeTop = y - rcArea.top;
    const int nFreeRight = rcArea.right - x - w, nFreeBottom = rcArea.bottom - y - h;

    const int nWorkStride = RowBytes(cxWork), nPicStride = RowBytes(w8);
    HBITMAP hbmWork = CreateBitmap(cxWork, cyWork, 1, 1, nullptr);
    HBITMAP hbmPad = CreateBitmap(w8, h8, 1, 1, nullptr);
    HDC hdcMem = CreateCompatibleDC(hdc);
    HANDLE hWork = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(nWorkStride) * cyWork);
    HANDLE hPic = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(nPicStride) * h8);
    BYTE* pbWork = hWork ? reinterpret_cast<BYTE*>(GlobalLock(hWork)) : nullptr;
    BYTE* pbPic = hPic ? reinterpret_cast<BYTE*>(GlobalLock(hPic)) : nullptr;
    WORD wResult = 0;
    if (hbmWork && hbmPad && hdcMem && pbWork && pbPic) {
        // The picture padded with white to whole cells, as bits.
        HDC hdcPic = CreateCompatibleDC(hdc);
        if (hdcPic) {
            HGDIOBJ hbmOldPic = SelectObject(hdcPic, hbm);
            HGDIOBJ hbmOldPad = SelectObject(hdcMem, hbmPad);
            PatBlt(hdcMem, 0, 0, w8, h8, WHITENESS);
            BitBlt(hdcMem, 0, 0, w, h, hdcPic, 0, 0, SRCCOPY);
            SelectObject(hdcMem, hbmOldPad);
            SelectObject(hdcPic, hbmOldPic);
            DeleteDC(hdcPic);
            GetBitmapBits(hbmPad, static_cast<LONG>(nPicStride) * h8, pbPic);
            wResult = 1;
        }
    }
    if (wResult) {
        HGDIOBJ hbmOld = SelectObject(hdcMem, hbmWork);
        for (int k = ASSEMBLE_FRAMES - 1; k >= 0; --k) {
            int m = (1 << (k + 1)) + 1;
            POINT pt{static_cast<std::int16_t>(x - m), static_cast<std::int16_t>(y)};
            LPtoDP(hdc, &pt, 1);
            m += pt.x & 7;  // the copy starts on a whole byte of the screen
            const int nLeft = Min(m, nFreeLeft), nRight = Min(m, nFreeRight);
            const int nTop = Min(m, nFreeTop), nBottom = Min(m, nFreeBottom);

            for (int i = 0; i < nWorkStride * cyWork; ++i) pbWork[i] = 0xFF;
            WORD wState = ASSEMBLE_SEED;  // every frame the same order of directions
            for (int cy = 0; cy < h; cy += 8)
                for (int cx = 0; cx < w; cx += 8) {
                    if (CellIsWhite(pbPic, nPicStride, cx, cy)) continue;
                    wState = AssembleNextState(wState);
                    int dx, dy;
                    AssembleDisplacement(wState, k, &dx, &dy);
                    const int px = x - rcArea.left + cx + dx, py = y - rcArea.top + cy + dy;
                    if (px > -8 && px < cxWork && py > -8 && py < cyWork)
                        DrawCell(pbWork, nWorkStride, cxWork, cyWork, pbPic, nPicStride, cx, cy, px, py);
                }
            SetBitmapBits(hbmWork, static_cast<DWORD>(nWorkStride) * cyWork, pbWork);
            const int cxCopy = w + nLeft + nRight, cyCopy = h + nTop + nBottom;
            if (cxCopy > 0 && cyCopy > 0)
                BitBlt(hdc, x - nLeft, y - nTop, cxCopy, cyCopy, hdcMem, x - nLeft - rcArea.left,
                       y - nTop - rcArea.top, SRCCOPY);
            GdiFlush();
        }
        SelectObject(hdcMem, hbmOld);
    }
    if (pbWork) GlobalUnlock(hWork);
    if (pbPic) GlobalUnlock(hPic);
    if (hWork) GlobalFree(hWork);
    if (hPic) GlobalFree(hPic);
    if (hdcMem) DeleteDC(hdcMem);
    if (hbmWork) DeleteObject(hbmWork);
    if (hbmPad) DeleteObject(hbmPad);
    return wResult;
}
