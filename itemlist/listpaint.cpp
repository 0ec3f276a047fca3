// Painting the rows of the folder shown: icons, selection keys, names and
// descriptions, and the row rectangles the paint leaves for hit-testing.
#include <cstring>

#include "itemlist/itemlist.h"
#include "itemlist/itemlist_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/strings.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "store/folderlock.h"
#include "store/store.h"

namespace {

// Draws the current folder's rows and leaves each row's rectangles in aItemRows, where
// hit-testing, inverting and single-row repaints look them up. PaintItems measures the texts, has
// LayoutRow place the parts, then draws them and hands the number of finished rows to the
// PaintState hook. Icons go through one monochrome bitmap and its memory DC, made at the first
// icon and kept until FreeIconCache.
HDC dcIcon;
HBITMAP hbmIcon;
HGDIOBJ hbmIconOld;

int Width(HDC hdc, LPCSTR s) { return LOWORD(GetTextExtent(hdc, s, lstrlen(s))); }

void DrawIcon(HDC hdc, const BYTE* block, int x, int y) {
    COLORREF rgb = 0;
    // A block starts with a 4-byte colour, and the bits follow at offset 4. Copying avoids reading
    // a COLORREF through a byte pointer that may not be aligned.
    std::memcpy(&rgb, block, 4);
    DrawIconBits(hdc, block + 4, rgb, x, y);
}

}  // namespace

void DrawIconBits(HDC hdc, const BYTE* abBits, COLORREF rgbColour, int x, int y) {
    if (!dcIcon) {
        dcIcon = CreateCompatibleDC(hdc);
        hbmIcon = CreateBitmap(32, 16, 1, 1, nullptr);
        hbmIconOld = SelectObject(dcIcon, hbmIcon);
    }
    // 32 pixels at one bit each make 4 bytes a line, and 16 lines make 64 bytes; abBits must hold
    // that many.
    SetBitmapBits(hbmIcon, 64, abBits);
    const COLORREF rgbWindow = GetSysColor(COLOR_WINDOW);
    COLORREF rgb = GetNearestColor(hdc, rgbColour & 0x00FFFFFF);
    // An icon in the window's own colour would vanish, so the colour is inverted: white FFFFFF on
    // a white window becomes 000000.
    if (rgb == rgbWindow || rgb == GetNearestColor(hdc, rgbWindow))
        rgb = GetNearestColor(hdc, ~rgb & 0x00FFFFFF);
    // A monochrome source takes its colours from the target DC: 0 bits get the text colour and 1
    // bits the background colour.
    const COLORREF rgbTextOld = SetTextColor(hdc, rgb);
    const COLORREF rgbBkOld = SetBkColor(hdc, rgbWindow);
    BitBlt(hdc, x, y, 32, 16, dcIcon, 0, 0, SRCCOPY);
    SetTextColor(hdc, rgbTextOld);
    SetBkColor(hdc, rgbBkOld);
}

void FreeIconCache() {
    if (dcIcon) {
        // A bitmap cannot be deleted while selected into a DC, so the original one goes back
        // first.
        SelectObject(dcIcon, hbmIconOld);
        DeleteDC(dcIcon);
        DeleteObject(hbmIcon);
        // Zero makes the next DrawIconBits build the pair again, and makes a second call here
        // harmless.
        dcIcon = 0;
        hbmIcon = 0;
    }
}

