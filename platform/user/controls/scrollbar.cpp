// The "scrollbar" class: a horizontal or vertical bar with arrow buttons, a
// grey track and a thumb. It reports to its parent; the parent moves it.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/control_internal.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/dialog/dialog_internal.h"
#include "platform/user/user.h"

namespace qel::controls {
namespace {

// Turns mouse, timer and key input into scroll messages for the parent, while range and position
// stay with the window manager under SB_CTL and are only read here. Measure works out the layout
// afresh from client size, range and position; painting, hit tests and dragging all use it, so
// they agree. A press records the held part in the window's Bar and captures the mouse, and timer
// ticks, moves and the release then act on that record until the release clears it.
constexpr int kRepeatTimer = 1;
// Milliseconds. Longer than the repeat delay, so that a short click makes a single step.
constexpr WORD kFirstDelay = 400;
constexpr WORD kRepeatDelay = 100;

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

struct Bar {
    Part part = Part::None;   // what the mouse holds
    bool inside = false;      // the mouse is still over that part
    int dragOffset = 0;       // thumb drag: press point minus thumb start
    int dragPos = 0;          // thumb drag: the position shown
    // The position last reported while dragging; moves that give the same position send nothing.
    int lastSent = 0;
    bool focus = false;
    // Set by a scrolling key so that its release sends SB_ENDSCROLL.
    bool keyDown = false;
};

StateMap<Bar>& Bars() {
    static StateMap<Bar> m;
    return m;
}

bool Vertical(HWND hwnd) { return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & SBS_VERT) != 0; }

struct Geometry {
    bool vert = true;
    int length = 0;   // along the bar
    int breadth = 0;  // across
    int arrow = 0;    // size of each arrow box along the bar
    int thumb = 0;    // size of the thumb along the bar
    int trackStart = 0, trackEnd = 0;
    int thumbStart = -1;  // -1: no thumb
    int min = 0, max = 0;
};

// The caller chooses the position, because during a drag the thumb is drawn away from the stored
// one. A bar 200 long and 16 across has arrows of 16, a thumb of 16 and a track from 16 to 184,
// which leaves the thumb 152 of room.
Geometry Measure(HWND hwnd, int pos) {
    Geometry g;
    RECT rc;
    GetClientRect(hwnd, &rc);
    g.vert = Vertical(hwnd);
    g.length = g.vert ? rc.bottom : rc.right;
    g.breadth = g.vert ? rc.right : rc.bottom;
    // Arrow boxes are square until the bar is too short: at length 20 and breadth 16 each gets 10
    // and nothing is left for the thumb.
    g.arrow = std::min(g.breadth, g.length / 2);
    g.thumb = std::min(g.breadth, std::max(0, g.length - 2 * g.arrow));
    g.trackStart = g.arrow;
    g.trackEnd = g.length - g.arrow;
    GetScrollRange(hwnd, SB_CTL, &g.min, &g.max);
    int room = g.trackEnd - g.trackStart - g.thumb;
    // An empty range or a disabled bar has no thumb, and so no paging or dragging either.
    if (g.max > g.min && room >= 0 && IsWindowEnabled(hwnd)) {
        pos = std::clamp(pos, g.min, g.max);
        // Multiplies before dividing to keep the fraction. With room 152, track start 16 and range
        // 0 to 100, position 50 gives 16 + 76 = 92.
        g.thumbStart = g.trackStart + static_cast<int>(static_cast<long>(room) * (pos - g.min) / (g.max - g.min));
    }
    return g;
}

// Turns a stretch along the bar into a rectangle, so the other code need not care about the
// direction.
RECT Span(const Geometry& g, int a, int b) {
    if (g.vert) return MakeRect(0, a, g.breadth, b);
    return MakeRect(a, 0, b, g.breadth);
}

// The stored position changes only when the parent sets it, so a drag shows its own position
// meanwhile.
int ShownPos(HWND hwnd) {
    Bar* b = Bars().Find(hwnd);
    if (b && b->part == Part::Thumb) return b->dragPos;
    return GetScrollPos(hwnd, SB_CTL);
}

void Paint(HWND hwnd, HDC hdc) {
    Geometry g = Measure(hwnd, ShownPos(hwnd));
    PrepareControlDC(hwnd, hdc, CTLCOLOR_SCROLLBAR);
    COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    bool enabled = IsWindowEnabled(hwnd);
    Bar& b = Bars().Get(hwnd);
    RECT whole = Span(g, 0, g.length);
    FillRectColor(hdc, whole, GetSysColor(COLOR_SCROLLBAR));
    // The two arrow boxes.
    for (int i = 0; i < 2; ++i) {
        RECT r = i == 0 ? Span(g, 0, g.arrow) : Span(g, g.length - g.arrow, g.length);
        bool pressed = b.inside && ((i == 0 && b.part == Part::LineUp) || (i == 1 && b.part == Part::LineDown));
        FillRectColor(hdc, r, pressed ? black : white);
        FrameRectColor(hdc, r, black);
        int dir = g.vert ? (i == 0 ? 0 : 1) : (i == 0 ? 2 : 3);
        DrawArrow(hdc, r, dir, pressed ? white : (enabled ? black : GrayColor()));
    }
    FrameRectColor(hdc, Span(g, 0, g.length), black);
    // Marks the stretch of track being paged through, and only while the mouse is over the bar.
    if (b.inside && (b.part == Part::PageUp || b.part == Part::PageDown) && g.thumbStart >= 0) {
        RECT hot = b.part == Part::PageUp ? Span(g, g.trackStart, g.thumbStart)
                                          : Span(g, g.thumbStart + g.thumb, g.trackEnd);
        InvertRect(hdc, &hot);
    }
    if (g.thumbStart >= 0) {
        RECT t = Span(g, g.thumbStart, g.thumbStart + g.thumb);
        FillRectColor(hdc, t, white);
        FrameRectColor(hdc, t, black);
    }
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

// The low word of lParam carries the position, which matters for the thumb codes only, and the
// high word the bar's handle, by which a parent tells several bars apart.
void Send(HWND hwnd, WORD code, int pos = 0) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, code,
                MAKELONG(static_cast<WORD>(pos), hwnd));
}

