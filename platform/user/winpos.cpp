// Where windows are and how they show: origins and rectangle conversions,
// moving and sizing, showing and hiding, the normal, iconic and zoomed states
// (icons in cells along the bottom of the screen), and stacking.
#include <algorithm>

#include "platform/user/wm_internal.h"

namespace qel::user {

// Gives the window's corner on the screen. A child's rect is relative to its parent's client area,
// so this and ClientOrigin call each other up the parent chain until a top-level window, whose
// rect is in screen coordinates, ends it. A child at (10,20) whose parent's client area starts at
// (100,150) comes out at (110,170).
POINT WindowOrigin(const Window* w) {
    if (IsTop(w)) return POINT{w->rect.left, w->rect.top};
    const Window* p = Find(w->parent);
    // A parent that can no longer be found counts as lying at (0,0), so the walk ends instead of
    // following a null pointer.
    POINT o = p ? ClientOrigin(p) : POINT{0, 0};
    return POINT{static_cast<std::int16_t>(o.x + w->rect.left), static_cast<std::int16_t>(o.y + w->rect.top)};
}

POINT ClientOrigin(const Window* w) {
    POINT o = WindowOrigin(w);
    // The client rectangle is kept relative to the window's own corner and not to the screen,
    // hence the sum. The casts bring the int result back to 16-bit coordinates.
    return POINT{static_cast<std::int16_t>(o.x + w->client.left),
                 static_cast<std::int16_t>(o.y + w->client.top)};
}

// Turns a window's screen origin into a position inside its top-level window, which owns the
// surface. Without a top-level window, the screen origin is returned unchanged.
POINT SurfaceOffset(const Window* w) {
    const Window* top = TopLevelOf(const_cast<Window*>(w));
    POINT o = WindowOrigin(w);
    if (!top) return o;
    return POINT{static_cast<std::int16_t>(o.x - top->rect.left),
                 static_cast<std::int16_t>(o.y - top->rect.top)};
}

RECT ClientRectOf(const Window* w) {
    return MakeRect(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
}

// Raises a top-level window and then its owned windows above it.
void RaiseTopLevel(Window* w, bool byDisplay) {
    // The front of this list is the top of the stack.
    auto& v = WmState().topLevels;
    RemoveHandle(v, w->hwnd);
    v.insert(v.begin(), w->hwnd);
    // The owned windows are gathered first because the next loop edits the list, which would upset
    // the iterators of this one. Only windows owned directly by w are found.
    std::vector<HWND> owned;
    for (HWND h : v)
        if (h != w->hwnd) {
            Window* o = Find(h);
            if (o && o->owner == w->hwnd) owned.push_back(h);
        }
    // Going backwards keeps the owned windows in their order. From [W, A, B, X], B is put in front
    // and then A, which gives [A, B, W, X].
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        RemoveHandle(v, *it);
        v.insert(v.begin(), *it);
    }
    // A late activation the display reports must not undo a restacking
    // asked after it (a window lowered just after it was activated would
    // come back up): a display that stacks what it activates keeps its own
    // order then.
    Backend* b = CurrentBackend();
    if (b && byDisplay && b->StacksWhatItActivates()) b = nullptr;
    if (b) {
        // The display gets the same sequence, w first and then the owned windows from lowest to
        // highest, so both stacks agree. Hidden windows are left out, since raising one has no
        // visible result.
        if (w->bw && (w->style & WS_VISIBLE)) b->RaiseWindow(w->bw);
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            Window* o = Find(*it);
            if (o && o->bw && (o->style & WS_VISIBLE)) b->RaiseWindow(o->bw);
        }
    }
}

