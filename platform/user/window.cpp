// Classes and windows: the records, creation and destruction, geometry and
// state, words and longs, enumeration, focus, activation and capture.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/gdi/dc_internal.h"
#include "platform/user/hooks.h"
#include "platform/user/wm_internal.h"

namespace qel::user {

State& S() {
    static State s;
    return s;
}

Window* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& m = S().windows;
    auto it = m.find(hwnd);
    return it == m.end() ? nullptr : it->second.get();
}

bool IsTop(const Window* w) { return !(w->style & WS_CHILD); }

Window* TopLevelOf(Window* w) {
    while (w && !IsTop(w)) w = Find(w->parent);
    return w;
}

POINT WindowOrigin(const Window* w) {
    if (IsTop(w)) return POINT{w->rect.left, w->rect.top};
    const Window* p = Find(w->parent);
    POINT o = p ? ClientOrigin(p) : POINT{0, 0};
    return POINT{static_cast<std::int16_t>(o.x + w->rect.left),
                 static_cast<std::int16_t>(o.y + w->rect.top)};
}

POINT ClientOrigin(const Window* w) {
    POINT o = WindowOrigin(w);
    return POINT{static_cast<std::int16_t>(o.x + w->client.left),
                 static_cast<std::int16_t>(o.y + w->client.top)};
}

POINT SurfaceOffset(const Window* w) {
    const Window* top = TopLevelOf(const_cast<Window*>(w));
    POINT o = WindowOrigin(w);
    if (!top) return o;
    return POINT{static_cast<std::int16_t>(o.x - top->rect.left),
                 static_cast<std::int16_t>(o.y - top->rect.top)};
}

bool ReallyVisible(const Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (IsTop(w)) return true;
        const Window* p = Find(w->parent);
        if (p && (p->style & WS_MINIMIZE)) return false;
        w = p;
    }
    return false;
}

RECT ClientRectOf(const Window* w) {
    return RECT{0, 0, static_cast<std::int16_t>(w->client.right - w->client.left),
                static_cast<std::int16_t>(w->client.bottom - w->client.top)};
}

LONG Call(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    Window* w = Find(hwnd);
    if (!w || !w->proc) return 0;
    WNDPROC proc = w->proc;
    ++S().sendDepth;
    LONG r = proc(hwnd, msg, wParam, lParam);
    --S().sendDepth;
    return r;
}

// ---- Frame geometry -----------------------------------------------------------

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
        w->client = RECT{static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + 32), 32};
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
    w->client = RECT{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
                     static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)};
}

namespace {

std::shared_ptr<WndClass> FindClass(LPCSTR name) {
    if (!name) return nullptr;
    for (auto& c : S().classes) {
        if (IS_INTRESOURCE(name)) continue;
        if (strcasecmp(c->name.c_str(), name) == 0) return c;
    }
    return nullptr;
}

HWND NewHandle() {
    State& s = S();
    for (;;) {
        HWND h = s.nextHandle;
        s.nextHandle = static_cast<HWND>(s.nextHandle + 2);
        if (s.nextHandle < 0x0100) s.nextHandle = 0x0100;
        if (!Find(h)) return h;
    }
}

std::vector<HWND>& SiblingList(Window* w) {
    if (IsTop(w)) return S().topLevels;
    return Find(w->parent)->children;
}

void RemoveFrom(std::vector<HWND>& v, HWND h) { v.erase(std::remove(v.begin(), v.end(), h), v.end()); }

bool InSubtree(HWND root, HWND h) {
    for (Window* w = Find(h); w; w = IsTop(w) ? nullptr : Find(w->parent))
        if (w->hwnd == root) return true;
    return false;
}

TopLevelDesc DescOf(const Window* w) {
    TopLevelDesc d;
    d.rect = w->rect;
    d.title = w->text;
    if (Window* o = Find(w->owner)) d.owner = o->bw;
    d.popup = (w->style & WS_POPUP) != 0;
    // An owned pop-up with a caption or a dialog frame (dialogs, message boxes) is a
    // dialog for the display; a bare one is a drop-down such as a menu, which
    // must not take the activation from its owner.
    bool framed = (w->style & (WS_DLGFRAME | WS_THICKFRAME | DS_MODALFRAME_BIT)) != 0 ||
                  (w->cls && strcasecmp(w->cls->name.c_str(), "#32770") == 0);
    d.dialog = d.popup && w->owner != 0 && framed;
    return d;
}

// Raises a top-level window and then its owned windows above it.
void RaiseTopLevel(Window* w) {
    auto& v = S().topLevels;
    RemoveFrom(v, w->hwnd);
    v.insert(v.begin(), w->hwnd);
    std::vector<HWND> owned;
    for (HWND h : v)
        if (h != w->hwnd) {
            Window* o = Find(h);
            if (o && o->owner == w->hwnd) owned.push_back(h);
        }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        RemoveFrom(v, *it);
        v.insert(v.begin(), *it);
    }
    if (Backend* b = CurrentBackend()) {
        if (w->bw && (w->style & WS_VISIBLE)) b->RaiseWindow(w->bw);
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            Window* o = Find(*it);
            if (o && o->bw && (o->style & WS_VISIBLE)) b->RaiseWindow(o->bw);
        }
    }
}

// The top-level window to activate when hwnd goes away or hides.
HWND NextToActivate(HWND leaving) {
    Window* lw = Find(leaving);
    if (lw && lw->owner) {
        Window* o = Find(lw->owner);
        if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return o->hwnd;
    }
    for (HWND h : S().topLevels) {
        if (h == leaving) continue;
        Window* w = Find(h);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->destroying &&
            !InSubtree(leaving, h) && w->owner != leaving)
            return h;
    }
    return 0;
}

