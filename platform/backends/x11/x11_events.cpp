// Events: X events translated into the backend's (keys through the input
// method, buttons, moves, focus, exposure, geometry and state changes, the
// window manager's protocols), the server's times moved onto our clock, the
// wake pipe, SIGTERM and the session manager's asks, and waiting for any of
// them.
#include "platform/backends/x11/x11_keys.h"
#include "platform/backends/x11/x11_private.h"
#include "platform/backends/x11/x11_session.h"

#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/user/message.h"
#include "platform/user/rect.h"

namespace qel::x11 {
namespace {

WORD ModifiersOf(unsigned state) {
    WORD m = 0;
    if (state & ShiftMask) m |= MK_SHIFT;
    if (state & ControlMask) m |= MK_CONTROL;
    if (state & Mod1Mask) m |= 0x100;
    if (state & Button1Mask) m |= MK_LBUTTON;
    if (state & Button2Mask) m |= MK_MBUTTON;
    if (state & Button3Mask) m |= MK_RBUTTON;
    return m;
}

WORD ButtonBit(int button) {
    return button == 1 ? MK_LBUTTON : button == 2 ? MK_MBUTTON : button == 3 ? MK_RBUTTON : 0;
}

// A key symbol's character when no input method is there to say.
std::uint32_t KeysymToUnicode(KeySym ks) {
    if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF)) return static_cast<std::uint32_t>(ks);
    if ((ks & 0xFF000000) == 0x01000000) return static_cast<std::uint32_t>(ks & 0x00FFFFFF);
    if (ks == XK_EuroSign) return 0x20AC;
    return 0;
}

}  // namespace

void X11Backend::Wake() {
    if (wakePipe_[1] < 0) return;
    char c = 'w';
    (void)!write(wakePipe_[1], &c, 1);
}

DWORD X11Backend::EventTime(Time t, bool synthetic) {
    // The server's clock and ours run at one rate; the least difference seen
    // is the one with no delay in it. Events sent by other clients may carry
    // any time at all.
    DWORD now = Ticks();
    if (synthetic || t == CurrentTime) return now;
    auto diff = static_cast<DWORD>(now - static_cast<DWORD>(t));
    if (!timeBaseSet_ || static_cast<std::int32_t>(diff - timeBase_) < 0) {
        timeBase_ = diff;
        timeBaseSet_ = true;
    }
    return static_cast<DWORD>(static_cast<DWORD>(t) + timeBase_);
}

void X11Backend::SessionEndAnswered(bool ended) {
    if (session_ && session_->Awaiting()) session_->Answer(ended);
}

void X11Backend::PushEndSession() {
    BackendEvent e;
    e.kind = BackendEvent::Kind::EndSession;
    e.time = Ticks();
    PushEvent(e);
}

void X11Backend::ReadSession() {
    if (!session_) return;
    pollfd p{session_->Fd(), POLLIN, 0};
    if (p.fd < 0 || poll(&p, 1, 0) <= 0) return;
    for (SessionClient::Ask ask : session_->Process()) {
        switch (ask) {
        case SessionClient::Ask::EndSession:
            PushEndSession();
            break;
        case SessionClient::Ask::Die:
            // Not asked before (the manager allowed no interaction): ask now.
            if (!windows_.empty()) PushEndSession();
            break;
        case SessionClient::Ask::Lost:
            session_.reset();
            return;
        }
    }
}

bool X11Backend::DrainPipe() {
    if (wakePipe_[0] < 0) return false;
    char buf[64];
    bool any = false;
    for (;;) {
        ssize_t n = read(wakePipe_[0], buf, sizeof buf);
        if (n <= 0) break;
        any = true;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == 'T') ++endSessionPending_;
            else wakePending_ = true;
        }
    }
    return any;
}

