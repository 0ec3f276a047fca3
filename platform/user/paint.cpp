// Update regions, device contexts of windows and of the screen, presenting
// the surfaces, scrolling, and the non-client area's painting.
#include <algorithm>
#include <cstring>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/user/hooks.h"
#include "platform/user/wm_internal.h"

namespace qel::user {
namespace {

// Keeps track of what each window still has to paint and gives out the device contexts it paints
// through. Invalidation gathers client-area rectangles in a window's update region, with flags for
// the background and the frame. FindPaintWindow or UpdateWindow then picks a window, and
// BeginPaint turns its update region into the clip of a DC. Windows draw into the surface of their
// top-level window, and PresentAll passes the dirty parts of the surfaces to the backend. Since
// messages sent along the way can destroy windows, handles are looked up again after a send before
// the window is used further.
struct DCInfo {
    HWND hwnd = 0;  // 0: the screen
    bool client = true;
};

// Holds the live DCs made by MakeWindowDC and GetDC(0). ResizeSurface walks it to renew clips, and
// ReleaseDC accepts only handles found here.
std::map<HDC, DCInfo>& DCs() {
    static std::map<HDC, DCInfo> m;
    return m;
}

// The window's client rect in its surface.
RECT ClientInSurface(const Window* w) {
    POINT o = SurfaceOffset(w);
    return RectOffset(w->client, o.x, o.y);
}

RECT WindowInSurface(const Window* w) {
    POINT o = SurfaceOffset(w);
    return MakeRect(o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top);
}

void SubtractRegion(RectRegion& r, const RectRegion& cut) {
    for (const RECT& c : cut.Rects()) r.Subtract(c);
}

// Created on first use. A change in the screen metrics blanks it, which drops whatever had been
// drawn on it.
Surface& ScreenSurface() {
    State& s = WmState();
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (!s.screen) {
        s.screen = std::make_unique<Surface>();
        s.screen->coverage = true;
    }
    if (s.screen->width != w || s.screen->height != h) s.screen->SetBlank(w, h, 0);
    return *s.screen;
}

void EraseIcon(Window* w);

}  // namespace

// Works in surface coordinates: starts from the window's own rectangle, then climbs to the top
// level, cutting away what ancestors and covering siblings hide. It does not test whether the
// window itself is shown, so MakeWindowDC, BeginPaint and ScrollWindow ask ReallyVisible first.
RectRegion VisibleRegion(const Window* w, bool clientOnly) {
    RectRegion r(clientOnly ? ClientInSurface(w) : WindowInSurface(w));
    const Window* top = TopLevelOf(const_cast<Window*>(w));
    if (!top || !top->surface) return RectRegion();
    r.IntersectWith(MakeRect(0, 0, top->surface->width, top->surface->height));
    if (clientOnly && (w->style & WS_CLIPCHILDREN)) {
        for (HWND c : w->children)
            if (const Window* cw = Find(c); cw && (cw->style & WS_VISIBLE)) r.Subtract(WindowInSurface(cw));
    }
    const Window* cur = w;
    // Each step clips to the parent's client area: a child spanning 10 to 110 in a parent whose
    // client ends at 80 keeps 10 to 80. The sibling cut is repeated for each ancestor with
    // WS_CLIPSIBLINGS, since whatever covers an ancestor covers this window too.
    while (!IsTop(cur)) {
        const Window* p = Find(cur->parent);
        if (!p) break;
        r.IntersectWith(ClientInSurface(p));
        if (cur->style & WS_CLIPSIBLINGS) {
            for (HWND sib : p->children) {
                if (sib == cur->hwnd) break;  // only those above
                if (const Window* sw = Find(sib); sw && (sw->style & WS_VISIBLE)) r.Subtract(WindowInSurface(sw));
            }
        }
        cur = p;
    }
    return r;
}

// Replaces the pixels inside the existing Surface object instead of the object itself, because
// open DCs were created with a pointer to it. The window must already have a surface.
void ResizeSurface(Window* w, int width, int height) {
    Surface& s = *w->surface;
    if (s.width == width && s.height == height) return;
    Surface n;
    n.Resize(width, height, GetSysColor(COLOR_WINDOW) & 0xFFFFFF);
    n.pixels.assign(static_cast<std::size_t>(n.width) * n.height, qel::gdi::ColorToPixel(GetSysColor(COLOR_WINDOW)));
    // Only the overlap survives. Going from 200x100 to 150x120 copies 100 rows of 150 pixels and
    // leaves the 20 new rows in the window colour.
    int cw = std::min(s.width, n.width), ch = std::min(s.height, n.height);
    for (int y = 0; y < ch; ++y) std::memcpy(n.Row(y), s.Row(y), static_cast<std::size_t>(cw) * 4);
    s.width = n.width;
    s.height = n.height;
    s.pixels = std::move(n.pixels);
    // The old dirty rectangles were measured against the old size, so the whole surface is marked
    // instead.
    s.dirty.clear();
    s.MarkDirty(MakeRect(0, 0, s.width, s.height));
    // DCs held across the resize keep a valid clip.
    for (auto& [hdc, info] : DCs())
        if (Window* dw = Find(info.hwnd); dw && TopLevelOf(dw) == w) {
            POINT o = info.client ? POINT{ClientInSurface(dw).left, ClientInSurface(dw).top}
                                  : POINT{WindowInSurface(dw).left, WindowInSurface(dw).top};
            qel::gdi::SetSurfaceDCClip(hdc, o, VisibleRegion(dw, info.client));
        }
}

// rc is in client coordinates, and null means the whole client area. Nothing is sent or drawn
// here; the call only records work. Passing children as true reaches the child windows even when
// WS_CLIPCHILDREN would keep them out.
void InvalidateInternal(Window* w, const RECT* rc, bool erase, bool children) {
    if (!w || w->foreignId || !(w->style & WS_VISIBLE)) return;
    RECT cr = ClientRectOf(w);
    RECT r = cr;
    if (rc && !RectIntersect(*rc, cr, &r)) return;
    if (RectEmpty(r)) return;
    w->update.Add(r);
    // Only ever switched on here, so a later call without erase does not cancel an erase still
    // owed for an earlier area.
    if (erase) w->erase = true;
    if (children || !(w->style & WS_CLIPCHILDREN)) {
        for (HWND c : w->children) {
            Window* cw = Find(c);
            if (!cw || !(cw->style & WS_VISIBLE)) continue;
            // The same area is needed in two systems: inChild counts from the child's client
            // corner, whole from its window corner. For a child at 50 with a client offset of 3,
            // parent x 60 becomes 7 in the first and 10 in the second.
            RECT inChild = RectOffset(r, -(cw->rect.left + cw->client.left), -(cw->rect.top + cw->client.top));
            RECT whole = RectOffset(r, -cw->rect.left, -cw->rect.top);
            RECT wr = MakeRect(0, 0, cw->rect.right - cw->rect.left, cw->rect.bottom - cw->rect.top);
            RECT part;
            if (RectIntersect(whole, wr, &part)) {
                // The frame is drawn again when the area reaches past the client area.
                RECT ccr = ClientRectOf(cw);
                RECT cin = RectOffset(ccr, cw->client.left, cw->client.top);
                if (part.left < cin.left || part.top < cin.top || part.right > cin.right || part.bottom > cin.bottom)
                    cw->ncDirty = true;
                // When the area touches only the child's frame, inChild misses its client area and
                // the call returns at once, leaving just ncDirty set.
                InvalidateInternal(cw, &inChild, erase, children);
            }
        }
    }
}

// Unlike InvalidateInternal, this marks the frame as well and descends into all children whatever
// the clip styles. A hidden window gets only its frame flag, not an update region.
void InvalidateWholeWindow(Window* w) {
    if (!w || w->foreignId) return;
    w->ncDirty = true;
    RECT cr = ClientRectOf(w);
    if (!RectEmpty(cr) && (w->style & WS_VISIBLE)) {
        w->update.Clear();
        w->update.Add(cr);
        w->erase = true;
    }
    for (HWND c : w->children)
        if (Window* cw = Find(c)) InvalidateWholeWindow(cw);
}

// A hidden window still gets a DC, but with an empty clip, so its drawing has no effect. The
// result is 0 when the window is null or its top-level window has no surface.
HDC MakeWindowDC(Window* w, bool client) {
    if (!w) return 0;
    Window* top = TopLevelOf(w);
    if (!top || !top->surface) return 0;
    RectRegion clip = ReallyVisible(w) ? VisibleRegion(w, client) : RectRegion();
    RECT base = client ? ClientInSurface(w) : WindowInSurface(w);
    HDC hdc = qel::gdi::CreateSurfaceDC(top->surface.get(), POINT{base.left, base.top}, clip);
    if (hdc) DCs()[hdc] = DCInfo{w->hwnd, client};
    return hdc;
}

// Deletes the DCs still registered for one window, so that no later walk over the registry meets
// its handle.
void ForgetWindowDCs(HWND hwnd) {
    auto& m = DCs();
    for (auto it = m.begin(); it != m.end();) {
        if (it->second.hwnd == hwnd) {
            qel::gdi::DeleteSurfaceDC(it->first);
            // erase returns the following entry; advancing the erased iterator instead would be
            // invalid.
            it = m.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

bool HasClassIcon(const Window* w) { return w->cls && w->cls->icon; }

void PaintIconic(Window* w) {
    // The icon cell: desktop colour around the icon, the title underneath.
    HDC hdc = MakeWindowDC(w, false);
    if (!hdc) return;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    HBRUSH bg = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
    RECT all = MakeRect(0, 0, width, height);
    RectRegion outside(all);
    // The client rectangle is relative to the window corner, which is also this DC's origin, so it
    // needs no shift. The icon inside it is drawn separately by EraseIcon.
    outside.Subtract(w->client);
    for (const RECT& r : outside.Rects()) FillRect(hdc, &r, bg);
    DeleteObject(bg);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    DWORD ext = GetTextExtent(hdc, w->text.c_str(), static_cast<int>(w->text.size()));
    int tw = std::min<int>(LOWORD(ext), width);
    int ty = w->client.bottom + 2;
    // One spare pixel on each side of the title: in a cell 72 wide, a 40-pixel title gives a label
    // from 15 to 57.
    RECT label = MakeRect((width - tw) / 2 - 1, ty, (width - tw) / 2 + tw + 1, std::min<int>(height, ty + HIWORD(ext)));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    ExtTextOut(hdc, label.left + 1, ty, ETO_CLIPPED | ETO_OPAQUE, &label, w->text.c_str(),
               static_cast<int>(w->text.size()), nullptr);
    SelectObject(hdc, oldFont);
    ReleaseDC(w->hwnd, hdc);
}

// Needs a window whose class has an icon, as cls is used unchecked. FindPaintRec tests
// HasClassIcon before calling.
void EraseIcon(Window* w) {
    HDC hdc = MakeWindowDC(w, true);
    if (!hdc) return;
    RECT r = ClientRectOf(w);
    HBRUSH bg = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
    FillRect(hdc, &r, bg);
    DeleteObject(bg);
    DrawIcon(hdc, 0, 0, w->cls->icon);
    ReleaseDC(w->hwnd, hdc);
}

// Finds the next window that should get WM_PAINT, a parent ahead of its children. The search also
// does work on its way: it sends WM_NCPAINT for dirty frames and draws class icons, even in
// windows that the filter excludes.
HWND FindPaintRec(Window* w, HWND filter) {
    if (!w || !(w->style & WS_VISIBLE)) return 0;
    HWND h = w->hwnd;
    if (w->ncDirty) {
        // Cleared before the send, so that a frame made dirty again by the handler keeps its mark.
        w->ncDirty = false;
        SendMessage(h, WM_NCPAINT, 0, 0);
        if (!(w = Find(h))) return 0;
    }
    if (w->style & WS_MINIMIZE) {
        if (HasClassIcon(w)) {
            if (!w->update.Empty()) {
                // A minimized window with a class icon is drawn right here and gets no WM_PAINT
                // for it, so its pending update ends at this point.
                w->update.Clear();
                w->erase = false;
                EraseIcon(w);
            }
            return 0;
        }
        if (!w->update.Empty() && (!filter || filter == h)) return h;
        return 0;  // children of an icon are not shown
    }
    if (!w->update.Empty() && (!filter || filter == h)) return h;
    // A copy, because the recursion sends messages whose handlers may create or destroy children.
    // Find then yields null for those that are gone.
    std::vector<HWND> kids = w->children;
    // Bottom children first, as they lie beneath the others.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (HWND r = FindPaintRec(Find(*it), filter)) return r;
    return 0;
}

}  // namespace

// Starts with the bottom top-level window. The update region is left in place, so the same window
// is reported again until BeginPaint or ValidateRect empties it.
HWND FindPaintWindow(HWND filter) {
    std::vector<HWND> tops = WmState().topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (HWND r = FindPaintRec(Find(*it), filter)) return r;
    return 0;
}

void PresentAll() {
    State& s = WmState();
    Backend* b = CurrentBackend();
    for (HWND h : s.topLevels) {
        Window* w = Find(h);
        if (!w || !w->surface || w->surface->dirty.empty()) continue;
        if (b && w->bw && (w->style & WS_VISIBLE)) b->Present(w->bw, *w->surface, w->surface->dirty);
        // Emptied even when there is no backend or the window is hidden. The pixels stay in the
        // surface; only the record of what changed goes.
        w->surface->dirty.clear();
    }
    if (s.screen && !s.screen->dirty.empty()) {
        if (b && s.screenShown) b->PresentScreen(*s.screen, s.screen->dirty);
        s.screen->dirty.clear();
    }
}

// ---- The non-client area -----------------------------------------------------

namespace {

void Fill(HDC hdc, int l, int t, int r, int b, COLORREF c) {
    // Right and bottom are exclusive. Dropping empty or reversed spans lets the frame code pass
    // its sums unchecked when a window is smaller than its frame.
    if (r <= l || b <= t) return;
    RECT rc = MakeRect(l, t, r, b);
    HBRUSH br = CreateSolidBrush(c);
    FillRect(hdc, &rc, br);
    DeleteObject(br);
}

void FrameBox(HDC hdc, int l, int t, int r, int b, COLORREF c) {
    Fill(hdc, l, t, r, t + 1, c);
    Fill(hdc, l, b - 1, r, b, c);
    Fill(hdc, l, t, l + 1, b, c);
    Fill(hdc, r - 1, t, r, b, c);
}

// A solid arrow head pointing up (dir -1) or down (dir +1), centred in box.
void Arrow(HDC hdc, const RECT& box, int dir, int dy, COLORREF c) {
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2 + dy;
    for (int i = 0; i < 4; ++i) {
        // Rows are 1, 3, 5 and 7 pixels wide. Pointing up, the tip is at cy - 2 and the base at cy
        // + 1; pointing down, the two swap places.
        int y = dir < 0 ? cy - 2 + i : cy + 1 - i;
        Fill(hdc, cx - i, y, cx + i + 1, y + 1, c);
    }
}

}  // namespace

// Paints from the outside in: frame, caption, menu bar, scroll bars, all through one window DC
// whose clip leaves out the client area. Coordinates count from the window's top left corner.
void PaintNonClient(Window* w) {
    if (!w || w->foreignId || !ReallyVisible(w)) return;
    w->ncDirty = false;
    if (IsTop(w) && (w->style & WS_MINIMIZE)) {
        PaintIconic(w);
        return;
    }
    FrameMetrics f = FrameOf(w);
    // A scroll bar counts only while its range is not empty, so the style bit alone does not cause
    // any painting.
    bool scroll = ((w->style & WS_VSCROLL) && w->vscroll.max > w->vscroll.min) ||
                  ((w->style & WS_HSCROLL) && w->hscroll.max > w->hscroll.min);
    if (f.frame == 0 && !f.caption && !f.menu && !scroll) return;
    HDC hdc = MakeWindowDC(w, false);
    if (!hdc) return;
    // Keep the client area out of it.
    RectRegion clip = VisibleRegion(w, false);
    POINT so = SurfaceOffset(w);
    RECT client = RectOffset(w->client, so.x, so.y);
    clip.Subtract(client);
    // The origin is passed back unchanged, because this call sets origin and clip together.
    qel::gdi::SetSurfaceDCClip(hdc, qel::gdi::OriginOfDC(hdc), clip);

    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    bool active = w->ncActive;
    COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    int fr = f.frame;
    if (f.thick) {
        COLORREF band = GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        FrameBox(hdc, 0, 0, width, height, black);
        // The frame is fr pixels thick, including a black line on either side of the band. With fr
        // 4, black is at 0 and 3 and the band fills 1 and 2.
        Fill(hdc, 1, 1, width - 1, fr - 1, band);
        Fill(hdc, 1, height - fr + 1, width - 1, height - 1, band);
        Fill(hdc, 1, fr - 1, fr - 1, height - fr + 1, band);
        Fill(hdc, width - fr + 1, fr - 1, width - 1, height - fr + 1, band);
        FrameBox(hdc, fr - 1, fr - 1, width - fr + 1, height - fr + 1, black);
        // Corner notches show where the frame sizes diagonally.
        int c = GetSystemMetrics(SM_CYCAPTION) + fr - 1;
        // On a window too small for them, the notches of opposite corners would meet or cross, so
        // they are left out.
        if (width > 2 * c && height > 2 * c) {
            Fill(hdc, c, 0, c + 1, fr, black);
            Fill(hdc, width - c - 1, 0, width - c, fr, black);
            Fill(hdc, c, height - fr, c + 1, height, black);
            Fill(hdc, width - c - 1, height - fr, width - c, height, black);
            Fill(hdc, 0, c, fr, c + 1, black);
            Fill(hdc, 0, height - c - 1, fr, height - c, black);
            Fill(hdc, width - fr, c, width, c + 1, black);
            Fill(hdc, width - fr, height - c - 1, width, height - c, black);
        }
    } else if (f.dialog) {
        // Same geometry as the thick frame, but in the caption colours and without the corner
        // notches.
        COLORREF band = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        FrameBox(hdc, 0, 0, width, height, black);
        Fill(hdc, 1, 1, width - 1, fr - 1, band);
        Fill(hdc, 1, height - fr + 1, width - 1, height - 1, band);
        Fill(hdc, 1, fr - 1, fr - 1, height - fr + 1, band);
        Fill(hdc, width - fr + 1, fr - 1, width - 1, height - fr + 1, band);
        FrameBox(hdc, fr - 1, fr - 1, width - fr + 1, height - fr + 1, black);
    } else if (f.border) {
        FrameBox(hdc, 0, 0, width, height, black);
    }
    int inner = f.border ? 0 : fr;
    int captionBottom = inner;
    if (f.caption) {
        int ch = GetSystemMetrics(SM_CYCAPTION);
        int top = inner, left = inner, right = width - inner;
        int bottom = top + ch - (f.border ? 0 : 1);
        captionBottom = bottom;
        COLORREF bar = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        Fill(hdc, left, top, right, bottom - 1, bar);
        Fill(hdc, left, bottom - 1, right, bottom, black);
        // Side of the square caption boxes. With SM_CYCAPTION 20 it is 18 for both kinds of frame:
        // 20 - 1 - 1 with a plain border, 19 - 1 otherwise.
        int box = bottom - 1 - top - (f.border ? 1 : 0);
        int btop = top + (f.border ? 1 : 0);
        int textLeft = left + (f.border ? 1 : 0), textRight = right - (f.border ? 1 : 0);
        if (f.sysBox) {
            int bl = textLeft;
            Fill(hdc, bl, btop, bl + box, btop + box, GetSysColor(COLOR_MENU));
            int barH = std::max(3, box / 5);
            int by = btop + (box - barH) / 2;
            // The shadow goes first, one pixel right and down, so that the bar drawn next covers
            // all but its edge.
            Fill(hdc, bl + 3, by + 1, bl + box - 2, by + barH + 1, GetSysColor(COLOR_BTNSHADOW));
            Fill(hdc, bl + 2, by, bl + box - 3, by + barH, GetSysColor(COLOR_WINDOW));
            FrameBox(hdc, bl + 2, by, bl + box - 3, by + barH, black);
            Fill(hdc, bl + box, btop, bl + box + 1, btop + box, black);
            textLeft = bl + box + 1;
        }
        // Places a box at the right end and moves textRight left past it and its dividing line. up
        // is 0 for a down arrow, 1 for an up arrow and 2 for both. As boxes are laid from the
        // right, the maximize box must come before the minimize box.
        auto button = [&](int up) {
            int br = textRight;
            RECT b = MakeRect(br - box, btop, br, btop + box);
            Fill(hdc, b.left, b.top, b.right, b.bottom, GetSysColor(COLOR_MENU));
            Fill(hdc, b.left - 1, btop, b.left, btop + box, black);
            if (up == 2) {  // restore: both arrows
                Arrow(hdc, b, -1, -3, black);
                Arrow(hdc, b, +1, 3, black);
            } else {
                Arrow(hdc, b, up ? -1 : +1, 0, black);
            }
            textRight = b.left - 1;
        };
        if (f.maxBox) button((w->style & WS_MAXIMIZE) ? 2 : 1);
        if (f.minBox) button(0);
        if (!w->text.empty() && textRight > textLeft) {
            HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            DWORD ext = GetTextExtent(hdc, w->text.c_str(), static_cast<int>(w->text.size()));
            int tw = LOWORD(ext), th = HIWORD(ext);
            // Centres the title in the room left between the boxes: 60 pixels in 100 start 20 in.
            // A title too long for that starts at textLeft and is cut off by the clip rectangle.
            int tx = textLeft + std::max(0, (textRight - textLeft - tw) / 2);
            int ty = btop + (box - th) / 2;
            RECT tr = MakeRect(textLeft, btop, textRight, btop + box);
            ExtTextOut(hdc, tx, ty, ETO_CLIPPED, &tr, w->text.c_str(), static_cast<int>(w->text.size()),
                       nullptr);
            SelectObject(hdc, oldFont);
        }
    }
    if (f.menu > 0) {
        const auto& hooks = qel::GetMenuHooks();
        RECT bar = MakeRect(inner + (f.border ? 1 : 0), captionBottom, width - inner - (f.border ? 1 : 0),
                        captionBottom + f.menu);
        if (hooks.paintMenuBar) hooks.paintMenuBar(w->hwnd, hdc, bar);
    }
    // Uses the DC prepared above, so the bars are kept out of the client area by the same clip.
    if (scroll) PaintScrollBars(w, hdc);
    ReleaseDC(w->hwnd, hdc);
}

}  // namespace qel::user

using namespace qel::user;
using qel::RectRegion;
using qel::RectIntersect;
using qel::RectOffset;
using qel::CurrentBackend;
using qel::Surface;

// ---- Public API ------------------------------------------------------------------

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = Find(hwnd);
    if (!w || !ps) return 0;
    std::memset(ps, 0, sizeof *ps);
    // EndPaint shows the caret again, so the two calls must be paired.
    HideCaret(hwnd);
    if (w->ncDirty) {
        w->ncDirty = false;
        SendMessage(hwnd, WM_NCPAINT, 0, 0);
        if (!(w = Find(hwnd))) return 0;
    }
    // The pending area is taken and cleared before WM_ERASEBKGND goes out. Whatever is invalidated
    // from then on counts as new work and leads to another paint.
    RectRegion upd = w->update;
    bool erase = w->erase;
    w->update.Clear();
    w->erase = false;
    HDC hdc = MakeWindowDC(w, true);
    if (!hdc) return 0;
    POINT o = qel::gdi::OriginOfDC(hdc);
    RectRegion clip = ReallyVisible(w) ? VisibleRegion(w, true) : RectRegion();
    RectRegion u = upd;
    // The update region is in client coordinates and the clip in surface coordinates, so it has to
    // be shifted by the DC origin before the two are intersected.
    u.Offset(o.x, o.y);
    clip.IntersectWith(u);
    qel::gdi::SetSurfaceDCClip(hdc, o, clip);
    ps->hdc = hdc;
    // The bounds can cover more than the clip: pieces at 0 to 10 and 50 to 60 report 0 to 60,
    // while drawing between them has no effect.
    ps->rcPaint = upd.Empty() ? RECT{0, 0, 0, 0} : upd.Bounds();
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    // The erase handler may have destroyed the window, so the old pointer cannot be used here.
    w = Find(hwnd);
    if (w) w->inPaint = true;
    return hdc;
}

// Does not touch the update region, which BeginPaint has already emptied; areas invalidated during
// the paint therefore stay pending.
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
    if (Window* w = Find(hwnd)) w->inPaint = false;
    ShowCaret(hwnd);
}