int FreeIconSlot() {
    for (int i = 0;; ++i) {
        bool used = false;
        for (auto& [h, w] : S().windows)
            if (w->iconSlot == i) used = true;
        if (!used) return i;
    }
}

RECT IconCell(int slot) {
    constexpr int cellW = 72, cellH = 50;
    int perRow = std::max(1, GetSystemMetrics(SM_CXSCREEN) / cellW);
    int col = slot % perRow, row = slot / perRow;
    int x = col * cellW + 4;
    int y = GetSystemMetrics(SM_CYSCREEN) - (row + 1) * cellH;
    return RECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                static_cast<std::int16_t>(x + cellW - 8), static_cast<std::int16_t>(y + cellH)};
}

RECT ZoomRect() {
    int f = GetSystemMetrics(SM_CXFRAME);
    return RECT{static_cast<std::int16_t>(-f), static_cast<std::int16_t>(-f),
                static_cast<std::int16_t>(GetSystemMetrics(SM_CXSCREEN) + f),
                static_cast<std::int16_t>(GetSystemMetrics(SM_CYSCREEN) + f)};
}

void SendSize(Window* w) {
    WORD kind = (w->style & WS_MINIMIZE) ? SIZEICONIC : (w->style & WS_MAXIMIZE) ? SIZEFULLSCREEN
                                                                                   : SIZENORMAL;
    RECT c = ClientRectOf(w);
    Call(w->hwnd, WM_SIZE, kind, MAKELONG(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

void SendMove(Window* w) {
    POINT o = w->client.left == 0 && w->client.top == 0 ? POINT{w->rect.left, w->rect.top}
                                                        : POINT{0, 0};
    if (IsTop(w)) {
        o = ClientOrigin(w);
    } else {
        o = POINT{static_cast<std::int16_t>(w->rect.left + w->client.left),
                  static_cast<std::int16_t>(w->rect.top + w->client.top)};
    }
    Call(w->hwnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(o.x), static_cast<WORD>(o.y)));
}

}  // namespace

void SetWindowRectInternal(Window* w, const RECT& r, bool notify, bool repaint) {
    RECT old = w->rect;
    RECT oldClient = w->client;
    bool moved = old.left != r.left || old.top != r.top;
    bool sized = (old.right - old.left) != (r.right - r.left) || (old.bottom - old.top) != (r.bottom - r.top);
    w->rect = r;
    RecalcClient(w);
    bool clientMoved = moved || oldClient.left != w->client.left || oldClient.top != w->client.top;
    bool clientSized = (oldClient.right - oldClient.left) != (w->client.right - w->client.left) ||
                       (oldClient.bottom - oldClient.top) != (w->client.bottom - w->client.top);
    if (IsTop(w)) {
        if (sized) ResizeSurface(w, r.right - r.left, r.bottom - r.top);
        if ((moved || sized) && w->bw) CurrentBackend()->MoveWindow(w->bw, r);
    } else if ((moved || sized) && (w->style & WS_VISIBLE)) {
        // The parent shows again where the child was.
        if (Window* p = Find(w->parent)) {
            RECT o = old;
            InvalidateInternal(p, &o, true, false);
        }
    }
    if (moved || sized) {
        if (sized || !IsTop(w) || repaint) InvalidateWholeWindow(w);
        else w->ncDirty = true;
    }
    if (notify) {
        if (clientSized || sized) SendSize(w);
        if (clientMoved) SendMove(w);
    }
}

void SyncForeignWindows() {
    State& s = S();
    Backend* b = CurrentBackend();
    if (!b) return;
    std::vector<ForeignWindow> list = b->ForeignWindows();
    std::map<std::uint32_t, bool> seen;
    std::vector<HWND> order;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {  // front first
        const ForeignWindow& f = *it;
        seen[f.id] = true;
        HWND h;
        auto found = s.foreignById.find(f.id);
        if (found == s.foreignById.end()) {
            auto w = std::make_unique<Window>();
            h = NewHandle();
            w->hwnd = h;
            w->foreignId = f.id;
            s.foreignById[f.id] = h;
            s.windows[h] = std::move(w);
        } else {
            h = found->second;
        }
        Window* w = Find(h);
        w->text = f.title;
        w->rect = f.rect;
        w->client = RECT{0, 0, static_cast<std::int16_t>(f.rect.right - f.rect.left),
                         static_cast<std::int16_t>(f.rect.bottom - f.rect.top)};
        w->style = WS_CAPTION | (f.visible ? WS_VISIBLE : 0) | (f.iconic ? WS_MINIMIZE : 0) |
                   (f.popup ? WS_POPUP : 0);
        auto inst = s.foreignInstances.find(f.instance);
        if (inst == s.foreignInstances.end()) {
            HINSTANCE hi = static_cast<HINSTANCE>(0x8000 + 2 * s.foreignInstances.size());
            inst = s.foreignInstances.emplace(f.instance, hi).first;
        }
        w->instance = inst->second;
        order.push_back(h);
    }
    for (auto it = s.foreignById.begin(); it != s.foreignById.end();) {
        if (!seen.count(it->first)) {
            s.windows.erase(it->second);
            it = s.foreignById.erase(it);
        } else {
            ++it;
        }
    }
    s.foreign = order;
}

void ResetForTests() {
    State& s = S();
    std::vector<HWND> tops = s.topLevels;
    for (HWND h : tops) DestroyWindow(h);
    s.graveyard.clear();
    s.windows.clear();
    s.topLevels.clear();
    s.foreign.clear();
    s.foreignById.clear();
    s.classes.clear();
    s.posted.clear();
    s.input.clear();
    s.timers.clear();
    s.quitPosted = false;
    s.active = s.focus = s.capture = s.sysModal = 0;
    std::fill(std::begin(s.keyState), std::end(s.keyState), 0);
    std::fill(std::begin(s.asyncState), std::end(s.asyncState), 0);
    s.lastClickWnd = 0;
    s.screenShown = false;
    s.screen.reset();
}

void ActivateInternal(HWND hwnd, WORD how, bool byDisplay) {
    State& s = S();
    Window* w = Find(hwnd);
    if (w) w = TopLevelOf(w);
    HWND target = w ? w->hwnd : 0;
    if (w && w->foreignId) return;
    if (target == s.active) {
        if (w) RaiseTopLevel(w);
        return;
    }
    HWND old = s.active;
    // A mode held with the mouse (an open menu, a drag) ends with the activation.
    if (old && s.capture && InSubtree(old, s.capture)) PostMessage(s.capture, WM_CANCELMODE, 0, 0);
    if (Window* ow = Find(old)) {
        Call(old, WM_NCACTIVATE, FALSE, 0);
        Call(old, WM_ACTIVATE, WA_INACTIVE,
             MAKELONG(target, static_cast<WORD>((ow->style & WS_MINIMIZE) ? 1 : 0)));
    }
    s.active = target;
    if (s.focus && (!target || !InSubtree(target, s.focus))) {
        // Focus leaves with the activation.
        HWND f = s.focus;
        s.focus = 0;
        if (Find(f)) Call(f, WM_KILLFOCUS, 0, 0);
    }
    if (!w) return;
    RaiseTopLevel(w);
    // Asking back for what the display just did would answer a late focus
    // event with a request of our own: two windows would take turns for ever.
    if (w->bw && !byDisplay) CurrentBackend()->ActivateWindow(w->bw);
    Call(target, WM_NCACTIVATE, TRUE, 0);
    if (s.active != target) return;
    Call(target, WM_ACTIVATE, how, MAKELONG(old, static_cast<WORD>((w->style & WS_MINIMIZE) ? 1 : 0)));
}

}  // namespace qel::user

