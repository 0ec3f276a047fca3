// The window record: the handle table, creation and destruction, the
// window's text and its words and longs.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/gdi/dc_internal.h"
#include "platform/user/hooks.h"
#include "platform/user/wm_internal.h"

namespace qel::user {

// The state is built on the first call, so code that runs during static initialisation can use it
// too. Every file of the window manager works on this one object.
State& WmState() {
    static State s;
    return s;
}

// Gives null for 0 and for handles no longer in the table. Calling a window procedure can destroy
// any window, so code here keeps the handle and looks it up again after such calls.
Window* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& m = WmState().windows;
    auto it = m.find(hwnd);
    return it == m.end() ? nullptr : it->second.get();
}

// Overlapped and pop-up windows alike count as top-level. SetWindowLong does not let WS_CHILD
// change, so a window cannot switch between the two lists through its style.
bool IsTop(const Window* w) { return !(w->style & WS_CHILD); }

// Follows parents, not owners, and gives null when the chain of parents is broken.
Window* TopLevelOf(Window* w) {
    while (w && !IsTop(w)) w = Find(w->parent);
    return w;
}

// Every window up to the top level must have WS_VISIBLE. A minimised parent hides its children,
// but a minimised window itself still counts as visible.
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

// Handles go up in steps of 2. When the counter wraps round it restarts at 0x0100, which keeps 0
// free as the null handle, and handles still in use are passed over.
HWND NewHandle() {
    State& s = WmState();
    for (;;) {
        HWND h = s.nextHandle;
        s.nextHandle = static_cast<HWND>(s.nextHandle + 2);
        if (s.nextHandle < 0x0100) s.nextHandle = 0x0100;
        if (!Find(h)) return h;
    }
}

// A handle that is not in the list is no error; DestroyWindow relies on this when it clears a
// child from the top-level list.
void RemoveHandle(std::vector<HWND>& v, HWND h) { v.erase(std::remove(v.begin(), v.end(), h), v.end()); }

// Runs the window procedure directly. An unknown window or one without a procedure gives 0, which
// CreateWindow takes as a refusal of WM_NCCREATE. The record is not touched after the call, since
// the procedure may have destroyed it.
LONG Call(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    Window* w = Find(hwnd);
    if (!w || !w->proc) return 0;
    WNDPROC proc = w->proc;
    ++WmState().sendDepth;
    LONG r = proc(hwnd, msg, wParam, lParam);
    --WmState().sendDepth;
    return r;
}

void ResetForTests() {
    State& s = WmState();
    // DestroyWindow edits the list and takes owned windows along, so this walks a copy; handles
    // already gone are simply refused.
    std::vector<HWND> tops = s.topLevels;
    for (HWND h : tops) DestroyWindow(h);
    // The clearing comes after the windows are destroyed, because their procedures run during that
    // and may still post messages or start timers.
    s.graveyard.clear();
    s.windows.clear();
    s.topLevels.clear();
    s.foreign.clear();
    s.foreignById.clear();
    s.classes.clear();
    s.posted.clear();
    s.input.clear();
    s.deferred.clear();
    s.timers.clear();
    s.quitPosted = false;
    s.active = s.focus = s.capture = s.sysModal = 0;
    std::fill(std::begin(s.keyState), std::end(s.keyState), 0);
    std::fill(std::begin(s.asyncState), std::end(s.asyncState), 0);
    s.lastClickWnd = 0;
    s.screenShown = false;
    s.screen.reset();
}

namespace {

TopLevelDesc DescOf(const Window* w) {
    TopLevelDesc d;
    d.rect = w->rect;
    d.title = w->text;
    // The display knows windows by its own ids, so the owner's is passed on; without an owner the
    // field keeps its default.
    if (Window* o = Find(w->owner)) d.owner = o->bw;
    d.popup = (w->style & WS_POPUP) != 0;
    // An owned pop-up with a caption or a dialog frame (dialogs, message boxes) is a
    // dialog for the display; a bare one is a drop-down such as a menu, which
    // must not take the activation from its owner.
    bool framed = (w->style & (WS_DLGFRAME | WS_THICKFRAME | DS_MODALFRAME_BIT)) != 0 ||
                  (w->cls && strcasecmp(w->cls->name.c_str(), "#32770") == 0);
    // All three are needed: a framed pop-up without an owner is reported as a plain pop-up.
    d.dialog = d.popup && w->owner != 0 && framed;
    return d;
}

}  // namespace

}  // namespace qel::user

