// Window scroll bars: their state, their painting in the non-client area and
// the mouse on them. SB_CTL state is kept here for scroll bar controls, which
// paint themselves from GetScrollRange/GetScrollPos.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/user/wm_internal.h"

namespace qel::user {
namespace {

// SB_CTL shares the vertical bar's record, so a scroll bar control's range and position live in
// its own vscroll.
ScrollBarState* BarOf(Window* w, int bar) {
    if (bar == SB_HORZ) return &w->hscroll;
    return &w->vscroll;  // SB_VERT and SB_CTL
}

// For window bars only; callers deal with SB_CTL before they get here, as it would map to
// WS_VSCROLL.
DWORD StyleOf(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

void Fill(HDC hdc, const RECT& r, COLORREF c) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH b = CreateSolidBrush(c);
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

// The bar's rectangle in window coordinates; vertical bars run down the right.
RECT BarRect(const Window* w, bool vert) {
    // The metric of 17 includes one line shared with the window frame, so the bar itself is 16
    // wide.
    int size = GetSystemMetrics(vert ? SM_CXVSCROLL : SM_CYHSCROLL) - 1;
    if (vert) return MakeRect(w->client.right, w->client.top, w->client.right + size, w->client.bottom);
    return MakeRect(w->client.left, w->client.bottom, w->client.right, w->client.bottom + size);
}

// One bar cut into its pieces, in window coordinates. The three lengths run along the bar, and
// shaftStart counts from the bar's own start, not from the window's.
struct Parts {
    RECT bar, arrow1, arrow2, thumb;
    int shaftStart = 0, shaftLen = 0, thumbLen = 0;
};

// Painting and mouse tracking both take their geometry from here, so what is drawn and what is hit
// agree. For a bar 200 long and 16 thick the arrows take 17 each, the shaft is 166, the thumb 17
// and its travel 149; position 50 of 0 to 100 then puts the thumb 74 into the shaft.
Parts Layout(const Window* w, bool vert) {
    Parts p;
    p.bar = BarRect(w, vert);
    const ScrollBarState& s = vert ? w->vscroll : w->hscroll;
    int len = vert ? p.bar.bottom - p.bar.top : p.bar.right - p.bar.left;
    int thick = vert ? p.bar.right - p.bar.left : p.bar.bottom - p.bar.top;
    // On a short bar the arrows share the length: at 20 each gets 10, and shaft and thumb shrink
    // to nothing.
    int arrow = std::min(thick + 1, len / 2);
    p.thumbLen = std::min(thick + 1, std::max(0, len - 2 * arrow));
    p.shaftStart = arrow;
    p.shaftLen = len - 2 * arrow;
    int travel = std::max(0, p.shaftLen - p.thumbLen);
    int range = s.max - s.min;
    // Multiplying before dividing keeps the fraction that integer division would lose. An empty
    // range would divide by zero, so the thumb rests at the start.
    int off = range > 0 ? static_cast<int>(static_cast<long>(s.pos - s.min) * travel / range) : 0;
    if (vert) {
        p.arrow1 = MakeRect(p.bar.left, p.bar.top, p.bar.right, p.bar.top + arrow);
        p.arrow2 = MakeRect(p.bar.left, p.bar.bottom - arrow, p.bar.right, p.bar.bottom);
        p.thumb = MakeRect(p.bar.left, p.bar.top + arrow + off, p.bar.right, p.bar.top + arrow + off + p.thumbLen);
    } else {
        p.arrow1 = MakeRect(p.bar.left, p.bar.top, p.bar.left + arrow, p.bar.bottom);
        p.arrow2 = MakeRect(p.bar.right - arrow, p.bar.top, p.bar.right, p.bar.bottom);
        p.thumb = MakeRect(p.bar.left + arrow + off, p.bar.top, p.bar.left + arrow + off + p.thumbLen, p.bar.bottom);
    }
    return p;
}

// Draws four one-pixel lines just inside r, so callers who want the line around a part pass it
// grown by one.
void Frame(HDC hdc, const RECT& r, COLORREF c) {
    Fill(hdc, MakeRect(r.left, r.top, r.right, r.top + 1), c);
    Fill(hdc, MakeRect(r.left, r.bottom - 1, r.right, r.bottom), c);
    Fill(hdc, MakeRect(r.left, r.top, r.left + 1, r.bottom), c);
    Fill(hdc, MakeRect(r.right - 1, r.top, r.right, r.bottom), c);
}

// Stacks four strips, 1, 3, 5 and 7 pixels long, from the tip to the base. For the up arrow the
// tip is at cy - 2 and the base at cy + 1.
void ArrowGlyph(HDC hdc, const RECT& box, int dir /*0 up 1 down 2 left 3 right*/) {
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    COLORREF k = GetSysColor(COLOR_WINDOWFRAME);
    for (int i = 0; i < 4; ++i) {
        switch (dir) {
        case 0: Fill(hdc, MakeRect(cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i), k); break;
        case 1: Fill(hdc, MakeRect(cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i), k); break;
        case 2: Fill(hdc, MakeRect(cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1), k); break;
        default: Fill(hdc, MakeRect(cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1), k); break;
        }
    }
}

void PaintBar(Window* w, HDC hdc, bool vert) {
    Parts p = Layout(w, vert);
    COLORREF k = GetSysColor(COLOR_WINDOWFRAME);
    // The bar's outer edge sits on the window frame; its inner edge is a line.
    RECT outer = vert ? MakeRect(p.bar.left - 1, p.bar.top - 1, p.bar.right + 1, p.bar.bottom + 1)
                      : MakeRect(p.bar.left - 1, p.bar.top - 1, p.bar.right + 1, p.bar.bottom + 1);
    Fill(hdc, p.bar, GetSysColor(COLOR_SCROLLBAR));
    // The frame lies one pixel outside the bar, so the fill above does not touch it; the arrows
    // and the thumb are then painted over the shaft.
    Frame(hdc, outer, k);
    for (const RECT* a : {&p.arrow1, &p.arrow2}) {
        Fill(hdc, *a, GetSysColor(COLOR_WINDOW));
        Frame(hdc, vert ? MakeRect(a->left - 1, a->top - 1, a->right + 1, a->bottom + 1)
                        : MakeRect(a->left - 1, a->top - 1, a->right + 1, a->bottom + 1), k);
    }
    ArrowGlyph(hdc, p.arrow1, vert ? 0 : 2);
    ArrowGlyph(hdc, p.arrow2, vert ? 1 : 3);
    // A thumb this small occurs only when the arrows have used up nearly the whole bar, and it is
    // left out.
    if (p.thumbLen > 2) {
        Fill(hdc, p.thumb, GetSysColor(COLOR_WINDOW));
        Frame(hdc, vert ? MakeRect(p.thumb.left - 1, p.thumb.top - 1, p.thumb.right + 1, p.thumb.bottom)
                        : MakeRect(p.thumb.left - 1, p.thumb.top - 1, p.thumb.right, p.thumb.bottom + 1), k);
    }
}

// Both conditions are needed: the style bit alone does not show a bar whose range is empty.
bool BarShown(const Window* w, bool vert) {
    const ScrollBarState& s = vert ? w->vscroll : w->hscroll;
    return (w->style & (vert ? WS_VSCROLL : WS_HSCROLL)) && s.max > s.min;
}

// Called after a bar's style or range changed. Showing or hiding a bar alters the client area,
// which calls for a full repaint and a WM_SIZE; if the area stayed the same, only the non-client
// part is painted, or marked for later.
void Relayout(Window* w, bool redraw) {
    RECT old = w->client;
    RecalcClient(w);
    bool changed = old.left != w->client.left || old.top != w->client.top || old.right != w->client.right ||
                   old.bottom != w->client.bottom;
    if (changed) {
        InvalidateWholeWindow(w);
        RECT c = ClientRectOf(w);
        // The client rectangle starts at 0, so right and bottom are the width and height. This
        // goes last because the handler may destroy the window, and w is not used afterwards.
        SendMessage(w->hwnd, WM_SIZE, SIZENORMAL, MAKELONG(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
    } else if (redraw && ReallyVisible(w)) {
        PaintNonClient(w);
    } else {
        w->ncDirty = true;
    }
}

}  // namespace

void PaintScrollBars(Window* w, HDC hdc) {
    bool v = BarShown(w, true), h = BarShown(w, false);
    if (v) PaintBar(w, hdc, true);
    if (h) PaintBar(w, hdc, false);
    if (v && h) {
        // With both bars shown, neither covers the square where they meet, so it is filled
        // separately.
        RECT corner = MakeRect(w->client.right, w->client.bottom, w->client.right + GetSystemMetrics(SM_CXVSCROLL) - 1,
                        w->client.bottom + GetSystemMetrics(SM_CYHSCROLL) - 1);
        Fill(hdc, corner, GetSysColor(COLOR_SCROLLBAR));
    }
}

// Runs its own message loop from the button press to the release. A press on an arrow or the shaft
// sends one line or page code and then just waits; a press on the thumb reports positions while it
// moves. Either way SB_ENDSCROLL closes the sequence if the window is still there.
void TrackScrollBar(Window* w, int hit, POINT screenPt) {
    HWND h = w->hwnd;
    bool vert = hit == HTVSCROLL;
    WORD msg = vert ? WM_VSCROLL : WM_HSCROLL;
    // Layout works in window coordinates and the mouse in screen coordinates; along turns a screen
    // point into a distance down or across the window.
    POINT o = WindowOrigin(w);
    auto along = [&](POINT p) { return vert ? p.y - o.y : p.x - o.x; };
    Parts p = Layout(w, vert);
    int a = along(screenPt);
    int a1End = vert ? p.arrow1.bottom : p.arrow1.right;
    int a2Start = vert ? p.arrow2.top : p.arrow2.left;
    int tStart = vert ? p.thumb.top : p.thumb.left, tEnd = vert ? p.thumb.bottom : p.thumb.right;
    int code;
    bool thumb = false;
    if (a < a1End) code = SB_LINEUP;
    else if (a >= a2Start) code = SB_LINEDOWN;
    else if (a < tStart) code = SB_PAGEUP;
    else if (a >= tEnd) code = SB_PAGEDOWN;
    else {
        // With a thumb of no length tStart equals tEnd, so one of the page cases has already
        // caught the point.
        code = SB_THUMBTRACK;
        thumb = true;
    }
    if (!thumb) SendMessage(h, msg, static_cast<WORD>(code), 0);
    // How far into the thumb it was gripped; subtracting this on each move keeps the thumb from
    // jumping to put its start under the pointer.
    int grab = a - tStart;
    int lastPos = vert ? w->vscroll.pos : w->hscroll.pos;
    // Capture brings moves and the release to this window even when the pointer has left it.
    SetCapture(h);
    MSG m;
    for (;;) {
        if (!GetMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST)) {
            // WM_QUIT was taken off the queue here, so it is posted again for the application's
            // main loop to see.
            PostQuitMessage(m.wParam);
            break;
        }
        Window* cw = Find(h);
        // Handlers run during the loop and may destroy the window. DestroyWindow has released the
        // capture by then, so nothing remains to undo.
        if (!cw) return;
        if (m.hwnd != h) continue;
        POINT pt = MAKEPOINT(m.lParam);
        ClientToScreen(h, &pt);
        if (thumb) {
            // The layout is taken afresh for each message, since the handler may have changed the
            // range, the position or the window's size.
            Parts q = Layout(cw, vert);
            const ScrollBarState& s = vert ? cw->vscroll : cw->hscroll;
            // At least 1, because it divides below.
            int travel = std::max(1, q.shaftLen - q.thumbLen);
            int off = std::clamp(along(pt) - grab - q.shaftStart - (vert ? q.bar.top : q.bar.left), 0, travel);
            // The reverse of the sum in Layout: with a travel of 149 and a range of 0 to 100, an
            // offset of 149 gives 100 and one of 75 gives 50.
            int pos = s.min + static_cast<int>(static_cast<long>(off) * (s.max - s.min) / travel);
            // Moves that do not change the position are not reported, but the release always is,
            // as its SB_THUMBPOSITION is the final word.
            if (pos != lastPos || m.message == WM_LBUTTONUP) {
                lastPos = pos;
                SendMessage(h, msg, m.message == WM_LBUTTONUP ? SB_THUMBPOSITION : SB_THUMBTRACK,
                            MAKELONG(static_cast<WORD>(pos), 0));
            }
        }
        if (m.message == WM_LBUTTONUP) break;
    }
    ReleaseCapture();
    if (Find(h)) SendMessage(h, msg, SB_ENDSCROLL, 0);
}

}  // namespace qel::user

using namespace qel::user;

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    Window* w = Find(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_CTL) return;
    ScrollBarState* s = BarOf(w, bar);
    s->min = minPos;
    // A maximum below the minimum collapses the range: 10 to 5 becomes 10 to 10. Everything that
    // clamps a position relies on min never exceeding max.
    s->max = std::max(minPos, maxPos);
    // A position outside the new range is pulled in, so 80 becomes 50 when the range shrinks to 0
    // to 50.
    s->pos = std::clamp(s->pos, s->min, s->max);
    // A control has no bar in its frame, so its style and client area stay alone; it repaints
    // itself.
    if (bar == SB_CTL) {
        if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    // An empty range hides the bar; a real one shows it.
    if (s->max == s->min) w->style &= ~StyleOf(bar);
    else w->style |= StyleOf(bar);
    Relayout(w, redraw != 0);
}

void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    Window* w = Find(hwnd);
    // The outputs are written even for an unknown window or bar, and then both are 0. Either
    // pointer may be null.
    int lo = 0, hi = 0;
    if (w && bar >= SB_HORZ && bar <= SB_CTL) {
        ScrollBarState* s = BarOf(w, bar);
        lo = s->min;
        hi = s->max;
    }
    if (minPos) *minPos = lo;
    if (maxPos) *maxPos = hi;
}

// A 0 may be the old position or mean that the window or bar is unknown.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Window* w = Find(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_CTL) return 0;
    ScrollBarState* s = BarOf(w, bar);
    int old = s->pos;
    s->pos = std::clamp(pos, s->min, s->max);
    if (bar == SB_CTL) {
        if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
    } else if (redraw && ReallyVisible(w) && BarShown(w, bar == SB_VERT)) {
        PaintNonClient(w);
    } else {
        // Without a redraw, or with nothing to be seen, the new position waits for the next
        // non-client paint.
        w->ncDirty = true;
    }
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    Window* w = Find(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_CTL) return 0;
    return BarOf(w, bar)->pos;
}

void ShowScrollBar(HWND hwnd, WORD bar, BOOL show) {
    Window* w = Find(hwnd);
    if (!w) return;
    if (bar == SB_CTL) {
        // For a control the bar is the whole window, so showing and hiding act on that.
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != SB_BOTH && bar != b) continue;
        ScrollBarState* s = BarOf(w, b);
        if (show) {
            w->style |= StyleOf(b);
            // A bar with an empty range would stay hidden despite its style bit, so it gets 100
            // steps upwards from its minimum.
            if (s->max == s->min) s->max = s->min + 100;
        } else {
            w->style &= ~StyleOf(b);
        }
    }
    // Once for both bars, so that SB_BOTH sends at most one WM_SIZE.
    Relayout(w, true);
}
