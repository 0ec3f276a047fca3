// The caret: XOR'ed straight into the owning window's surface, clipped to
// what of the window shows, blinking on the message loop's deadline.
#include <algorithm>

#include "platform/gdi/dc_internal.h"
#include "platform/user/hooks.h"
#include "platform/user/wm_internal.h"

namespace qel::user {
namespace {

struct Caret {
    HWND owner = 0;
    int width = 0, height = 0;
    int x = 0, y = 0;
    int hideCount = 1;  // created hidden
    bool on = false;    // drawn now
    DWORD nextToggle = 0;
    WORD blink = 500;
};

Caret& CaretState() {
    static Caret c;
    return c;
}

// Inverts the caret's rectangle, so a second call with the same position, size and visible region
// restores the pixels: 0xFFFFFF becomes 0, then 0xFFFFFF again. It leaves the on flag alone;
// callers must keep that in step.
void Xor() {
    Caret& c = CaretState();
    Window* w = Find(c.owner);
    if (!w) return;
    Window* top = TopLevelOf(w);
    if (!top || !top->surface) return;
    Surface& s = *top->surface;
    POINT o = SurfaceOffset(w);
    int ox = o.x + w->client.left, oy = o.y + w->client.top;
    RECT r{static_cast<std::int16_t>(ox + c.x), static_cast<std::int16_t>(oy + c.y),
           static_cast<std::int16_t>(ox + c.x + c.width), static_cast<std::int16_t>(oy + c.y + c.height)};
    RectRegion vis = VisibleRegion(w, true);
    vis.IntersectWith(r);
    for (const RECT& p : vis.Rects()) {
        for (int y = p.top; y < p.bottom; ++y) {
            std::uint32_t* row = s.Row(y);
            for (int x = p.left; x < p.right; ++x) row[x] ^= 0xFFFFFF;
        }
        s.MarkDirty(p);
    }
}

void Erase() {
    Caret& c = CaretState();
    if (c.on) {
        Xor();
        c.on = false;
    }
}

}  // namespace

// Takes the caret out before the window's pixels change, since a later XOR over new pixels would
// leave a ghost. nextToggle stays, so the next tick draws it again.
void CaretBeforeDraw(HWND hwnd) {
    if (CaretState().owner == hwnd) Erase();
}

void CaretTimerTick() {
    Caret& c = CaretState();
    if (!c.owner || c.hideCount > 0) return;
    // A caret still drawn may go off even when its window is no longer visible, but a new one is
    // not drawn there.
    if (ReallyVisible(Find(c.owner)) || c.on) {
        Xor();
        c.on = !c.on;
    }
    // Moves on even when nothing was toggled; otherwise CaretDeadline would keep answering a time
    // already past.
    c.nextToggle = Now() + c.blink;
}

std::optional<DWORD> CaretDeadline() {
    const Caret& c = CaretState();
    if (!c.owner || c.hideCount > 0) return std::nullopt;
    return c.nextToggle;
}

HWND CaretWindow() { return CaretState().owner; }

void DestroyCaretIfOwned(HWND hwnd) {
    if (CaretState().owner == hwnd) DestroyCaret();
}

}  // namespace qel::user

using namespace qel::user;

HWND qel::CaretOwner() { return CaretState().owner; }

void CreateCaret(HWND hwnd, HBITMAP hbm, int w, int h) {
    if (!Find(hwnd)) return;
    DestroyCaret();
    Caret& c = CaretState();
    // Only the bitmap's size is used, in place of w and h; the caret is still a plain inverted
    // block.
    if (hbm) {
        if (qel::Surface* bs = qel::gdi::SurfaceOfBitmap(hbm)) {
            w = bs->width;
            h = bs->height;
        }
    }
    c.owner = hwnd;
    c.width = w > 0 ? w : GetSystemMetrics(SM_CXBORDER);
    c.height = h > 0 ? h : 16;
    c.x = c.y = 0;
    c.hideCount = 1;
    c.on = false;
}

void DestroyCaret() {
    Caret& c = CaretState();
    // Must come before the owner is cleared, because Xor finds the surface through it.
    Erase();
    c.owner = 0;
    c.hideCount = 1;
}

void SetCaretPos(int x, int y) {
    Caret& c = CaretState();
    if (!c.owner) return;
    bool was = c.on;
    Erase();
    c.x = x;
    c.y = y;
    if (was || c.hideCount == 0) {
        // Moving shows it at once, and restarts the blink.
        if (c.hideCount == 0) {
            Xor();
            c.on = true;
            c.nextToggle = Now() + c.blink;
        }
    }
}

void GetCaretPos(LPPOINT p) {
    if (!p) return;
    p->x = static_cast<std::int16_t>(CaretState().x);
    p->y = static_cast<std::int16_t>(CaretState().y);
}

void HideCaret(HWND hwnd) {
    Caret& c = CaretState();
    if (!c.owner || (hwnd && hwnd != c.owner)) return;
    // Hides nest: after two calls on a shown caret the count is 2, and only the second ShowCaret
    // brings it to 0 and draws. A zero hwnd means whichever window owns the caret.
    ++c.hideCount;
    Erase();
}

void ShowCaret(HWND hwnd) {
    Caret& c = CaretState();
    if (!c.owner || (hwnd && hwnd != c.owner)) return;
    if (c.hideCount == 0) return;
    if (--c.hideCount == 0) {
        Xor();
        c.on = true;
        c.nextToggle = Now() + c.blink;
    }
}

// Zero selects 500 ms. A toggle already scheduled keeps its time; the new interval counts from the
// next one.
void SetCaretBlinkTime(WORD ms) { CaretState().blink = ms ? ms : 500; }
WORD GetCaretBlinkTime() { return CaretState().blink; }
