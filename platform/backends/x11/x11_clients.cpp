// Other clients: the desktop's other top-level windows as the window manager
// lists them (or as the root's children show them), and the programs we
// started, whose first window is iconified or placed beside the shell.
#include "platform/backends/x11/x11_private.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "platform/user/rect.h"

namespace qel::x11 {

// ---- Other programs' windows ------------------------------------------------

std::vector<::Window> X11Backend::ClientWindows() {
    std::vector<::Window> out;
    for (const char* prop : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
        auto v = CardinalList(root_, AtomOf(prop), XA_WINDOW);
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
    Atom wmState = AtomOf("WM_STATE");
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
    Atom wmState = AtomOf("WM_STATE");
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
        g_lastXError = 0;
        if (!XGetWindowAttributes(dpy_, xw, &wa) || g_lastXError) continue;  // gone meanwhile
        auto ws = CardinalList(xw, wmState, wmState);
        if (!ws.empty() && ws[0] == 0) continue;  // withdrawn
        ForeignWindow f;
        f.id = static_cast<std::uint32_t>(xw);
        f.title = TitleOf(xw);
        if (int pid = PidOf(xw); pid > 0)
            f.instance = static_cast<std::uint32_t>(pid);
        else if (auto leader = CardinalList(xw, AtomOf("WM_CLIENT_LEADER"), XA_WINDOW); !leader.empty())
            f.instance = 0x80000000u | static_cast<std::uint32_t>(leader[0]);
        else
            f.instance = 0x80000000u | static_cast<std::uint32_t>(xw);
        auto net = CardinalList(xw, AtomOf("_NET_WM_STATE"), XA_ATOM);
        f.iconic = (!ws.empty() && ws[0] == kWmStateIconic) ||
                   std::find(net.begin(), net.end(), static_cast<long>(AtomOf("_NET_WM_STATE_HIDDEN"))) != net.end();
        ::Window transient = 0;
        f.popup = XGetTransientForHint(dpy_, xw, &transient) && transient != 0;
        for (long t : CardinalList(xw, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM))
            for (const char* name : kPopupTypes)
                if (static_cast<Atom>(t) == AtomOf(name)) f.popup = true;
        f.visible = f.iconic || wa.map_state == IsViewable;
        int x = 0, y = 0;
        RootPosition(xw, x, y);
        f.rect = LogicalRect(x, y, wa.width, wa.height);
        out.push_back(std::move(f));
    }
    return out;
}

std::string X11Backend::ForeignTitle(std::uint32_t id) { return TitleOf(static_cast<::Window>(id)); }

// ---- Programs we started ----------------------------------------------------

// The root's property changes are always heard; the maps of new clients only
// while a started program is awaited.
void X11Backend::SelectRootEvents() {
    long mask = PropertyChangeMask;
    if (!starts_.empty()) mask |= SubstructureNotifyMask;
    XSelectInput(dpy_, root_, mask);
}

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
    g_lastXError = 0;
    if (!ours || !XGetWindowAttributes(dpy_, client, &wa) || !XGetWindowAttributes(dpy_, ours->xw, &oa) ||
        !RootPosition(ours->xw, ox, oy))
        return;
    int w = wa.width, h = wa.height;
    int x = ox + oa.width;
    if (x + w > physW_) x = ox - w >= 0 ? ox - w : std::max(0, physW_ - w);
    int y = std::clamp(oy, 0, std::max(0, physH_ - h));
    if (HasWindowManager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = client;
        e.xclient.message_type = AtomOf("_NET_MOVERESIZE_WINDOW");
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
