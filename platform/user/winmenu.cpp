// A window's menus as the window manager keeps them: the menu bar's and the
// system menu's handles, the hooks through which the menu module sizes,
// paints and tracks them, and the frame's repainting when the bar changes.
#include "platform/user/hooks.h"
#include "platform/user/wm_internal.h"

using namespace qel::user;

HMENU GetMenu(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && IsTop(w) ? w->menu : 0;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = Find(hwnd);
    if (!w || !IsTop(w) || w->foreignId) return FALSE;
    w->menu = menu;
    RECT old = w->client;
    RecalcClient(w);
    w->ncDirty = true;
    if (old.top != w->client.top || old.bottom != w->client.bottom) {
        InvalidateWholeWindow(w);
        SendSize(w);
    }
    return TRUE;
}

void DrawMenuBar(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    RECT old = w->client;
    RecalcClient(w);
    if (old.top != w->client.top) {
        InvalidateWholeWindow(w);
        SendSize(w);
    }
    if ((w = Find(hwnd))) PaintNonClient(w);
}

namespace qel {
namespace {
MenuHooks& Hooks() {
    static MenuHooks h;
    return h;
}
}  // namespace

void SetMenuHooks(const MenuHooks& hooks) { Hooks() = hooks; }
const MenuHooks& GetMenuHooks() { return Hooks(); }

HMENU GetWindowSysMenu(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->sysMenu : 0;
}
void SetWindowSysMenu(HWND hwnd, HMENU m) {
    if (Window* w = Find(hwnd)) w->sysMenu = m;
}

void RedrawNonClient(HWND hwnd) {
    if (Window* w = Find(hwnd)) {
        RECT old = w->client;
        RecalcClient(w);
        if (old.top != w->client.top || old.left != w->client.left || old.right != w->client.right ||
            old.bottom != w->client.bottom)
            InvalidateWholeWindow(w);
        PaintNonClient(w);
    }
}
}  // namespace qel