void PaintItems(HWND hwnd, HDC hdc) {
    if (fStarting || !hCurDir) return;
    RECT rcClient;
    GetClientRect(hwnd, &rcClient);
    const COLORREF rgbTextOld = GetTextColor(hdc);
    const COLORREF rgbBkOld = GetBkColor(hdc);
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));

    FolderLock dir(hCurDir);
    if (!dir || !dir.MenuAndStrings()) {
        SetTextColor(hdc, rgbTextOld);
        SetBkColor(hdc, rgbBkOld);
        return;
    }
    MenuData* fprM = dir.Menu();
    const BOOL fIcons = (CfgGlobals.dwFlags & GS_SHOWICONS) != 0;
    const RowMetrics m{tmBoldItalic.tmHeight, tmBoldItalic.tmAscent, tmBoldItalic.tmAveCharWidth,
                       tmBold.tmAscent, tmSmall.tmAscent};
    const WORD n = dir.ItemCount(MAX_ITEMS);
    WORD wPainted = 0;
    for (WORD i = 0; i < n; ++i) {
        const MenuItem& item = fprM->items[i];
        const BOOL fProgram = (item.dwFlags & ITEM_PROGRAM) != 0;
        LPCSTR szName = dir.String(item.wName);
        LPCSTR szDesc = dir.String(item.wDescription);
        const HFONT hfName = fProgram ? hfontBoldItalic : hfontBold;
        // Width measures with whatever font is selected, so each text is measured in the font it
        // is later drawn in.
        SelectObject(hdc, hfName);
        const int cxName = Width(hdc, szName);
        SelectObject(hdc, hfontSmall);
        const int cxDesc = Width(hdc, szDesc);
        // Rows scrolled out of view are laid out too, with coordinates outside the window, so
        // their old rectangles cannot linger in aItemRows.
        const RowLayout r = LayoutRow(m, wRowGap, wRowHeight, wTopRow, i, fProgram, fIcons, cxName,
                                      cxDesc, rcClient.right);
        SelectObject(hdc, hfontBold);
        if (fIcons) {
            const BYTE* block = fProgram ? abProgramIconBlock : abFolderIconBlock;
            // An icon handle or a stored position marks an item with its own icon; with neither,
            // it gets the shared program or folder block.
            const BOOL fOwn = dir->entries[i].hIcon || dir->entries[i].dwIconPos;
            if (fOwn) {
                ICONBLOCK* own = dir.Icon(i);
                // An icon that cannot be had stops the paint at its row.
                if (!own) break;
                block = reinterpret_cast<const BYTE*>(own);
            }
            DrawIcon(hdc, block, r.xIcon, r.yIcon);
            if (fOwn) dir.UnlockIcon(i);
        }
        if (item.chKey) {
            // Not zero-terminated, hence the explicit length of 2 below.
            const char szKey[2] = {item.chKey, '.'};
            TextOut(hdc, r.xKey, r.yKey, szKey, 2);
        }
        SelectObject(hdc, hfName);
        TextOut(hdc, r.xName, r.yName, szName, lstrlen(szName));
        SelectObject(hdc, hfontSmall);
        TextOut(hdc, r.xDesc, r.yDesc, szDesc, lstrlen(szDesc));
        aItemRows[i] = r.row;
        // Counts finished rows only: if the icon of row 3 fails, rows 0 to 2 are done and this
        // stays 3.
        wPainted = static_cast<WORD>(i + 1);
    }
    if (ListBehaviour().PaintState) ListBehaviour().PaintState(hwnd, hdc, wPainted);
    // Reports a complete paint only; an empty folder counts as complete, 0 being equal to 0.
    if (wPainted == n) ListPainted();
}

void PaintChosenItem(HWND, HDC hdc, WORD wRows) {
    if (fHilite && wHiliteItem < wRows) {
        InvertRect(hdc, &aItemRows[wHiliteItem].rcText);
        // Without icons LayoutRow leaves rcIcon all zero, so this inverts nothing.
        InvertRect(hdc, &aItemRows[wHiliteItem].rcIcon);
    }
}

void InvertItem(WORD wIndex, HDC hdc) {
    if (!hwndList || wIndex >= MAX_ITEMS) return;
    // Pending painting is finished first; done afterwards, it would draw over the inversion, and
    // the rectangles could be out of date. Inverting the same row twice restores it.
    UpdateWindow(hwndList);
    HDC h = hdc ? hdc : GetDC(hwndList);
    InvertRect(h, &aItemRows[wIndex].rcIcon);
    InvertRect(h, &aItemRows[wIndex].rcText);
    if (!hdc) ReleaseDC(hwndList, h);
}
