// The X11 backend: opening the display and setting the backend up (scale,
// how to present, the wake pipe, SIGTERM, the session manager; the input
// method and the arrow cursor once a window shows), closing it, and what the
// other files share: atoms, our windows by id and by X window, and whether a
// window manager runs.
#include "platform/backends/x11/x11_backend.h"

#include "platform/backends/x11/x11_keys.h"
#include "platform/backends/x11/x11_private.h"
#include "platform/backends/x11/x11_session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/kernel/clock.h"
#include "platform/kernel/profile.h"
#include "platform/user/rect.h"

namespace qel::x11 {

DWORD Ticks() { return GetCurrentTime(); }

int g_lastXError = 0;

namespace {

// The atoms the backend uses, asked for in one round trip at start.
constexpr const char* kAtomNames[] = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "UTF8_STRING", "_MOTIF_WM_HINTS",
    "_NET_WM_PING", "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME", "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_HIDDEN",
    "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW", "_NET_RESTACK_WINDOW", "_NET_WM_MOVERESIZE", "_NET_WM_USER_TIME",
};

// Errors on other clients' windows (gone between two requests) are normal;
// the handler only records them so that a caller can tell.
int OnXError(Display*, XErrorEvent* e) {
    g_lastXError = e->error_code;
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

}  // namespace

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

    std::vector<char*> names;
    for (const char* n : kAtomNames) names.push_back(const_cast<char*>(n));
    std::vector<Atom> atoms(names.size());
    if (XInternAtoms(dpy_, names.data(), static_cast<int>(names.size()), False, atoms.data()))
        for (std::size_t i = 0; i < names.size(); ++i) atoms_[names[i]] = atoms[i];

    ChooseMode();

    XGCValues gv{};
    gv.graphics_exposures = False;  // copies from our pixmaps expose nothing
    gc_ = XCreateGC(dpy_, root_, GCGraphicsExposures, &gv);
    char zero[4]{};
    Pixmap empty = XCreateBitmapFromData(dpy_, root_, zero, 1, 1);
    XColor black{};
    blank_ = XCreatePixmapCursor(dpy_, empty, empty, &black, &black, 0, 0);
    XFreePixmap(dpy_, empty);
    char host[256]{};
    if (gethostname(host, sizeof host - 1) == 0) hostName_ = host;

    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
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
    ReleaseCanvas(overlayCanvas_);
    if (overlay_) XDestroyWindow(dpy_, overlay_);
    if (messenger_) XDestroyWindow(dpy_, messenger_);
    for (auto& [id, xic] : xics_) XDestroyIC(xic);
    for (auto& [id, w] : windows_) {
        ReleaseCanvas(w.canvas);
        XDestroyWindow(dpy_, w.xw);
    }
    windows_.clear();
    for (auto& [k, c] : cursorCache_) XFreeCursor(dpy_, c);
    if (arrow_) XFreeCursor(dpy_, arrow_);
    XFreeCursor(dpy_, blank_);
    XFreeGC(dpy_, gc_);
    if (xim_) XCloseIM(xim_);
    XCloseDisplay(dpy_);
    for (int fd : wakePipe_)
        if (fd >= 0) close(fd);
}

void X11Backend::LateSetup() {
    if (lateDone_) return;
    lateDone_ = true;
    Bool supported = False;
    detectableRepeat_ = XkbSetDetectableAutoRepeat(dpy_, True, &supported) && supported;
    XSetLocaleModifiers("");
    xim_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
    if (xim_)
        for (auto& [id, w] : windows_) CreateInputContext(id);
    if (!current_) {
        current_ = Arrow();
        ApplyCursor();
    }
    XFlush(dpy_);
}

::Cursor X11Backend::Arrow() {
    if (!arrow_) arrow_ = XCreateFontCursor(dpy_, XC_left_ptr);
    return arrow_;
}

Atom X11Backend::AtomOf(const char* name) {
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

RECT X11Backend::LogicalRect(int x, int y, int width, int height) const {
    int l = FloorDiv(x, scale_), t = FloorDiv(y, scale_);
    return MakeRectClamped(l, t, l + width / scale_, t + height / scale_);
}

bool X11Backend::HasWindowManager() {
    // A change of the root's properties may be waiting in the queue unread.
    XEvent e;
    XCheckIfEvent(dpy_, &e, NoteRootChange, reinterpret_cast<XPointer>(this));
    if (wmRuns_) return *wmRuns_;
    Atom checkAtom = AtomOf("_NET_SUPPORTING_WM_CHECK");
    auto check = CardinalList(root_, checkAtom, XA_WINDOW);
    bool runs = false;
    if (!check.empty()) {
        auto self = CardinalList(static_cast<::Window>(check[0]), checkAtom, XA_WINDOW);
        runs = !self.empty() && self[0] == check[0];
    }
    if (runs && wmCheck_ != static_cast<::Window>(check[0])) {
        // The check window goes with the window manager: its end is news too.
        wmCheck_ = static_cast<::Window>(check[0]);
        g_lastXError = 0;
        XSelectInput(dpy_, wmCheck_, StructureNotifyMask);
    }
    wmRuns_ = runs;
    return runs;
}

Bool X11Backend::NoteRootChange(Display*, XEvent* e, XPointer self) {
    auto* b = reinterpret_cast<X11Backend*>(self);
    b->ForgetRootState(*e);
    return False;  // only looked at: it stays in the queue for Translate
}

void X11Backend::ForgetRootState(const XEvent& e) {
    if (e.type == PropertyNotify && e.xproperty.window == root_) {
        if (e.xproperty.atom == AtomOf("_NET_SUPPORTING_WM_CHECK")) wmRuns_.reset();
        if (e.xproperty.atom == AtomOf("_NET_SUPPORTED")) netSupported_.reset();
    } else if (e.type == DestroyNotify && wmCheck_ && e.xdestroywindow.window == wmCheck_) {
        wmRuns_.reset();
        netSupported_.reset();
        wmCheck_ = 0;
    }
}

bool X11Backend::Supported(const char* atom) {
    XEvent e;
    XCheckIfEvent(dpy_, &e, NoteRootChange, reinterpret_cast<XPointer>(this));
    if (!netSupported_) netSupported_ = CardinalList(root_, AtomOf("_NET_SUPPORTED"), XA_ATOM);
    return std::find(netSupported_->begin(), netSupported_->end(), static_cast<long>(AtomOf(atom))) !=
           netSupported_->end();
}

void X11Backend::Beep() {
    XBell(dpy_, 0);
    XFlush(dpy_);
}

}  // namespace qel::x11

namespace qel {

std::unique_ptr<Backend> CreateX11Backend(const char* displayName) {
    Display* dpy = XOpenDisplay(displayName);
    if (!dpy) return nullptr;
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    return std::make_unique<x11::X11Backend>(dpy);
}

std::unique_ptr<Backend> CreateX11Backend() { return CreateX11Backend(nullptr); }

bool X11DisplayOpens(const char* displayName) {
    Display* dpy = XOpenDisplay(displayName);
    if (!dpy) return false;
    XCloseDisplay(dpy);
    return true;
}

}  // namespace qel
