// Rectangles, lines, shapes and pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"

namespace qel::gdi {
namespace {

// Writes one domain value through a ternary code (value as pattern) at a
// surface pixel, when it is inside the clip.
struct Plotter {
    // Must stay declared before mask, whose initializer reads t.domain; members are initialized in
    // declaration order.
    Target t;
    std::uint8_t code;
    std::uint32_t mask;
    // Bounds of the pixels written so far. Collecting them gives one dirty rectangle per Plotter
    // instead of one per pixel.
    RECT touched{0, 0, 0, 0};

    Plotter(DCObj& dc, std::uint8_t c) : t(TargetOf(dc)), code(c), mask(DomainMask(t.domain)) {}
    void Plot(int x, int y, std::uint32_t v) {
        // The clip lies within the surface, so passing this test also keeps the row access below
        // in range.
        if (!t.surf || !t.clip->Contains(x, y)) return;
        std::uint32_t* px = t.surf->Row(y) + x;
        *px = Decode(t.domain, Rop3(code, v, 0, Encode(t.domain, *px)) & mask);
        RECT r{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
               static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1)};
        touched = RectUnionBounds(touched, r);
    }
    // The dirty rectangle is recorded when the Plotter goes out of scope, not before. For a
    // diagonal line it is the whole bounding box.
    ~Plotter() { AddDirty(t, touched); }
};

// The defaults describe a null pen, which RealizePen returns unchanged for an unknown handle or
// PS_NULL.
struct PenInfo {
    bool null = true;
    int style = PS_SOLID;
    int width = 1;
    std::uint32_t v = 0;
};

// Converts the pen's colour to the DC's domain, so the result holds for this DC and its current
// bitmap only.
PenInfo RealizePen(DCObj& dc) {
    PenInfo p;
    PenObj* pen = PenOf(dc.st.pen);
    if (!pen || pen->style == PS_NULL) return p;
    p.null = false;
    p.style = pen->style;
    p.width = pen->width;
    p.v = ColorValue(DomainOfDC(dc), pen->color);
    return p;
}

// On/off run lengths of the styled pens.
bool StyleOn(int style, int n) {
    // Lengths in pixels, alternating on and off and starting with on. Their sum is the period: 6
    // for dots, 24 for the other styles.
    static const int dash[] = {18, 6};
    static const int dot[] = {3, 3};
    static const int dashdot[] = {9, 6, 3, 6};
    static const int dashdotdot[] = {9, 3, 3, 3, 3, 3};
    const int* runs = nullptr;
    int count = 0;
    switch (style) {
    case PS_DASH: runs = dash; count = 2; break;
    case PS_DOT: runs = dot; count = 2; break;
    case PS_DASHDOT: runs = dashdot; count = 4; break;
    case PS_DASHDOTDOT: runs = dashdotdot; count = 6; break;
    default: return true;
    }
    int total = 0;
    for (int i = 0; i < count; ++i) total += runs[i];
    // Reduces the position to one period, then walks the runs; even entries are on. For
    // PS_DASHDOT, n = 40 becomes 16, passes the runs of 9 and 6, and has 1 left in the third, so
    // the pixel is drawn. n must not be negative.
    n %= total;
    for (int i = 0; i < count; ++i) {
        if (n < runs[i]) return (i & 1) == 0;
        n -= runs[i];
    }
    return true;
}

// Bresenham from (x0, y0) to (x1, y1) in surface pixels, the end excluded.
void DrawLine(DCObj& dc, int x0, int y0, int x1, int y1) {
    PenInfo pen = RealizePen(dc);
    if (pen.null) return;
    Plotter pl(dc, Rop2ToRop3(dc.st.rop2));
    // Dashes apply to pens one pixel wide; wider ones are drawn solid whatever their style.
    const bool styled = pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT && pen.width == 1;
    const std::uint32_t bk = ColorValue(pl.t.domain, dc.st.bkColor);
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Holds the error term for both axes, with dy kept negative. From (0, 0) to (4, 2) it starts
    // at 4 - 2 = 2, and the loop plots (0, 0), (1, 1), (2, 1) and (3, 2).
    int err = dx + dy;
    int n = 0;
    // Offset that centres the pen's square on the line: width 3 covers -1 to +1, width 4 covers -1
    // to +2.
    const int half = (pen.width - 1) / 2;
    // Stops on reaching the end point without plotting it, so a line of no length draws nothing
    // and connected lines do not plot their joint twice with a thin pen.
    while (!(x0 == x1 && y0 == y1)) {
        if (styled) {
            // Gaps of a styled pen show the background colour in OPAQUE mode, and are left
            // untouched in TRANSPARENT mode.
            if (StyleOn(pen.style, n))
                pl.Plot(x0, y0, pen.v);
            else if (dc.st.bkMode == OPAQUE)
                pl.Plot(x0, y0, bk);
        } else if (pen.width <= 1) {
            pl.Plot(x0, y0, pen.v);
        } else {
            for (int yy = y0 - half; yy < y0 - half + pen.width; ++yy)
                for (int xx = x0 - half; xx < x0 - half + pen.width; ++xx) pl.Plot(xx, yy, pen.v);
        }
        ++n;
        // Taken before either step changes err, so both tests judge the same value. Both can pass,
        // which makes a diagonal step.
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

// Logical point to surface pixel, in 16 bits: the mapping first, then the DC's origin. DrawLine
// and the pixel functions work in these coordinates.
POINT Dev(DCObj& dc, int x, int y) {
    POINT p = ToDevice(dc.st, x, y);
    return POINT{static_cast<std::int16_t>(p.x + dc.origin.x),
                 static_cast<std::int16_t>(p.y + dc.origin.y)};
}

void FillSpanBrush(DCObj& dc, int y, int xl, int xr, const RealBrush& b, std::uint8_t code) {
    // Spans are in surface pixels; PatFill takes device coordinates.
    if (xr <= xl || b.null) return;
    // The origin subtracted here is added again by PatFill. The right edge xr is excluded.
    PatFill(dc,
            RECT{static_cast<std::int16_t>(xl - dc.origin.x),
                 static_cast<std::int16_t>(y - dc.origin.y),
                 static_cast<std::int16_t>(xr - dc.origin.x),
                 static_cast<std::int16_t>(y + 1 - dc.origin.y)},
            b, code);
}

}  // namespace
}  // namespace qel::gdi

using namespace qel;
using namespace qel::gdi;

int FillRect(HDC hdc, const RECT* r, HBRUSH hBrush) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !r) return 0;
    // An unknown handle fails, while a null brush is a valid object: it draws nothing and still
    // answers 1.
    if (!BrushOf(hBrush)) return 0;
    // 0xF0 copies the pattern, so the DC's drawing mode has no effect. The corners may come in
    // either order.
    PatFill(*dc, ToDeviceRect(dc->st, r->left, r->top, r->right, r->bottom),
            RealizeBrush(*dc, hBrush), 0xF0);
    return 1;
}

