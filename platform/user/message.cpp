// The message queue: posted and input messages, WM_PAINT and WM_TIMER made
// on demand, sending, translation of keys into characters, the key state,
// and the translation of the backend's events into messages.
#include <algorithm>
#include <cstring>

#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/user/hooks.h"
#include "platform/user/wm_internal.h"

namespace qel::user {

DWORD Now() { return GetCurrentTime(); }

namespace {

constexpr WORD kAltFlag = 0x100;
constexpr HWND kBroadcast = 0xFFFF;

bool InRange(WORD msg, WORD lo, WORD hi) {
    if (lo == 0 && hi == 0) return true;
    return msg >= lo && msg <= hi;
}

bool WindowMatches(HWND msgWnd, HWND filter) { return filter == 0 || msgWnd == filter; }

bool IsKeyMsg(WORD m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool IsMouseMsg(WORD m) { return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK); }

void SetKey(BYTE* table, int vk, bool down) {
    vk &= 0xFF;
    if (down && !(table[vk] & 0x80)) table[vk] ^= 0x01;  // toggles on each press
    table[vk] = static_cast<BYTE>((table[vk] & 0x01) | (down ? 0x80 : 0));
}

void TakeModifiers(BYTE* table, WORD mods) {
    SetKey(table, VK_SHIFT, mods & MK_SHIFT);
    SetKey(table, VK_CONTROL, mods & MK_CONTROL);
    SetKey(table, VK_MENU, mods & kAltFlag);
    SetKey(table, VK_LBUTTON, mods & MK_LBUTTON);
    SetKey(table, VK_RBUTTON, mods & MK_RBUTTON);
    SetKey(table, VK_MBUTTON, mods & MK_MBUTTON);
}

void NoteTaken(const QueuedMsg& q) {
    State& s = S();
    const MSG& m = q.msg;
    if (IsKeyMsg(m.message)) {
        TakeModifiers(s.keyState, q.mods);
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) SetKey(s.keyState, m.wParam, true);
        if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) SetKey(s.keyState, m.wParam, false);
        s.lastKey = q;
    } else if (IsMouseMsg(m.message)) {
        TakeModifiers(s.keyState, q.mods);
    }
}

std::optional<DWORD> TimerDeadline(HWND filter, WORD lo, WORD hi) {
    std::optional<DWORD> d;
    if (!InRange(WM_TIMER, lo, hi)) return d;
    for (const Timer& t : S().timers) {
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
    State& s = S();
    if (s.sendDepth == 0) s.graveyard.clear();
#ifndef NDEBUG
    qel::mem::ReportLockedBlocks();
#endif
}

// Looks for a message; removes it when `remove`.
bool Take(MSG* out, HWND filter, WORD lo, WORD hi, bool remove) {
    State& s = S();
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
            NoteTaken(q);
        }
        s.lastMsg = *out;
        return true;
    }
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
            if (remove) best->due = now + best->elapse;
            s.lastMsg = *out;
            return true;
        }
    }
    return false;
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
    if (b->WaitEvent(ev, deadline)) HandleBackendEvent(ev);
    TickCaretIfDue();
}

WORD ModsNow() {
    State& s = S();
    WORD m = 0;
    if (s.asyncState[VK_SHIFT] & 0x80) m |= MK_SHIFT;
    if (s.asyncState[VK_CONTROL] & 0x80) m |= MK_CONTROL;
    if (s.asyncState[VK_MENU] & 0x80) m |= kAltFlag;
    if (s.asyncState[VK_LBUTTON] & 0x80) m |= MK_LBUTTON;
    if (s.asyncState[VK_RBUTTON] & 0x80) m |= MK_RBUTTON;
    if (s.asyncState[VK_MBUTTON] & 0x80) m |= MK_MBUTTON;
    return m;
}

Window* WindowOfBackend(BackendWindow bw) {
    if (!bw) return nullptr;
    for (auto& [h, w] : S().windows)
        if (w->bw == bw) return w.get();
    return nullptr;
}

bool BlockedByModal(Window* w) {
    State& s = S();
    if (s.sysModal && Find(s.sysModal)) {
        Window* top = TopLevelOf(w);
        if (!top || (top->hwnd != s.sysModal && top->owner != s.sysModal)) return true;
    }
    for (Window* p = w; p; p = IsTop(p) ? nullptr : Find(p->parent))
        if (p->style & WS_DISABLED) return true;
    return false;
}

// A click on a window that a modal dialog disables brings the dialog forward.
void BringModalForward(Window* w) {
    Window* top = TopLevelOf(w);
    if (!top) return;
    for (HWND h : S().topLevels) {
        Window* o = Find(h);
        if (o && o->owner == top->hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) {
            ActivateInternal(h, WA_ACTIVE);
            return;
        }
    }
    if (Backend* b = CurrentBackend()) b->Beep();
}