void X11Backend::TranslateKey(XKeyEvent& k, bool press, BackendWindow w) {
    BackendEvent ev;
    ev.kind = BackendEvent::Kind::Key;
    ev.window = w;
    ev.down = press;
    ev.time = EventTime(k.time, k.send_event);
    ev.scan = static_cast<WORD>(k.keycode >= 8 ? k.keycode - 8 : 0);
    ev.modifiers = ModifiersOf(k.state) & (MK_SHIFT | MK_CONTROL | 0x100);
    KeySym base = XLookupKeysym(&k, 0);
    KeySym ks = NoSymbol;
    std::string text;
    if (press) {
        char buf[64];
        auto it = xics_.find(w);
        if (it != xics_.end()) {
            Status st;
            int n = Xutf8LookupString(it->second, &k, buf, sizeof buf, &ks, &st);
            if (st == XLookupChars || st == XLookupBoth) text.assign(buf, static_cast<std::size_t>(std::max(0, n)));
            if (st != XLookupKeySym && st != XLookupBoth) ks = NoSymbol;
        } else {
            int n = XLookupString(&k, buf, sizeof buf, &ks, nullptr);
            std::uint32_t cp = KeysymToUnicode(ks);
            if (cp) {
                std::string u;
                // Control characters come from the byte XLookupString made.
                if (n == 1 && static_cast<unsigned char>(buf[0]) < 0x20) u.assign(buf, 1);
                else u = Cp1252ToUtf8(std::string(1, static_cast<char>(UnicodeToCp1252(cp))));
                text = u;
            } else if (n == 1) {
                text.assign(buf, 1);
            }
        }
    } else {
        XLookupString(&k, nullptr, 0, &ks, nullptr);
    }
    // Keypad keys follow Num Lock (digits or cursor keys); others their plain symbol.
    bool keypad = IsKeypadKey(base) || (ks != NoSymbol && IsKeypadKey(ks));
    ev.vk = KeysymToVk(static_cast<std::uint32_t>(keypad && ks != NoSymbol ? ks : base));
    if (ev.vk == 0 && ks != NoSymbol) ev.vk = KeysymToVk(static_cast<std::uint32_t>(ks));
    if (press) {
        ev.ch = SingleCharCp1252(text);
        if (ev.vk == VK_DELETE) ev.ch = 0;  // X calls it 0x7F; it types nothing
        if (ev.vk == 0 && ev.ch == 0) return;
        auto held = keysDown_.find(k.keycode);
        ev.repeat = held != keysDown_.end();
        if (ev.repeat) ev.vk = held->second;
        keysDown_[k.keycode] = ev.vk;
    } else {
        // The release names the key its press named, whatever the modifiers now.
        auto held = keysDown_.find(k.keycode);
        if (held != keysDown_.end()) {
            ev.vk = held->second;
            keysDown_.erase(held);
        } else if (ev.vk == 0) {
            return;
        }
    }
    PushEvent(ev);
}

