// Who gets the input: the active window, the focus, the capture, enabled and
// disabled windows, and the modal windows that shut out the others.
#include "platform/user/wm_internal.h"

namespace qel::user {

// Keeps the active window, the focus, the capture and the system modal window in WmState, and
// sends the messages that go with each change. Activation runs through ActivateInternal, which
// tells the old window, moves the record, then tells the new one; SetFocus calls it when the
// target lies in another top-level window. Handlers called on the way may change the same state,
// so several steps check it again. NextToActivate prefers the owner, but passes over a disabled
// one, so a modal window's owner must be enabled before it is asked.
HWND NextToActivate(HWND leaving) {
    Window* lw = Find(leaving);
    if (lw && lw->owner) {
        Window* o = Find(lw->owner);
        if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return o->hwnd;
    }
    for (HWND h : WmState().topLevels) {
        if (h == leaving) continue;
        Window* w = Find(h);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->destroying &&
            !InSubtree(leaving, h) && w->owner != leaving)
            return h;
    }
    return 0;
}

bool BlockedByModal(Window* w) {
    State& s = WmState();
    // A handle whose window is gone blocks nothing. Otherwise only the system modal window and the
    // windows it owns directly get through.
    if (s.sysModal && Find(s.sysModal)) {
        Window* top = TopLevelOf(w);
        if (!top || (top->hwnd != s.sysModal && top->owner != s.sysModal)) return true;
    }
    // A disabled parent blocks its children too. The walk ends at the top-level window, so a
    // disabled owner does not block the windows it owns.
    for (Window* p = w; p; p = IsTop(p) ? nullptr : Find(p->parent))
        if (p->style & WS_DISABLED) return true;
    return false;
}

void BringModalForward(Window* w) {
    Window* top = TopLevelOf(w);
    if (!top) return;
    // Looks for a visible, enabled window owned directly by the blocked one, typically the dialog
    // that disabled it; with none, the user only hears a beep.
    for (HWND h : WmState().topLevels) {
        Window* o = Find(h);
        if (o && o->owner == top->hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) {
            ActivateInternal(h, WA_ACTIVE);
            return;
        }
    }
    if (Backend* b = CurrentBackend()) b->Beep();
}

void ActivateInternal(HWND hwnd, WORD how, bool byDisplay) {
    State& s = WmState();
    Window* w = Find(hwnd);
    if (w) w = TopLevelOf(w);
    HWND target = w ? w->hwnd : 0;
    if (w && w->foreignId) return;
    // Already active: the window is raised, but no activation messages are sent again.
    if (target == s.active) {
        if (w) RaiseTopLevel(w, byDisplay);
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
    // Set after the old window was told, so GetActiveWindow still answers the old one during its
    // WA_INACTIVE.
    s.active = target;
    if (s.focus && (!target || !InSubtree(target, s.focus))) {
        // Focus leaves with the activation.
        HWND f = s.focus;
        // Cleared before the call, so GetFocus answers 0 inside the WM_KILLFOCUS handler.
        s.focus = 0;
        if (Find(f)) Call(f, WM_KILLFOCUS, 0, 0);
    }
    if (!w) return;
    RaiseTopLevel(w, byDisplay);
    // Asking back for what the display just did would answer a late focus
    // event with a request of our own: two windows would take turns for ever.
    if (w->bw && !byDisplay) CurrentBackend()->ActivateWindow(w->bw);
    Call(target, WM_NCACTIVATE, TRUE, 0);
    // The WM_NCACTIVATE handler may have activated another window; WM_ACTIVATE would then announce
    // a state that is already over.
    if (s.active != target) return;
    Call(target, WM_ACTIVATE, how, MAKELONG(old, static_cast<WORD>((w->style & WS_MINIMIZE) ? 1 : 0)));
}

}  // namespace qel::user

using namespace qel::user;
using qel::CurrentBackend;

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

// Answers whether the window was disabled before. WM_ENABLE goes out only on a real change, with
// the style already updated when the handler runs.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    State& s = WmState();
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
        // A disabled child gives up a focus held in its subtree, while a top-level window keeps
        // it.
        if (s.focus && InSubtree(hwnd, s.focus) && !IsTop(w)) SetFocus(0);
        if (s.capture && InSubtree(hwnd, s.capture)) ReleaseCapture();
        Call(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

HWND SetFocus(HWND hwnd) {
    State& s = WmState();
    HWND old = s.focus;
    if (hwnd == old) return old;
    Window* w = Find(hwnd);
    if (hwnd && (!w || w->foreignId)) return 0;
    if (w) {
        Window* top = TopLevelOf(w);
        if (top && top->hwnd != s.active) {
            ActivateInternal(top->hwnd, WA_ACTIVE);
            // A handler run by the activation may already have put the focus here, and then its
            // messages have been sent.
            if (s.focus == hwnd) return old;
        }
    }
    // Read again because the activation may have cleared or moved the focus; the earlier holder
    // must not get WM_KILLFOCUS twice.
    old = s.focus;
    s.focus = hwnd;
    if (Find(old)) Call(old, WM_KILLFOCUS, hwnd, 0);
    // The WM_KILLFOCUS handler may move the focus or destroy hwnd, so both are checked before
    // WM_SETFOCUS.
    if (s.focus == hwnd && Find(hwnd)) Call(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus() { return WmState().focus; }

HWND SetActiveWindow(HWND hwnd) {
    HWND old = WmState().active;
    Window* w = Find(hwnd);
    // Child windows, other programs' windows and unknown handles are refused; the answer is the
    // active window either way.
    if (!w || w->foreignId || !IsTop(w)) return old;
    ActivateInternal(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return WmState().active; }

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
    HWND old = WmState().capture;
    Window* w = Find(hwnd);
    // An unknown handle or 0 leaves the present capture alone; letting go takes ReleaseCapture.
    if (w && !w->foreignId) {
        WmState().capture = hwnd;
        TellBackendCapture(hwnd);
    }
    return old;
}

void ReleaseCapture() {
    // The display is told only when a capture was really held.
    bool had = WmState().capture != 0;
    WmState().capture = 0;
    if (had) TellBackendCapture(0);
}
HWND GetCapture() { return WmState().capture; }

HWND SetSysModalWindow(HWND hwnd) {
    HWND old = WmState().sysModal;
    // Passing 0 or an unknown handle ends the system modal state. Only the handle is recorded
    // here; BlockedByModal applies it.
    WmState().sysModal = Find(hwnd) ? hwnd : 0;
    return old;
}
HWND GetSysModalWindow() { return WmState().sysModal; }