BOOL GdiFlush() {
    // Shows only what has already been drawn. No WM_PAINT is sent for areas still waiting.
    PresentAll();
    return TRUE;
}

void InvalidateRect(HWND hwnd, const RECT* r, BOOL erase) {
    State& s = WmState();
    if (!hwnd) {
        // Every window on the screen; what was drawn over the screen goes.
        if (s.screenShown) {
            // With this off, the next GetDC(0) blanks the overlay before drawing on it.
            s.screenShown = false;
            if (qel::Backend* b = CurrentBackend()) b->HideScreen();
        }
        if (s.screen) s.screen->dirty.clear();
        for (HWND h : s.topLevels)
            if (Window* w = Find(h)) InvalidateWholeWindow(w);
        return;
    }
    Window* w = Find(hwnd);
    if (!w) return;
    // With children passed as false, child windows are included only if this window lacks
    // WS_CLIPCHILDREN.
    InvalidateInternal(w, r, erase != 0, false);
}

void ValidateRect(HWND hwnd, const RECT* r) {
    Window* w = Find(hwnd);
    if (!w) return;
    if (!r) {
        w->update.Clear();
        w->erase = false;
    } else {
        w->update.Subtract(*r);
        // The erase flag covers the whole region, so it can go only once nothing is left to paint.
        if (w->update.Empty()) w->erase = false;
    }
}

void UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    // A parent still to be painted would paint over this window afterwards
    // (unless it clips its children): the parent goes first, then its children.
    static bool parentFirst = false;
    if (!parentFirst) {
        // The walk up stops at the first ancestor that clips its children. Each match overwrites
        // the last, so outer ends as the outermost ancestor still waiting to be painted.
        HWND outer = 0;
        for (Window* p = Find(w->parent); p && !(p->style & WS_CLIPCHILDREN); p = Find(p->parent))
            if (!p->update.Empty() && ReallyVisible(p)) outer = p->hwnd;
        if (outer) {
            // While this is set, nested calls skip the walk up. Without it, updating the children
            // would begin the search for ancestors again at every level.
            parentFirst = true;
            UpdateWindow(outer);
            parentFirst = false;
            if (!(w = Find(hwnd))) return;
        }
    }
    if (w->ncDirty && ReallyVisible(w)) {
        w->ncDirty = false;
        SendMessage(hwnd, WM_NCPAINT, 0, 0);
    }
    // Sent directly rather than queued, so the painting is done by the time this call returns.
    if ((w = Find(hwnd)) && !w->update.Empty() && ReallyVisible(w)) SendMessage(hwnd, WM_PAINT, 0, 0);
    if ((w = Find(hwnd))) {
        std::vector<HWND> kids = w->children;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) UpdateWindow(*it);
    }
}

