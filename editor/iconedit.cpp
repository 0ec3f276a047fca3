// "CViconedit", the icon editor's enlarged grid of 32 x 16 cells over the
// bitmap of hTempEditIcon: a press paints the cell under it the other way
// and fixes what the drag paints; the arrow keys move the pointer from cell
// to cell and Space acts as the button.
#include <cstring>

#include "editor/editor.h"
#include "editor/itemdlg.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/blocklock.h"
#include "store/store.h"

namespace {

constexpr int COLUMNS = 32;
constexpr int ROWS = 16;

BOOL fPainting;     // from a press (or Space) to its release
BOOL fSetPixels;    // the press's paint mode: TRUE background (bits set), FALSE the icon colour

struct Cells {
    RECT rcClient;
    int cx, cy;
};

Cells CellsOf(HWND hwnd) {
    Cells c;
    GetClientRect(hwnd, &c.rcClient);
    c.cx = c.rcClient.right / COLUMNS;
    c.cy = c.rcClient.bottom / ROWS;
    return c;
}

// The cell under pt, clamped into the grid.
void CellAt(const Cells& c, POINT pt, int* pCol, int* pRow) {
    const int x = pt.x < c.rcClient.left ? c.rcClient.left : pt.x >= c.rcClient.right ? c.rcClient.right - 1 : pt.x;
    const int y = pt.y < c.rcClient.top ? c.rcClient.top : pt.y >= c.rcClient.bottom ? c.rcClient.bottom - 1 : pt.y;
    *pCol = c.cx ? x / c.cx : 0;
    *pRow = c.cy ? y / c.cy : 0;
    if (*pCol >= COLUMNS) *pCol = COLUMNS - 1;
    if (*pRow >= ROWS) *pRow = ROWS - 1;
}

int ByteOf(int col, int row) { return 4 + 4 * row + col / 8; }
BYTE BitOf(int col) { return static_cast<BYTE>(0x80 >> (col % 8)); }

void RepaintPreview(HWND hwnd) {
    if (HWND hPreview = GetDlgItem(GetParent(hwnd), IDC_PREVIEW)) InvalidateRect(hPreview, nullptr, TRUE);
}

void EndPainting() {
    if (!fPainting) return;
    fPainting = FALSE;
    ReleaseCapture();
}

void Press(HWND hwnd, POINT pt) {
    if (fPainting) return;
    fPainting = TRUE;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    SetCapture(hwnd);
    BlockLock<BYTE> lp(hTempEditIcon);
    if (!lp) {
        EndPainting();
        MessageBox(GetParent(hwnd), "CViconedit -- lp lock error", szProduct, MB_OK);
        return;
    }
    int col, row;
    CellAt(CellsOf(hwnd), pt, &col, &row);
    // A press paints its cell the other way: a pixel in the icon colour
    // (a 0 bit) becomes background, and the drag goes on so.
    fSetPixels = (lp.Get()[ByteOf(col, row)] & BitOf(col)) == 0;
    lp.Unlock();
    PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAMPOINT(pt.x, pt.y));
}