void X11Backend::Translate(XEvent& e) {
    ForgetRootState(e);
    if (e.type == shmCompletion_) {
        ImageDone(e);
        return;
    }
    NoteClients(e);
    switch (e.type) {
    case KeyPress:
    case KeyRelease: {
        lastTime_ = e.xkey.time;
        bool press = e.type == KeyPress;
        if (!press && !detectableRepeat_ && XEventsQueued(dpy_, QueuedAfterReading)) {
            // Auto-repeat without detectable repeat: a release and a press at one time.
            XEvent next;
            XPeekEvent(dpy_, &next);
            if (next.type == KeyPress && next.xkey.keycode == e.xkey.keycode &&
                next.xkey.time == e.xkey.time)
                return;
        }
        BackendWindow w = 0;
        if (e.xkey.window != overlay_) {
            w = FromX(e.xkey.window);
            if (!w) return;
            if (!Find(w)->inputEnabled) {
                // The window manager may give a disabled owner the keyboard
                // for a moment: what is typed then belongs to its modal dialog.
                w = ModalAbove(w);
                if (!w) {
                    if (!press) keysDown_.erase(e.xkey.keycode);
                    return;
                }
            }
        }
        TranslateKey(e.xkey, press, w);
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        lastTime_ = e.xbutton.time;
        int b = static_cast<int>(e.xbutton.button);
        if (b < 1 || b > 3) return;  // wheels and extra buttons mean nothing here
        BackendWindow w = 0;
        if (e.xbutton.window != overlay_) {
            w = FromX(e.xbutton.window);
            if (!w) return;
            if (!Find(w)->inputEnabled) {
                // A click on a window under a modal dialog brings the dialog up.
                if (e.type == ButtonPress) {
                    if (BackendWindow modal = ModalAbove(w)) {
                        RaiseWindow(modal);
                        ActivateWindow(modal);
                    }
                }
                return;
            }
        }
        BackendEvent ev;
        ev.kind = BackendEvent::Kind::MouseButton;
        ev.window = w;
        ev.button = b;
        ev.down = e.type == ButtonPress;
        ev.pt = POINT{static_cast<std::int16_t>(FloorDiv(e.xbutton.x_root, scale_)),
                      static_cast<std::int16_t>(FloorDiv(e.xbutton.y_root, scale_))};
        ev.modifiers = ModifiersOf(e.xbutton.state);
        if (ev.down) ev.modifiers |= ButtonBit(b);
        else ev.modifiers &= static_cast<WORD>(~ButtonBit(b));
        ev.time = EventTime(e.xbutton.time, e.xbutton.send_event);
        PushEvent(ev);
        break;
    }
    case MotionNotify: {
        // Only the latest of a run of moves matters.
        while (XEventsQueued(dpy_, QueuedAlready)) {
            XEvent next;
            XPeekEvent(dpy_, &next);
            if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window) break;
            XNextEvent(dpy_, &e);
        }
        lastTime_ = e.xmotion.time;
        BackendWindow w = 0;
        if (e.xmotion.window != overlay_) {
            w = FromX(e.xmotion.window);
            if (!w || !Find(w)->inputEnabled) return;
        }
        BackendEvent ev;
        ev.kind = BackendEvent::Kind::MouseMove;
        ev.window = w;
        ev.pt = POINT{static_cast<std::int16_t>(FloorDiv(e.xmotion.x_root, scale_)),
                      static_cast<std::int16_t>(FloorDiv(e.xmotion.y_root, scale_))};
        ev.modifiers = ModifiersOf(e.xmotion.state);
        ev.time = EventTime(e.xmotion.time, e.xmotion.send_event);
        PushEvent(ev);
        break;
    }
    case FocusIn:
    case FocusOut: {
        BackendWindow w = FromX(e.xfocus.window);
        if (!w) return;
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab) return;
        if (e.xfocus.detail == NotifyPointer || e.xfocus.detail == NotifyInferior) return;
        // While the screen overlay holds the keyboard every key is ours: a
        // focus the window manager gives meanwhile is settled when it lets go.
        if (grabbed_ && e.xfocus.mode == NotifyWhileGrabbed) return;
        auto xic = xics_.find(w);
        if (e.type == FocusIn) {
            if (xic != xics_.end()) XSetICFocus(xic->second);
            if (active_ == w) return;
            active_ = w;
        } else {
            if (xic != xics_.end()) XUnsetICFocus(xic->second);
            if (active_ != w) return;
            active_ = 0;
        }
        BackendEvent ev;
        ev.kind = e.type == FocusIn ? BackendEvent::Kind::Activate : BackendEvent::Kind::Deactivate;
        ev.window = w;
        ev.time = Ticks();
        PushEvent(ev);
        break;
    }
    case kXExposeEvent: {
        ::Window xw = e.xexpose.window;
        if (xw == overlay_) {
            if (overlayShown_)
                ShowCanvas(overlay_, overlayCanvas_, e.xexpose.x, e.xexpose.y, e.xexpose.width,
                           e.xexpose.height);
            return;
        }
        BackendWindow w = FromX(xw);
        Win* win = Find(w);
        if (!win) return;
        onScreen_ = true;
        // Under a reparenting window manager the window's own MapNotify can
        // come before its frame is mapped, and a grab then fails (not
        // viewable); the first exposure is when it is on the screen.
        if (w == capture_ && !captureGrabbed_) GrabForCapture();
        if (win->canvas.filled) {
            // We keep the window's pixels: show them again without asking.
            ShowCanvas(xw, win->canvas, e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
            return;
        }
        BackendEvent ev;
        ev.kind = BackendEvent::Kind::Expose;
        ev.window = w;
        ev.rect = MakeRectClamped(FloorDiv(e.xexpose.x, scale_), FloorDiv(e.xexpose.y, scale_),
                                  (e.xexpose.x + e.xexpose.width + scale_ - 1) / scale_,
                                  (e.xexpose.y + e.xexpose.height + scale_ - 1) / scale_);
        ev.time = Ticks();
        PushEvent(ev);
        break;
    }
    case VisibilityNotify:
        // A window put over the screen overlay: the overlay goes back on top.
        if (e.xvisibility.window == overlay_ && overlayShown_) {
            overlayObscured_ = e.xvisibility.state != VisibilityUnobscured;
            if (overlayObscured_ && overlayRaises_ < 3) RaiseOverlay();
        }
        break;
    case ConfigureNotify: {
        BackendWindow w = FromX(e.xconfigure.window);
        if (w && e.xconfigure.window == e.xconfigure.event) ReportGeometry(w, false);
        break;
    }
    case MapNotify:
    case UnmapNotify: {
        if (e.type == MapNotify && e.xmap.event == root_ && !starts_.empty() &&
            !FromX(e.xmap.window) && e.xmap.window != overlay_ && !e.xmap.override_redirect)
            HandleStarted(e.xmap.window);
        // A capture taken before its window could be grabbed for (not yet
        // viewable) takes hold once the window is on the screen.
        if (e.type == MapNotify && e.xmap.event == e.xmap.window) {
            BackendWindow w = FromX(e.xmap.window);
            if (w && w == capture_ && !captureGrabbed_) GrabForCapture();
        }
        break;
    }
    case PropertyNotify: {
        if (e.xproperty.window == root_) {
            if (e.xproperty.atom == AtomOf("_NET_CLIENT_LIST") && !starts_.empty()) ScanNewClients();
            return;
        }
        BackendWindow w = FromX(e.xproperty.window);
        if (w && (e.xproperty.atom == AtomOf("WM_STATE") || e.xproperty.atom == AtomOf("_NET_WM_STATE")))
            CheckState(w, e.xproperty.atom, e.xproperty.serial);
        break;
    }
    case ClientMessage: {
        if (e.xclient.message_type == AtomOf("_QEL_MESSAGE")) {
            HandleMessage(e.xclient);
            return;
        }
        BackendWindow w = FromX(e.xclient.window);
        if (!w || e.xclient.message_type != AtomOf("WM_PROTOCOLS")) return;
        Atom what = static_cast<Atom>(e.xclient.data.l[0]);
        if (what == AtomOf("WM_DELETE_WINDOW")) {
            BackendEvent ev;
            ev.kind = BackendEvent::Kind::Close;
            ev.window = w;
            ev.time = Ticks();
            PushEvent(ev);
        } else if (what == AtomOf("_NET_WM_PING")) {
            XEvent reply = e;
            reply.xclient.window = root_;
            XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
            XFlush(dpy_);
        }
        break;
    }
    case MappingNotify:
        // The keyboard's map changed (a layout switch, xdotool typing a rare key).
        if (e.xmapping.request == MappingKeyboard || e.xmapping.request == MappingModifier)
            XRefreshKeyboardMapping(&e.xmapping);
        break;
    default:
        break;
    }
}

