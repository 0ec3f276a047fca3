// Our windows on the X server: creating them with their properties and hints,
// titles, showing, moving, the iconic and zoomed states through the window
// manager and what it reports back, stacking, activation, moves and sizes
// the window manager drags, disabled windows and the capture's grab; and
// reading other windows' properties.
#include "platform/backends/x11/x11_keys.h"
#include "platform/backends/x11/x11_private.h"
#include "platform/backends/x11/x11_session.h"

#include <X11/Xatom.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/user/rect.h"

namespace qel::x11 {
namespace {

struct MotifHints {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
};

}  // namespace

// ---- Properties -------------------------------------------------------------

std::vector<long> X11Backend::CardinalList(::Window xw, Atom prop, Atom type) {
    std::vector<long> out;
    Atom actual;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    g_lastXError = 0;
    if (XGetWindowProperty(dpy_, xw, prop, 0, 65536, False, type, &actual, &format, &n, &after,
                           &data) == Success &&
        data && format == 32) {
        auto* v = reinterpret_cast<long*>(data);  // format 32 arrives as longs
        out.assign(v, v + n);
    }
    if (data) XFree(data);
    return out;
}

std::optional<long> X11Backend::CardinalProperty(::Window xw, Atom prop) {
    auto v = CardinalList(xw, prop, AnyPropertyType);
    if (v.empty()) return std::nullopt;
    return v[0];
}

int X11Backend::PidOf(::Window xw) {
    if (auto pid = CardinalProperty(xw, AtomOf("_NET_WM_PID")); pid && *pid > 0) return static_cast<int>(*pid);
    return ClientPidOf(dpy_, xw);
}

std::string X11Backend::TitleOf(::Window xw) {
    Atom actual;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy_, xw, AtomOf("_NET_WM_NAME"), 0, 4096, False, AtomOf("UTF8_STRING"), &actual,
                           &format, &n, &after, &data) == Success &&
        data && format == 8 && n > 0) {
        title = Utf8ToCp1252(std::string(reinterpret_cast<char*>(data), n));
        XFree(data);
        return title;
    }
    if (data) XFree(data);
    XTextProperty tp{};
    if (XGetWMName(dpy_, xw, &tp) && tp.value) {
        if (tp.encoding == XA_STRING) {
            // Latin-1, which code page 1252 extends except in 0x80..0x9F.
            for (unsigned long i = 0; i < tp.nitems; ++i) {
                unsigned char c = tp.value[i];
                if (c && !(c >= 0x80 && c < 0xA0)) title += static_cast<char>(c);
            }
        } else {
            char** list = nullptr;
            int count = 0;
            if (Xutf8TextPropertyToTextList(dpy_, &tp, &list, &count) >= Success && list) {
                if (count > 0 && list[0]) title = Utf8ToCp1252(list[0]);
                XFreeStringList(list);
            }
        }
        XFree(tp.value);
    }
    return title;
}

bool X11Backend::RootPosition(::Window xw, int& x, int& y) {
    ::Window child;
    g_lastXError = 0;
    return XTranslateCoordinates(dpy_, xw, root_, 0, 0, &x, &y, &child) && g_lastXError == 0;
}

// ---- Our windows ------------------------------------------------------------