BOOL GetUpdateRect(HWND hwnd, LPRECT r, BOOL erase) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    bool any = !w->update.Empty();
    if (r) *r = any ? w->update.Bounds() : RECT{0, 0, 0, 0};
    if (any && erase && w->erase) {
        HDC hdc = GetDC(hwnd);
        // Cleared before the message, so that the following BeginPaint does not erase a second
        // time. The update region itself stays as it is.
        w->erase = false;
        SendMessage(hwnd, WM_ERASEBKGND, hdc, 0);
        ReleaseDC(hwnd, hdc);
    }
    return any ? TRUE : FALSE;
}

HDC GetDC(HWND hwnd) {
    if (!hwnd) {
        State& s = WmState();
        Surface& scr = ScreenSurface();
        // The overlay starts as what the screen shows: nothing drawn yet.
        if (!s.screenShown) scr.SetBlank(scr.width, scr.height, 0);
        // Further GetDC(0) calls now draw on the same overlay, and PresentAll shows it, until
        // InvalidateRect with hwnd 0 takes it away.
        s.screenShown = true;
        RectRegion clip(qel::MakeRect(0, 0, scr.width, scr.height));
        HDC hdc = qel::gdi::CreateSurfaceDC(&scr, POINT{0, 0}, clip);
        if (hdc) DCs()[hdc] = DCInfo{0, true};
        return hdc;
    }
    return MakeWindowDC(Find(hwnd), true);
}

