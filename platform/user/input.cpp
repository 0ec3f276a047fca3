// Keyboard and mouse input: the display's key and mouse events become input
// messages for the focus, the capture or the window under the mouse; the key
// state as of the messages taken and as the events came; and the characters
// keys make.
#include <cstdint>

#include "platform/user/wm_internal.h"

namespace qel::user {
namespace {

// Turns the display's key and mouse events into queued input messages and later turns key messages
// into characters. Two key tables are kept apart: asyncState changes as events arrive, while
// keyState changes when NoteInputTaken is given a queued message. To bridge the two, a queued
// message carries the modifiers of its moment, with Alt in a bit of its own beside the MK_ flags.
// TranslateMessage reads keyState and lastKey, so NoteInputTaken has to see a key message before
// it is translated.
constexpr WORD kAltFlag = 0x100;

bool IsKeyMsg(WORD m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool IsMouseMsg(WORD m) { return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK); }

// Bit 0x80 means down and bit 0x01 flips on a fresh press, which is what Caps Lock is read from.
// From 0x00 a press gives 0x81, a repeat leaves 0x81, the release gives 0x01 and the next press
// gives 0x80.
void SetKey(BYTE* table, int vk, bool down) {
    vk &= 0xFF;
    if (down && !(table[vk] & 0x80)) table[vk] ^= 0x01;  // toggles on each press
    table[vk] = static_cast<BYTE>((table[vk] & 0x01) | (down ? 0x80 : 0));
}

// A key already in the wanted state keeps its toggle bit, so applying the same modifiers twice
// changes nothing.
void TakeModifiers(BYTE* table, WORD mods) {
    SetKey(table, VK_SHIFT, mods & MK_SHIFT);
    SetKey(table, VK_CONTROL, mods & MK_CONTROL);
    SetKey(table, VK_MENU, mods & kAltFlag);
    SetKey(table, VK_LBUTTON, mods & MK_LBUTTON);
    SetKey(table, VK_RBUTTON, mods & MK_RBUTTON);
    SetKey(table, VK_MBUTTON, mods & MK_MBUTTON);
}

// The inverse of TakeModifiers, read from asyncState. Callers update that table first, so the
// result includes the event being handled.
WORD ModsNow() {
    State& s = WmState();
    WORD m = 0;
    if (s.asyncState[VK_SHIFT] & 0x80) m |= MK_SHIFT;
    if (s.asyncState[VK_CONTROL] & 0x80) m |= MK_CONTROL;
    if (s.asyncState[VK_MENU] & 0x80) m |= kAltFlag;
    if (s.asyncState[VK_LBUTTON] & 0x80) m |= MK_LBUTTON;
    if (s.asyncState[VK_RBUTTON] & 0x80) m |= MK_RBUTTON;
    if (s.asyncState[VK_MBUTTON] & 0x80) m |= MK_MBUTTON;
    return m;
}

void QueueInput(HWND hwnd, WORD msg, WORD wParam, LONG lParam, DWORD time, POINT pt, std::uint8_t ch, WORD mods) {
    State& s = WmState();
    if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE) {
        // Moves coalesce, as a slow program sees only the latest position.
        if (!s.input.empty()) {
            QueuedMsg& last = s.input.back();
            // Only the newest entry is compared, so a move is not merged across a click or key
            // queued in between. Three moves in a row to x = 10, 12 and 15 leave one entry at 15,
            // but a change of window, key flags or hit code starts another.
            if (last.msg.message == msg && last.msg.hwnd == hwnd && last.msg.wParam == wParam) {
                last.msg.lParam = lParam;
                last.msg.time = time;
                last.msg.pt = pt;
                // The modifiers can differ although wParam matches, since wParam leaves out Alt
                // and holds the hit code in a non-client move.
                last.mods = mods;
                return;
            }
        }
    }
    s.input.push_back(QueuedMsg{MSG{hwnd, msg, wParam, lParam, time, pt}, ch, mods});
}

}  // namespace

void NoteInputTaken(const QueuedMsg& q) {
    State& s = WmState();
    const MSG& m = q.msg;
    if (IsKeyMsg(m.message)) {
        TakeModifiers(s.keyState, q.mods);
        // For a modifier key the line above has already set the state from mods, which were
        // gathered after the press. SetKey then finds the key down and does not toggle it a second
        // time.
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) SetKey(s.keyState, m.wParam, true);
        if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) SetKey(s.keyState, m.wParam, false);
        // Kept so that TranslateMessage can find the character the display sent with this key,
        // which MSG has no room for.
        s.lastKey = q;
    } else if (IsMouseMsg(m.message)) {
        TakeModifiers(s.keyState, q.mods);
    }
}