using namespace qel::user;
using qel::CurrentBackend;

// ---- Classes -----------------------------------------------------------------

BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return FALSE;
    State& s = S();
    for (auto& c : s.classes)
        if (strcasecmp(c->name.c_str(), wc->lpszClassName) == 0) {
            // A system class may be replaced by the program's own only if it is the same instance.
            if (c->instance == wc->hInstance) return FALSE;
        }
    auto c = std::make_shared<WndClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = std::max(0, wc->cbClsExtra);
    c->wndExtra = std::max(0, wc->cbWndExtra);
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName) {
        if (IS_INTRESOURCE(wc->lpszMenuName)) c->menuId = RESOURCE_ID(wc->lpszMenuName);
        else c->menuName = wc->lpszMenuName;
    }
    c->extra.assign(static_cast<std::size_t>(c->clsExtra), 0);
    // The newest registration wins the name lookup.
    s.classes.insert(s.classes.begin(), std::move(c));
    return TRUE;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE hInstance) {
    if (!name || IS_INTRESOURCE(name)) return FALSE;
    State& s = S();
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
        if (strcasecmp((*it)->name.c_str(), name) != 0) continue;
        for (auto& [h, w] : s.windows)
            if (w->cls == *it) return FALSE;  // still in use
        s.classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR name, LPWNDCLASS out) {
    auto c = FindClass(name);
    if (!c || !out) return FALSE;
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = c->menuId ? MAKEINTRESOURCE(c->menuId) : (c->menuName.empty() ? nullptr : c->menuName.c_str());
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buf, int n) {
    Window* w = Find(hwnd);
    if (!w || !buf || n <= 0) return 0;
    std::string name = w->cls ? w->cls->name : std::string("qel:foreign");
    int len = std::min<int>(static_cast<int>(name.size()), n - 1);
    std::memcpy(buf, name.data(), static_cast<std::size_t>(len));
    buf[len] = 0;
    return len;
}

WORD GetClassWord(HWND hwnd, int i) {
    Window* w = Find(hwnd);
    if (!w || !w->cls) return 0;
    WndClass& c = *w->cls;
    switch (i) {
    case GCW_HBRBACKGROUND: return c.background;
    case GCW_HCURSOR: return c.cursor;
    case GCW_HICON: return c.icon;
    case GCW_HMODULE: return c.instance;
    case GCW_CBWNDEXTRA: return static_cast<WORD>(c.wndExtra);
    case GCW_CBCLSEXTRA: return static_cast<WORD>(c.clsExtra);
    case GCW_STYLE: return c.style;
    default:
        if (i >= 0 && i + 2 <= c.clsExtra) return static_cast<WORD>(c.extra[i] | (c.extra[i + 1] << 8));
        return 0;
    }
}

WORD SetClassWord(HWND hwnd, int i, WORD v) {
    Window* w = Find(hwnd);
    if (!w || !w->cls) return 0;
    WndClass& c = *w->cls;
    WORD old = GetClassWord(hwnd, i);
    switch (i) {
    case GCW_HBRBACKGROUND: c.background = v; break;
    case GCW_HCURSOR: c.cursor = v; break;
    case GCW_HICON: c.icon = v; break;
    case GCW_STYLE: c.style = v; break;
    default:
        if (i >= 0 && i + 2 <= c.clsExtra) {
            c.extra[i] = LOBYTE(v);
            c.extra[i + 1] = HIBYTE(v);
        }
    }
    return old;
}