void QueueInput(HWND hwnd, WORD msg, WORD wParam, LONG lParam, DWORD time, POINT pt, std::uint8_t ch, WORD mods) {
    State& s = S();
    if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE) {
        // Moves coalesce, as a slow program sees only the latest position.
        if (!s.input.empty()) {
            QueuedMsg& last = s.input.back();
            if (last.msg.message == msg && last.msg.hwnd == hwnd && last.msg.wParam == wParam) {
                last.msg.lParam = lParam;
                last.msg.time = time;
                last.msg.pt = pt;
                last.mods = mods;
                return;
            }
        }
    }
    s.input.push_back(QueuedMsg{MSG{hwnd, msg, wParam, lParam, time, pt}, ch, mods});
}

void HandleKey(const BackendEvent& ev) {
    State& s = S();
    WORD vk = ev.vk;
    if (vk == 0 && ev.ch == 0) return;
    if (vk) SetKey(s.asyncState, vk, ev.down);
    // Modifier bits as the display reports them win over what we saw.
    if (ev.modifiers || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        if (vk != VK_SHIFT) SetKey(s.asyncState, VK_SHIFT, ev.modifiers & MK_SHIFT);
        if (vk != VK_CONTROL) SetKey(s.asyncState, VK_CONTROL, ev.modifiers & MK_CONTROL);
        if (vk != VK_MENU) SetKey(s.asyncState, VK_MENU, ev.modifiers & kAltFlag);
    }
    WORD mods = ModsNow();
    bool alt = (mods & kAltFlag) != 0;
    HWND target = s.focus;
    bool sys = alt || vk == VK_F10 || vk == VK_MENU;
    if (alt && (mods & MK_CONTROL)) sys = false;  // Ctrl+Alt makes ordinary keys
    if (!target) {
        target = s.active;
        sys = true;
    }
    Window* w = Find(target);
    if (!w || BlockedByModal(w)) return;
    WORD msg = ev.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    DWORD lp = 1u | (static_cast<DWORD>(ev.scan & 0xFF) << 16);
    if (alt) lp |= 1u << 29;
    if (ev.repeat || !ev.down) lp |= 1u << 30;
    if (!ev.down) lp |= 1u << 31;
    QueueInput(target, msg, vk, static_cast<LONG>(lp), ev.time ? ev.time : Now(), s.cursorPos, ev.ch, mods);
}

void HandleMouse(const BackendEvent& ev) {
    State& s = S();
    s.cursorPos = ev.pt;
    WORD msgBase = 0;  // client message for the button
    if (ev.kind == BackendEvent::Kind::MouseButton) {
        int button = ev.button;
        if (s.swapButtons && (button == 1 || button == 3)) button = 4 - button;
        int vk = button == 1 ? VK_LBUTTON : button == 3 ? VK_RBUTTON : VK_MBUTTON;
        SetKey(s.asyncState, vk, ev.down);
        msgBase = button == 1 ? WM_LBUTTONDOWN : button == 3 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    }
    if (ev.modifiers & 0x0C) {
        SetKey(s.asyncState, VK_SHIFT, ev.modifiers & MK_SHIFT);
        SetKey(s.asyncState, VK_CONTROL, ev.modifiers & MK_CONTROL);
    }
    WORD mods = ModsNow();
    WORD keyFlags = mods & (MK_SHIFT | MK_CONTROL | MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    DWORD time = ev.time ? ev.time : Now();

    if (s.capture && Find(s.capture)) {
        Window* w = Find(s.capture);
        POINT c = ev.pt;
        ScreenToClient(w->hwnd, &c);
        WORD msg = WM_MOUSEMOVE;
        if (msgBase) msg = ev.down ? msgBase : static_cast<WORD>(msgBase + 1);
        QueueInput(w->hwnd, msg, keyFlags, MAKELPARAMPOINT(c.x, c.y), time, ev.pt, 0, mods);
        return;
    }
    HWND h = MouseWindowAt(ev.pt);
    Window* w = Find(h);
    if (!w) return;
    if (BlockedByModal(w)) {
        if (msgBase && ev.down) BringModalForward(w);
        return;
    }
    LONG screenLp = MAKELPARAMPOINT(ev.pt.x, ev.pt.y);
    int hit = static_cast<int>(static_cast<std::int16_t>(SendMessage(h, WM_NCHITTEST, 0, screenLp)));
    if (!Find(h)) return;
    // Transparent windows pass the mouse to what lies beneath in the parent.
    while (hit == HTTRANSPARENT && !IsTop(w)) {
        w = Find(w->parent);
        if (!w) return;
        h = w->hwnd;
        hit = static_cast<int>(static_cast<std::int16_t>(SendMessage(h, WM_NCHITTEST, 0, screenLp)));
    }
    WORD mouseMsg = WM_MOUSEMOVE;
    if (msgBase) mouseMsg = ev.down ? msgBase : static_cast<WORD>(msgBase + 1);

    if (msgBase && ev.down) {
        Window* top = TopLevelOf(w);
        if (top && top->hwnd != s.active) {
            LONG ma = SendMessage(h, WM_MOUSEACTIVATE, top->hwnd, MAKELONG(static_cast<WORD>(hit), mouseMsg));
            if (ma != MA_NOACTIVATE && Find(top->hwnd)) ActivateInternal(top->hwnd, WA_CLICKACTIVE);
            if (ma == MA_ACTIVATEANDEAT) return;
            if (!Find(h)) return;
        }
    }
    SendMessage(h, WM_SETCURSOR, h, MAKELONG(static_cast<WORD>(hit), mouseMsg));
    if (!Find(h)) return;

    bool client = hit == HTCLIENT;
    WORD msg;
    if (client) {
        msg = mouseMsg;
    } else {
        msg = static_cast<WORD>(mouseMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE);
    }
    if (msgBase && ev.down) {
        bool dblClass = w->cls && (w->cls->style & CS_DBLCLKS);
        int dx = ev.pt.x - s.lastClickPt.x, dy = ev.pt.y - s.lastClickPt.y;
        bool isDouble = dblClass && s.lastClickWnd == h && s.lastClickMsg == msg &&
                        static_cast<DWORD>(time - s.lastClickTime) <= s.dblClickTime && dx * dx + dy * dy <= 16;
        if (isDouble) {
            msg = static_cast<WORD>(msg + 2);
            s.lastClickWnd = 0;
        } else {
            s.lastClickWnd = h;
            s.lastClickMsg = msg;
            s.lastClickTime = time;
            s.lastClickPt = ev.pt;
        }
    }
    if (client) {
        POINT c = ev.pt;
        ScreenToClient(h, &c);
        QueueInput(h, msg, keyFlags, MAKELPARAMPOINT(c.x, c.y), time, ev.pt, 0, mods);
    } else {
        QueueInput(h, msg, static_cast<WORD>(hit), screenLp, time, ev.pt, 0, mods);
    }
}

}  // namespace

