// Messages between the programs of this platform on one display. Each of
// our top-level windows carries _QEL_WINDOW; a message to such a window of
// another program is a client message of type _QEL_MESSAGE sent to it:
//
//   l[0] kind << 16 | message    (send, post, reply, ping, pong)
//   l[1] wParam, or the result of a reply
//   l[2] lParam
//   l[3] the sender's serial number of the send
//   l[4] the window the reply and the pongs go to (the sender's messenger)
//
// A send waits for its reply. Meanwhile the sender takes the sends that come
// to it (so two programs sending to each other do not wait for ever) and
// pings the receiver once a second; any program reading its events answers a
// ping, also inside a dialog it runs for the message. Silent for three
// seconds, or its window destroyed, the receiver has hung or died: the send
// answers nothing. Only messages whose parameters hold no pointers are
// passed (the window manager chooses); a client message that names anything
// but one of our top-level windows is dropped.
#include "platform/backends/x11/x11_private.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>

namespace qel::x11 {
namespace {

constexpr long kSend = 1, kPost = 2, kReply = 3, kPing = 4, kPong = 5;
constexpr DWORD kPingEvery = 1000;   // ms between pings while a send waits
constexpr DWORD kSilenceLimit = 3000;  // ms without a word: the receiver has hung

std::int32_t Until(DWORD at, DWORD now) { return static_cast<std::int32_t>(at - now); }

}  // namespace

void X11Backend::MarkPlatformWindow(::Window xw) {
    long version = kQelProtocol;
    XChangeProperty(dpy_, xw, AtomOf("_QEL_WINDOW"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
}

::Window X11Backend::Messenger() {
    if (!messenger_) {
        XSetWindowAttributes a{};
        messenger_ = XCreateWindow(dpy_, root_, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &a);
    }
    return messenger_;
}

void X11Backend::SendProtocol(::Window to, long kind, WORD msg, long wParam, long lParam, std::uint32_t serial,
                              ::Window replyTo) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = AtomOf("_QEL_MESSAGE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = (kind << 16) | msg;
    e.xclient.data.l[1] = wParam;
    e.xclient.data.l[2] = lParam;
    e.xclient.data.l[3] = static_cast<long>(serial);
    e.xclient.data.l[4] = static_cast<long>(replyTo);
    // No event mask: it goes to the client that made the window.
    XSendEvent(dpy_, to, False, NoEventMask, &e);
    XFlush(dpy_);
}

void X11Backend::HandleMessage(const XClientMessageEvent& m) {
    if (m.format != 32) return;
    const long kind = m.data.l[0] >> 16;
    const WORD msg = static_cast<WORD>(m.data.l[0] & 0xFFFF);
    const auto serial = static_cast<std::uint32_t>(m.data.l[3]);
    const auto replyTo = static_cast<::Window>(m.data.l[4]);
    switch (kind) {
    case kReply:
    case kPong:
        if (m.window != messenger_) return;
        if (auto it = pendingSends_.find(serial); it != pendingSends_.end()) {
            it->second.lastHeard = Ticks();
            if (kind == kReply) {
                it->second.answered = true;
                it->second.result = static_cast<LONG>(m.data.l[1]);
            }
        }
        return;
    case kPing:
        if (FromX(m.window) && replyTo) SendProtocol(replyTo, kPong, 0, 0, 0, serial, 0);
        return;
    case kSend:
    case kPost: {
        const BackendWindow w = FromX(m.window);
        if (!w) return;
        BackendEvent ev;
        ev.kind = kind == kSend ? BackendEvent::Kind::Sent : BackendEvent::Kind::Posted;
        ev.window = w;
        ev.message = msg;
        ev.wParam = static_cast<WORD>(m.data.l[1]);
        ev.lParam = static_cast<LONG>(m.data.l[2]);
        ev.reply = (static_cast<std::uint64_t>(replyTo) << 32) | serial;
        ev.time = Ticks();
        // A send without a window to answer to cannot be answered: a post.
        if (kind == kSend && !replyTo) ev.kind = BackendEvent::Kind::Posted;
        PushEvent(ev);
        return;
    }
    default:
        return;
    }
}

void X11Backend::ReplyForeign(const BackendEvent& sent, LONG result) {
    const auto to = static_cast<::Window>(sent.reply >> 32);
    if (sent.kind != BackendEvent::Kind::Sent || !to) return;
    SendProtocol(to, kReply, sent.message, result, 0, static_cast<std::uint32_t>(sent.reply & 0xFFFFFFFFu), 0);
}

bool X11Backend::PostForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam) {
    auto it = clients_.find(static_cast<::Window>(id));
    if (it == clients_.end() || !it->second.info.platform) return false;
    SendProtocol(static_cast<::Window>(id), kPost, msg, wParam, lParam, 0, 0);
    return true;
}

std::optional<LONG> X11Backend::SendForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam,
                                            const SentHandler& onSent) {
    const auto target = static_cast<::Window>(id);
    auto known = clients_.find(target);
    if (known == clients_.end() || !known->second.info.platform) return std::nullopt;
    const std::uint32_t serial = ++nextSerial_;
    const DWORD start = Ticks();
    pendingSends_[serial] = PendingSend{id, false, 0, start};
    SendProtocol(target, kSend, msg, wParam, lParam, serial, Messenger());
    DWORD nextPing = start + kPingEvery;
    std::optional<LONG> answer;
    for (;;) {
        // Sends that reach us meanwhile are answered now, in order.
        auto sent = std::find_if(queue_.begin(), queue_.end(),
                                 [](const BackendEvent& e) { return e.kind == BackendEvent::Kind::Sent; });
        if (sent != queue_.end()) {
            const BackendEvent ev = *sent;
            queue_.erase(sent);
            const LONG r = onSent ? onSent(ev) : 0;
            ReplyForeign(ev, r);
            continue;
        }
        const PendingSend& p = pendingSends_[serial];
        if (p.answered) {
            answer = p.result;
            break;
        }
        if (!clients_.count(target)) {
            // Its window was destroyed: the program died, or closed it while
            // handling the message and may have answered just before.
            XSync(dpy_, False);
            DrainEvents();
            if (pendingSends_[serial].answered) answer = pendingSends_[serial].result;
            break;
        }
        const DWORD now = Ticks();
        if (Until(p.lastHeard + kSilenceLimit, now) <= 0) break;  // hung
        if (Until(nextPing, now) <= 0) {
            SendProtocol(target, kPing, 0, 0, 0, serial, Messenger());
            nextPing = now + kPingEvery;
        }
        if (!XPending(dpy_)) {
            const int timeout = std::max(0, std::min(Until(nextPing, now), Until(p.lastHeard + kSilenceLimit, now)));
            pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&fd, 1, timeout);
        }
        DrainEvents();
    }
    pendingSends_.erase(serial);
    return answer;
}

}  // namespace qel::x11
