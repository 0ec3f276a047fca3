// The X11 backend: opening the display and setting the backend up (scale,
// shared memory, input method, the wake pipe, SIGTERM, the session manager),
// closing it, and what the other files share: atoms, our windows by id and by
// X window, and whether a window manager runs.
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
    auto check = CardinalList(root_, AtomOf("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (check.empty()) return false;
    auto self = CardinalList(static_cast<::Window>(check[0]), AtomOf("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    return !self.empty() && self[0] == check[0];
}

bool X11Backend::Supported(const char* atom) {
    auto supported = CardinalList(root_, AtomOf("_NET_SUPPORTED"), XA_ATOM);
    return std::find(supported.begin(), supported.end(), static_cast<long>(AtomOf(atom))) != supported.end();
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

}  // namespace qel
