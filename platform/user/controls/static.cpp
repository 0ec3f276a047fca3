// The "static" class: text (left, centred, right, wrapped), icons, and
// filled or framed rectangles.
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/control_internal.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/user.h"

namespace qel::controls {
namespace {

// Draws a label, icon or plain rectangle, chosen by the low style bits of the window. Registration
// ties the class name to the window procedure, which hands WM_PAINT to the painter. Text and style
// are read back from the window at each paint. Only an SS_ICON window created with a non-empty
// name gets an entry in the per-window map, and WM_NCDESTROY removes it.
struct Static {
    HICON icon = 0;
};

StateMap<Static>& Statics() {
    static StateMap<Static> m;
    return m;
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

void Paint(HWND hwnd, HDC hdc) {
    DWORD style = Style(hwnd);
    DWORD type = style & SS_TYPEMASK;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // This must run before GetBkColor, which reads the colour it leaves in the DC as the fallback
    // when no brush comes back.
    HBRUSH bg = PrepareControlDC(hwnd, hdc, CTLCOLOR_STATIC);
    COLORREF back = GetBkColor(hdc);
    auto erase = [&] {
        if (bg) FillRect(hdc, &rc, bg);
        else FillRectColor(hdc, rc, back);
    };
    switch (type) {
    case SS_BLACKRECT: FillRectColor(hdc, rc, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRectColor(hdc, rc, GrayColor()); return;
    case SS_WHITERECT: FillRectColor(hdc, rc, RGB(255, 255, 255)); return;
    case SS_BLACKFRAME: erase(); FrameRectColor(hdc, rc, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: erase(); FrameRectColor(hdc, rc, GrayColor()); return;
    case SS_WHITEFRAME: erase(); FrameRectColor(hdc, rc, RGB(255, 255, 255)); return;
    case SS_ICON:
        erase();
        if (Static* s = Statics().Find(hwnd); s && s->icon) DrawIcon(hdc, 0, 0, s->icon);
        return;
    case SS_USERITEM:
        return;
    default:
        break;
    }
    erase();
    int n = GetWindowTextLength(hwnd);
    // The extra byte is for the terminator: "OK" gives n = 2, a 3-byte buffer, and a string cut
    // back to 2.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    // The grey is set after PrepareControlDC, so it overrides the text colour chosen there.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GrayColor());
    SetBkMode(hdc, TRANSPARENT);
    WORD fmt = DT_EXPANDTABS;
    switch (type) {
    case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: fmt |= DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: fmt |= DT_LEFT; break;
    default: fmt |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &rc, fmt);
}

LONG StaticWndProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    switch (msg) {
    case WM_CREATE: {
        if ((Style(hwnd) & SS_TYPEMASK) == SS_ICON) {
            auto* cs = NearPtr<CREATESTRUCT>(lParam);
            if (cs && cs->lpszName && *cs->lpszName)
                Statics().Get(hwnd).icon = LoadIcon(cs->hInstance, cs->lpszName);
        }
        return 0;
    }
    case WM_NCDESTROY:
        // Without this, a later window given the same handle would find the old icon.
        Statics().Erase(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Mouse input passes through to the window beneath.
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        // Claims the background is erased, because Paint fills its own.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        Paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The default handling stores the new text first, so the repaint below shows it.
        LONG r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
        return r;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterStaticClass() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = StaticWndProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "static";
    RegisterClass(&wc);
}

}  // namespace qel::controls
