// Other clients: the desktop's other top-level windows as the window manager
// lists them (or as the root's children show them), kept from the server's
// events so that a census asks the server nothing; and the programs we
// started, whose first window is iconified or placed beside the shell.
#include "platform/backends/x11/x11_private.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>

#include "platform/user/rect.h"

namespace qel::x11 {

// ---- Other programs' windows ------------------------------------------------

std::vector<::Window> X11Backend::ClientWindows() {
    std::vector<::Window> out;
    // The stacking list comes first because its order, bottom window first, is the order
    // ForeignWindows reports. A list counts only while HasWindowManager() holds, so one left on
    // the root by a manager that has ended is passed over.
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
        // The property WM_STATE has the type WM_STATE, so the atom is passed twice. A child that
        // carries it is itself the client, and its own children are not looked at.
        if (!CardinalList(kids[i], wmState, wmState).empty()) {
            out.push_back(kids[i]);
            continue;
        }
        ::Window r2, p2, *inner = nullptr;
        unsigned m = 0;
        // A child may be destroyed after the outer query; this one then fails and the child is
        // skipped. The first inner window with WM_STATE stands for the whole frame, so a frame
        // yields at most one client.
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

namespace {

// A window with one of these types is marked as a popup by ReadClient, even when it is transient
// for nothing.
const char* const kPopupTypes[] = {
    "_NET_WM_WINDOW_TYPE_DIALOG",       "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",       "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_DOCK",         "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",      "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
};

}  // namespace

// With None as which, the window is read whole; with a property's atom, only the fields that
// depend on that property are read again, which is how NoteClients keeps an entry current. False
// comes back only from a whole read that finds the window gone.
bool X11Backend::ReadClient(::Window xw, Client& c, Atom which) {
    auto wants = [&](const char* name) { return which == None || which == AtomOf(name); };
    ForeignWindow& f = c.info;
    f.id = static_cast<std::uint32_t>(xw);
    if (which == None) {
        XWindowAttributes wa{};
        // Cleared first, so that an error left by an earlier request is not taken for this
        // window's. The attributes need a reply, so an error of this call has arrived by the time
        // it returns.
        g_lastXError = 0;
        if (!XGetWindowAttributes(dpy_, xw, &wa) || g_lastXError) return false;  // gone meanwhile
        c.mapped = wa.map_state == IsViewable;
        c.width = wa.width;
        c.height = wa.height;
        // The attributes give a position relative to the parent, which may be a frame.
        // ForeignWindows works out the place on the root when it is needed.
        c.placeStale = true;
    }
    if (wants("WM_NAME") || wants("_NET_WM_NAME")) f.title = TitleOf(xw);
    if (wants("_NET_WM_PID") || wants("WM_CLIENT_LEADER")) {
        // Windows of one program should share an instance: its pid, else its leader window, else
        // the window alone. The top bit keeps window ids apart from pids, and X ids never use it:
        // leader 0x01400001 becomes 0x81400001.
        if (int pid = PidOf(xw); pid > 0)
            f.instance = static_cast<std::uint32_t>(pid);
        else if (auto leader = CardinalList(xw, AtomOf("WM_CLIENT_LEADER"), XA_WINDOW); !leader.empty())
            f.instance = 0x80000000u | static_cast<std::uint32_t>(leader[0]);
        else
            f.instance = 0x80000000u | static_cast<std::uint32_t>(xw);
    }
    if (wants("WM_STATE") || wants("_NET_WM_STATE")) {
        Atom wmState = AtomOf("WM_STATE");
        auto ws = CardinalList(xw, wmState, wmState);
        // State 0 is withdrawn. A window with no WM_STATE at all is not counted as withdrawn.
        c.withdrawn = !ws.empty() && ws[0] == 0;
        auto net = CardinalList(xw, AtomOf("_NET_WM_STATE"), XA_ATOM);
        f.iconic = (!ws.empty() && ws[0] == kWmStateIconic) ||
                   std::find(net.begin(), net.end(), static_cast<long>(AtomOf("_NET_WM_STATE_HIDDEN"))) != net.end();
    }
    if (wants("WM_TRANSIENT_FOR") || wants("_NET_WM_WINDOW_TYPE")) {
        ::Window transient = 0;
        // This assigns popup afresh and the type loop can only turn it on, so the order matters. A
        // change of either property therefore reads both again.
        f.popup = XGetTransientForHint(dpy_, xw, &transient) && transient != 0;
        for (long t : CardinalList(xw, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM))
            for (const char* name : kPopupTypes)
                if (static_cast<Atom>(t) == AtomOf(name)) f.popup = true;
    }
    if (wants("_QEL_WINDOW")) {
        auto v = CardinalProperty(xw, AtomOf("_QEL_WINDOW"));
        f.platform = v && *v == kQelProtocol;
    }
    // Derived anew after each read, since iconic or mapped may have changed. An iconified window
    // is usually unmapped, yet it still counts as visible here.
    f.visible = f.iconic || c.mapped;
    return true;
}

// Both containers must lose the window together: ForeignWindows looks up each id in clientOrder_
// with operator[], which would make an empty entry for one that clients_ no longer has.
void X11Backend::ForgetClient(::Window xw) {
    if (!clients_.erase(xw)) return;
    clientOrder_.erase(std::remove(clientOrder_.begin(), clientOrder_.end(), xw), clientOrder_.end());
}

// The window manager's list read again; a window seen for the first time is
// read whole once, and from then on its own events keep it.
void X11Backend::RefreshClients() {
    clientsDirty_ = false;
    const bool fallback = !HasWindowManager();
    // A manager has come or gone since the last reading. The root's events are chosen before the
    // windows are listed, so a child that appears in between still marks the list as dirty.
    if (fallback != treeFallback_) {
        treeFallback_ = fallback;
        SelectRootEvents();
    }
    std::vector<::Window> order;
    std::set<::Window> now;
    for (::Window xw : ClientWindows()) {
        // Our own windows are not foreign, and a window listed twice is kept at its first place
        // only.
        if (FromX(xw) || xw == overlay_ || xw == messenger_ || now.count(xw)) continue;
        if (!clients_.count(xw)) {
            // Its events first, so that nothing changes unseen between the two.
            g_lastXError = 0;
            XSelectInput(dpy_, xw, PropertyChangeMask | StructureNotifyMask);
            Client c;
            // Gone before it could be read: it enters neither the map nor the order.
            if (!ReadClient(xw, c, None)) continue;
            clients_[xw] = std::move(c);
        }
        now.insert(xw);
        order.push_back(xw);
    }
    // What the new list no longer names is dropped. erase() returns the next iterator, so the loop
    // advances by hand.
    for (auto it = clients_.begin(); it != clients_.end();) {
        if (now.count(it->first)) {
            ++it;
            continue;
        }
        XSelectInput(dpy_, it->first, NoEventMask);  // unmanaged now, or gone (an error nobody minds)
        it = clients_.erase(it);
    }
    clientOrder_ = std::move(order);
}

// Translate passes events here before handling them itself. Only the cache changes: a list change
// just sets clientsDirty_, so a burst of them costs one reading at the next census.
void X11Backend::NoteClients(const XEvent& e) {
    switch (e.type) {
    case PropertyNotify: {
        const Atom a = e.xproperty.atom;
        if (e.xproperty.window == root_) {
            if (a == AtomOf("_NET_CLIENT_LIST_STACKING") || a == AtomOf("_NET_CLIENT_LIST") ||
                a == AtomOf("_NET_SUPPORTING_WM_CHECK"))
                clientsDirty_ = true;
            return;
        }
        auto it = clients_.find(e.xproperty.window);
        if (it == clients_.end()) return;
        if (!ReadClient(it->first, it->second, a)) ForgetClient(it->first);
        // Without the window manager's list, WM_STATE says who is a client.
        if (treeFallback_ && a == AtomOf("WM_STATE")) clientsDirty_ = true;
        return;
    }
    case ConfigureNotify:
        if (auto it = clients_.find(e.xconfigure.window); it != clients_.end()) {
            it->second.width = e.xconfigure.width;
            it->second.height = e.xconfigure.height;
            // The size can be taken from the event, but its position may be relative to a frame,
            // so the place is only marked stale.
            it->second.placeStale = true;
        }
        return;
    case MapNotify:
    case UnmapNotify: {
        const ::Window xw = e.type == MapNotify ? e.xmap.window : e.xunmap.window;
        const ::Window ev = e.type == MapNotify ? e.xmap.event : e.xunmap.event;
        // The same map can be reported twice: through the window itself (ev == xw), which updates
        // the entry, and through the root, which matters only when the root's children are the
        // list.
        if (auto it = clients_.find(xw); it != clients_.end() && ev == xw) {
            it->second.mapped = e.type == MapNotify;
            it->second.info.visible = it->second.info.iconic || it->second.mapped;
        }
        if (treeFallback_ && ev == root_) clientsDirty_ = true;
        return;
    }
    case DestroyNotify:
        if (e.xdestroywindow.event == e.xdestroywindow.window) ForgetClient(e.xdestroywindow.window);
        if (treeFallback_ && e.xdestroywindow.event == root_) clientsDirty_ = true;
        return;
    case CreateNotify:
    case ReparentNotify:
        if (treeFallback_) clientsDirty_ = true;
        return;
    default:
        return;
    }
}

std::vector<ForeignWindow> X11Backend::ForeignWindows() {
    // One round trip brings every event the server has for us so far; no
    // window is asked anything unless it changed.
    XSync(dpy_, False);
    // Draining runs NoteClients, which may set clientsDirty_, so the refresh has to come after it.
    DrainEvents();
    if (clientsDirty_) RefreshClients();
    std::vector<ForeignWindow> out;
    out.reserve(clientOrder_.size());
    for (::Window xw : clientOrder_) {
        Client& c = clients_[xw];
        // Skipped but kept in clients_, so a later change of WM_STATE brings the window back
        // without a whole read.
        if (c.withdrawn) continue;
        // A window moved many times between two censuses is asked for its place once. If that
        // fails, the old rectangle is reported and the next census tries again.
        if (c.placeStale) {
            int x = 0, y = 0;
            if (RootPosition(xw, x, y)) {
                c.info.rect = LogicalRect(x, y, c.width, c.height);
                c.placeStale = false;
            }
        }
        out.push_back(c.info);
    }
    return out;
}

bool X11Backend::WaitForForeignWindow(const std::string& title, DWORD deadlineMs) {
    for (;;) {
        for (const ForeignWindow& f : ForeignWindows())
            if (f.title == title) return true;
        // The signed difference survives the clock's wrap: deadline 5 at tick 0xFFFFFFFB leaves 10
        // ms. The titles are checked first, so a deadline already past still gets one look.
        const std::int32_t left = static_cast<std::int32_t>(deadlineMs - Ticks());
        if (left <= 0) return false;
        // The window manager's list changes when a client comes: an event.
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&fd, 1, left);
    }
}

std::string X11Backend::ForeignTitle(std::uint32_t id) {
    auto it = clients_.find(static_cast<::Window>(id));
    return it != clients_.end() ? it->second.info.title : TitleOf(static_cast<::Window>(id));
}

// ---- Programs we started ----------------------------------------------------

// The root's property changes are always heard; its children's maps while a
// started program is awaited, or when no window manager keeps a list of
// clients (the children are the list then).
void X11Backend::SelectRootEvents() {
    long mask = PropertyChangeMask;
    if (!starts_.empty() || treeFallback_) mask |= SubstructureNotifyMask;
    // XSelectInput replaces our whole mask on the root, so every reason to listen must be in it.
    // Call this whenever starts_ becomes empty or stops being so, or treeFallback_ changes.
    XSelectInput(dpy_, root_, mask);
}

void X11Backend::ProgramStarted(int pid, WORD show, BackendWindow beside) {
    // Only two show values need work later: for 2 HandleStarted iconifies the window, for 0xFF7E
    // it places it beside the given one.
    if (pid <= 0 || (show != 2 && show != 0xFF7E)) return;
    bool was = starts_.empty();
    // Clients already there are not the new program's.
    if (was) {
        knownClients_.clear();
        for (::Window w : ClientWindows()) knownClients_.insert(w);
    }
    // The start is given five seconds to show a window. It must be in starts_ before
    // SelectRootEvents, which reads that list to choose the mask.
    starts_.push_back(PendingStart{pid, show, beside, Ticks() + 5000});
    if (was) SelectRootEvents();
    XFlush(dpy_);
}

void X11Backend::ExpireStarts() {
    if (starts_.empty()) return;
    DWORD now = Ticks();
    std::erase_if(starts_, [now](const PendingStart& p) {
        // With 0 ms left a start is kept, with -1 it is dropped; WaitEvent therefore sleeps one
        // millisecond beyond the time left.
        return static_cast<std::int32_t>(p.deadline - now) < 0;
    });
    if (starts_.empty()) SelectRootEvents();
}

void X11Backend::ScanNewClients() {
    for (::Window w : ClientWindows()) {
        if (knownClients_.count(w)) continue;
        // Noted before it is handled, so each window is tried once by this route, whether or not
        // it belongs to a start.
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
    // All in physical pixels: right of our window, else left of it, else against the screen's
    // right edge. With ours at 100 and 300 wide, a client 500 wide on an 800 screen would start at
    // 400 and overflow; the left would be -400, so it goes to 300.
    int x = ox + oa.width;
    if (x + w > physW_) x = ox - w >= 0 ? ox - w : std::max(0, physW_ - w);
    // The inner max keeps the upper bound from falling below 0 for a client taller than the
    // screen; std::clamp requires ordered bounds.
    int y = std::clamp(oy, 0, std::max(0, physH_ - h));
    if (HasWindowManager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = client;
        e.xclient.message_type = AtomOf("_NET_MOVERESIZE_WINDOW");
        e.xclient.format = 32;
        // Bits 8 and 9 say that x and y are given, and 2 in bits 12 to 15 names the source as a
        // pager. Static gravity makes the position that of the client's own window, not of its
        // frame.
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
    // Returning before the erase keeps the start pending, so a dialog that comes first does not
    // use it up.
    if (XGetTransientForHint(dpy_, client, &transient) && transient) return;  // not its main window
    auto it = std::find_if(starts_.begin(), starts_.end(),
                           [&](const PendingStart& p) { return p.pid == pid; });
    if (it == starts_.end()) return;
    if (it->show == 2) XIconifyWindow(dpy_, client, screen_);
    else PlaceBeside(client, it->beside);
    // One start handles one window; the program's later windows stay where they are.
    starts_.erase(it);
    if (starts_.empty()) SelectRootEvents();
    XFlush(dpy_);
}

}  // namespace qel::x11