// A key goes to the focus, or as a system key to the active window when
// nothing has the focus; Alt makes system keys too, unless Ctrl is down.
void QueueKeyEvent(const BackendEvent& ev) {
    State& s = WmState();
    WORD vk = ev.vk;
    // A character without a virtual key still passes: it is queued with wParam 0 and its character
    // beside it.
    if (vk == 0 && ev.ch == 0) return;
    if (vk) SetKey(s.asyncState, vk, ev.down);
    // Modifier bits as the display reports them win over what we saw.
    if (ev.modifiers || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        // The event's own key is left out, so its state from ev.down stands whatever the modifier
        // bits say.
        if (vk != VK_SHIFT) SetKey(s.asyncState, VK_SHIFT, ev.modifiers & MK_SHIFT);
        if (vk != VK_CONTROL) SetKey(s.asyncState, VK_CONTROL, ev.modifiers & MK_CONTROL);
        if (vk != VK_MENU) SetKey(s.asyncState, VK_MENU, ev.modifiers & kAltFlag);
    }
    WORD mods = ModsNow();
    bool alt = (mods & kAltFlag) != 0;
    HWND target = s.focus;
    // VK_MENU is tested by itself because on its release Alt is already up in mods, yet the
    // message must still be WM_SYSKEYUP.
    bool sys = alt || vk == VK_F10 || vk == VK_MENU;
    if (alt && (mods & MK_CONTROL)) sys = false;  // Ctrl+Alt makes ordinary keys
    if (!target) {
        target = s.active;
        sys = true;
    }
    Window* w = Find(target);
    // The key is dropped here, but asyncState has already recorded it.
    if (!w || BlockedByModal(w)) return;
    WORD msg = ev.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // The low word is a repeat count of 1, bits 16 to 23 the scan code, bit 29 Alt, bit 30 the
    // previous state and bit 31 a release. Releasing scan code 0x1E without Alt gives 0xC01E0001.
    DWORD lp = 1u | (static_cast<DWORD>(ev.scan & 0xFF) << 16);
    if (alt) lp |= 1u << 29;
    if (ev.repeat || !ev.down) lp |= 1u << 30;
    if (!ev.down) lp |= 1u << 31;
    QueueInput(target, msg, vk, static_cast<LONG>(lp), ev.time ? ev.time : Now(), s.cursorPos, ev.ch, mods);
}