int FrameRect(HDC hdc, const RECT* r, HBRUSH hBrush) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !r || !BrushOf(hBrush)) return 0;
    // Unlike FillRect, reversed corners count as empty here; that is a success with nothing drawn.
    if (r->right <= r->left || r->bottom <= r->top) return 1;
    RealBrush b = RealizeBrush(*dc, hBrush);
    const int l = r->left, t = r->top, rr = r->right, bb = r->bottom;
    PatFill(*dc, ToDeviceRect(dc->st, l, t, rr, t + 1), b, 0xF0);
    // The frame is one logical unit thick and built from strips that do not overlap. A height of 1
    // needs just the top strip and a height of 2 no sides; a width of 1 needs a single side.
    if (bb - t > 1) PatFill(*dc, ToDeviceRect(dc->st, l, bb - 1, rr, bb), b, 0xF0);
    if (bb - t > 2) {
        PatFill(*dc, ToDeviceRect(dc->st, l, t + 1, l + 1, bb - 1), b, 0xF0);
        if (rr - l > 1) PatFill(*dc, ToDeviceRect(dc->st, rr - 1, t + 1, rr, bb - 1), b, 0xF0);
    }
    return 1;
}

void InvertRect(HDC hdc, const RECT* r) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !r) return;
    // 0x55 inverts the destination and ignores the pattern, so a default brush will do.
    PatFill(*dc, ToDeviceRect(dc->st, r->left, r->top, r->right, r->bottom), RealBrush{}, 0x55);
}