using namespace qel::user;
using qel::CurrentBackend;

// ---- Creation and destruction -----------------------------------------------

HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth,
                  int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    State& s = WmState();
    auto cls = FindClass(lpClassName);
    if (!cls) return 0;
    bool child = (dwStyle & WS_CHILD) != 0;
    Window* parent = Find(hwndParent);
    // A child needs a living parent made here; a foreign window cannot hold one.
    if (child && (!parent || parent->foreignId)) return 0;

    auto wp = std::make_unique<Window>();
    Window* w = wp.get();
    w->hwnd = NewHandle();
    w->cls = cls;
    w->proc = cls->proc;
    // These three bits are held back and applied by ShowWindow at the end, so the window is not
    // visible while its creation messages run.
    w->style = dwStyle & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    if (!child && !(dwStyle & WS_POPUP)) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
    // A small integer passed in place of a name is a resource number, not a string to read.
    w->text = lpWindowName && !IS_INTRESOURCE(lpWindowName) ? lpWindowName : "";
    w->instance = hInstance;
    w->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
    if (child) {
        w->parent = hwndParent;
        // For a child window the menu argument carries the control id.
        w->id = hMenu;
    } else {
        // The owner is always a top-level window: if a child is passed, the window it sits in
        // becomes the owner.
        if (parent) w->owner = TopLevelOf(parent)->hwnd;
        w->menu = hMenu;
        const auto& hooks = qel::GetMenuHooks();
        // With no menu given, the class's own is loaded, by number if it has one and otherwise by
        // name, provided a menu hook is installed.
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
            // Counts the overlapped windows already there, the new one not yet among them, and
            // steps down and right by 24 for each. The fourth window, with n at 3, lands at 72,
            // 72, and the ninth starts again at 0, 0.
            int n = 0;
            for (HWND h : s.topLevels)
                if (Window* o = Find(h); o && !(o->style & WS_POPUP)) ++n;
            x = (n % 8) * 24;
            y = (n % 8) * 24;
        }
        if (isDefault(nWidth) || (overlapped && nWidth == 0 && nHeight == 0)) {
            // Three quarters of the screen, so 480 by 360 on 640 by 480.
            nWidth = sw * 3 / 4;
            nHeight = sh * 3 / 4;
        }
    } else {
        // A default in x or in the width decides for its partner too, and a child has no placement
        // to choose, so both become 0.
        if (isDefault(x)) x = y = 0;
        if (isDefault(nWidth)) nWidth = nHeight = 0;
    }
    // A negative size would put the right or bottom edge before the left or top one.
    if (nWidth < 0) nWidth = 0;
    if (nHeight < 0) nHeight = 0;
    w->rect = qel::MakeRect(x, y, x + nWidth, y + nHeight);
    w->normalRect = w->rect;
    // Window scroll bars start with the range 0..100.
    if (dwStyle & WS_VSCROLL) w->vscroll = ScrollBarState{0, 100, 0};
    if (dwStyle & WS_HSCROLL) w->hscroll = ScrollBarState{0, 100, 0};
    RecalcClient(w);

    HWND h = w->hwnd;
    // The record must be in the table before the first message, since Call and every API function
    // find it by handle. Moving the pointer leaves the object where it is, so w stays valid.
    s.windows[h] = std::move(wp);
    if (child) {
        parent->children.push_back(h);  // new children go to the bottom
    } else {
        s.topLevels.push_back(h);
        // Only top-level windows get a surface and a window on the display.
        w->surface = std::make_unique<qel::Surface>();
        w->surface->Resize(nWidth, nHeight, qel::gdi::ColorToPixel(GetSysColor(COLOR_WINDOW)));
        if (qel::Backend* b = CurrentBackend()) w->bw = b->CreateWindow(DescOf(w));
    }

    // Carries the position and size after the defaults were worked out, but the style as the
    // caller gave it. It lives in this stack frame, so a window procedure must not keep the
    // pointer.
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
    // Zero from WM_NCCREATE refuses the window. The second test catches a handler that destroyed
    // it; the DestroyWindow call then has no effect.
    if (!Call(h, WM_NCCREATE, 0, FarPtr(&cs)) || !Find(h)) {
        DestroyWindow(h);
        return 0;
    }
    // The WM_NCCREATE handler may have changed the style or the menu, so the client area is worked
    // out again before WM_CREATE can ask for it.
    RecalcClient(Find(h));
    // Here only -1 refuses, as 0 is the normal answer.
    if (Call(h, WM_CREATE, 0, FarPtr(&cs)) == -1 || !Find(h)) {
        DestroyWindow(h);
        return 0;
    }
    w = Find(h);
    w->created = true;
    SendSize(w);
    // Each notification can end with the window destroyed, so the handle is checked after every
    // one.
    if (!Find(h)) return 0;
    SendMove(w);
    if (!Find(h)) return 0;
    if (child) Call(w->parent, WM_PARENTNOTIFY, WM_CREATE, MAKELONG(h, w->id));
    if (!Find(h)) return 0;
    // Uses the caller's style, because the stored one lost these bits above. Minimised comes
    // before maximised, and WS_MAXIMIZE shows the window even without WS_VISIBLE.
    if (dwStyle & WS_MINIMIZE) ShowWindow(h, (dwStyle & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
    else if (dwStyle & WS_MAXIMIZE) ShowWindow(h, SW_SHOWMAXIMIZED);
    else if (dwStyle & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return Find(h) ? h : 0;
}

namespace {

// Takes down a window and everything inside it. For a parent with one child the order is
// WM_DESTROY to the parent, WM_DESTROY and WM_NCDESTROY to the child, then WM_NCDESTROY to the
// parent, so a parent's WM_DESTROY handler can still use its children.
void DestroyRec(HWND h) {
    Window* w = Find(h);
    if (!w) return;
    Call(h, WM_DESTROY, 0, 0);
    w = Find(h);
    if (!w) return;
    // A copy, as handlers may change the list while the children go.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        // Marks the child before its handlers run, so that a DestroyWindow call on one of its own
        // children sends it no WM_PARENTNOTIFY.
        if (Window* cw = Find(c)) cw->destroying = true;
        DestroyRec(c);
    }
    // Timers, caret and device contexts go before the last message.
    KillTimersOf(h);
    DestroyCaretIfOwned(h);
    ForgetWindowDCs(h);
    if (w->menu || w->sysMenu) {
        if (auto f = qel::GetMenuHooks().destroyWindowMenus) f(h);
    }
    // The record is still in the table here, so the handler can read the window's words and longs
    // for the last time.
    Call(h, WM_NCDESTROY, 0, 0);
    State& s = WmState();
    if (s.capture == h) ReleaseCapture();
    if (s.focus == h) s.focus = 0;
    if (s.active == h) s.active = 0;
    // Messages for it go with it.
    std::erase_if(s.posted, [h](const MSG& m) { return m.hwnd == h; });
    // Input waits in a queue of its own and needs the same sweep.
    std::erase_if(s.input, [h](const QueuedMsg& m) { return m.msg.hwnd == h; });
    auto it = s.windows.find(h);
    if (it != s.windows.end()) {
        if (it->second->bw) CurrentBackend()->DestroyWindow(it->second->bw);
        // The record is moved aside rather than freed, because callers further up the stack may
        // still hold a pointer to it.
        s.graveyard.push_back(std::move(it->second));
        s.windows.erase(it);
    }
}

}  // namespace

// Settles everything around the window first: owned windows, the parent's notice, activation,
// focus and capture. Only then does DestroyRec take down the window and its children. Foreign
// windows are refused, as they belong to others.
BOOL DestroyWindow(HWND hwnd) {
    State& s = WmState();
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return FALSE;
    w->destroying = true;
    // Owned windows go first.
    if (IsTop(w)) {
        // Collected first, because each recursive call removes entries from the list being
        // searched.
        std::vector<HWND> owned;
        for (HWND h : s.topLevels)
            if (Window* o = Find(h); o && o->owner == hwnd) owned.push_back(h);
        for (HWND o : owned) DestroyWindow(o);
    }
    w = Find(hwnd);
    // A handler may already have finished the job, which counts as success.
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
        // If the next candidate does not take over, the second attempt leaves no window active, so
        // the state does not go on naming a dying one.
        if (s.active == hwnd) ActivateInternal(NextToActivate(hwnd), WA_ACTIVE);
        if (s.active == hwnd) ActivateInternal(0, WA_ACTIVE);
    } else {
        if (s.focus && InSubtree(hwnd, s.focus)) {
            HWND f = s.focus;
            // Cleared before the message, so a handler that asks for the focus no longer finds the
            // dying window.
            s.focus = 0;
            Call(f, WM_KILLFOCUS, 0, 0);
        }
        if (wasVisible) {
            if (Window* p = Find(w->parent)) {
                // The child's rectangle is in its parent's client coordinates, so it names the
                // area to repaint there.
                RECT r = w->rect;
                InvalidateInternal(p, &r, true, false);
            }
        }
    }
    if (s.capture && InSubtree(hwnd, s.capture)) ReleaseCapture();
    w = Find(hwnd);
    if (!w) return TRUE;
    if (w->iconSlot >= 0) w->iconSlot = -1;
    // Read now, since the record has left the table once DestroyRec returns.
    HWND parent = IsTop(w) ? 0 : w->parent;
    DestroyRec(hwnd);
    if (Window* p = Find(parent)) RemoveHandle(p->children, hwnd);
    RemoveHandle(s.topLevels, hwnd);
    return TRUE;
}