void SendSize(Window* w) {
    // The iconic bit is tested first, so it would win if both state bits were set.
    WORD kind = (w->style & WS_MINIMIZE) ? SIZEICONIC : (w->style & WS_MAXIMIZE) ? SIZEFULLSCREEN
                                                                                   : SIZENORMAL;
    // This rectangle starts at (0,0), so right and bottom are the client width and height. They go
    // into the low and high words of lParam.
    RECT c = ClientRectOf(w);
    Call(w->hwnd, WM_SIZE, kind, MAKELONG(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

// WM_MOVE gives the client area's origin: on the screen, or in the parent's client area.
void SendMove(Window* w) {
    POINT o = IsTop(w) ? ClientOrigin(w)
                       : POINT{static_cast<std::int16_t>(w->rect.left + w->client.left),
                               static_cast<std::int16_t>(w->rect.top + w->client.top)};
    Call(w->hwnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(o.x), static_cast<WORD>(o.y)));
}

// The common path for a change of rectangle. It stores the new one, derives the client area,
// brings the surface, display and painting into line, and only then notifies the window. Callers
// that send their own messages pass notify as false.
void SetWindowRectInternal(Window* w, const RECT& r, bool notify, bool repaint, bool fromDisplay) {
    RECT old = w->rect;
    RECT oldClient = w->client;
    bool moved = old.left != r.left || old.top != r.top;
    bool sized = (old.right - old.left) != (r.right - r.left) || (old.bottom - old.top) != (r.bottom - r.top);
    w->rect = r;
    RecalcClient(w);
    // The client area can also shift while the window stays put, for instance when a change in the
    // frame or menu bar pushes its top down. That is why its old position is compared too.
    bool clientMoved = moved || oldClient.left != w->client.left || oldClient.top != w->client.top;
    bool clientSized = (oldClient.right - oldClient.left) != (w->client.right - w->client.left) ||
                       (oldClient.bottom - oldClient.top) != (w->client.bottom - w->client.top);
    if (IsTop(w)) {
        if (sized) ResizeSurface(w, r.right - r.left, r.bottom - r.top);
        // When the change came from the display, the window is already in place there, and sending
        // the move back would echo it.
        if ((moved || sized) && w->bw && !fromDisplay) CurrentBackend()->MoveWindow(w->bw, r);
    } else if ((moved || sized) && (w->style & WS_VISIBLE)) {
        // The parent shows again where the child was.
        if (Window* p = Find(w->parent)) {
            // The old rectangle is in the parent's client coordinates, so it can be passed to the
            // parent as it stands.
            RECT o = old;
            InvalidateInternal(p, &o, true, false);
        }
    }
    if (moved || sized) {
        // A top-level window that only moves takes its contents along, so without a repaint
        // request just its frame is marked. A child lands on another part of the surface and must
        // be drawn again.
        if (sized || !IsTop(w) || repaint) InvalidateWholeWindow(w);
        else w->ncDirty = true;
    }
    if (notify) {
        if (clientSized || sized) SendSize(w);
        if (clientMoved) SendMove(w);
    }
}

namespace {

// Iconic top-level windows take the first free cell of a row along the
// bottom of the screen, filled left to right, rows upwards.
int FreeIconSlot() {
    // Tries cells from 0 up: with 0 and 2 taken, the answer is 1. The loop ends because there are
    // only so many windows to hold cells, and a slot of -1 matches none.
    for (int i = 0;; ++i) {
        bool used = false;
        for (auto& [h, w] : WmState().windows)
            if (w->iconSlot == i) used = true;
        if (!used) return i;
    }
}

// On a 640 by 480 screen a row holds 640 / 72 = 8 cells. Slot 9 is then column 1 of the second row
// up, with x = 76 and y = 380, and its rectangle runs from (76,380) to (140,430).
RECT IconCell(int slot) {
    constexpr int cellW = 72, cellH = 50;
    // The floor of 1 keeps the division and remainder below from using zero on a screen narrower
    // than one cell.
    int perRow = std::max(1, GetSystemMetrics(SM_CXSCREEN) / cellW);
    int col = slot % perRow, row = slot / perRow;
    int x = col * cellW + 4;
    int y = GetSystemMetrics(SM_CYSCREEN) - (row + 1) * cellH;
    return MakeRect(x, y, x + cellW - 8, y + cellH);
}

// A zoomed window fills the screen, its frame just outside it.
RECT ZoomRect() {
    // With a frame of 4 on a 640 by 480 screen, the rectangle runs from (-4,-4) to (644,484).
    int f = GetSystemMetrics(SM_CXFRAME);
    return MakeRect(-f, -f, GetSystemMetrics(SM_CXSCREEN) + f, GetSystemMetrics(SM_CYSCREEN) + f);
}

void SetVisible(Window* w, bool show) {
    bool was = (w->style & WS_VISIBLE) != 0;
    if (was == show) return;
    // Sent before the style bit changes, so a handler that asks IsWindowVisible still sees the old
    // state.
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
        State& s = WmState();
        // A hidden child cannot keep the focus for itself or its descendants. The focus is cleared
        // before the message goes out, so the handler already finds it gone, and no other window
        // is given it here.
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
    // Saved only on leaving the normal state. Going from zoomed to iconic must not overwrite it
    // with the zoomed rectangle, or there would be no size to restore.
    if (cur == qel::WindowShowState::Normal) w->normalRect = w->rect;
    RECT target{};
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    // Gives the cell back so that another icon can take it.
    if (w->iconSlot >= 0 && st != qel::WindowShowState::Iconic) w->iconSlot = -1;
    switch (st) {
    case qel::WindowShowState::Iconic:
        // Uses the state read before the bits were cleared. SW_RESTORE looks at it later to decide
        // between zoomed and normal.
        w->hadZoom = zoomed;
        w->style |= WS_MINIMIZE;
        w->iconSlot = FreeIconSlot();
        target = IconCell(w->iconSlot);
        // A focused descendant disappears inside the icon, so the focus moves to the window
        // itself. Each message carries the other window's handle in wParam.
        if (WmState().focus && InSubtree(h, WmState().focus) && WmState().focus != h) {
            HWND f = WmState().focus;
            WmState().focus = h;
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
    // Notification is off because the messages follow below. WM_SIZE must go out even if the size
    // happens to be equal, since its kind has changed.
    SetWindowRectInternal(w, target, false, true);
    w = Find(h);
    if (!w) return;
    InvalidateWholeWindow(w);
    SendSize(w);
    if (Find(h) && (old.left != target.left || old.top != target.top)) SendMove(Find(h));
}

}  // namespace

}  // namespace qel::user

using namespace qel::user;
using qel::CurrentBackend;

// ---- Showing and the window states ------------------------------------------

BOOL IsIconic(HWND hwnd) {
    Window* w = Find(hwnd);
    // The && reduces the style bit to 0 or 1, so callers never see the raw mask.
    return w && (w->style & WS_MINIMIZE);
}
BOOL IsZoomed(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return FALSE;
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    State& s = WmState();
    if (!IsTop(w)) {
        // Children have no iconic or zoomed state here: any command other than SW_HIDE simply
        // shows them.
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
        // hadZoom counts only while the window is iconic. SW_RESTORE on a zoomed window therefore
        // makes it normal.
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
    // The state change sends messages, and a handler may have destroyed the window, so it is
    // looked up again.
    w = Find(hwnd);
    if (!w) return was;
    // Comes after the state change, so a hidden window appears in its new place at once.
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

// ---- Moving, sizing and stacking --------------------------------------------

void MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return;
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    RECT r = qel::MakeRect(x, y, x + cx, y + cy);
    if (IsTop(w) && (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        w->normalRect = r;  // takes effect when the window is restored
        return;
    }
    SetWindowRectInternal(w, r, true, repaint != 0);
    if (IsTop(w)) w->normalRect = w->rect;
}

// Works in a fixed order: stacking, rectangle, frame, showing or hiding, and activation last, when
// the window is in its final place.
void SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, WORD flags) {
    Window* w = Find(hwnd);
    if (!w || w->foreignId) return;
    if (!(flags & SWP_NOZORDER)) {
        auto& sib = SiblingList(w);
        if (after == HWND_TOP) {
            if (IsTop(w)) RaiseTopLevel(w);
            else {
                RemoveHandle(sib, hwnd);
                sib.insert(sib.begin(), hwnd);
            }
        } else if (after == HWND_BOTTOM) {
            RemoveHandle(sib, hwnd);
            sib.push_back(hwnd);
            if (IsTop(w) && w->bw) CurrentBackend()->StackBelow(w->bw, 0);
        } else if (Window* a = Find(after); a && a != w) {
            // The window is taken out before the search, so that the position found stays valid
            // for the insertion. With [A, B, C], putting C after A gives [A, C, B]. If the named
            // window is no sibling, hwnd goes to the end.
            RemoveHandle(sib, hwnd);
            auto it = std::find(sib.begin(), sib.end(), after);
            sib.insert(it == sib.end() ? sib.end() : it + 1, hwnd);
            if (IsTop(w) && w->bw && it != sib.end() && a->bw) CurrentBackend()->StackBelow(w->bw, a->bw);
        }
        InvalidateWholeWindow(w);
    }
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        int wdt = r.right - r.left, hgt = r.bottom - r.top;
        r = qel::MakeRect(x, y, x + wdt, y + hgt);
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from r.left, which the move above may just have changed. Negative sizes become
        // 0.
        r.right = static_cast<std::int16_t>(r.left + std::max(0, cx));
        r.bottom = static_cast<std::int16_t>(r.top + std::max(0, cy));
    }
    // True unless both flags are set: one of the two changes is enough to apply the rectangle.
    if (!(flags & (SWP_NOMOVE | SWP_NOSIZE)) || (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        if (IsTop(w) && (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = r;
        else {
            SetWindowRectInternal(w, r, true, !(flags & SWP_NOREDRAW));
            if (IsTop(w)) w->normalRect = w->rect;
        }
    }
    if (flags & SWP_DRAWFRAME) {
        // The size and move messages may have destroyed the window, hence the new lookup.
        if ((w = Find(hwnd))) w->ncDirty = true;
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // Activation goes with restacking, so a call with SWP_NOZORDER that only moves a window leaves
    // the active one alone.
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

// ---- Rectangles and points --------------------------------------------------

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
    // A child's rect is relative to its parent, so the screen corner is worked out first and the
    // width and height are added to it.
    POINT o = WindowOrigin(w);
    *r = qel::MakeRect(o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top);
}

void ClientToScreen(HWND hwnd, LPPOINT p) {
    Window* w = Find(hwnd);
    if (!w || !p) return;
    // With a client origin of (110,170), the client point (5,5) becomes (115,175). ScreenToClient
    // subtracts the same origin and undoes this exactly.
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