BOOL Rectangle(HDC hdc, int x1, int y1, int x2, int y2) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return FALSE;
    RECT d = ToDeviceRect(dc->st, x1, y1, x2, y2);
    const std::uint8_t code = Rop2ToRop3(dc->st.rop2);
    RealBrush b = RealizeBrush(*dc, dc->st.brush);
    PenInfo pen = RealizePen(*dc);
    if (pen.null) {
        // Without a pen the filled area ends one pixel sooner, as it always did.
        if (!b.null)
            PatFill(*dc, RECT{d.left, d.top, static_cast<std::int16_t>(d.right - 1),
                              static_cast<std::int16_t>(d.bottom - 1)},
                    b, code);
        return TRUE;
    }
    // Caps the pen so that its bands can meet but need not go far beyond the middle. A rectangle
    // 10 x 6 with a pen of 20 gets 6 / 2 + 1 = 4: the top band takes rows 0 to 4, the bottom one
    // rows 4 to 6, and no side bands remain.
    const int w = std::min<int>(pen.width, std::min(d.right - d.left, d.bottom - d.top) / 2 + 1);
    if (!b.null)
        PatFill(*dc, RECT{static_cast<std::int16_t>(d.left + w), static_cast<std::int16_t>(d.top + w),
                          static_cast<std::int16_t>(d.right - w),
                          static_cast<std::int16_t>(d.bottom - w)},
                b, code);
    // The outline, inside the rectangle.
    RealBrush pb;
    // The pen's value becomes a solid brush, so the outline can go through PatFill with its
    // clipping and drawing mode. The pen's dash style plays no part here.
    pb.null = false;
    pb.v.fill(pen.v);
    auto band = [&](int l, int t, int r, int bo) {
        if (r > l && bo > t)
            PatFill(*dc, RECT{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
                              static_cast<std::int16_t>(r), static_cast<std::int16_t>(bo)},
                    pb, code);
    };
    // The max and min limits keep the four bands apart, and the interior above is inset by w, so
    // each pixel is combined once. In a drawing mode such as XOR a second visit would undo the
    // first.
    band(d.left, d.top, d.right, std::min<int>(d.top + w, d.bottom));
    band(d.left, std::max<int>(d.bottom - w, d.top + w), d.right, d.bottom);
    band(d.left, d.top + w, std::min<int>(d.left + w, d.right), d.bottom - w);
    band(std::max<int>(d.right - w, d.left + w), d.top + w, d.right, d.bottom - w);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int x1, int y1, int x2, int y2) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return FALSE;
    // Shifted to surface pixels, because the spans below are in that form and FillSpanBrush shifts
    // them back.
    RECT d = RectOffset(ToDeviceRect(dc->st, x1, y1, x2, y2), dc->origin.x, dc->origin.y);
    const int w = d.right - d.left, h = d.bottom - d.top;
    if (w <= 0 || h <= 0) return TRUE;
    const double cx = d.left + w / 2.0, cy = d.top + h / 2.0, rx = w / 2.0, ry = h / 2.0;
    // Span of each row inside the ellipse, tested at pixel centres.
    std::vector<int> xl(static_cast<std::size_t>(h)), xr(static_cast<std::size_t>(h));
    for (int j = 0; j < h; ++j) {
        // Row centre as a fraction of the vertical radius, between -1 and 1; the clamp below keeps
        // rounding from putting a negative number under the root.
        double yy = (d.top + j + 0.5 - cy) / ry;
        double t = 1.0 - yy * yy;
        if (t < 0) t = 0;
        double half = rx * std::sqrt(t);
        // Takes the pixels whose centres fall inside. For a 4 x 4 ellipse at 0, row 0 has half =
        // 1.32, so l = 1 and r = 3; row 1 has half = 1.94 and spans 0 to 4.
        int l = static_cast<int>(std::ceil(cx - half - 0.5));
        int r = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
        // A row too thin to contain a pixel centre still gets one pixel in the middle, so the
        // shape has no missing rows.
        if (r <= l) { l = static_cast<int>(cx); r = l + 1; }
        xl[static_cast<std::size_t>(j)] = std::max<int>(l, d.left);
        xr[static_cast<std::size_t>(j)] = std::min<int>(r, d.right);
    }
    const std::uint8_t code = Rop2ToRop3(dc->st.rop2);
    RealBrush b = RealizeBrush(*dc, dc->st.brush);
    PenInfo pen = RealizePen(*dc);
    RealBrush pb;
    pb.null = pen.null;
    pb.v.fill(pen.v);
    for (int j = 0; j < h; ++j) {
        const int y = d.top + j;
        const int l = xl[static_cast<std::size_t>(j)], r = xr[static_cast<std::size_t>(j)];
        if (pen.null) {
            FillSpanBrush(*dc, y, l, r, b, code);
            continue;
        }
        // The outline is what lies outside the neighbouring rows' spans.
        int il = l + 1, ir = r - 1;
        // A pixel is interior if it is not at its span's end and the rows above and below both
        // cover it. In the 4 x 4 case row 1 has its interior at 1 to 3 and outline pixels 0 and 3.
        if (j > 0 && j < h - 1) {
            il = std::max(il, std::max(xl[static_cast<std::size_t>(j - 1)], xl[static_cast<std::size_t>(j + 1)]));
            ir = std::min(ir, std::min(xr[static_cast<std::size_t>(j - 1)], xr[static_cast<std::size_t>(j + 1)]));
        } else {
            // The first and last rows have a missing neighbour and are all outline; setting both
            // to r leads to the branch that draws the full span with the pen.
            il = r;
            ir = r;
        }
        if (ir <= il) {
            FillSpanBrush(*dc, y, l, r, pb, code);
        } else {
            // The three spans meet without overlapping, so each pixel is combined once. A null
            // brush leaves the middle one undrawn.
            FillSpanBrush(*dc, y, l, il, pb, code);
            FillSpanBrush(*dc, y, il, ir, b, code);
            FillSpanBrush(*dc, y, ir, r, pb, code);
        }
    }
    return TRUE;
}

