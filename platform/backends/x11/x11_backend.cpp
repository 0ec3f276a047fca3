// The X11 backend. Each of our top-level windows is one undecorated X window
// whose every pixel the platform draws; the window manager moves, sizes,
// iconifies and maximises it on request and we report what it did.
#include "platform/backends/x11/x11_backend.h"

#include "platform/user/message.h"
#include "platform/backends/x11/x11_keys.h"
#include "platform/backends/x11/x11_private.h"
#include "platform/backends/x11/x11_session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/clock.h"
#include "platform/kernel/profile.h"

namespace qel::x11 {

DWORD Ticks() { return GetCurrentTime(); }

namespace {

// Errors on other clients' windows (gone between two requests) are normal;
// the handler only counts them so that a caller can tell.
int g_lastError = 0;
int OnXError(Display*, XErrorEvent* e) {
    g_lastError = e->error_code;
    return 0;
}

// SIGTERM ends the desktop session: the handler writes to the backend's pipe.
volatile sig_atomic_t g_termFd = -1;
struct sigaction g_oldTerm{};
bool g_termInstalled = false;

void OnTerm(int) {
    int fd = g_termFd;
    if (fd >= 0) {
        int saved = errno;
        char c = 'T';
        (void)!write(fd, &c, 1);
        errno = saved;
    }
}

constexpr long kWmStateNormal = 1, kWmStateIconic = 3;

struct MotifHints {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
};

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

RECT MakeRect(int l, int t, int r, int b) {
    return RECT{static_cast<std::int16_t>(Clamp(l, SHRT_MIN, SHRT_MAX)),
                static_cast<std::int16_t>(Clamp(t, SHRT_MIN, SHRT_MAX)),
                static_cast<std::int16_t>(Clamp(r, SHRT_MIN, SHRT_MAX)),
                static_cast<std::int16_t>(Clamp(b, SHRT_MIN, SHRT_MAX))};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Floor division, for negative screen positions.
int Div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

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

// ---- Image -------------------------------------------------------------------

Image::~Image() { Release(); }

void Image::Release() {
    if (!image_) return;
    if (shmAttached_) {
        XShmDetach(dpy_, &info_);
        XSync(dpy_, False);
        image_->data = nullptr;
        XDestroyImage(image_);
        shmdt(info_.shmaddr);
    } else {
        XDestroyImage(image_);  // frees the pixel data too
    }
    image_ = nullptr;
    shmAttached_ = false;
    width_ = height_ = 0;
}

bool Image::Resize(Display* dpy, Visual* visual, int depth, bool useShm, int w, int h) {
    if (image_ && w == width_ && h == height_) return true;
    Release();
    if (w <= 0 || h <= 0) return false;
    dpy_ = dpy;
    if (useShm) {
        image_ = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                 &info_, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (image_) {
            info_.shmid = shmget(IPC_PRIVATE,
                                 static_cast<std::size_t>(image_->bytes_per_line) * h,
                                 IPC_CREAT | 0600);
            void* addr = info_.shmid >= 0 ? shmat(info_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (addr != reinterpret_cast<void*>(-1)) {
                info_.shmaddr = image_->data = static_cast<char*>(addr);
                info_.readOnly = False;
                XSync(dpy, False);
                g_lastError = 0;
                Status ok = XShmAttach(dpy, &info_);
                XSync(dpy, False);
                shmctl(info_.shmid, IPC_RMID, nullptr);  // goes once both sides detach
                if (ok && g_lastError == 0) {
                    shmAttached_ = true;
                } else {
                    shmdt(addr);
                }
            } else if (info_.shmid >= 0) {
                shmctl(info_.shmid, IPC_RMID, nullptr);
            }
            if (!shmAttached_) {
                image_->data = nullptr;
                XDestroyImage(image_);
                image_ = nullptr;
            }
        }
    }
    if (!image_) {
        image_ = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                              static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        if (!image_) return false;
        image_->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image_->bytes_per_line), h));
        if (!image_->data) {
            XDestroyImage(image_);
            image_ = nullptr;
            return false;
        }
    }
    width_ = w;
    height_ = h;
    return true;
}

// ---- Set-up ------------------------------------------------------------------

X11Backend::X11Backend(Display* dpy) : dpy_(dpy) {
    XSetErrorHandler(OnXError);
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    visual_ = DefaultVisual(dpy_, screen_);
    depth_ = DefaultDepth(dpy_, screen_);
    physW_ = DisplayWidth(dpy_, screen_);
    physH_ = DisplayHeight(dpy_, screen_);
    // QEL_SCALE, else WIN.INI [Qel] Scale=, else what the screen's height gives.
    scale_ = ParseScale(std::getenv("QEL_SCALE"));
    if (scale_ == 0) scale_ = ParseScale(profile::HostString("Scale", "").c_str());
    if (scale_ == 0) scale_ = DefaultScale(physH_);
    // A scale that leaves no screen at all is no use.
    while (scale_ > 1 && (physW_ / scale_ < 320 || physH_ / scale_ < 200)) --scale_;

    int major, minor;
    Bool pixmaps;
    shmAvailable_ = XShmQueryVersion(dpy_, &major, &minor, &pixmaps) &&
                    std::getenv("QEL_X11_NOSHM") == nullptr;

    Bool supported = False;
    detectableRepeat_ = XkbSetDetectableAutoRepeat(dpy_, True, &supported) && supported;

    XSetLocaleModifiers("");
    xim_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);