// The session's end: every top-level window is asked, then told, then destroyed.
BOOL ExitWindows(DWORD, WORD) {
    // A copy, because handlers may open or close windows. The first refusal cancels the whole
    // exit, and all listed windows still alive then get WM_ENDSESSION with FALSE, even those not
    // yet asked.
    std::vector<HWND> tops = WmState().topLevels;
    for (HWND h : tops)
        if (Find(h) && !SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
            for (HWND o : tops)
                if (Find(o)) SendMessage(o, WM_ENDSESSION, FALSE, 0);
            return FALSE;
        }
    // Nobody has been told of the end in this round, so no window may be skipped below.
    WmState().toldEnd.clear();
    EndSessionNow();
    return TRUE;
}

namespace qel::user {

// Tells every window before destroying the first, so each can save its work while the others still
// exist. Windows listed in toldEnd already had the message and are not told twice.
void EndSessionNow() {
    State& s = WmState();
    // Taken into a local list and emptied, so that an old list does not silence windows at a later
    // end of session.
    std::vector<HWND> told = std::move(s.toldEnd);
    s.toldEnd.clear();
    std::vector<HWND> tops = s.topLevels;
    for (HWND h : tops)
        if (Find(h) && std::find(told.begin(), told.end(), h) == told.end()) SendMessage(h, WM_ENDSESSION, TRUE, 0);
    for (HWND h : tops)
        if (Find(h)) DestroyWindow(h);
    // Posted last, after the windows' own messages were swept away.
    PostQuitMessage(0);
}

}  // namespace qel::user

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }
BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // A foreign window is judged by its own bit alone, without a walk up its parents.
    if (w->foreignId) return (w->style & WS_VISIBLE) != 0;
    return ReallyVisible(w);
}

