// Window classes: registration, lookup by name, and the class words and longs.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/user/wm_internal.h"

namespace qel::user {

// Keeps the window classes in a list in the shared window manager state, and reads and changes
// their records. RegisterClass copies a WNDCLASS into a new record at the front of the list, and
// lookups by name walk from there, so the newest of several equal names is found. Windows hold
// their class through a shared pointer, and the word and long calls reach the record through a
// window, not by name. Names compare without regard to case.
std::shared_ptr<WndClass> FindClass(LPCSTR name) {
    if (!name) return nullptr;
    for (auto& c : WmState().classes) {
        // An integer name is not a pointer to text, so strcasecmp must not see it; such a lookup
        // ends in nullptr.
        if (IS_INTRESOURCE(name)) continue;
        if (strcasecmp(c->name.c_str(), name) == 0) return c;
    }
    return nullptr;
}

}  // namespace qel::user

using namespace qel::user;

BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return FALSE;
    State& s = WmState();
    for (auto& c : s.classes)
        if (strcasecmp(c->name.c_str(), wc->lpszClassName) == 0) {
            // A system class may be replaced by the program's own only if it is the same instance.
            if (c->instance == wc->hInstance) return FALSE;
        }
    auto c = std::make_shared<WndClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    // A negative size counts as 0, which keeps the allocation of the extra bytes below from
    // getting a huge unsigned count.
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

// Looks only at the newest class of that name. If a window still uses it the call fails, even when
// an older class of the same name has no windows.
BOOL UnregisterClass(LPCSTR name, HINSTANCE hInstance) {
    if (!name || IS_INTRESOURCE(name)) return FALSE;
    State& s = WmState();
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
        if (strcasecmp((*it)->name.c_str(), name) != 0) continue;
        for (auto& [h, w] : s.windows)
            if (w->cls == *it) return FALSE;  // still in use
        s.classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

// The text pointers put into out lead into the class record itself, so they are good only as long
// as that record lives.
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
    // A menu id of 0 means that no id was given; then the name counts, and an empty name is
    // answered as nullptr.
    out->lpszMenuName = c->menuId ? MAKEINTRESOURCE(c->menuId) : (c->menuName.empty() ? nullptr : c->menuName.c_str());
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

// Cuts the name to fit and ends it with a zero: "button" with n = 4 gives "but" and answers 3.
int GetClassName(HWND hwnd, LPSTR buf, int n) {
    Window* w = Find(hwnd);
    if (!w || !buf || n <= 0) return 0;
    std::string name = w->cls ? w->cls->name : std::string(kForeignClassName);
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
        // Both bytes must lie inside the extra bytes, low byte first: 0x34, 0x12 reads as 0x1234.
        // With 4 extra bytes the last valid index is 2.
        if (i >= 0 && i + 2 <= c.clsExtra) return static_cast<WORD>(c.extra[i] | (c.extra[i + 1] << 8));
        return 0;
    }
}

WORD SetClassWord(HWND hwnd, int i, WORD v) {
    Window* w = Find(hwnd);
    if (!w || !w->cls) return 0;
    WndClass& c = *w->cls;
    // Read before the switch, since the answer is the value from before the change.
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
    // The check covers all four bytes, so both word reads succeed; the word at i is the low half.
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