    gc_ = XCreateGC(dpy_, root_, 0, nullptr);
    arrow_ = XCreateFontCursor(dpy_, XC_left_ptr);
    char zero[4]{};
    Pixmap empty = XCreateBitmapFromData(dpy_, root_, zero, 1, 1);
    XColor black{};
    blank_ = XCreatePixmapCursor(dpy_, empty, empty, &black, &black, 0, 0);
    XFreePixmap(dpy_, empty);
    current_ = arrow_;

    if (pipe(wakePipe_) == 0) {
        for (int fd : wakePipe_) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    // The session's end arrives as SIGTERM; take it unless someone else has.
    struct sigaction old{};
    sigaction(SIGTERM, nullptr, &old);
    if (!g_termInstalled && old.sa_handler == SIG_DFL && wakePipe_[1] >= 0) {
        struct sigaction sa{};
        sa.sa_handler = OnTerm;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        g_termFd = wakePipe_[1];
        sigaction(SIGTERM, &sa, &g_oldTerm);
        g_termInstalled = true;
    } else if (g_termInstalled && g_termFd < 0) {
        g_termFd = wakePipe_[1];
    }
    session_ = SessionClient::Connect();
    SelectRootEvents();
    XFlush(dpy_);
}

X11Backend::~X11Backend() {
    session_.reset();
    if (g_termInstalled && g_termFd == wakePipe_[1]) g_termFd = -1;
    if (grabbed_) {
        XUngrabKeyboard(dpy_, CurrentTime);
        XUngrabPointer(dpy_, CurrentTime);
    }
    overlayImage_.Release();
    if (overlay_) XDestroyWindow(dpy_, overlay_);
    for (auto& [id, xic] : xics_) XDestroyIC(xic);
    for (auto& [id, w] : windows_) {
        w.image.Release();
        XDestroyWindow(dpy_, w.xw);
    }
    windows_.clear();
    for (auto& [k, c] : cursorCache_) XFreeCursor(dpy_, c);
    XFreeCursor(dpy_, arrow_);
    XFreeCursor(dpy_, blank_);
    XFreeGC(dpy_, gc_);
    if (xim_) XCloseIM(xim_);
    XCloseDisplay(dpy_);
    for (int fd : wakePipe_)
        if (fd >= 0) close(fd);
}

Atom X11Backend::A(const char* name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    Atom a = XInternAtom(dpy_, name, False);
    atoms_[name] = a;
    return a;
}

X11Backend::Win* X11Backend::Find(BackendWindow w) {
    auto it = windows_.find(w);
    return it == windows_.end() ? nullptr : &it->second;
}
const X11Backend::Win* X11Backend::Find(BackendWindow w) const {
    auto it = windows_.find(w);
    return it == windows_.end() ? nullptr : &it->second;
}
BackendWindow X11Backend::FromX(::Window xw) const {
    auto it = byX_.find(xw);
    return it == byX_.end() ? 0 : it->second;
}
::Window X11Backend::XWindowOf(BackendWindow w) const {
    const Win* win = Find(w);
    return win ? win->xw : 0;
}

void X11Backend::SelectRootEvents() {
    long mask = PropertyChangeMask;
    if (!starts_.empty()) mask |= SubstructureNotifyMask;
    XSelectInput(dpy_, root_, mask);
}

bool X11Backend::HasWindowManager() {
    auto check = CardinalList(root_, A("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (check.empty()) return false;
    auto self = CardinalList(static_cast<::Window>(check[0]), A("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    return !self.empty() && self[0] == check[0];
}

// ---- Properties --------------------------------------------------------------

std::vector<long> X11Backend::CardinalList(::Window xw, Atom prop, Atom type) {
    std::vector<long> out;
    Atom actual;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    g_lastError = 0;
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
    if (auto pid = CardinalProperty(xw, A("_NET_WM_PID")); pid && *pid > 0) return static_cast<int>(*pid);
    return ClientPidOf(dpy_, xw);
}

std::string X11Backend::TitleOf(::Window xw) {
    Atom actual;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy_, xw, A("_NET_WM_NAME"), 0, 4096, False, A("UTF8_STRING"), &actual,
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
    g_lastError = 0;
    return XTranslateCoordinates(dpy_, xw, root_, 0, 0, &x, &y, &child) && g_lastError == 0;
}

// ---- Our windows -------------------------------------------------------------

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

    Atom protocols[] = {A("WM_DELETE_WINDOW"), A("_NET_WM_PING")};
    XSetWMProtocols(dpy_, xw, protocols, 2);
    MotifHints mh{2 /* decorations */, 0, 0, 0, 0};
    XChangeProperty(dpy_, xw, A("_MOTIF_WM_HINTS"), A("_MOTIF_WM_HINTS"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&mh), 5);
    long pid = getpid();
    XChangeProperty(dpy_, xw, A("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    char host[256]{};
    if (gethostname(host, sizeof host - 1) == 0)
        XChangeProperty(dpy_, xw, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));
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
    Atom type = A(desc.dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(dpy_, xw, A("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (xim_) {
        XIC xic = XCreateIC(xim_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                            XNClientWindow, xw, XNFocusWindow, xw, nullptr);
        if (xic) {
            long filter = 0;
            XGetICValues(xic, XNFilterEvents, &filter, nullptr);
            XSelectInput(dpy_, xw, a.event_mask | filter);
            xics_[id] = xic;
        }
    }
    SetTitle(id, desc.title);
    XFlush(dpy_);
    return id;
}

void X11Backend::DestroyWindow(BackendWindow w) {
    Win* win = Find(w);
    if (!win) return;
    if (auto it = xics_.find(w); it != xics_.end()) {
        XDestroyIC(it->second);
        xics_.erase(it);
    }
    win->image.Release();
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
    put(A("_NET_WM_NAME"), A("UTF8_STRING"), utf8);
    put(A("_NET_WM_ICON_NAME"), A("UTF8_STRING"), utf8);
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
    e.xclient.message_type = A("_NET_WM_STATE");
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
    if (old == WindowShowState::Iconic || s == WindowShowState::Iconic) win->awaiting.push_back(A("WM_STATE"));
    if (s != WindowShowState::Iconic && (old == WindowShowState::Zoomed || s == WindowShowState::Zoomed))
        win->awaiting.push_back(A("_NET_WM_STATE"));
    Atom mv = A("_NET_WM_STATE_MAXIMIZED_VERT"), mh = A("_NET_WM_STATE_MAXIMIZED_HORZ");
    if (!win->visible) {
        // Not mapped: the window manager reads the properties when it maps it.
        std::vector<Atom> st;
        if (s == WindowShowState::Zoomed) st = {mv, mh};
        XChangeProperty(dpy_, win->xw, A("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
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

bool X11Backend::Supported(const char* atom) {
    auto supported = CardinalList(root_, A("_NET_SUPPORTED"), XA_ATOM);
    return std::find(supported.begin(), supported.end(), static_cast<long>(A(atom))) != supported.end();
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
        e.xclient.message_type = A("_NET_RESTACK_WINDOW");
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
    if (!win || !win->visible) return;
    if (HasWindowManager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = win->xw;
        e.xclient.message_type = A("_NET_ACTIVE_WINDOW");
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // from an application
        e.xclient.data.l[1] = static_cast<long>(lastTime_);
        e.xclient.data.l[2] = 0;
        XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XWindowAttributes wa{};
        g_lastError = 0;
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
    e.xclient.message_type = A("_NET_WM_MOVERESIZE");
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

// ---- Pixels ------------------------------------------------------------------

void X11Backend::BlitScaled(Image& img, const Surface& s, const RECT& rIn) {
    XImage* xi = img.get();
    int l = std::max<int>(0, rIn.left), t = std::max<int>(0, rIn.top);
    int r = std::min<int>({rIn.right, s.width, img.width() / scale_});
    int b = std::min<int>({rIn.bottom, s.height, img.height() / scale_});
    if (l >= r || t >= b) return;
    const bool hostLittle = [] {
        std::uint32_t one = 1;
        unsigned char c;
        std::memcpy(&c, &one, 1);
        return c == 1;
    }();
    bool fast = xi->bits_per_pixel == 32 && xi->red_mask == 0xFF0000 && xi->green_mask == 0xFF00 &&
                xi->blue_mask == 0xFF && (xi->byte_order == LSBFirst) == hostLittle;
    const int k = scale_;
    for (int y = t; y < b; ++y) {
        const std::uint32_t* src = s.Row(y);
        if (fast) {
            auto* dst = reinterpret_cast<std::uint32_t*>(xi->data + static_cast<std::size_t>(y * k) * xi->bytes_per_line);
            if (k == 1) {
                std::memcpy(dst + l, src + l, static_cast<std::size_t>(r - l) * 4);
            } else {
                for (int x = l; x < r; ++x) std::fill_n(dst + x * k, k, src[x] & 0xFFFFFF);
            }
            for (int j = 1; j < k; ++j)
                std::memcpy(xi->data + static_cast<std::size_t>(y * k + j) * xi->bytes_per_line + l * k * 4,
                            reinterpret_cast<char*>(dst) + l * k * 4, static_cast<std::size_t>(r - l) * k * 4);
        } else {
            auto channel = [](std::uint32_t v8, unsigned long mask) -> unsigned long {
                if (!mask) return 0;
                int shift = 0;
                while (!((mask >> shift) & 1)) ++shift;
                unsigned long max = mask >> shift;
                return ((v8 * max + 127) / 255) << shift;
            };
            for (int x = l; x < r; ++x) {
                std::uint32_t p = src[x];
                unsigned long pix = channel((p >> 16) & 0xFF, xi->red_mask) |
                                    channel((p >> 8) & 0xFF, xi->green_mask) |
                                    channel(p & 0xFF, xi->blue_mask);
                for (int j = 0; j < k; ++j)
                    for (int i = 0; i < k; ++i) XPutPixel(xi, x * k + i, y * k + j, pix);
            }
        }
    }
}

void X11Backend::ShowImage(::Window xw, Image& img, int x, int y, int w, int h) {
    x = std::max(0, x);
    y = std::max(0, y);
    w = std::min(w, img.width() - x);
    h = std::min(h, img.height() - y);
    if (w <= 0 || h <= 0) return;
    if (img.shm())
        XShmPutImage(dpy_, xw, gc_, img.get(), x, y, x, y, static_cast<unsigned>(w),
                     static_cast<unsigned>(h), False);
    else
        XPutImage(dpy_, xw, gc_, img.get(), x, y, x, y, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
}

void X11Backend::Present(BackendWindow w, const Surface& s, const std::vector<RECT>& dirty) {
    Win* win = Find(w);
    if (!win || s.width <= 0 || s.height <= 0) return;
    bool fresh = win->image.width() != s.width * scale_ || win->image.height() != s.height * scale_;
    if (!win->image.Resize(dpy_, visual_, depth_, shmAvailable_, s.width * scale_, s.height * scale_))
        return;
    std::vector<RECT> rects = dirty;
    // A new image holds nothing yet: all of it must come from the surface.
    if (fresh) rects = {MakeRect(0, 0, s.width, s.height)};
    for (const RECT& r : rects) BlitScaled(win->image, s, r);
    if (win->visible) {
        for (const RECT& r : rects)
            ShowImage(win->xw, win->image, r.left * scale_, r.top * scale_,
                      (r.right - r.left) * scale_, (r.bottom - r.top) * scale_);
    }
    // The server must have read shared memory before we draw into it again.
    if (win->image.shm()) XSync(dpy_, False);
    else XFlush(dpy_);
}

void X11Backend::GrabForOverlay() {
    if (!overlayShown_ || grabbed_) return;
    ::Cursor c = cursorVisible_ ? current_ : blank_;
    int kb = XGrabKeyboard(dpy_, overlay_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int pt = XGrabPointer(dpy_, overlay_, False,
                          ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                          GrabModeAsync, None, c, CurrentTime);
    if (kb == GrabSuccess && pt == GrabSuccess) {
        grabbed_ = true;
        captureGrabbed_ = false;  // the overlay's grab replaced it
    } else {
        // Someone holds a grab; try again on the next drawing.
        if (kb == GrabSuccess) XUngrabKeyboard(dpy_, CurrentTime);
        if (pt == GrabSuccess) XUngrabPointer(dpy_, CurrentTime);
    }
}

void X11Backend::PresentScreen(const Surface& s, const std::vector<RECT>& dirty) {
    if (s.width <= 0 || s.height <= 0) return;
    if (!overlay_) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = BlackPixel(dpy_, screen_);
        a.cursor = cursorVisible_ ? current_ : blank_;
        a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                       ButtonReleaseMask | PointerMotionMask;
        overlay_ = XCreateWindow(dpy_, root_, 0, 0, static_cast<unsigned>(physW_),
                                 static_cast<unsigned>(physH_), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor | CWEventMask, &a);
        XStoreName(dpy_, overlay_, "screen");
    }
    bool fresh = overlayImage_.width() != s.width * scale_ || overlayImage_.height() != s.height * scale_;
    if (!overlayImage_.Resize(dpy_, visual_, depth_, shmAvailable_, s.width * scale_, s.height * scale_))
        return;
    std::vector<RECT> rects = dirty;
    if (fresh) rects = {MakeRect(0, 0, s.width, s.height)};
    for (const RECT& r : rects) BlitScaled(overlayImage_, s, r);
    if (!overlayShown_) {
        XMapRaised(dpy_, overlay_);
        overlayShown_ = true;
        // Shown anew: everything, not only what changed.
        rects = {MakeRect(0, 0, s.width, s.height)};
    }
    GrabForOverlay();
    for (const RECT& r : rects)
        ShowImage(overlay_, overlayImage_, r.left * scale_, r.top * scale_,
                  (r.right - r.left) * scale_, (r.bottom - r.top) * scale_);
    if (overlayImage_.shm()) XSync(dpy_, False);
    else XFlush(dpy_);
}

void X11Backend::HideScreen() {
    if (!overlayShown_) return;
    if (grabbed_) {
        XUngrabKeyboard(dpy_, CurrentTime);
        XUngrabPointer(dpy_, CurrentTime);
        grabbed_ = false;
    }
    XUnmapWindow(dpy_, overlay_);
    overlayShown_ = false;
    if (capture_) GrabForCapture();
    XFlush(dpy_);
}

// ---- Cursor ------------------------------------------------------------------

::Cursor X11Backend::CursorFor(const CursorImage& img) {
    std::string key(reinterpret_cast<const char*>(&img), sizeof img);
    if (auto it = cursorCache_.find(key); it != cursorCache_.end()) return it->second;
    const int k = scale_, size = 32 * k, stride = (size + 7) / 8;
    std::vector<char> src(static_cast<std::size_t>(stride) * size), mask(src.size());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int byte = y * 4 + x / 8, bit = 7 - x % 8;
            bool a = (img.andMask[byte] >> bit) & 1, xo = (img.xorMask[byte] >> bit) & 1;
            // AND 1 XOR 0 is transparent; inverting pixels show black.
            bool m = !a || xo, white = xo && !a;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    int px = x * k + i, py = y * k + j;
                    std::size_t at = static_cast<std::size_t>(py) * stride + px / 8;
                    char b = static_cast<char>(1 << (px % 8));  // bitmap data: LSB first
                    if (m) mask[at] |= b;
                    if (white) src[at] |= b;
                }
        }
    Pixmap ps = XCreateBitmapFromData(dpy_, root_, src.data(), size, size);
    Pixmap pm = XCreateBitmapFromData(dpy_, root_, mask.data(), size, size);
    XColor fg{}, bg{};
    fg.red = fg.green = fg.blue = 0xFFFF;
    fg.flags = bg.flags = DoRed | DoGreen | DoBlue;
    ::Cursor c = XCreatePixmapCursor(dpy_, ps, pm, &fg, &bg,
                                     static_cast<unsigned>(Clamp(img.hotX, 0, 31) * k + k / 2),
                                     static_cast<unsigned>(Clamp(img.hotY, 0, 31) * k + k / 2));
    XFreePixmap(dpy_, ps);
    XFreePixmap(dpy_, pm);
    cursorCache_[key] = c;
    return c;
}

void X11Backend::ApplyCursor() {
    ::Cursor c = cursorVisible_ ? current_ : blank_;
    for (auto& [id, w] : windows_) XDefineCursor(dpy_, w.xw, c);
    if (overlay_) XDefineCursor(dpy_, overlay_, c);
    if (grabbed_)
        XChangeActivePointerGrab(dpy_, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, c,
                                 CurrentTime);
    XFlush(dpy_);
}

void X11Backend::SetCursor(const CursorImage* image) {
    ::Cursor c = image ? CursorFor(*image) : arrow_;
    if (c == current_) return;
    current_ = c;
    ApplyCursor();
}

void X11Backend::ShowCursor(bool visible) {
    if (visible == cursorVisible_) return;
    cursorVisible_ = visible;
    ApplyCursor();
}

void X11Backend::SetCursorPos(POINT pt) {
    XWarpPointer(dpy_, None, root_, 0, 0, 0, 0, pt.x * scale_ + scale_ / 2, pt.y * scale_ + scale_ / 2);
    XFlush(dpy_);
}

POINT X11Backend::GetCursorPos() const {
    ::Window r, c;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    XQueryPointer(dpy_, root_, &r, &c, &rx, &ry, &wx, &wy, &mask);
    return POINT{static_cast<std::int16_t>(Div(rx, scale_)), static_cast<std::int16_t>(Div(ry, scale_))};
}

bool X11Backend::AsyncKeyDown(WORD vk) const {
    if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) {
        ::Window r, c;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        XQueryPointer(dpy_, root_, &r, &c, &rx, &ry, &wx, &wy, &mask);
        unsigned bit = vk == VK_LBUTTON ? Button1Mask : vk == VK_RBUTTON ? Button3Mask : Button2Mask;
        return (mask & bit) != 0;
    }
    char keys[32];
    XQueryKeymap(dpy_, keys);
    for (std::uint32_t ks : VkToKeysyms(vk)) {
        KeyCode kc = XKeysymToKeycode(dpy_, ks);
        if (kc && (keys[kc / 8] >> (kc % 8)) & 1) return true;
    }
    return false;
}

void X11Backend::Beep() {
    XBell(dpy_, 0);
    XFlush(dpy_);
}

// ---- Events ------------------------------------------------------------------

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

std::optional<WindowShowState> X11Backend::StateFromProperties(::Window xw) {
    auto ws = CardinalList(xw, A("WM_STATE"), A("WM_STATE"));
    auto net = CardinalList(xw, A("_NET_WM_STATE"), XA_ATOM);
    auto has = [&](const char* name) {
        return std::find(net.begin(), net.end(), static_cast<long>(A(name))) != net.end();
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
    g_lastError = 0;
    if (!XGetWindowAttributes(dpy_, win->xw, &wa) || !RootPosition(win->xw, x, y)) return;
    RECT r = MakeRect(Div(x, scale_), Div(y, scale_), Div(x, scale_) + wa.width / scale_,
                      Div(y, scale_) + wa.height / scale_);
    if (!force && SameRect(r, win->rect)) return;
    win->rect = r;
    BackendEvent ev;
    ev.kind = BackendEvent::Kind::Configure;
    ev.window = bw;
    ev.rect = r;
    ev.time = Ticks();
    PushEvent(ev);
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
        ev.pt = POINT{static_cast<std::int16_t>(Div(e.xbutton.x_root, scale_)),
                      static_cast<std::int16_t>(Div(e.xbutton.y_root, scale_))};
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
        ev.pt = POINT{static_cast<std::int16_t>(Div(e.xmotion.x_root, scale_)),
                      static_cast<std::int16_t>(Div(e.xmotion.y_root, scale_))};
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
                ShowImage(overlay_, overlayImage_, e.xexpose.x, e.xexpose.y, e.xexpose.width,
                          e.xexpose.height);
            return;
        }
        BackendWindow w = FromX(xw);
        Win* win = Find(w);
        if (!win) return;
        if (win->image.get()) {
            // We keep the window's pixels: show them again without asking.
            ShowImage(xw, win->image, e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
            if (win->image.shm()) XSync(dpy_, False);
            return;
        }
        BackendEvent ev;
        ev.kind = BackendEvent::Kind::Expose;
        ev.window = w;
        ev.rect = MakeRect(Div(e.xexpose.x, scale_), Div(e.xexpose.y, scale_),
                           (e.xexpose.x + e.xexpose.width + scale_ - 1) / scale_,
                           (e.xexpose.y + e.xexpose.height + scale_ - 1) / scale_);
        ev.time = Ticks();
        PushEvent(ev);
        break;
    }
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
            if (e.xproperty.atom == A("_NET_CLIENT_LIST") && !starts_.empty()) ScanNewClients();
            return;
        }
        BackendWindow w = FromX(e.xproperty.window);
        if (w && (e.xproperty.atom == A("WM_STATE") || e.xproperty.atom == A("_NET_WM_STATE")))
            CheckState(w, e.xproperty.atom, e.xproperty.serial);
        break;
    }
    case ClientMessage: {
        BackendWindow w = FromX(e.xclient.window);
        if (!w || e.xclient.message_type != A("WM_PROTOCOLS")) return;
        Atom what = static_cast<Atom>(e.xclient.data.l[0]);
        if (what == A("WM_DELETE_WINDOW")) {
            BackendEvent ev;
            ev.kind = BackendEvent::Kind::Close;
            ev.window = w;
            ev.time = Ticks();
            PushEvent(ev);
        } else if (what == A("_NET_WM_PING")) {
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
    for (;;) {
        if (PollEvent(ev)) return true;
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
        XFlush(dpy_);
        pollfd fds[3] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wakePipe_[0], POLLIN, 0},
                         {session_ ? session_->Fd() : -1, POLLIN, 0}};
        poll(fds, 3, timeout);  // negative descriptors are skipped
    }
}

// ---- Other programs' windows ---------------------------------------------------

std::vector<::Window> X11Backend::ClientWindows() {
    std::vector<::Window> out;
    for (const char* prop : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
        auto v = CardinalList(root_, A(prop), XA_WINDOW);
        if (!v.empty() && HasWindowManager()) {
            for (long id : v) out.push_back(static_cast<::Window>(id));
            return out;
        }
    }
    // No window manager keeps a list: the root's children that carry WM_STATE,
    // or whose child does (a frame without the newer hints).
    ::Window r, p, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy_, root_, &r, &p, &kids, &n)) return out;
    Atom wmState = A("WM_STATE");
    for (unsigned i = 0; i < n; ++i) {
        if (!CardinalList(kids[i], wmState, wmState).empty()) {
            out.push_back(kids[i]);
            continue;
        }
        ::Window r2, p2, *inner = nullptr;
        unsigned m = 0;
        if (XQueryTree(dpy_, kids[i], &r2, &p2, &inner, &m)) {
            for (unsigned j = 0; j < m; ++j)
                if (!CardinalList(inner[j], wmState, wmState).empty()) {
                    out.push_back(inner[j]);
                    break;
                }
            if (inner) XFree(inner);
        }
    }
    if (kids) XFree(kids);
    return out;
}

std::vector<ForeignWindow> X11Backend::ForeignWindows() {
    std::vector<ForeignWindow> out;
    Atom wmState = A("WM_STATE");
    static const char* const kPopupTypes[] = {
        "_NET_WM_WINDOW_TYPE_DIALOG",       "_NET_WM_WINDOW_TYPE_UTILITY",
        "_NET_WM_WINDOW_TYPE_SPLASH",       "_NET_WM_WINDOW_TYPE_MENU",
        "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
        "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_TOOLTIP",
        "_NET_WM_WINDOW_TYPE_DOCK",         "_NET_WM_WINDOW_TYPE_DESKTOP",
        "_NET_WM_WINDOW_TYPE_TOOLBAR",      "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_WINDOW_TYPE_DND",
    };
    for (::Window xw : ClientWindows()) {
        if (FromX(xw) || xw == overlay_) continue;
        XWindowAttributes wa{};
        g_lastError = 0;
        if (!XGetWindowAttributes(dpy_, xw, &wa) || g_lastError) continue;  // gone meanwhile
        auto ws = CardinalList(xw, wmState, wmState);
        if (!ws.empty() && ws[0] == 0) continue;  // withdrawn
        ForeignWindow f;
        f.id = static_cast<std::uint32_t>(xw);
        f.title = TitleOf(xw);
        if (int pid = PidOf(xw); pid > 0)
            f.instance = static_cast<std::uint32_t>(pid);
        else if (auto leader = CardinalList(xw, A("WM_CLIENT_LEADER"), XA_WINDOW); !leader.empty())
            f.instance = 0x80000000u | static_cast<std::uint32_t>(leader[0]);
        else
            f.instance = 0x80000000u | static_cast<std::uint32_t>(xw);
        auto net = CardinalList(xw, A("_NET_WM_STATE"), XA_ATOM);
        f.iconic = (!ws.empty() && ws[0] == kWmStateIconic) ||
                   std::find(net.begin(), net.end(), static_cast<long>(A("_NET_WM_STATE_HIDDEN"))) != net.end();
        ::Window transient = 0;
        f.popup = XGetTransientForHint(dpy_, xw, &transient) && transient != 0;
        for (long t : CardinalList(xw, A("_NET_WM_WINDOW_TYPE"), XA_ATOM))
            for (const char* name : kPopupTypes)
                if (static_cast<Atom>(t) == A(name)) f.popup = true;
        f.visible = f.iconic || wa.map_state == IsViewable;
        int x = 0, y = 0;
        RootPosition(xw, x, y);
        f.rect = MakeRect(Div(x, scale_), Div(y, scale_), Div(x, scale_) + wa.width / scale_,
                          Div(y, scale_) + wa.height / scale_);
        out.push_back(std::move(f));
    }
    return out;
}

std::string X11Backend::ForeignTitle(std::uint32_t id) { return TitleOf(static_cast<::Window>(id)); }

// ---- Programs we started ------------------------------------------------------

void X11Backend::ProgramStarted(int pid, WORD show, BackendWindow beside) {
    if (pid <= 0 || (show != 2 && show != 0xFF7E)) return;
    bool was = starts_.empty();
    // Clients already there are not the new program's.
    if (was) {
        knownClients_.clear();
        for (::Window w : ClientWindows()) knownClients_.insert(w);
    }
    starts_.push_back(PendingStart{pid, show, beside, Ticks() + 5000});
    if (was) SelectRootEvents();
    XFlush(dpy_);
}

void X11Backend::ExpireStarts() {
    if (starts_.empty()) return;
    DWORD now = Ticks();
    std::erase_if(starts_, [now](const PendingStart& p) {
        return static_cast<std::int32_t>(p.deadline - now) < 0;
    });
    if (starts_.empty()) SelectRootEvents();
}

void X11Backend::ScanNewClients() {
    for (::Window w : ClientWindows()) {
        if (knownClients_.count(w)) continue;
        knownClients_.insert(w);
        HandleStarted(w);
        if (starts_.empty()) break;
    }
}

void X11Backend::PlaceBeside(::Window client, BackendWindow beside) {
    Win* ours = Find(beside);
    XWindowAttributes wa{}, oa{};
    int ox, oy;
    g_lastError = 0;
    if (!ours || !XGetWindowAttributes(dpy_, client, &wa) || !XGetWindowAttributes(dpy_, ours->xw, &oa) ||
        !RootPosition(ours->xw, ox, oy))
        return;
    int w = wa.width, h = wa.height;
    int x = ox + oa.width;
    if (x + w > physW_) x = ox - w >= 0 ? ox - w : std::max(0, physW_ - w);
    int y = Clamp(oy, 0, std::max(0, physH_ - h));
    if (HasWindowManager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = client;
        e.xclient.message_type = A("_NET_MOVERESIZE_WINDOW");
        e.xclient.format = 32;
        e.xclient.data.l[0] = StaticGravity | (1 << 8) | (1 << 9) | (2 << 12);
        e.xclient.data.l[1] = x;
        e.xclient.data.l[2] = y;
        XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XMoveWindow(dpy_, client, x, y);
    }
}

void X11Backend::HandleStarted(::Window client) {
    int pid = PidOf(client);
    if (pid <= 0) return;
    ::Window transient = 0;
    if (XGetTransientForHint(dpy_, client, &transient) && transient) return;  // not its main window
    auto it = std::find_if(starts_.begin(), starts_.end(),
                           [&](const PendingStart& p) { return p.pid == pid; });
    if (it == starts_.end()) return;
    if (it->show == 2) XIconifyWindow(dpy_, client, screen_);
    else PlaceBeside(client, it->beside);
    starts_.erase(it);
    if (starts_.empty()) SelectRootEvents();
    XFlush(dpy_);
}

}  // namespace qel::x11

namespace qel {

std::unique_ptr<Backend> CreateX11Backend(const char* displayName) {
    Display* dpy = XOpenDisplay(displayName);
    if (!dpy) return nullptr;
    return std::make_unique<x11::X11Backend>(dpy);
}

std::unique_ptr<Backend> CreateX11Backend() { return CreateX11Backend(nullptr); }

}  // namespace qel