void X11Backend::DrainEvents() {
    while (XEventsQueued(dpy_, QueuedAfterReading) > 0) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (XFilterEvent(&e, None)) continue;  // the input method's
        Translate(e);
    }
}

bool X11Backend::PollEvent(BackendEvent& ev) {
    if (queue_.empty()) {
        ReadSession();
        DrainPipe();
        if (endSessionPending_) {
            endSessionPending_ = 0;
            BackendEvent e;
            e.kind = BackendEvent::Kind::EndSession;
            e.time = Ticks();
            PushEvent(e);
        }
        if (wakePending_) {
            wakePending_ = false;
            BackendEvent e;
            e.kind = BackendEvent::Kind::Wake;
            e.time = Ticks();
            PushEvent(e);
        }
    }
    while (queue_.empty() && XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (XFilterEvent(&e, None)) continue;  // the input method's
        Translate(e);
    }
    ExpireStarts();
    if (queue_.empty()) return false;
    ev = queue_.front();
    queue_.pop_front();
    return true;
}

bool X11Backend::WaitEvent(BackendEvent& ev, std::optional<DWORD> deadlineMs) {
    bool quiet = false;  // the last poll saw nothing arrive: nothing to read
    for (;;) {
        if (!quiet && PollEvent(ev)) return true;
        quiet = false;
        DWORD now = Ticks();
        int timeout = -1;
        if (deadlineMs) {
            auto left = static_cast<std::int32_t>(*deadlineMs - now);
            if (left <= 0) {
                ev = BackendEvent{};
                return false;
            }
            timeout = left;
        }
        for (const PendingStart& p : starts_) {
            int left = std::max<std::int32_t>(0, static_cast<std::int32_t>(p.deadline - now)) + 1;
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        // Idle with a window on the screen: the set-up that could wait.
        if (!lateDone_ && onScreen_) {
            LateSetup();
            continue;
        }
        XFlush(dpy_);
        pollfd fds[3] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wakePipe_[0], POLLIN, 0},
                         {session_ ? session_->Fd() : -1, POLLIN, 0}};
        // Negative descriptors are skipped. Woken by the time alone, with no
        // start to expire, there is nothing to read: straight to the deadline.
        quiet = poll(fds, 3, timeout) == 0 && starts_.empty() && XEventsQueued(dpy_, QueuedAlready) == 0;
    }
}

}  // namespace qel::x11
