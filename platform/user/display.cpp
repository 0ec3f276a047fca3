// What the display reports: its input goes to input.cpp; the rest concerns
// our top-level windows, which the user or the display's window manager
// closed, activated, moved, sized, iconified or zoomed, or which need their
// pixels again; messages other programs send or post to them; and the
// session's end. MessageBeep asks the display too.
#include "platform/user/wm_internal.h"

namespace qel::user {
namespace {

Window* WindowOfBackend(BackendWindow bw) {
    if (!bw) return nullptr;
    for (auto& [h, w] : WmState().windows)
        if (w->bw == bw) return w.get();
    return nullptr;
}

int ShowCommandFor(WindowShowState state) {
    return state == WindowShowState::Iconic   ? SW_SHOWMINNOACTIVE
           : state == WindowShowState::Zoomed ? SW_SHOWMAXIMIZED
                                              : SW_SHOWNORMAL;
}

}  // namespace

void HandleBackendEvent(const BackendEvent& ev) {
    using K = BackendEvent::Kind;
    switch (ev.kind) {
    case K::Key: QueueKeyEvent(ev); break;
    case K::MouseMove:
    case K::MouseButton: QueueMouseEvent(ev); break;
    case K::Close:
        if (Window* w = WindowOfBackend(ev.window)) {
            if (!BlockedByModal(w)) PostMessage(w->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            else BringModalForward(w);
        }
        break;
    case K::Activate:
        if (Window* w = WindowOfBackend(ev.window)) {
            if (BlockedByModal(w)) BringModalForward(w);
            else ActivateInternal(w->hwnd, WA_ACTIVE, true);
        }
        break;
    case K::Deactivate:
        if (Window* w = WindowOfBackend(ev.window); w && WmState().active == w->hwnd)
            ActivateInternal(0, WA_ACTIVE);
        break;
    case K::Expose:
        if (Window* w = WindowOfBackend(ev.window); w && w->surface) w->surface->MarkDirty(ev.rect);
        break;
    case K::Configure:
        if (Window* w = WindowOfBackend(ev.window)) {
            SetWindowRectInternal(w, ev.rect, true, true, true);
            if (Find(w->hwnd) && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
        }
        break;
    case K::State:
        if (Window* w = WindowOfBackend(ev.window)) ShowWindow(w->hwnd, ShowCommandFor(ev.state));
        break;
    case K::EndSession: {
        // The session manager waits for the program's word: a refusal cancels the shutdown.
        BOOL ended = ExitWindows(0, 0);
        if (Backend* b = CurrentBackend()) b->SessionEndAnswered(ended != FALSE);
        break;
    }
    case K::Sent: {
        // Another program waits for the answer.
        LONG r = DeliverSent(ev);
        if (Backend* b = CurrentBackend()) b->ReplyForeign(ev, r);
        break;
    }
    case K::Posted: DeliverPosted(ev); break;
    case K::Wake:
    case K::None: break;
    }
}

}  // namespace qel::user

void MessageBeep(WORD) {
    if (qel::Backend* b = qel::CurrentBackend()) b->Beep();
}