// Looks only at the coordinate along the bar. With the thumb at 92 to 107 in a bar 200 long, 10 is
// LineUp, 50 PageUp, 95 Thumb and 150 PageDown. Without a thumb the track between the arrows is
// None.
Part HitPart(HWND hwnd, POINT pt) {
    Geometry g = Measure(hwnd, GetScrollPos(hwnd, SB_CTL));
    int at = g.vert ? pt.y : pt.x;
    if (at < 0 || at >= g.length) return Part::None;
    if (at < g.arrow) return Part::LineUp;
    if (at >= g.length - g.arrow) return Part::LineDown;
    if (g.thumbStart < 0) return Part::None;
    if (at < g.thumbStart) return Part::PageUp;
    if (at >= g.thumbStart + g.thumb) return Part::PageDown;
    return Part::Thumb;
}

WORD CodeOf(Part p) {
    switch (p) {
    case Part::LineUp: return SB_LINEUP;
    case Part::LineDown: return SB_LINEDOWN;
    case Part::PageUp: return SB_PAGEUP;
    case Part::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

int PosFromThumb(HWND hwnd, int thumbStart) {
    Geometry g = Measure(hwnd, 0);
    int room = g.trackEnd - g.trackStart - g.thumb;
    if (room <= 0 || g.max <= g.min) return g.min;
    int off = std::clamp(thumbStart - g.trackStart, 0, room);
    // Adding half the room rounds to the nearest position, which makes up for Measure rounding
    // down. With room 152 and range 0 to 100, position 51 is drawn at offset 77; back again, 7700
    // + 76 over 152 gives 51, where plain division would give 50.
    return g.min + static_cast<int>((static_cast<long>(off) * (g.max - g.min) + room / 2) / room);
}

void PlaceFocusCaret(HWND hwnd) {
    Bar* b = Bars().Find(hwnd);
    if (!b || !b->focus) return;
    Geometry g = Measure(hwnd, ShownPos(hwnd));
    if (g.thumbStart < 0) {
        HideCaret(hwnd);
        return;
    }
    RECT t = Span(g, g.thumbStart, g.thumbStart + g.thumb);
    SetCaretPos(t.left + 2, t.top + 2);
}

LONG ScrollBarWndProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    switch (msg) {
    case WM_CREATE:
        Bars().Get(hwnd);
        return 0;
    case WM_NCDESTROY:
        Bars().Erase(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        Paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        // The thumb may have moved since the last paint, and the caret has to follow it.
        PlaceFocusCaret(hwnd);
        return 0;
    }
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS: {
        Bar& b = Bars().Get(hwnd);
        b.focus = true;
        // The thumb blinks while the bar has the focus.
        Geometry g = Measure(hwnd, ShownPos(hwnd));
        // Leaves 2 pixels free on each side, matching the offset in PlaceFocusCaret: a thumb of 16
        // by 16 gets a caret of 12 by 12.
        int w = g.vert ? g.breadth - 4 : g.thumb - 4, h = g.vert ? g.thumb - 4 : g.breadth - 4;
        CreateCaret(hwnd, 0, std::max(1, w), std::max(1, h));
        PlaceFocusCaret(hwnd);
        ShowCaret(hwnd);
        qel::dialogs::FocusChanged(hwnd);
        return 0;
    }
    case WM_KILLFOCUS: {
        Bar& b = Bars().Get(hwnd);
        b.focus = false;
        DestroyCaret();
        return 0;
    }
    case WM_LBUTTONDOWN:
    // The second press of a double-click counts as an ordinary press, so quick clicks each make a
    // step.
    case WM_LBUTTONDBLCLK: {
        Bar& b = Bars().Get(hwnd);
        POINT pt = MAKEPOINT(lParam);
        Part p = HitPart(hwnd, pt);
        if (p == Part::None) return 0;
        b.part = p;
        b.inside = true;
        SetCapture(hwnd);
        if (p == Part::Thumb) {
            Geometry g = Measure(hwnd, GetScrollPos(hwnd, SB_CTL));
            // Keeps the grabbed point under the mouse: a press at 95 on a thumb starting at 92
            // gives 3, and a move to 110 then puts the thumb at 107.
            b.dragOffset = (g.vert ? pt.y : pt.x) - g.thumbStart;
            b.dragPos = b.lastSent = GetScrollPos(hwnd, SB_CTL);
            Redraw(hwnd);
            return 0;
        }
        Redraw(hwnd);
        Send(hwnd, CodeOf(p));
        // The parent may have destroyed the bar, or the button may have been released, while it
        // handled the message; the timer starts only if the part is still held.
        if (Bars().Find(hwnd) && Bars().Get(hwnd).part != Part::None) SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
        return 0;
    }
    case WM_TIMER: {
        if (wParam != kRepeatTimer) return 0;
        Bar& b = Bars().Get(hwnd);
        if (b.part == Part::None || b.part == Part::Thumb) {
            KillTimer(hwnd, kRepeatTimer);
            return 0;
        }
        // Setting the same timer again replaces the first, longer delay with the repeat delay.
        SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
        // The timer keeps running while the mouse is off the part, so stepping resumes when it
        // comes back.
        if (!b.inside) return 0;
        // A page step repeats only while the thumb has not passed the mouse.
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        if ((b.part == Part::PageUp || b.part == Part::PageDown) && HitPart(hwnd, pt) != b.part) return 0;
        Send(hwnd, CodeOf(b.part));
        return 0;
    }
    case WM_MOUSEMOVE: {
        Bar& b = Bars().Get(hwnd);
        if (b.part == Part::None) return 0;
        POINT pt = MAKEPOINT(lParam);
        if (b.part == Part::Thumb) {
            int at = Vertical(hwnd) ? pt.y : pt.x;
            int pos = PosFromThumb(hwnd, at - b.dragOffset);
            if (pos != b.dragPos) {
                b.dragPos = pos;
                Redraw(hwnd);
            }
            if (pos != b.lastSent) {
                b.lastSent = pos;
                Send(hwnd, SB_THUMBTRACK, pos);
            }
            return 0;
        }
        RECT rc;
        GetClientRect(hwnd, &rc);
        // An arrow has to stay under the mouse. A page part counts as held anywhere in the bar,
        // since the thumb may move under the mouse; the timer checks whether another page step is
        // due.
        bool inside = PtInRect(&rc, pt) && (HitPart(hwnd, pt) == b.part ||
                                            b.part == Part::PageUp || b.part == Part::PageDown);
        if (inside != b.inside) {
            b.inside = inside;
            Redraw(hwnd);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        Bar& b = Bars().Get(hwnd);
        if (b.part == Part::None) return 0;
        // Part and position are copied because the messages below may destroy the bar and its
        // record. Clearing the part first makes ShownPos return to the stored position, so the
        // final Redraw shows the thumb where the parent put it.
        Part p = b.part;
        int pos = b.dragPos;
        b.part = Part::None;
        b.inside = false;
        KillTimer(hwnd, kRepeatTimer);
        if (GetCapture() == hwnd) ReleaseCapture();
        if (p == Part::Thumb) Send(hwnd, SB_THUMBPOSITION, pos);
        // Checked again after each message, as the parent may destroy the bar in either one.
        if (IsWindow(hwnd)) Send(hwnd, SB_ENDSCROLL);
        if (IsWindow(hwnd)) Redraw(hwnd);
        return 0;
    }
    case WM_KEYDOWN: {
        WORD code;
        bool vert = Vertical(hwnd);
        // Arrow keys across the bar's direction are ignored; the paging keys, Home and End work in
        // both.
        switch (wParam) {
        case VK_UP: if (!vert) return 0; code = SB_LINEUP; break;
        case VK_LEFT: if (vert) return 0; code = SB_LINEUP; break;
        case VK_DOWN: if (!vert) return 0; code = SB_LINEDOWN; break;
        case VK_RIGHT: if (vert) return 0; code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        // Set before sending, since the bar may be gone afterwards.
        Bars().Get(hwnd).keyDown = true;
        Send(hwnd, code);
        return 0;
    }
    case WM_KEYUP: {
        Bar* b = Bars().Find(hwnd);
        if (b && b->keyDown) {
            // Auto-repeat brings many WM_KEYDOWN messages but one release, so the parent gets a
            // single SB_ENDSCROLL for the whole run.
            b->keyDown = false;
            Send(hwnd, SB_ENDSCROLL);
        }
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterScrollBarClass() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = ScrollBarWndProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "scrollbar";
    RegisterClass(&wc);
}

}  // namespace qel::controls