void PaintAt(HWND hwnd, POINT pt) {
    if (!fPainting) return;
    const Cells c = CellsOf(hwnd);
    int col, row;
    CellAt(c, pt, &col, &row);
    BOOL fChanged = FALSE;
    {
        BlockLock<BYTE> lp(hTempEditIcon);
        if (!lp) return;
        BYTE& b = lp.Get()[ByteOf(col, row)];
        const BYTE bOld = b;
        b = fSetPixels ? static_cast<BYTE>(b | BitOf(col)) : static_cast<BYTE>(b & ~BitOf(col));
        fChanged = b != bOld;
    }
    HDC hdc = GetDC(hwnd);
    HBRUSH hbrWindow = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    HGDIOBJ hbrOld = SelectObject(hdc, fSetPixels ? static_cast<HGDIOBJ>(hbrWindow) : GetStockObject(BLACK_BRUSH));
    PatBlt(hdc, col * c.cx, row * c.cy, c.cx, c.cy, PATCOPY);
    SelectObject(hdc, hbrOld);
    DeleteObject(hbrWindow);
    ReleaseDC(hwnd, hdc);
    if (fChanged) RepaintPreview(hwnd);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    const Cells c = CellsOf(hwnd);
    if (BlockLock<BYTE> lp(hTempEditIcon); lp) {
        HGDIOBJ hbrOld = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        HGDIOBJ hpenOld = SelectObject(hdc, GetStockObject(BLACK_PEN));
        for (int row = 0; row < ROWS; ++row)
            for (int col = 0; col < COLUMNS; ++col)
                if ((lp.Get()[ByteOf(col, row)] & BitOf(col)) == 0)
                    Rectangle(hdc, col * c.cx, row * c.cy, (col + 1) * c.cx, (row + 1) * c.cy);
        SelectObject(hdc, hpenOld);
        SelectObject(hdc, hbrOld);
    }
    EndPaint(hwnd, &ps);
}

// The arrow keys, Home and End move the pointer over the grid, a cell at a
// time, and never off it.
void MovePointer(HWND hwnd, WORD wKey) {
    const Cells c = CellsOf(hwnd);
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    if (!PtInRect(&c.rcClient, pt)) wKey = VK_HOME;
    int x = pt.x, y = pt.y;
    switch (wKey) {
    case VK_HOME:
        x = c.rcClient.left + c.cx / 2;
        y = c.rcClient.top + c.cy / 2;
        break;
    case VK_END:
        x = c.rcClient.right - c.cx / 2;
        y = c.rcClient.bottom - c.cy / 2;
        break;
    case VK_LEFT: x -= c.cx; break;
    case VK_RIGHT: x += c.cx; break;
    case VK_UP: y -= c.cy; break;
    case VK_DOWN: y += c.cy; break;
    default: return;
    }
    const POINT to{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    if (!PtInRect(&c.rcClient, to)) return;
    POINT screen = to;
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    // With Space held the move paints; not every display reports a move
    // the program made itself.
    if (fPainting) SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAMPOINT(to.x, to.y));
}

LONG PointerHere(HWND hwnd) {
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    return MAKELPARAMPOINT(pt.x, pt.y);
}

}  // namespace

LONG CVICONEDIT(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_CREATE: {
        // An exact grid: the client area shrinks to whole cells.
        const auto* cs = NearPtr<CREATESTRUCT>(lParam);
        const int cx = COLUMNS * (cs->cx / COLUMNS) + 2 * GetSystemMetrics(SM_CXBORDER);
        const int cy = ROWS * (cs->cy / ROWS) + 2 * GetSystemMetrics(SM_CYBORDER);
        SetWindowPos(hwnd, 0, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
        fPainting = FALSE;
        if (!GetSystemMetrics(SM_MOUSEPRESENT)) PostMessage(hwnd, WM_KEYDOWN, VK_HOME, 0);
        return 0;
    }
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Press(hwnd, MAKEPOINT(lParam));
        return 0;
    case WM_MOUSEMOVE:
        PaintAt(hwnd, MAKEPOINT(lParam));
        return 0;
    case WM_LBUTTONUP:
        EndPainting();
        return 0;
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
        // A paint whose release goes elsewhere ends here, or no press
        // would count again.
        EndPainting();
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            const LONG lPoint = PointerHere(hwnd);
            SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
            SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, lPoint);
        } else {
            MovePointer(hwnd, wParam);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && fPainting) SendMessage(hwnd, WM_LBUTTONUP, 0, PointerHere(hwnd));
        return 0;
    case WM_USER + 1:
        // Clear: every pixel background.
        if (BlockLock<BYTE> lp(hTempEditIcon); lp) std::memset(lp.Get() + 4, 0xFF, 64);
        InvalidateRect(hwnd, nullptr, TRUE);
        RepaintPreview(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