DWORD MoveTo(HDC hdc, int x, int y) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0;
    // The position is kept in logical coordinates as part of the DC's state, so SaveDC and
    // RestoreDC cover it.
    POINT old = dc->st.pos;
    dc->st.pos = POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(old.x), static_cast<WORD>(old.y)));
}

DWORD GetCurrentPosition(HDC hdc) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(dc->st.pos.x), static_cast<WORD>(dc->st.pos.y)));
}

BOOL LineTo(HDC hdc, int x, int y) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return FALSE;
    // The stored position is mapped now, not at MoveTo, so changing an origin in between moves the
    // start as well.
    POINT a = Dev(*dc, dc->st.pos.x, dc->st.pos.y), b = Dev(*dc, x, y);
    DrawLine(*dc, a.x, a.y, b.x, b.y);
    // Updated even if the pen is null and nothing was drawn, so the next LineTo starts from here.
    dc->st.pos = POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int n) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !pts || n < 2) return FALSE;
    // The final point is not plotted, as each segment excludes its end. Dash patterns start afresh
    // at each segment, and the current position is neither used nor changed.
    for (int i = 1; i < n; ++i) {
        POINT a = Dev(*dc, pts[i - 1].x, pts[i - 1].y), b = Dev(*dc, pts[i].x, pts[i].y);
        DrawLine(*dc, a.x, a.y, b.x, b.y);
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int n) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !pts || n < 2) return FALSE;
    std::vector<POINT> p(static_cast<std::size_t>(n));
    // All points are mapped to surface pixels once, and both the fill and the outline use them.
    for (int i = 0; i < n; ++i) p[static_cast<std::size_t>(i)] = Dev(*dc, pts[i].x, pts[i].y);
    RealBrush b = RealizeBrush(*dc, dc->st.brush);
    const std::uint8_t code = Rop2ToRop3(dc->st.rop2);
    if (!b.null) {
        int ymin = p[0].y, ymax = p[0].y;
        for (const POINT& q : p) { ymin = std::min<int>(ymin, q.y); ymax = std::max<int>(ymax, q.y); }
        for (int y = ymin; y < ymax; ++y) {
            // Rows are sampled at their centre. Vertices have whole coordinates, so the sampling
            // line cannot pass exactly through one and count it twice.
            const double yc = y + 0.5;
            std::vector<std::pair<double, int>> xs;
            for (int i = 0; i < n; ++i) {
                const POINT& a = p[static_cast<std::size_t>(i)];
                const POINT& c = p[static_cast<std::size_t>((i + 1) % n)];
                // Horizontal edges never cross a sampling line, and would divide by zero in the
                // interpolation below.
                if (a.y == c.y) continue;
                const bool up = a.y < c.y;
                const double y0 = up ? a.y : c.y, y1 = up ? c.y : a.y;
                if (yc < y0 || yc >= y1) continue;
                double x = a.x + (yc - a.y) * (c.x - a.x) / static_cast<double>(c.y - a.y);
                // The sign records whether the edge runs down or up, which the winding rule needs.
                xs.emplace_back(x, up ? 1 : -1);
            }
            std::sort(xs.begin(), xs.end());
            int wind = 0;
            for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
                wind += xs[k].second;
                // Between crossings k and k + 1, WINDING fills where the direction sum is not
                // zero; otherwise every second gap is filled. For two nested squares running the
                // same way the sums are 1, 2, 1, so WINDING fills the middle and ALTERNATE leaves
                // it open.
                bool inside = dc->st.polyFillMode == WINDING ? wind != 0 : (k % 2) == 0;
                if (!inside) continue;
                // Both ends round alike, so shapes sharing an edge neither overlap nor leave a
                // gap: a crossing at 2.5 gives column 2 as the end of one and the start of the
                // other.
                int l = static_cast<int>(std::ceil(xs[k].first - 0.5));
                int r = static_cast<int>(std::ceil(xs[k + 1].first - 0.5));
                FillSpanBrush(*dc, y, l, r, b, code);
            }
        }
    }
    // Drawn after the fill so the outline lies on top. The modulo closes the shape from the last
    // point to the first.
    for (int i = 0; i < n; ++i) {
        const POINT& a = p[static_cast<std::size_t>(i)];
        const POINT& c = p[static_cast<std::size_t>((i + 1) % n)];
        DrawLine(*dc, a.x, a.y, c.x, c.y);
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0xFFFFFFFF;
    Target t = TargetOf(*dc);
    POINT p = Dev(*dc, x, y);
    if (!t.surf || !t.clip->Contains(p.x, p.y)) return 0xFFFFFFFF;
    // Converted to the domain and back, so the stored pixel is one the target can show. The
    // drawing mode is not applied, and the return value is the colour stored, not the one asked
    // for.
    std::uint32_t px = Decode(t.domain, ColorValue(t.domain, c));
    t.surf->Row(p.y)[p.x] = px;
    AddDirty(t, RECT{p.x, p.y, static_cast<std::int16_t>(p.x + 1), static_cast<std::int16_t>(p.y + 1)});
    return PixelToColor(px);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0xFFFFFFFF;
    Target t = TargetOf(*dc);
    POINT p = Dev(*dc, x, y);
    // The same clip test as in SetPixel: points outside the clip answer 0xFFFFFFFF even if the
    // surface has a pixel there.
    if (!t.surf || !t.clip->Contains(p.x, p.y)) return 0xFFFFFFFF;
    return PixelToColor(t.surf->Row(p.y)[p.x]);
}

