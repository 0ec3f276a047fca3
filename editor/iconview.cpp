// "CVicondraw", the icon preview of the item dialog and the icon editor:
// the icon its window word names (0 for the built-in icon of the item's
// kind), drawn in the item dialog's colour whatever the block holds.
#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "editor/itemdlg.h"
#include "itemlist/itemlist.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/blocklock.h"

LONG CVICONDRAW(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_USER:
        SetWindowWord(hwnd, 0, wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        const HANDLE hIcon = GetWindowWord(hwnd, 0);
        if (!hIcon) {
            DrawIconBits(hdc, BuiltinIcon() + 4, rgbIcon, 0, 0);
        } else if (BlockLock<BYTE> icon(hIcon); icon) {
            DrawIconBits(hdc, icon.Get() + 4, rgbIcon, 0, 0);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

BOOL RegisterIconClasses(HINSTANCE hInstance) {
    // No class cursor; the window colour behind them.
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = CVICONDRAW;
    wc.cbWndExtra = 2;  // the icon block shown
    wc.hInstance = hInstance;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kIconDrawClass;
    if (!RegisterClass(&wc)) return FALSE;
    wc.lpfnWndProc = CVICONEDIT;
    wc.cbWndExtra = 0;
    wc.lpszClassName = kIconEditClass;
    return RegisterClass(&wc);
}