BackendWindow X11Backend::CreateWindow(const TopLevelDesc& desc) {
    int w = std::max(1, (desc.rect.right - desc.rect.left) * scale_);
    int h = std::max(1, (desc.rect.bottom - desc.rect.top) * scale_);
    bool menuLike = desc.popup && desc.owner && !desc.dialog;
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    a.bit_gravity = NorthWestGravity;
    a.override_redirect = menuLike ? True : False;
    a.cursor = cursorVisible_ ? current_ : blank_;
    a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                   ButtonReleaseMask | PointerMotionMask | StructureNotifyMask | FocusChangeMask |
                   PropertyChangeMask;
    ::Window xw = XCreateWindow(dpy_, root_, desc.rect.left * scale_, desc.rect.top * scale_,
                                static_cast<unsigned>(w), static_cast<unsigned>(h), 0, CopyFromParent,
                                InputOutput, CopyFromParent,
                                CWBackPixmap | CWBitGravity | CWOverrideRedirect | CWCursor | CWEventMask,
                                &a);
    BackendWindow id = nextId_++;
    Win& win = windows_[id];
    win.xw = xw;
    win.rect = desc.rect;
    win.owner = desc.owner;
    win.dialog = desc.dialog;
    byX_[xw] = id;

    Atom protocols[] = {AtomOf("WM_DELETE_WINDOW"), AtomOf("_NET_WM_PING")};
    XSetWMProtocols(dpy_, xw, protocols, 2);
    MotifHints mh{2 /* decorations */, 0, 0, 0, 0};
    XChangeProperty(dpy_, xw, AtomOf("_MOTIF_WM_HINTS"), AtomOf("_MOTIF_WM_HINTS"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&mh), 5);
    MarkPlatformWindow(xw);
    long pid = getpid();
    XChangeProperty(dpy_, xw, AtomOf("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    if (!hostName_.empty())
        XChangeProperty(dpy_, xw, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(hostName_.data()),
                        static_cast<int>(hostName_.size()));
    XClassHint ch;
    std::string res = program_invocation_short_name ? program_invocation_short_name : "qel";
    ch.res_name = res.data();
    char cls[] = "Qel";
    ch.res_class = cls;
    XSetClassHint(dpy_, xw, &ch);
    XSizeHints sh{};
    sh.flags = USPosition | USSize | PPosition | PSize;
    sh.x = desc.rect.left * scale_;
    sh.y = desc.rect.top * scale_;
    sh.width = w;
    sh.height = h;
    if (scale_ > 1) {
        // A drag by the window manager sizes in whole logical pixels.
        sh.flags |= PResizeInc | PBaseSize;
        sh.width_inc = sh.height_inc = scale_;
        sh.base_width = sh.base_height = 0;
    }
    XSetWMNormalHints(dpy_, xw, &sh);
    XWMHints wh{};
    wh.flags = InputHint | StateHint;
    wh.input = True;
    wh.initial_state = NormalState;
    XSetWMHints(dpy_, xw, &wh);
    if (desc.owner) {
        if (const Win* o = Find(desc.owner)) XSetTransientForHint(dpy_, xw, o->xw);
    }
    Atom type = AtomOf(desc.dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(dpy_, xw, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    win.eventMask = a.event_mask;
    if (xim_) CreateInputContext(id);
    SetTitle(id, desc.title);
    XFlush(dpy_);
    return id;
}

void X11Backend::CreateInputContext(BackendWindow id) {
    Win* win = Find(id);
    if (!win || !xim_ || xics_.count(id)) return;
    XIC xic = XCreateIC(xim_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                        win->xw, XNFocusWindow, win->xw, nullptr);
    if (!xic) return;
    long filter = 0;
    XGetICValues(xic, XNFilterEvents, &filter, nullptr);
    XSelectInput(dpy_, win->xw, win->eventMask | filter);
    xics_[id] = xic;
    if (active_ == id) XSetICFocus(xic);
}

void X11Backend::DestroyWindow(BackendWindow w) {
    Win* win = Find(w);
    if (!win) return;
    if (auto it = xics_.find(w); it != xics_.end()) {
        XDestroyIC(it->second);
        xics_.erase(it);
    }
    ReleaseCanvas(win->canvas);
    XDestroyWindow(dpy_, win->xw);
    byX_.erase(win->xw);
    windows_.erase(w);
    if (active_ == w) active_ = 0;
    if (capture_ == w) {
        // The server ends a grab on a window that goes.
        capture_ = 0;
        captureGrabbed_ = false;
    }
    // Events still queued for it would name a window that is gone.
    std::erase_if(queue_, [w](const BackendEvent& e) { return e.window == w; });
    // Asked whether the session may end, the program closed its last window: yes.
    if (windows_.empty() && session_ && session_->Awaiting()) session_->Answer(true);
    XFlush(dpy_);
}

void X11Backend::SetTitle(BackendWindow w, const std::string& title) {
    Win* win = Find(w);
    if (!win) return;
    win->title = title;
    std::string utf8 = Cp1252ToUtf8(title);
    std::string latin1;
    for (char c : title) {
        auto u = static_cast<unsigned char>(c);
        latin1 += (u >= 0x80 && u < 0xA0) ? '?' : c;
    }
    auto put = [&](Atom prop, Atom type, const std::string& s) {
        XChangeProperty(dpy_, win->xw, prop, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    };
    put(XA_WM_NAME, XA_STRING, latin1);
    put(XA_WM_ICON_NAME, XA_STRING, latin1);
    put(AtomOf("_NET_WM_NAME"), AtomOf("UTF8_STRING"), utf8);
    put(AtomOf("_NET_WM_ICON_NAME"), AtomOf("UTF8_STRING"), utf8);
    XFlush(dpy_);
}

void X11Backend::ShowWindow(BackendWindow w, bool visible) {
    Win* win = Find(w);
    if (!win || win->visible == visible) return;
    win->visible = visible;
    if (visible) {
        XWMHints wh{};
        wh.flags = InputHint | StateHint;
        wh.input = True;
        wh.initial_state = win->state == WindowShowState::Iconic && HasWindowManager() ? IconicState
                                                                                       : NormalState;
        XSetWMHints(dpy_, win->xw, &wh);
        XMapRaised(dpy_, win->xw);
    } else {
        XWithdrawWindow(dpy_, win->xw, screen_);
        if (capture_ == w) captureGrabbed_ = false;  // the server ended it
    }
    XFlush(dpy_);
}

void X11Backend::MoveWindow(BackendWindow w, const RECT& rect) {
    Win* win = Find(w);
    if (!win) return;
    win->rect = rect;
    // An icon or a maximised window is the window manager's to place.
    if (win->state != WindowShowState::Normal && HasWindowManager()) return;
    int width = std::max(1, (rect.right - rect.left) * scale_);
    int height = std::max(1, (rect.bottom - rect.top) * scale_);
    XMoveResizeWindow(dpy_, win->xw, rect.left * scale_, rect.top * scale_,
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(dpy_);
}

void X11Backend::SetNetState(::Window xw, bool add, Atom a1, Atom a2) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xw;
    e.xclient.message_type = AtomOf("_NET_WM_STATE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = add ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(a1);
    e.xclient.data.l[2] = static_cast<long>(a2);
    e.xclient.data.l[3] = 1;
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void X11Backend::SetShowState(BackendWindow w, WindowShowState s) {
    Win* win = Find(w);
    if (!win || win->state == s) return;
    WindowShowState old = win->state;
    win->state = s;
    if (!HasWindowManager()) return;  // the platform's own placement does it all
    win->requested = s;
    win->requestedAt = Ticks();
    win->requestSerial = NextRequest(dpy_);
    // Icons come and go through WM_STATE, zooms through _NET_WM_STATE.
    win->awaiting.clear();
    if (old == WindowShowState::Iconic || s == WindowShowState::Iconic) win->awaiting.push_back(AtomOf("WM_STATE"));
    if (s != WindowShowState::Iconic && (old == WindowShowState::Zoomed || s == WindowShowState::Zoomed))
        win->awaiting.push_back(AtomOf("_NET_WM_STATE"));
    Atom mv = AtomOf("_NET_WM_STATE_MAXIMIZED_VERT"), mh = AtomOf("_NET_WM_STATE_MAXIMIZED_HORZ");
    if (!win->visible) {
        // Not mapped: the window manager reads the properties when it maps it.
        std::vector<Atom> st;
        if (s == WindowShowState::Zoomed) st = {mv, mh};
        XChangeProperty(dpy_, win->xw, AtomOf("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(st.data()), static_cast<int>(st.size()));
        win->requested.reset();
        XFlush(dpy_);
        return;
    }
    switch (s) {
    case WindowShowState::Iconic:
        XIconifyWindow(dpy_, win->xw, screen_);
        break;
    case WindowShowState::Zoomed:
        if (old == WindowShowState::Iconic) XMapRaised(dpy_, win->xw);
        SetNetState(win->xw, true, mv, mh);
        break;
    case WindowShowState::Normal:
        if (old == WindowShowState::Iconic) XMapRaised(dpy_, win->xw);
        // The platform's MoveWindow that follows puts it back at its normal place.
        SetNetState(win->xw, false, mv, mh);
        break;
    }
    XFlush(dpy_);
}

void X11Backend::RaiseWindow(BackendWindow w) {
    if (Win* win = Find(w)) {
        XRaiseWindow(dpy_, win->xw);
        XFlush(dpy_);
    }
}

void X11Backend::StackBelow(BackendWindow w, BackendWindow above) {
    Win* win = Find(w);
    if (!win) return;
    const Win* a = above ? Find(above) : nullptr;
    if (!a) {
        XLowerWindow(dpy_, win->xw);
    } else if (HasWindowManager() && Supported("_NET_RESTACK_WINDOW")) {
        // The window manager keeps our windows in frames of its own, which
        // are the siblings: it does the restacking when asked.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = win->xw;
        e.xclient.message_type = AtomOf("_NET_RESTACK_WINDOW");
        e.xclient.format = 32;
        // Window managers take this only as the user's own doing (source 2),
        // which it is: Alt+Esc, or the program acting on a command.
        e.xclient.data.l[0] = 2;
        e.xclient.data.l[1] = static_cast<long>(a->xw);
        e.xclient.data.l[2] = Below;
        XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        ::Window pair[2] = {a->xw, win->xw};
        XRestackWindows(dpy_, pair, 2);
    }
    XFlush(dpy_);
}

void X11Backend::ActivateWindow(BackendWindow w) {
    Win* win = Find(w);
    // An icon is active only in the platform's eyes: asked to activate it,
    // the window manager would open it.
    if (!win || !win->visible || win->state == WindowShowState::Iconic) return;
    if (HasWindowManager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = win->xw;
        e.xclient.message_type = AtomOf("_NET_ACTIVE_WINDOW");
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // from an application
        e.xclient.data.l[1] = static_cast<long>(lastTime_);
        e.xclient.data.l[2] = 0;
        XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XWindowAttributes wa{};
        g_lastXError = 0;
        if (XGetWindowAttributes(dpy_, win->xw, &wa) && wa.map_state == IsViewable)
            XSetInputFocus(dpy_, win->xw, RevertToParent, CurrentTime);
    }
    XFlush(dpy_);
}

bool X11Backend::BeginMoveResize(BackendWindow w, int hitCode, POINT pt) {
    Win* win = Find(w);
    int dir = MoveResizeDirection(hitCode);
    if (!win || dir < 0 || !HasWindowManager()) return false;
    if (!Supported("_NET_WM_MOVERESIZE")) return false;
    // The window manager takes the pointer over from our implicit grab.
    XUngrabPointer(dpy_, CurrentTime);
    captureGrabbed_ = false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = win->xw;
    e.xclient.message_type = AtomOf("_NET_WM_MOVERESIZE");
    e.xclient.format = 32;
    // Where the pointer really is: the logical point has lost the scale's remainder.
    ::Window r, c;
    int rx = pt.x * scale_ + scale_ / 2, ry = pt.y * scale_ + scale_ / 2, wx, wy;
    unsigned mask;
    XQueryPointer(dpy_, root_, &r, &c, &rx, &ry, &wx, &wy, &mask);
    e.xclient.data.l[0] = rx;
    e.xclient.data.l[1] = ry;
    e.xclient.data.l[2] = dir;
    e.xclient.data.l[3] = 1;  // left button
    e.xclient.data.l[4] = 1;
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy_);
    return true;
}

void X11Backend::SetInputEnabled(BackendWindow w, bool enabled) {
    if (Win* win = Find(w)) win->inputEnabled = enabled;
}

BackendWindow X11Backend::ModalAbove(BackendWindow w) const {
    // Through a chain of owned windows (a message box over a dialog over the
    // main window) to the first that takes input.
    for (int depth = 0; depth < 16; ++depth) {
        BackendWindow next = 0;
        for (const auto& [id, o] : windows_)
            if (o.owner == w && o.visible) {
                if (o.inputEnabled) return id;
                next = id;
            }
        if (!next) return 0;
        w = next;
    }
    return 0;
}

void X11Backend::SetCapture(BackendWindow w) {
    if (!Find(w)) w = 0;
    if (w == capture_ && (captureGrabbed_ || !w)) return;
    capture_ = w;
    GrabForCapture();
}

void X11Backend::GrabForCapture() {
    if (grabbed_) return;  // the screen overlay has the pointer; capture comes back after it
    if (!capture_) {
        if (captureGrabbed_) XUngrabPointer(dpy_, CurrentTime);
        captureGrabbed_ = false;
    } else if (Win* win = Find(capture_)) {
        // Owner events: over our own windows events come as usual, over
        // anything else to the capturing window; every point is the root's.
        captureGrabbed_ = XGrabPointer(dpy_, win->xw, True,
                                       ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                       GrabModeAsync, GrabModeAsync, None, None,
                                       CurrentTime) == GrabSuccess;
    }
    XFlush(dpy_);
}

// ---- What the window manager did --------------------------------------------

std::optional<WindowShowState> X11Backend::StateFromProperties(::Window xw) {
    auto ws = CardinalList(xw, AtomOf("WM_STATE"), AtomOf("WM_STATE"));
    auto net = CardinalList(xw, AtomOf("_NET_WM_STATE"), XA_ATOM);
    auto has = [&](const char* name) {
        return std::find(net.begin(), net.end(), static_cast<long>(AtomOf(name))) != net.end();
    };
    if (ws.empty() || (ws[0] != kWmStateNormal && ws[0] != kWmStateIconic)) return std::nullopt;
    // WM_STATE alone says iconic: _NET_WM_STATE_HIDDEN may lag behind it.
    if (ws[0] == kWmStateIconic) return WindowShowState::Iconic;
    if (has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ"))
        return WindowShowState::Zoomed;
    return WindowShowState::Normal;
}

void X11Backend::CheckState(BackendWindow bw, Atom changed, unsigned long serial) {
    Win* win = Find(bw);
    if (!win || !win->visible) return;
    auto seen = StateFromProperties(win->xw);
    if (!seen) return;
    if (win->requested) {
        // The properties are read now, not when they changed: until the
        // window manager's own changes have come, they may show a half-way
        // state. After them, any difference is the user's doing. A window
        // manager that does nothing is believed after a while.
        if (serial < win->requestSerial) return;
        if (!win->awaiting.empty() && win->awaiting.front() == changed) win->awaiting.pop_front();
        if (!win->awaiting.empty() && Ticks() - win->requestedAt < 2000) return;
        win->requested.reset();
        win->awaiting.clear();
    }
    if (*seen == win->state) return;
    win->state = *seen;
    BackendEvent ev;
    ev.kind = BackendEvent::Kind::State;
    ev.window = bw;
    ev.state = *seen;
    ev.time = Ticks();
    PushEvent(ev);
    if (*seen != WindowShowState::Iconic) ReportGeometry(bw, true);
}

void X11Backend::ReportGeometry(BackendWindow bw, bool force) {
    Win* win = Find(bw);
    if (!win || win->state == WindowShowState::Iconic) return;
    XWindowAttributes wa{};
    int x, y;
    g_lastXError = 0;
    if (!XGetWindowAttributes(dpy_, win->xw, &wa) || !RootPosition(win->xw, x, y)) return;
    RECT r = LogicalRect(x, y, wa.width, wa.height);
    if (!force && EqualRect(&r, &win->rect)) return;
    win->rect = r;
    BackendEvent ev;
    ev.kind = BackendEvent::Kind::Configure;
    ev.window = bw;
    ev.rect = r;
    ev.time = Ticks();
    PushEvent(ev);
}

}  // namespace qel::x11