HDC GetWindowDC(HWND hwnd) { return MakeWindowDC(Find(hwnd), false); }

// The window argument is ignored, as the registry alone decides. Releasing the same handle twice
// returns 0 the second time.
int ReleaseDC(HWND, HDC hdc) {
    auto& m = DCs();
    auto it = m.find(hdc);
    if (it == m.end()) return 0;
    qel::gdi::DeleteSurfaceDC(hdc);
    m.erase(it);
    return 1;
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* lpRect, const RECT* lpClip) {
    Window* w = Find(hwnd);
    if (!w || (!dx && !dy)) return;
    Window* top = TopLevelOf(w);
    if (!top || !top->surface) return;
    RECT cr = ClientRectOf(w);
    RECT area = cr;
    if (lpRect && !RectIntersect(*lpRect, cr, &area)) return;
    if (lpClip && !RectIntersect(area, *lpClip, &area)) return;
    // Hidden first, so that the caret's own pixels are not moved along with the contents.
    HideCaret(hwnd);
    POINT o = SurfaceOffset(w);
    o.x = static_cast<std::int16_t>(o.x + w->client.left);
    o.y = static_cast<std::int16_t>(o.y + w->client.top);
    RECT sArea = RectOffset(area, o.x, o.y);
    RectRegion vis = ReallyVisible(w) ? VisibleRegion(w, true) : RectRegion();
    vis.IntersectWith(sArea);
    qel::gdi::ScrollSurface(*top->surface, sArea, dx, dy, vis);
    // Valid afterwards: what was visible and moved onto visible pixels.
    RectRegion valid = vis;
    // Scrolling an area 0 to 100 up by 10 makes 0 to 90 valid and leaves 90 to 100 to paint.
    // Intersecting with vis also rejects pixels that came from or landed on hidden parts.
    valid.Offset(dx, dy);
    valid.IntersectWith(vis);
    // Pending updates move with the pixels.
    RectRegion moved;
    for (const RECT& r : w->update.Rects()) {
        RECT i;
        // An area still unpainted at 50 to 60 now lies at 40 to 50 after a scroll by -10, since
        // its stale pixels moved too.
        if (RectIntersect(r, area, &i)) moved.Add(RectOffset(i, dx, dy));
    }
    RectRegion invalid(sArea);
    SubtractRegion(invalid, valid);
    // Back to client coordinates, which moved and the update region use.
    invalid.Offset(-o.x, -o.y);
    for (const RECT& r : moved.Rects()) invalid.Add(r);
    // The old entries can go only now that moved holds their shifted copies.
    w->update.Subtract(area);
    for (const RECT& r : invalid.Rects()) {
        RECT i;
        if (RectIntersect(r, area, &i)) InvalidateInternal(w, &i, true, false);
    }
    if (!lpRect) {
        // Children move with the contents.
        for (HWND c : w->children)
            if (Window* cw = Find(c)) {
                // Changes the position directly, with no message sent to the child from here. A
                // scroll limited by lpRect leaves the children where they are.
                cw->rect = RectOffset(cw->rect, dx, dy);
                InvalidateWholeWindow(cw);
            }
    }
    ShowCaret(hwnd);
}

void DrawFocusRect(HDC hdc, const RECT* r) {
    if (!r) return;
    int w = r->right - r->left, h = r->bottom - r->top;
    if (w <= 0 || h <= 0) return;
    // DSTINVERT undoes itself, so a second call with the same rectangle removes the frame. That
    // works only if no pixel is inverted twice in one call: the side lines leave out the corner
    // rows, and a width or height of 1 skips the second line. At 1 by 5, the top, the bottom and
    // three pixels between are each inverted once.
    PatBlt(hdc, r->left, r->top, w, 1, DSTINVERT);
    if (h > 1) PatBlt(hdc, r->left, r->bottom - 1, w, 1, DSTINVERT);
    if (h > 2) {
        PatBlt(hdc, r->left, r->top + 1, 1, h - 2, DSTINVERT);
        if (w > 1) PatBlt(hdc, r->right - 1, r->top + 1, 1, h - 2, DSTINVERT);
    }
}