// ---- regions drawn ----

static BOOL RegionOp(HDC hdc, HRGN hRgn, HBRUSH hBrush, std::uint8_t code, bool useBrush) {
    DCObj* dc = DCOf(hdc);
    RegionObj* r = RegionOf(hRgn);
    if (!dc || !r) return FALSE;
    // Realized once for all rectangles. An unknown brush becomes the null brush, so nothing is
    // drawn but the answer is still TRUE.
    RealBrush b = useBrush ? RealizeBrush(*dc, hBrush) : RealBrush{};
    for (const RECT& x : r->rgn.Rects())
        PatFill(*dc, ToDeviceRect(dc->st, x.left, x.top, x.right, x.bottom), b, code);
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN hRgn, HBRUSH hBrush) { return RegionOp(hdc, hRgn, hBrush, 0xF0, true); }

BOOL PaintRgn(HDC hdc, HRGN hRgn) {
    DCObj* dc = DCOf(hdc);
    // The DC is looked up here just to fetch its brush; RegionOp checks the region.
    return dc ? RegionOp(hdc, hRgn, dc->st.brush, 0xF0, true) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN hRgn) { return RegionOp(hdc, hRgn, 0, 0x55, false); }

BOOL FrameRgn(HDC hdc, HRGN hRgn, HBRUSH hBrush, int nWidth, int nHeight) {
    DCObj* dc = DCOf(hdc);
    RegionObj* r = RegionOf(hRgn);
    if (!dc || !r) return FALSE;
    // The region minus itself shrunk: pixels whose neighbourhood leaves it.
    RectRegion inner = r->rgn;
    RectRegion shifted;
    // A pixel survives if all four diagonal shifts of the region also contain it. A 10 x 10 square
    // with sizes of 1 shrinks to 1 to 9 on both axes, which leaves a ring one pixel wide; a region
    // 2 wide has no interior and is framed whole.
    for (int dy : {-nHeight, nHeight})
        for (int dx : {-nWidth, nWidth}) {
            shifted = r->rgn;
            shifted.Offset(dx, dy);
            inner.IntersectWith(shifted);
        }
    RectRegion frame = r->rgn;
    // What is left are rectangles that PatFill can take one by one, in logical coordinates like
    // the region itself.
    for (const RECT& x : inner.Rects()) frame.Subtract(x);
    RealBrush b = RealizeBrush(*dc, hBrush);
    for (const RECT& x : frame.Rects())
        PatFill(*dc, ToDeviceRect(dc->st, x.left, x.top, x.right, x.bottom), b, 0xF0);
    return TRUE;
}
