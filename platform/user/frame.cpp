// The frame: how a window's style divides its rectangle into the outer frame,
// the caption, the menu bar, the scroll bars and the client area.
#include "platform/user/hooks.h"
#include "platform/user/wm_internal.h"

namespace qel::user {

bool HasMinimizeBox(DWORD st) { return (st & WS_MINIMIZEBOX) || (!(st & WS_POPUP) && (st & WS_THICKFRAME)); }
bool HasMaximizeBox(DWORD st) { return (st & WS_MAXIMIZEBOX) || (!(st & WS_POPUP) && (st & WS_THICKFRAME)); }

FrameMetrics FrameOf(const Window* w) {
    FrameMetrics f;
    DWORD st = w->style;
    bool child = !IsTop(w);
    f.caption = (st & WS_CAPTION) == WS_CAPTION;
    if (st & WS_THICKFRAME) {
        f.thick = true;
        f.frame = GetSystemMetrics(SM_CXFRAME);
    } else if ((st & WS_CAPTION) == WS_DLGFRAME ||
               (!child && (st & WS_POPUP) && (st & DS_MODALFRAME_BIT))) {
        f.dialog = true;
        f.frame = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (st & WS_BORDER) {
        f.border = true;
        f.frame = GetSystemMetrics(SM_CXBORDER);
    }
    if (f.caption) {
        f.sysBox = (st & WS_SYSMENU) != 0;
        if (!child) {
            f.minBox = HasMinimizeBox(st);
            f.maxBox = HasMaximizeBox(st);
        }
    }
    if (!child && w->menu && !(st & WS_MINIMIZE)) {
        const auto& h = GetMenuHooks();
        if (h.menuBarHeight) f.menu = h.menuBarHeight(w->hwnd, w->rect.right - w->rect.left);
    }
    return f;
}

int CaptionHeight(const Window* w) {
    FrameMetrics f = FrameOf(w);
    return f.caption ? GetSystemMetrics(SM_CYCAPTION) - 1 : 0;
}

void RecalcClient(Window* w) {
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    if (w->style & WS_MINIMIZE) {
        // An icon: the 32 x 32 square at the top of the icon cell.
        int x = (width - 32) / 2;
        w->client = qel::MakeRect(x, 0, x + 32, 32);
        return;
    }
    FrameMetrics f = FrameOf(w);
    int l = f.frame, t = f.frame, r = width - f.frame, b = height - f.frame;
    if (f.caption) {
        // The caption's bottom line doubles as the frame's inner edge.
        if (f.border) t = 0;
        t += GetSystemMetrics(SM_CYCAPTION) - (f.border ? 0 : 1);
    }
    t += f.menu;
    if ((w->style & WS_VSCROLL) && w->vscroll.max > w->vscroll.min) r -= GetSystemMetrics(SM_CXVSCROLL) - 1;
    if ((w->style & WS_HSCROLL) && w->hscroll.max > w->hscroll.min) b -= GetSystemMetrics(SM_CYHSCROLL) - 1;
    if (r < l) r = l;
    if (b < t) b = t;
    w->client = qel::MakeRect(l, t, r, b);
}

}  // namespace qel::user