LONG GetClassLong(HWND hwnd, int i) {
    Window* w = Find(hwnd);
    if (!w || !w->cls) return 0;
    if (i == GCL_WNDPROC) return FarProc(w->cls->proc);
    if (i == GCL_MENUNAME) return w->cls->menuId ? w->cls->menuId : FarPtr(w->cls->menuName.c_str());
    if (i >= 0 && i + 4 <= w->cls->clsExtra)
        return MAKELONG(GetClassWord(hwnd, i), GetClassWord(hwnd, i + 2));
    return 0;
}

LONG SetClassLong(HWND hwnd, int i, LONG v) {
    Window* w = Find(hwnd);
    if (!w || !w->cls) return 0;
    LONG old = GetClassLong(hwnd, i);
    if (i == GCL_WNDPROC) {
        w->cls->proc = NearProc<WNDPROC>(v);
    } else if (i >= 0 && i + 4 <= w->cls->clsExtra) {
        SetClassWord(hwnd, i, LOWORD(static_cast<DWORD>(v)));
        SetClassWord(hwnd, i + 2, HIWORD(static_cast<DWORD>(v)));
    }
    return old;
}

// ---- Creation and destruction -------------------------------------------------

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth,
                  int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    State& s = S();
    auto cls = FindClass(lpClassName);
    if (!cls) return 0;
    bool child = (dwStyle & WS_CHILD) != 0;
    Window* parent = Find(hwndParent);
    if (child && (!parent || parent->foreignId)) return 0;

    auto wp = std::make_unique<Window>();
    Window* w = wp.get();
    w->hwnd = NewHandle();
    w->cls = cls;
    w->proc = cls->proc;
    w->style = dwStyle & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    if (!child && !(dwStyle & WS_POPUP)) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
    w->text = lpWindowName && !IS_INTRESOURCE(lpWindowName) ? lpWindowName : "";
    w->instance = hInstance;
    w->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
    if (child) {
        w->parent = hwndParent;
        w->id = hMenu;
    } else {
        if (parent) w->owner = TopLevelOf(parent)->hwnd;
        w->menu = hMenu;
        const auto& hooks = qel::GetMenuHooks();
        if (!w->menu && hooks.loadMenu && (cls->menuId || !cls->menuName.empty()))
            w->menu = hooks.loadMenu(hInstance ? hInstance : cls->instance,
                                     cls->menuId ? MAKEINTRESOURCE(cls->menuId) : cls->menuName.c_str());
    }

    // Default placement of overlapped windows; a zero rectangle counts as "choose".
    auto isDefault = [](int v) { return v == CW_USEDEFAULT || v == 0x8000; };
    if (!child) {
        bool overlapped = !(dwStyle & WS_POPUP);
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        if (isDefault(x) || (overlapped && x == 0 && y == 0 && nWidth == 0 && nHeight == 0)) {
            int n = 0;
            for (HWND h : s.topLevels)
                if (Window* o = Find(h); o && !(o->style & WS_POPUP)) ++n;
            x = (n % 8) * 24;
            y = (n % 8) * 24;
        }
        if (isDefault(nWidth) || (overlapped && nWidth == 0 && nHeight == 0)) {
            nWidth = sw * 3 / 4;
            nHeight = sh * 3 / 4;
        }
    } else {
        if (isDefault(x)) x = y = 0;
        if (isDefault(nWidth)) nWidth = nHeight = 0;
    }
    if (nWidth < 0) nWidth = 0;
    if (nHeight < 0) nHeight = 0;
    w->rect = RECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                   static_cast<std::int16_t>(x + nWidth), static_cast<std::int16_t>(y + nHeight)};
    w->normalRect = w->rect;
    // Window scroll bars start with the range 0..100.
    if (dwStyle & WS_VSCROLL) w->vscroll = ScrollBarState{0, 100, 0};
    if (dwStyle & WS_HSCROLL) w->hscroll = ScrollBarState{0, 100, 0};
    RecalcClient(w);

    HWND h = w->hwnd;
    s.windows[h] = std::move(wp);
    if (child) {
        parent->children.push_back(h);  // new children go to the bottom
    } else {
        s.topLevels.push_back(h);
        w->surface = std::make_unique<qel::Surface>();
        w->surface->Resize(nWidth, nHeight, qel::gdi::ColorToPixel(GetSysColor(COLOR_WINDOW)));
        if (qel::Backend* b = CurrentBackend()) w->bw = b->CreateWindow(DescOf(w));
    }

    CREATESTRUCT cs{};
    cs.lpCreateParams = static_cast<LPSTR>(lpParam);
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hwndParent;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    if (!Call(h, WM_NCCREATE, 0, FarPtr(&cs)) || !Find(h)) {
        DestroyWindow(h);
        return 0;
    }
    RecalcClient(Find(h));
    if (Call(h, WM_CREATE, 0, FarPtr(&cs)) == -1 || !Find(h)) {
        DestroyWindow(h);
        return 0;
    }
    w = Find(h);
    w->created = true;
    SendSize(w);
    if (!Find(h)) return 0;
    SendMove(w);
    if (!Find(h)) return 0;
    if (child) Call(w->parent, WM_PARENTNOTIFY, WM_CREATE, MAKELONG(h, w->id));
    if (!Find(h)) return 0;
    if (dwStyle & WS_MINIMIZE) ShowWindow(h, (dwStyle & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
    else if (dwStyle & WS_MAXIMIZE) ShowWindow(h, SW_SHOWMAXIMIZED);
    else if (dwStyle & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return Find(h) ? h : 0;
}

namespace {

void DestroyRec(HWND h) {
    Window* w = Find(h);
    if (!w) return;
    Call(h, WM_DESTROY, 0, 0);
    w = Find(h);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        if (Window* cw = Find(c)) cw->destroying = true;
        DestroyRec(c);
    }
    KillTimersOf(h);
    DestroyCaretIfOwned(h);
    ForgetWindowDCs(h);
    if (w->menu || w->sysMenu) {
        if (auto f = qel::GetMenuHooks().destroyWindowMenus) f(h);
    }
    Call(h, WM_NCDESTROY, 0, 0);
    State& s = S();
    if (s.capture == h) ReleaseCapture();
    if (s.focus == h) s.focus = 0;
    if (s.active == h) s.active = 0;
    // Messages for it go with it.
    std::erase_if(s.posted, [h](const MSG& m) { return m.hwnd == h; });
    std::erase_if(s.input, [h](const QueuedMsg& m) { return m.msg.hwnd == h; });
    auto it = s.windows.find(h);
    if (it != s.windows.end()) {
        if (it->second->bw) CurrentBackend()->DestroyWindow(it->second->bw);
        s.graveyard.push_back(std::move(it->second));
        s.windows.erase(it);
    }
}

}  // namespace

BOOL DestroyWindow(HWND hwnd) {
    State& s = S();
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return FALSE;
    if (w->destroying && w->created == false) {
        // Destroyed from inside its own creation: finish quietly below.
    }
    w->destroying = true;
    // Owned windows go first.
    if (IsTop(w)) {
        std::vector<HWND> owned;
        for (HWND h : s.topLevels)
            if (Window* o = Find(h); o && o->owner == hwnd) owned.push_back(h);
        for (HWND o : owned) DestroyWindow(o);
    }
    w = Find(hwnd);
    if (!w) return TRUE;
    if (!IsTop(w)) {
        if (Window* p = Find(w->parent); p && !p->destroying)
            Call(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELONG(hwnd, w->id));
    }
    w = Find(hwnd);
    if (!w) return TRUE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // Hide it, and let another window be active.
    if (IsTop(w)) {
        if (wasVisible) {
            w->style &= ~WS_VISIBLE;
            if (w->bw) CurrentBackend()->ShowWindow(w->bw, false);
        }
        if (s.active == hwnd) ActivateInternal(NextToActivate(hwnd), WA_ACTIVE);
        if (s.active == hwnd) ActivateInternal(0, WA_ACTIVE);
    } else {
        if (s.focus && InSubtree(hwnd, s.focus)) {
            HWND f = s.focus;
            s.focus = 0;
            Call(f, WM_KILLFOCUS, 0, 0);
        }
        if (wasVisible) {
            if (Window* p = Find(w->parent)) {
                RECT r = w->rect;
                InvalidateInternal(p, &r, true, false);
            }
        }
    }
    if (s.capture && InSubtree(hwnd, s.capture)) ReleaseCapture();
    w = Find(hwnd);
    if (!w) return TRUE;
    if (w->iconSlot >= 0) w->iconSlot = -1;
    HWND parent = IsTop(w) ? 0 : w->parent;
    DestroyRec(hwnd);
    if (Window* p = Find(parent)) RemoveFrom(p->children, hwnd);
    RemoveFrom(s.topLevels, hwnd);
    return TRUE;
}

// ---- State ---------------------------------------------------------------------

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }
BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (w->foreignId) return (w->style & WS_VISIBLE) != 0;
    return ReallyVisible(w);
}
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED);
}
BOOL IsIconic(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}
BOOL IsZoomed(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && !IsTop(w)) {
        if (w->parent == parent) return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    State& s = S();
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        if (IsTop(w) && w->bw) CurrentBackend()->SetInputEnabled(w->bw, true);
        Call(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        if (IsTop(w) && w->bw) CurrentBackend()->SetInputEnabled(w->bw, false);
        if (s.focus && InSubtree(hwnd, s.focus) && !IsTop(w)) SetFocus(0);
        if (s.capture && InSubtree(hwnd, s.capture)) ReleaseCapture();
        Call(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

namespace {

void SetVisible(Window* w, bool show) {
    bool was = (w->style & WS_VISIBLE) != 0;
    if (was == show) return;
    Call(w->hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    w = Find(w->hwnd);
    if (!w) return;
    if (show) w->style |= WS_VISIBLE;
    else w->style &= ~WS_VISIBLE;
    if (IsTop(w)) {
        if (w->bw) CurrentBackend()->ShowWindow(w->bw, show);
        if (show) InvalidateWholeWindow(w);
    } else {
        if (show) {
            InvalidateWholeWindow(w);
        } else if (Window* p = Find(w->parent)) {
            RECT r = w->rect;
            InvalidateInternal(p, &r, true, false);
        }
        State& s = S();
        if (!show && s.focus && InSubtree(w->hwnd, s.focus)) {
            HWND f = s.focus;
            s.focus = 0;
            Call(f, WM_KILLFOCUS, 0, 0);
        }
    }
}

// Moves a top-level window between normal, iconic and zoomed.
void SetShowState(Window* w, qel::WindowShowState st) {
    HWND h = w->hwnd;
    bool iconic = (w->style & WS_MINIMIZE) != 0, zoomed = (w->style & WS_MAXIMIZE) != 0;
    qel::WindowShowState cur = iconic ? qel::WindowShowState::Iconic
                               : zoomed ? qel::WindowShowState::Zoomed
                                        : qel::WindowShowState::Normal;
    if (cur == st) return;
    if (cur == qel::WindowShowState::Normal) w->normalRect = w->rect;
    RECT target{};
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (w->iconSlot >= 0 && st != qel::WindowShowState::Iconic) w->iconSlot = -1;
    switch (st) {
    case qel::WindowShowState::Iconic:
        w->hadZoom = zoomed;
        w->style |= WS_MINIMIZE;
        w->iconSlot = FreeIconSlot();
        target = IconCell(w->iconSlot);
        if (S().focus && InSubtree(h, S().focus) && S().focus != h) {
            HWND f = S().focus;
            S().focus = h;
            Call(f, WM_KILLFOCUS, h, 0);
            if (Find(h)) Call(h, WM_SETFOCUS, f, 0);
        }
        break;
    case qel::WindowShowState::Zoomed:
        w->style |= WS_MAXIMIZE;
        target = ZoomRect();
        break;
    case qel::WindowShowState::Normal:
        target = w->normalRect;
        break;
    }
    if (w->bw) CurrentBackend()->SetShowState(w->bw, st);
    w = Find(h);
    if (!w) return;
    RECT old = w->rect;
    SetWindowRectInternal(w, target, false, true);
    w = Find(h);
    if (!w) return;
    InvalidateWholeWindow(w);
    SendSize(w);
    if (Find(h) && (old.left != target.left || old.top != target.top)) SendMove(Find(h));
}

}  // namespace

BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return FALSE;
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    State& s = S();
    if (!IsTop(w)) {
        SetVisible(w, cmd != SW_HIDE);
        return was;
    }
    using St = qel::WindowShowState;
    bool activate = true;
    switch (cmd) {
    case SW_HIDE:
        SetVisible(w, false);
        if (s.active == hwnd) ActivateInternal(NextToActivate(hwnd), WA_ACTIVE);
        return was;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if ((w->style & WS_MINIMIZE) && w->hadZoom && cmd == SW_RESTORE) SetShowState(w, St::Zoomed);
        else SetShowState(w, St::Normal);
        break;
    case SW_SHOWMINIMIZED:
        SetShowState(w, St::Iconic);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        SetShowState(w, St::Iconic);
        activate = false;
        break;
    case SW_SHOWMAXIMIZED:
        SetShowState(w, St::Zoomed);
        break;
    case SW_SHOWNOACTIVATE:
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) SetShowState(w, St::Normal);
        activate = false;
        break;
    case SW_SHOWNA:
        activate = false;
        break;
    case SW_SHOW:
    default:
        break;
    }
    w = Find(hwnd);
    if (!w) return was;
    SetVisible(w, true);
    if (!Find(hwnd)) return was;
    if (activate) {
        ActivateInternal(hwnd, WA_ACTIVE);
    } else if (cmd == SW_MINIMIZE && s.active == hwnd) {
        HWND next = NextToActivate(hwnd);
        if (next) ActivateInternal(next, WA_ACTIVE);
    }
    return was;
}

void MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return;
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    RECT r{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + cx),
           static_cast<std::int16_t>(y + cy)};
    if (IsTop(w) && (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        w->normalRect = r;  // takes effect when the window is restored
        return;
    }
    SetWindowRectInternal(w, r, true, repaint != 0);
    if (IsTop(w)) w->normalRect = w->rect;
}

void SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, WORD flags) {
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return;
    if (!(flags & SWP_NOZORDER)) {
        auto& sib = SiblingList(w);
        if (after == HWND_TOP) {
            if (IsTop(w)) RaiseTopLevel(w);
            else {
                RemoveFrom(sib, hwnd);
                sib.insert(sib.begin(), hwnd);
            }
        } else if (after == HWND_BOTTOM) {
            RemoveFrom(sib, hwnd);
            sib.push_back(hwnd);
            if (IsTop(w) && w->bw) CurrentBackend()->StackBelow(w->bw, 0);
        } else if (Window* a = Find(after); a && a != w) {
            RemoveFrom(sib, hwnd);
            auto it = std::find(sib.begin(), sib.end(), after);
            sib.insert(it == sib.end() ? sib.end() : it + 1, hwnd);
            if (IsTop(w) && w->bw && it != sib.end() && a->bw) CurrentBackend()->StackBelow(w->bw, a->bw);
        }
        InvalidateWholeWindow(w);
    }
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        int wdt = r.right - r.left, hgt = r.bottom - r.top;
        r = RECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                 static_cast<std::int16_t>(x + wdt), static_cast<std::int16_t>(y + hgt)};
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = static_cast<std::int16_t>(r.left + std::max(0, cx));
        r.bottom = static_cast<std::int16_t>(r.top + std::max(0, cy));
    }
    if (!(flags & (SWP_NOMOVE | SWP_NOSIZE)) || (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        if (IsTop(w) && (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = r;
        else {
            SetWindowRectInternal(w, r, true, !(flags & SWP_NOREDRAW));
            if (IsTop(w)) w->normalRect = w->rect;
        }
    }
    if (flags & SWP_DRAWFRAME) {
        if ((w = Find(hwnd))) w->ncDirty = true;
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (!(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && Find(hwnd) && IsTop(Find(hwnd)) &&
        (Find(hwnd)->style & WS_VISIBLE) && !(flags & SWP_NOZORDER))
        ActivateInternal(hwnd, WA_ACTIVE);
}

void BringWindowToTop(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    if (IsTop(w)) {
        ActivateInternal(hwnd, WA_ACTIVE);
    } else {
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
}

void CloseWindow(HWND hwnd) { ShowWindow(hwnd, SW_MINIMIZE); }
BOOL OpenIcon(HWND hwnd) { return ShowWindow(hwnd, SW_SHOWNORMAL); }

// ---- Geometry -------------------------------------------------------------------

void GetClientRect(HWND hwnd, LPRECT r) {
    Window* w = Find(hwnd);
    if (!r) return;
    *r = w ? ClientRectOf(w) : RECT{};
}

void GetWindowRect(HWND hwnd, LPRECT r) {
    Window* w = Find(hwnd);
    if (!r) return;
    if (!w) {
        *r = RECT{};
        return;
    }
    POINT o = WindowOrigin(w);
    *r = RECT{o.x, o.y, static_cast<std::int16_t>(o.x + w->rect.right - w->rect.left),
              static_cast<std::int16_t>(o.y + w->rect.bottom - w->rect.top)};
}

void ClientToScreen(HWND hwnd, LPPOINT p) {
    Window* w = Find(hwnd);
    if (!w || !p) return;
    POINT o = ClientOrigin(w);
    p->x = static_cast<std::int16_t>(p->x + o.x);
    p->y = static_cast<std::int16_t>(p->y + o.y);
}

void ScreenToClient(HWND hwnd, LPPOINT p) {
    Window* w = Find(hwnd);
    if (!w || !p) return;
    POINT o = ClientOrigin(w);
    p->x = static_cast<std::int16_t>(p->x - o.x);
    p->y = static_cast<std::int16_t>(p->y - o.y);
}

namespace {

bool InRect(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

HWND DeepestAt(Window* w, POINT pt, bool skipDisabled) {
    if (w->style & WS_MINIMIZE) return w->hwnd;
    POINT co = ClientOrigin(w);
    RECT cr = ClientRectOf(w);
    if (!InRect(cr, pt.x - co.x, pt.y - co.y)) return w->hwnd;
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        if (skipDisabled && (cw->style & WS_DISABLED)) continue;
        if (InRect(cw->rect, pt.x - co.x, pt.y - co.y)) return DeepestAt(cw, pt, skipDisabled);
    }
    return w->hwnd;
}

}  // namespace

namespace qel::user {
// The window the mouse is over, disabled children passed through to their parent.
HWND MouseWindowAt(POINT pt) {
    for (HWND h : S().topLevels) {
        Window* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (InRect(w->rect, pt.x, pt.y)) return DeepestAt(w, pt, true);
    }
    return 0;
}
}  // namespace qel::user

HWND WindowFromPoint(POINT pt) { return MouseWindowAt(pt); }

HWND ChildWindowFromPoint(HWND hwndParent, POINT pt) {
    Window* w = Find(hwndParent);
    if (!w) return 0;
    RECT cr = ClientRectOf(w);
    if (!InRect(cr, pt.x, pt.y)) return 0;
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (cw && InRect(cw->rect, pt.x, pt.y)) return c;
    }
    return hwndParent;
}

// ---- Text -------------------------------------------------------------------------

void SetWindowText(HWND hwnd, LPCSTR text) {
    SendMessage(hwnd, WM_SETTEXT, 0, FarPtr(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR buf, int n) {
    Window* w = Find(hwnd);
    if (!w || !buf || n <= 0) return 0;
    if (w->foreignId || !w->proc) {
        int len = std::min<int>(static_cast<int>(w->text.size()), n - 1);
        std::memcpy(buf, w->text.data(), static_cast<std::size_t>(len));
        buf[len] = 0;
        return len;
    }
    buf[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WORD>(n), FarPtr(buf)));
}

int GetWindowTextLength(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (w->foreignId || !w->proc) return static_cast<int>(w->text.size());
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Words and longs ------------------------------------------------------------

WORD GetWindowWord(HWND hwnd, int i) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (i) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return IsTop(w) ? w->owner : w->parent;
    case GWW_ID: return w->id;
    default:
        if (i >= 0 && i + 2 <= static_cast<int>(w->extra.size()))
            return static_cast<WORD>(w->extra[i] | (w->extra[i + 1] << 8));
        return 0;
    }
}

WORD SetWindowWord(HWND hwnd, int i, WORD v) {
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return 0;
    WORD old = GetWindowWord(hwnd, i);
    switch (i) {
    case GWW_HINSTANCE: w->instance = v; break;
    case GWW_ID: w->id = v; break;
    case GWW_HWNDPARENT:
        if (IsTop(w)) w->owner = v;
        break;
    default:
        if (i >= 0 && i + 2 <= static_cast<int>(w->extra.size())) {
            w->extra[i] = LOBYTE(v);
            w->extra[i + 1] = HIBYTE(v);
        }
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int i) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (i) {
    case GWL_WNDPROC: return w->proc ? FarProc(w->proc) : 0;
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    default:
        if (i >= 0 && i + 4 <= static_cast<int>(w->extra.size()))
            return MAKELONG(GetWindowWord(hwnd, i), GetWindowWord(hwnd, i + 2));
        return 0;
    }
}

LONG SetWindowLong(HWND hwnd, int i, LONG v) {
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return 0;
    LONG old = GetWindowLong(hwnd, i);
    switch (i) {
    case GWL_WNDPROC:
        if (v) w->proc = NearProc<WNDPROC>(v);
        break;
    case GWL_STYLE: {
        DWORD keep = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_CHILD;
        w->style = (w->style & keep) | (static_cast<DWORD>(v) & ~keep);
        RecalcClient(w);
        w->ncDirty = true;
        break;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(v); break;
    default:
        if (i >= 0 && i + 4 <= static_cast<int>(w->extra.size())) {
            SetWindowWord(hwnd, i, LOWORD(static_cast<DWORD>(v)));
            SetWindowWord(hwnd, i + 2, HIWORD(static_cast<DWORD>(v)));
        }
    }
    return old;
}

// ---- Relations and enumeration ---------------------------------------------------

HWND GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    return IsTop(w) ? w->owner : w->parent;
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = Find(child);
    Window* p = Find(newParent);
    if (!w || IsTop(w) || !p) return 0;
    HWND old = w->parent;
    if (Window* op = Find(old)) {
        RemoveFrom(op->children, child);
        RECT r = w->rect;
        InvalidateInternal(op, &r, true, false);
    }
    w->parent = newParent;
    p->children.insert(p->children.begin(), child);
    InvalidateWholeWindow(w);
    return old;
}

HWND GetWindow(HWND hwnd, WORD cmd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (cmd == GW_OWNER) return IsTop(w) ? w->owner : 0;
    std::vector<HWND>* sib = w->foreignId ? &S().foreign : &SiblingList(w);
    if (sib->empty()) return 0;
    switch (cmd) {
    case GW_HWNDFIRST: return sib->front();
    case GW_HWNDLAST: return sib->back();
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        auto it = std::find(sib->begin(), sib->end(), hwnd);
        if (it == sib->end()) return 0;
        if (cmd == GW_HWNDNEXT) return (it + 1) == sib->end() ? 0 : *(it + 1);
        return it == sib->begin() ? 0 : *(it - 1);
    }
    }
    return 0;
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) return S().topLevels.empty() ? 0 : S().topLevels.front();
    return GetWindow(hwnd, GW_CHILD);
}
HWND GetNextWindow(HWND hwnd, WORD flag) { return GetWindow(hwnd, flag); }

HWND GetDlgItem(HWND hDlg, int id) {
    Window* w = Find(hDlg);
    if (!w) return 0;
    for (HWND c : w->children)
        if (Window* cw = Find(c); cw && cw->id == static_cast<WORD>(id)) return c;
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !IsTop(w) ? w->id : 0;
}

HWND FindWindow(LPCSTR cls, LPCSTR title) {
    SyncForeignWindows();
    auto matches = [&](Window* w) {
        if (!w) return false;
        if (cls && !IS_INTRESOURCE(cls)) {
            std::string name = w->cls ? w->cls->name : std::string("qel:foreign");
            if (strcasecmp(name.c_str(), cls) != 0) return false;
        }
        if (title && w->text != title) return false;
        return true;
    };
    for (HWND h : S().topLevels)
        if (matches(Find(h))) return h;
    for (HWND h : S().foreign)
        if (matches(Find(h))) return h;
    return 0;
}

BOOL EnumWindows(WNDENUMPROC fn, LONG lParam) {
    if (!fn) return FALSE;
    SyncForeignWindows();
    std::vector<HWND> all = S().topLevels;
    all.insert(all.end(), S().foreign.begin(), S().foreign.end());
    for (HWND h : all)
        if (Find(h) && !fn(h, lParam)) return FALSE;
    return TRUE;
}

namespace {
bool EnumChildRec(HWND parent, WNDENUMPROC fn, LONG lParam) {
    Window* w = Find(parent);
    if (!w) return true;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        if (!Find(c)) continue;
        if (!fn(c, lParam)) return false;
        if (!EnumChildRec(c, fn, lParam)) return false;
    }
    return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LONG lParam) {
    if (!fn) return FALSE;
    return EnumChildRec(parent, fn, lParam) ? TRUE : FALSE;
}

HANDLE GetWindowTask(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    return w->foreignId ? w->instance : 1;
}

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

// ---- Focus, activation, capture ----------------------------------------------------

HWND SetFocus(HWND hwnd) {
    State& s = S();
    HWND old = s.focus;
    if (hwnd == old) return old;
    Window* w = Find(hwnd);
    if (hwnd && (!w || w->foreignId)) return 0;
    if (w) {
        Window* top = TopLevelOf(w);
        if (top && top->hwnd != s.active) {
            ActivateInternal(top->hwnd, WA_ACTIVE);
            if (s.focus == hwnd) return old;
        }
    }
    old = s.focus;
    s.focus = hwnd;
    if (Find(old)) Call(old, WM_KILLFOCUS, hwnd, 0);
    if (s.focus == hwnd && Find(hwnd)) Call(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus() { return S().focus; }

HWND SetActiveWindow(HWND hwnd) {
    HWND old = S().active;
    Window* w = Find(hwnd);
    if (!w || w->foreignId || !IsTop(w)) return old;
    ActivateInternal(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return S().active; }

namespace {
// The display sends the mouse to the capturing window's top-level window even
// over other programs' windows, so that a click away from a menu reaches it.
void TellBackendCapture(HWND hwnd) {
    qel::Backend* b = CurrentBackend();
    if (!b) return;
    Window* w = Find(hwnd);
    if (w) w = TopLevelOf(w);
    b->SetCapture(w ? w->bw : 0);
}
}  // namespace

HWND SetCapture(HWND hwnd) {
    HWND old = S().capture;
    Window* w = Find(hwnd);
    if (w && !w->foreignId) {
        S().capture = hwnd;
        TellBackendCapture(hwnd);
    }
    return old;
}

void ReleaseCapture() {
    bool had = S().capture != 0;
    S().capture = 0;
    if (had) TellBackendCapture(0);
}
HWND GetCapture() { return S().capture; }

HWND SetSysModalWindow(HWND hwnd) {
    HWND old = S().sysModal;
    S().sysModal = Find(hwnd) ? hwnd : 0;
    return old;
}
HWND GetSysModalWindow() { return S().sysModal; }

// ---- Hooks -------------------------------------------------------------------------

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
