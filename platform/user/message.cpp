// The message queue: posted and input messages, WM_PAINT and WM_TIMER made
// on demand, waiting for the display's events, sending and dispatching, and
// the timers.
#include <algorithm>

#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/user/wm_internal.h"

namespace qel::user {

DWORD Now() { return GetCurrentTime(); }

namespace {

constexpr HWND kBroadcast = 0xFFFF;

bool InRange(WORD msg, WORD lo, WORD hi) {
    if (lo == 0 && hi == 0) return true;
    return msg >= lo && msg <= hi;
}

bool WindowMatches(HWND msgWnd, HWND filter) { return filter == 0 || msgWnd == filter; }

std::optional<DWORD> TimerDeadline(HWND filter, WORD lo, WORD hi) {
    std::optional<DWORD> d;
    if (!InRange(WM_TIMER, lo, hi)) return d;
    for (const Timer& t : WmState().timers) {
        if (!WindowMatches(t.hwnd, filter)) continue;
        if (!d || static_cast<LONG>(t.due - *d) < 0) d = t.due;
    }
    return d;
}

std::optional<DWORD> Earliest(std::optional<DWORD> a, std::optional<DWORD> b) {
    if (!a) return b;
    if (!b) return a;
    return static_cast<LONG>(*a - *b) <= 0 ? a : b;
}

void Housekeeping() {
    State& s = WmState();
    if (s.sendDepth == 0) s.graveyard.clear();
#ifndef NDEBUG
    qel::mem::ReportLockedBlocks();
#endif
}

// Looks for a queued message (posted, quit, input); removes it when `remove`.
bool TakeQueued(MSG* out, HWND filter, WORD lo, WORD hi, bool remove) {
    State& s = WmState();
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!WindowMatches(it->hwnd, filter) || !InRange(it->message, lo, hi)) continue;
        *out = *it;
        if (remove) s.posted.erase(it);
        s.lastMsg = *out;
        return true;
    }
    if (s.quitPosted && InRange(WM_QUIT, lo, hi)) {
        *out = MSG{0, WM_QUIT, static_cast<WORD>(s.quitCode), 0, Now(), s.cursorPos};
        if (remove) s.quitPosted = false;
        s.lastMsg = *out;
        return true;
    }
    for (auto it = s.input.begin(); it != s.input.end(); ++it) {
        if (!WindowMatches(it->msg.hwnd, filter) || !InRange(it->msg.message, lo, hi)) continue;
        QueuedMsg q = *it;
        *out = q.msg;
        if (remove) {
            s.input.erase(it);
            NoteInputTaken(q);
        }
        s.lastMsg = *out;
        return true;
    }
    return false;
}

// WM_PAINT and WM_TIMER are made only when nothing else is queued.
bool TakeMade(MSG* out, HWND filter, WORD lo, WORD hi, bool remove) {
    State& s = WmState();
    if (InRange(WM_PAINT, lo, hi)) {
        if (HWND h = FindPaintWindow(filter)) {
            *out = MSG{h, WM_PAINT, 0, 0, Now(), s.cursorPos};
            s.lastMsg = *out;
            return true;
        }
    }
    if (InRange(WM_TIMER, lo, hi)) {
        DWORD now = Now();
        Timer* best = nullptr;
        for (Timer& t : s.timers) {
            if (!WindowMatches(t.hwnd, filter)) continue;
            if (static_cast<LONG>(now - t.due) < 0) continue;
            if (!best || static_cast<LONG>(t.due - best->due) < 0) best = &t;
        }
        if (best) {
            *out = MSG{best->hwnd, WM_TIMER, best->id, best->proc ? FarProc(best->proc) : 0, now, s.cursorPos};
            if (remove) {
                // Due a period after it was due, however late it is taken:
                // the timer keeps its beat, and the periods it missed are
                // not made up.
                best->due += best->elapse;
                if (static_cast<LONG>(now - best->due) >= 0)
                    best->due += ((now - best->due) / best->elapse + 1) * best->elapse;
            }
            s.lastMsg = *out;
            return true;
        }
    }
    return false;
}

bool Take(MSG* out, HWND filter, WORD lo, WORD hi, bool remove) {
    return TakeQueued(out, filter, lo, hi, remove) || TakeMade(out, filter, lo, hi, remove);
}

void HandleOrKeep(const BackendEvent& ev, HWND filter, WORD lo, WORD hi);
void EndIfEndedByPeer(HWND filter, WORD lo, WORD hi);