// ---- Text -------------------------------------------------------------------

void SetWindowText(HWND hwnd, LPCSTR text) {
    SendMessage(hwnd, WM_SETTEXT, 0, FarPtr(text ? text : ""));
}

// A window with a procedure is asked by message, since it may keep its text elsewhere; for the
// others the stored text is copied.
int GetWindowText(HWND hwnd, LPSTR buf, int n) {
    Window* w = Find(hwnd);
    if (!w || !buf || n <= 0) return 0;
    if (w->foreignId || !w->proc) {
        // One place is kept for the closing zero: "Hello" into a buffer of 4 gives "Hel" and
        // returns 3.
        int len = std::min<int>(static_cast<int>(w->text.size()), n - 1);
        std::memcpy(buf, w->text.data(), static_cast<std::size_t>(len));
        buf[len] = 0;
        return len;
    }
    // A procedure that ignores WM_GETTEXT then leaves an empty string instead of old contents.
    buf[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WORD>(n), FarPtr(buf)));
}

int GetWindowTextLength(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    // The same division as in GetWindowText, so length and text come from one source.
    if (w->foreignId || !w->proc) return static_cast<int>(w->text.size());
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Words and longs --------------------------------------------------------

WORD GetWindowWord(HWND hwnd, int i) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (i) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return IsTop(w) ? w->owner : w->parent;
    case GWW_ID: return w->id;
    default:
        // Both bytes must lie within the extra space, so with 4 extra bytes the highest offset is
        // 2. The low byte comes first: 0x34, 0x12 reads as 0x1234.
        if (i >= 0 && i + 2 <= static_cast<int>(w->extra.size()))
            return static_cast<WORD>(w->extra[i] | (w->extra[i + 1] << 8));
        return 0;
    }
}