// The mouse goes to the capture, else to the window under it after hit-testing,
// WM_MOUSEACTIVATE and WM_SETCURSOR; double clicks are told apart here.
void QueueMouseEvent(const BackendEvent& ev) {
    State& s = WmState();
    s.cursorPos = ev.pt;
    WORD msgBase = 0;  // client message for the button
    if (ev.kind == BackendEvent::Kind::MouseButton) {
        int button = ev.button;
        // 4 - button exchanges 1 and 3; the middle button, 2, is not touched.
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
    // This is the wParam a program sees, so the private Alt bit is masked out. The full mods still
    // travel with the queued message.
    WORD keyFlags = mods & (MK_SHIFT | MK_CONTROL | MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    DWORD time = ev.time ? ev.time : Now();

    // A live capture window takes the event without hit-testing, modal check, activation or
    // double-click detection. A capture whose window is gone falls through to the normal path.
    if (s.capture && Find(s.capture)) {
        Window* w = Find(s.capture);
        POINT c = ev.pt;
        ScreenToClient(w->hwnd, &c);
        WORD msg = WM_MOUSEMOVE;
        // The button messages run down, up, double click, so the release is the press plus 1.
        if (msgBase) msg = ev.down ? msgBase : static_cast<WORD>(msgBase + 1);
        QueueInput(w->hwnd, msg, keyFlags, MAKELPARAMPOINT(c.x, c.y), time, ev.pt, 0, mods);
        return;
    }
    HWND h = MouseWindowAt(ev.pt);
    Window* w = Find(h);
    if (!w) return;
    if (BlockedByModal(w)) {
        // Only a press brings the modal window forward; moves and releases over a blocked window
        // just vanish.
        if (msgBase && ev.down) BringModalForward(w);
        return;
    }
    LONG screenLp = MAKELPARAMPOINT(ev.pt.x, ev.pt.y);
    // The cast to 16 bits restores the sign of the hit code, so that 0xFFFF compares equal to
    // HTTRANSPARENT, which is -1.
    int hit = static_cast<int>(static_cast<std::int16_t>(SendMessage(h, WM_NCHITTEST, 0, screenLp)));
    // The window procedure ran inside SendMessage and may have destroyed the window, so the handle
    // is looked up again before going on. The later checks of h have the same reason.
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
            // Any answer except MA_NOACTIVATE activates, including a plain 0. MA_ACTIVATEANDEAT
            // therefore activates first and then loses the press on the next line, before it can
            // count as a first click.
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
        // The non-client messages keep the order of the client ones, so an offset converts them:
        // WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0 gives 0xA1, WM_NCLBUTTONDOWN.
        msg = static_cast<WORD>(mouseMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE);
    }
    if (msgBase && ev.down) {
        bool dblClass = w->cls && (w->cls->style & CS_DBLCLKS);
        int dx = ev.pt.x - s.lastClickPt.x, dy = ev.pt.y - s.lastClickPt.y;
        // Both presses must hit the same window with the same message, in time and within 4
        // pixels: an offset of (3, 2) gives 13 and passes, (3, 3) gives 18 and fails. The unsigned
        // time difference stays right when the clock wraps.
        bool isDouble = dblClass && s.lastClickWnd == h && s.lastClickMsg == msg &&
                        static_cast<DWORD>(time - s.lastClickTime) <= s.dblClickTime && dx * dx + dy * dy <= 16;
        if (isDouble) {
            msg = static_cast<WORD>(msg + 2);
            // Forgetting the window makes a third quick press a first click again instead of
            // another double click.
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
        // Non-client messages carry the hit code and screen coordinates where client ones carry
        // key flags and client coordinates.
        QueueInput(h, msg, static_cast<WORD>(hit), screenLp, time, ev.pt, 0, mods);
    }
}

}  // namespace qel::user

using namespace qel::user;

int GetKeyState(int vk) {
    BYTE b = WmState().keyState[vk & 0xFF];
    // The cast makes a held key negative: a table byte of 0x81 becomes 0x8001, or -32767.
    return static_cast<std::int16_t>(((b & 0x80) ? 0x8000 : 0) | ((b & 0x01) ? 1 : 0));
}

int GetAsyncKeyState(int vk) {
    bool down = WmState().asyncState[vk & 0xFF] & 0x80;
    // The backend can only add a held key; its answer never clears one that the table shows as
    // down.
    if (qel::Backend* b = qel::CurrentBackend(); b && b->AsyncKeyDown(static_cast<WORD>(vk))) down = true;
    return down ? static_cast<std::int16_t>(0x8000) : 0;
}

namespace {

// The character a key makes on a US keyboard, for keys the display gave none.
std::uint8_t LayoutChar(WORD vk, bool shift, bool caps) {
    // Shift and Caps Lock cancel each other, so both together give a small letter. Letter codes
    // equal the ASCII capitals, and adding 32 makes them small.
    if (vk >= 'A' && vk <= 'Z') return static_cast<std::uint8_t>((shift != caps) ? vk : vk + 32);
    if (vk >= '0' && vk <= '9') {
        // Indexed by digit, so the list starts with the sign above 0; Shift+2 picks '@'.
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
    State& s = WmState();
    bool shift = s.keyState[VK_SHIFT] & 0x80, ctrl = s.keyState[VK_CONTROL] & 0x80;
    bool caps = s.keyState[VK_CAPITAL] & 0x01;
    std::uint8_t ch = 0;
    const MSG& k = s.lastKey.msg;
    // The display's character is used only if this is the very key message noted last; otherwise
    // the US layout supplies one.
    if (k.hwnd == m->hwnd && k.message == m->message && k.wParam == m->wParam && k.lParam == m->lParam &&
        k.time == m->time)
        ch = s.lastKey.ch;
    if (!ch) ch = LayoutChar(m->wParam, shift, caps);
    // Ctrl alone makes control characters, while Ctrl+Alt keeps the character found above.
    if (ctrl && !(s.keyState[VK_MENU] & 0x80)) {
        WORD vk = m->wParam;
        // Ctrl+C gives 'C' - 'A' + 1 = 3, whatever Shift and Caps Lock say.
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