// What the display already has waiting is read before a paint or a timer is
// made: a program whose timer takes longer than its period would otherwise
// never read its input.
bool TakeAfterPending(MSG* out, HWND filter, WORD lo, WORD hi, bool remove) {
    if (TakeQueued(out, filter, lo, hi, remove)) return true;
    if (qel::Backend* b = qel::CurrentBackend(); b && b->LiveEvents()) {
        qel::BackendEvent ev;
        for (int i = 0; i < 256 && b->PollEvent(ev); ++i) {
            HandleOrKeep(ev, filter, lo, hi);
            EndIfEndedByPeer(filter, lo, hi);
            if (TakeQueued(out, filter, lo, hi, remove)) return true;
        }
    }
    return TakeMade(out, filter, lo, hi, remove);
}

// A wait that takes only some messages (an effect's frame timer, a button's
// release) keeps what the display reports for the others, in the order it
// came, until the program next takes any message: handled at once it would
// run window procedures in the middle of that wait (a session's end
// destroying the windows an effect draws on).
bool TakesAll(HWND filter, WORD lo, WORD hi) { return filter == 0 && lo == 0 && hi == 0; }

bool RangeMeets(WORD lo, WORD hi, WORD first, WORD last) {
    return (lo == 0 && hi == 0) || (lo <= last && hi >= first);
}

bool WaitTakes(const BackendEvent& ev, HWND filter, WORD lo, WORD hi) {
    using K = BackendEvent::Kind;
    switch (ev.kind) {
    case K::Key: return RangeMeets(lo, hi, WM_KEYFIRST, WM_KEYLAST);
    case K::MouseMove:
    case K::MouseButton:
        return RangeMeets(lo, hi, WM_MOUSEFIRST, WM_MOUSELAST) ||
               RangeMeets(lo, hi, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
    case K::Expose:
    case K::Wake:
    case K::None: return true;
    default: return TakesAll(filter, lo, hi);
    }
}

void HandleOrKeep(const BackendEvent& ev, HWND filter, WORD lo, WORD hi) {
    State& s = WmState();
    if (WaitTakes(ev, filter, lo, hi)) HandleBackendEvent(ev);
    else s.deferred.push_back(ev);
}

void HandleKept(HWND filter, WORD lo, WORD hi) {
    State& s = WmState();
    if (!TakesAll(filter, lo, hi)) return;
    while (!s.deferred.empty()) {
        BackendEvent ev = s.deferred.front();
        s.deferred.pop_front();
        HandleBackendEvent(ev);
    }
}

// Another program ended the session: the program ends now, between two
// messages of a wait that takes them all (never inside the window procedure
// that was told, nor in a wait for one kind of message).
void EndIfEndedByPeer(HWND filter, WORD lo, WORD hi) {
    State& s = WmState();
    if (!s.endedByPeer || !TakesAll(filter, lo, hi)) return;
    s.endedByPeer = false;
    EndSessionNow();
}

void TickCaretIfDue() {
    if (auto d = CaretDeadline(); d && static_cast<LONG>(Now() - *d) >= 0) CaretTimerTick();
}

// Waits for one event (or the deadline) and turns it into messages.
void WaitOnce(HWND filter, WORD lo, WORD hi) {
    Backend* b = CurrentBackend();
    PresentAll();
    auto deadline = Earliest(TimerDeadline(filter, lo, hi), CaretDeadline());
    if (!b) {
        // No display: only timers can come.
        if (deadline) {
            if (qel::clock::IsVirtual()) qel::clock::SetTo(qel::clock::Now() + static_cast<LONG>(*deadline - Now()));
        }
        TickCaretIfDue();
        return;
    }
    BackendEvent ev;
    if (b->WaitEvent(ev, deadline)) HandleOrKeep(ev, filter, lo, hi);
    EndIfEndedByPeer(filter, lo, hi);
    TickCaretIfDue();
}

}  // namespace