void HandleBackendEvent(const BackendEvent& ev) {
    State& s = S();
    using K = BackendEvent::Kind;
    switch (ev.kind) {
    case K::Key: HandleKey(ev); break;
    case K::MouseMove:
    case K::MouseButton: HandleMouse(ev); break;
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
        if (Window* w = WindowOfBackend(ev.window); w && s.active == w->hwnd) ActivateInternal(0, WA_ACTIVE);
        break;
    case K::Expose:
        if (Window* w = WindowOfBackend(ev.window); w && w->surface) w->surface->MarkDirty(ev.rect);
        break;
    case K::Configure:
        if (Window* w = WindowOfBackend(ev.window)) {
            SetWindowRectInternal(w, ev.rect, true, true);
            if (Find(w->hwnd) && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
        }
        break;
    case K::State:
        if (Window* w = WindowOfBackend(ev.window)) {
            int cmd = ev.state == WindowShowState::Iconic   ? SW_SHOWMINNOACTIVE
                      : ev.state == WindowShowState::Zoomed ? SW_SHOWMAXIMIZED
                                                            : SW_SHOWNORMAL;
            ShowWindow(w->hwnd, cmd);
        }
        break;
    case K::EndSession: {
        // The session manager waits for the program's word: a refusal cancels the shutdown.
        BOOL ended = ExitWindows(0, 0);
        if (qel::Backend* b = qel::CurrentBackend()) b->SessionEndAnswered(ended != FALSE);
        break;
    }
    case K::Wake:
    case K::None: break;
    }
}

void KillTimersOf(HWND hwnd) {
    std::erase_if(S().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace qel::user

using namespace qel::user;

BOOL GetMessage(LPMSG msg, HWND hwnd, WORD lo, WORD hi) {
    if (!msg) return FALSE;
    Housekeeping();
    for (;;) {
        if (Take(msg, hwnd, lo, hi, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
        WaitOnce(hwnd, lo, hi);
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, WORD lo, WORD hi, WORD flags) {
    if (!msg) return FALSE;
    Housekeeping();
    bool remove = (flags & PM_REMOVE) != 0;
    if (Take(msg, hwnd, lo, hi, remove)) return TRUE;
    PresentAll();
    if (qel::Backend* b = qel::CurrentBackend()) {
        qel::BackendEvent ev;
        for (int i = 0; i < 256 && b->PollEvent(ev); ++i) {
            HandleBackendEvent(ev);
            if (Take(msg, hwnd, lo, hi, remove)) return TRUE;
        }
    }
    TickCaretIfDue();
    return Take(msg, hwnd, lo, hi, remove) ? TRUE : FALSE;
}

void WaitMessage() {
    MSG m;
    Housekeeping();
    while (!Take(&m, 0, 0, 0, false)) WaitOnce(0, 0, 0);
}

namespace {

// The character a key makes on a US keyboard, for keys the display gave none.
std::uint8_t LayoutChar(WORD vk, bool shift, bool caps) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<std::uint8_t>((shift != caps) ? vk : vk + 32);
    if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        return static_cast<std::uint8_t>(shift ? shifted[vk - '0'] : vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<std::uint8_t>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case 0xBA: return shift ? ':' : ';';
    case 0xBB: return shift ? '+' : '=';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '_' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
    default: return 0;
    }
}

}  // namespace

BOOL TranslateMessage(const MSG* m) {
    if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
    State& s = S();
    bool shift = s.keyState[VK_SHIFT] & 0x80, ctrl = s.keyState[VK_CONTROL] & 0x80;
    bool caps = s.keyState[VK_CAPITAL] & 0x01;
    std::uint8_t ch = 0;
    const MSG& k = s.lastKey.msg;
    if (k.hwnd == m->hwnd && k.message == m->message && k.wParam == m->wParam && k.lParam == m->lParam &&
        k.time == m->time)
        ch = s.lastKey.ch;
    if (!ch) ch = LayoutChar(m->wParam, shift, caps);
    if (ctrl && !(s.keyState[VK_MENU] & 0x80)) {
        WORD vk = m->wParam;
        if (vk >= 'A' && vk <= 'Z') ch = static_cast<std::uint8_t>(vk - 'A' + 1);
        else if (vk == VK_RETURN) ch = '\n';
        else if (vk == VK_BACK) ch = 0x7F;
        else if (ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 1);
        else if (vk != VK_ESCAPE && vk != VK_TAB && vk != VK_SPACE) ch = 0;
    }
    if (!ch) return FALSE;
    WORD msg = m->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The character comes before anything else waiting.
    s.posted.push_front(MSG{m->hwnd, msg, ch, m->lParam, m->time, m->pt});
    return TRUE;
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
    PresentAll();
    return r;
}

BOOL PostMessage(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    State& s = S();
    if (hwnd == kBroadcast) {
        for (HWND h : s.topLevels) s.posted.push_back(MSG{h, msg, wParam, lParam, Now(), s.cursorPos});
        return TRUE;
    }
    if (hwnd) {
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        if (w->foreignId) return FALSE;
    }
    s.posted.push_back(MSG{hwnd, msg, wParam, lParam, Now(), s.cursorPos});
    return TRUE;
}

BOOL PostAppMessage(HANDLE, WORD msg, WORD wParam, LONG lParam) { return PostMessage(0, msg, wParam, lParam); }

LONG SendMessage(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (hwnd == kBroadcast) {
        std::vector<HWND> tops = S().topLevels;
        for (HWND h : tops) Call(h, msg, wParam, lParam);
        return 0;
    }
    return Call(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int code) {
    S().quitPosted = true;
    S().quitCode = code;
}

// Only a message sent from another task counts; every window here is ours.
BOOL InSendMessage() { return FALSE; }

DWORD GetMessagePos() {
    const MSG& m = S().lastMsg;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG GetMessageTime() { return static_cast<LONG>(S().lastMsg.time); }

int GetKeyState(int vk) {
    BYTE b = S().keyState[vk & 0xFF];
    return static_cast<std::int16_t>(((b & 0x80) ? 0x8000 : 0) | ((b & 0x01) ? 1 : 0));
}

int GetAsyncKeyState(int vk) {
    bool down = S().asyncState[vk & 0xFF] & 0x80;
    if (qel::Backend* b = qel::CurrentBackend(); b && b->AsyncKeyDown(static_cast<WORD>(vk))) down = true;
    return down ? static_cast<std::int16_t>(0x8000) : 0;
}

WORD SetTimer(HWND hwnd, int id, WORD elapse, TIMERPROC proc) {
    State& s = S();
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
    auto& v = S().timers;
    auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == static_cast<WORD>(id); });
    if (it == v.end()) return FALSE;
    v.erase(it);
    return TRUE;
}

void MessageBeep(WORD) {
    if (qel::Backend* b = qel::CurrentBackend()) b->Beep();
}

BOOL ExitWindows(DWORD, WORD) {
    std::vector<HWND> tops = S().topLevels;
    for (HWND h : tops)
        if (Find(h) && !SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
            for (HWND o : tops)
                if (Find(o)) SendMessage(o, WM_ENDSESSION, FALSE, 0);
            return FALSE;
        }
    for (HWND h : tops)
        if (Find(h)) SendMessage(h, WM_ENDSESSION, TRUE, 0);
    for (HWND h : tops)
        if (Find(h)) DestroyWindow(h);
    PostQuitMessage(0);
    return TRUE;
}