WORD SetWindowWord(HWND hwnd, int i, WORD v) {
    Window* w = Find(hwnd);
    // Foreign windows can be read but not changed.
    if (!w || w->foreignId) return 0;
    WORD old = GetWindowWord(hwnd, i);
    switch (i) {
    case GWW_HINSTANCE: w->instance = v; break;
    case GWW_ID: w->id = v; break;
    case GWW_HWNDPARENT:
        // For a child the value is ignored; SetParent is the way to move one, since the parents'
        // child lists must change as well.
        if (IsTop(w)) w->owner = v;
        break;
    default:
        // An offset out of range stores nothing, and the returned old value is then 0.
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
        // The low word sits at i and the high word at i + 2, in the order SetWindowLong stores
        // them.
        if (i >= 0 && i + 4 <= static_cast<int>(w->extra.size()))
            return MAKELONG(GetWindowWord(hwnd, i), GetWindowWord(hwnd, i + 2));
        return 0;
    }
}

LONG SetWindowLong(HWND hwnd, int i, LONG v) {
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return 0;
    // Read before the change; a caller that replaces the window procedure needs the old one to
    // pass messages on to.
    LONG old = GetWindowLong(hwnd, i);
    switch (i) {
    case GWL_WNDPROC:
        // Zero is ignored, so the window keeps the procedure it has.
        if (v) w->proc = NearProc<WNDPROC>(v);
        break;
    case GWL_STYLE: {
        // These bits go with state kept elsewhere, such as the window lists and what the display
        // shows, so they stay as they are whatever v says. The other bits are replaced outright.
        DWORD keep = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_CHILD;
        w->style = (w->style & keep) | (static_cast<DWORD>(v) & ~keep);
        // The new style may add or remove parts of the frame, which moves the client area and
        // leaves the painted frame out of date.
        RecalcClient(w);
        w->ncDirty = true;
        break;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(v); break;
    default:
        if (i >= 0 && i + 4 <= static_cast<int>(w->extra.size())) {
            // The value 0x12345678 at offset 0 puts 0x5678 in word 0 and 0x1234 in word 2.
            SetWindowWord(hwnd, i, LOWORD(static_cast<DWORD>(v)));
            SetWindowWord(hwnd, i + 2, HIWORD(static_cast<DWORD>(v)));
        }
    }
    return old;
}