void KillTimersOf(HWND hwnd) {
    std::erase_if(WmState().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace qel::user

using namespace qel::user;

BOOL GetMessage(LPMSG msg, HWND hwnd, WORD lo, WORD hi) {
    if (!msg) return FALSE;
    Housekeeping();
    HandleKept(hwnd, lo, hi);
    EndIfEndedByPeer(hwnd, lo, hi);
    for (;;) {
        if (TakeAfterPending(msg, hwnd, lo, hi, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
        WaitOnce(hwnd, lo, hi);
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, WORD lo, WORD hi, WORD flags) {
    if (!msg) return FALSE;
    Housekeeping();
    HandleKept(hwnd, lo, hi);
    EndIfEndedByPeer(hwnd, lo, hi);
    bool remove = (flags & PM_REMOVE) != 0;
    qel::Backend* b = qel::CurrentBackend();
    const bool fLive = b && b->LiveEvents();
    if (fLive ? TakeQueued(msg, hwnd, lo, hi, remove) : Take(msg, hwnd, lo, hi, remove)) return TRUE;
    PresentAll();
    if (fLive) {
        if (TakeAfterPending(msg, hwnd, lo, hi, remove)) return TRUE;
    } else if (b) {
        qel::BackendEvent ev;
        for (int i = 0; i < 256 && b->PollEvent(ev); ++i) {
            HandleOrKeep(ev, hwnd, lo, hi);
            EndIfEndedByPeer(hwnd, lo, hi);
            if (Take(msg, hwnd, lo, hi, remove)) return TRUE;
        }
    }
    TickCaretIfDue();
    return Take(msg, hwnd, lo, hi, remove) ? TRUE : FALSE;
}

void WaitMessage() {
    MSG m;
    Housekeeping();
    HandleKept(0, 0, 0);
    EndIfEndedByPeer(0, 0, 0);
    while (!Take(&m, 0, 0, 0, false)) WaitOnce(0, 0, 0);
}

LONG DispatchMessage(const MSG* m) {
    if (!m) return 0;
    LONG r = 0;
    if (m->message == WM_TIMER && m->lParam) {
        if (auto proc = NearProc<TIMERPROC>(m->lParam)) r = proc(m->hwnd, WM_TIMER, m->wParam, GetCurrentTime());
    } else if (m->hwnd) {
        r = Call(m->hwnd, m->message, m->wParam, m->lParam);
        if (m->message == WM_PAINT) {
            // A window procedure that ignored WM_PAINT would be asked forever.
            if (Window* w = Find(m->hwnd); w && !w->proc) w->update.Clear();
        }
    }
    return r;
}

BOOL PostMessage(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    State& s = WmState();
    if (hwnd == kBroadcast) {
        for (HWND h : s.topLevels) s.posted.push_back(MSG{h, msg, wParam, lParam, Now(), s.cursorPos});
        return TRUE;
    }
    if (hwnd) {
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        if (w->foreignId) return PostToForeign(w, msg, wParam, lParam);
    }
    s.posted.push_back(MSG{hwnd, msg, wParam, lParam, Now(), s.cursorPos});
    return TRUE;
}

BOOL PostAppMessage(HANDLE, WORD msg, WORD wParam, LONG lParam) { return PostMessage(0, msg, wParam, lParam); }

LONG SendMessage(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (hwnd == kBroadcast) {
        std::vector<HWND> tops = WmState().topLevels;
        for (HWND h : tops) Call(h, msg, wParam, lParam);
        return 0;
    }
    if (Window* w = Find(hwnd); w && w->foreignId) return SendToForeign(w, msg, wParam, lParam);
    return Call(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int code) {
    WmState().quitPosted = true;
    WmState().quitCode = code;
}

// Only a message sent from another task counts; every window here is ours.
BOOL InSendMessage() { return FALSE; }

DWORD GetMessagePos() {
    const MSG& m = WmState().lastMsg;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG GetMessageTime() { return static_cast<LONG>(WmState().lastMsg.time); }

WORD SetTimer(HWND hwnd, int id, WORD elapse, TIMERPROC proc) {
    State& s = WmState();
    if (hwnd && !Find(hwnd)) return 0;
    if (elapse == 0) elapse = 1;
    if (!hwnd) {
        // A timer of its own: the id is ours to choose.
        WORD nid = 1;
        while (std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == nid; }))
            ++nid;
        s.timers.push_back(Timer{0, nid, elapse, Now() + elapse, proc});
        return nid;
    }
    for (Timer& t : s.timers)
        if (t.hwnd == hwnd && t.id == static_cast<WORD>(id)) {
            t.elapse = elapse;
            t.due = Now() + elapse;
            t.proc = proc;
            return static_cast<WORD>(id ? id : 1);
        }
    s.timers.push_back(Timer{hwnd, static_cast<WORD>(id), elapse, Now() + elapse, proc});
    return static_cast<WORD>(id ? id : 1);
}

BOOL KillTimer(HWND hwnd, int id) {
    auto& v = WmState().timers;
    auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == static_cast<WORD>(id); });
    if (it == v.end()) return FALSE;
    v.erase(it);
    return TRUE;
}
