// Device contexts: creation, attributes, coordinates, clipping, saved states,
// device capabilities, the display's palette and window-manager hooks.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace qel::gdi {

// The 16-colour display's palette, in GetNearestColor's order.
const std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

namespace {

// Settings shared by every DC. SetDisplay is the one writer; colour conversions read them at the
// moment of drawing, so a change affects later drawing and leaves stored pixels as they are.
struct Display {
    int w = 640, h = 480;
    bool trueColor = false;
};
Display g_display;

// Answers the palette index with the smallest squared RGB distance. The comparison is strict, so
// on a tie the lower index wins: (64, 0, 0) is 4096 away from both black and 0x800000, and black,
// index 0, is kept. The -1 in bestD means that no entry has been measured yet.
int NearestVga(int r, int g, int b) {
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < 16; ++i) {
        int pr = static_cast<int>(kVgaPalette[i] >> 16) & 255;
        int pg = static_cast<int>(kVgaPalette[i] >> 8) & 255;
        int pb = static_cast<int>(kVgaPalette[i]) & 255;
        long d = static_cast<long>(r - pr) * (r - pr) + static_cast<long>(g - pg) * (g - pg) +
                 static_cast<long>(b - pb) * (b - pb);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Palette index by the top 3 bits of each channel; the palette's levels
// (00, 80, C0, FF) fall in distinct cells, others go to their nearest.
struct VgaLookup {
    // Indexed by red, green and blue cell numbers as r << 6 | g << 3 | b, each 0 to 7, which gives
    // the 512 entries.
    std::array<std::uint8_t, 512> idx{};
    VgaLookup() {
        for (int k = 0; k < 512; ++k) {
            // Each cell is represented by its middle value, 16, 48 and so on, except the top one,
            // which uses 255 so that full intensity matches the palette's FF exactly.
            auto level = [](int v) { return v == 7 ? 255 : v * 32 + 16; };
            int r = level(k >> 6), g = level((k >> 3) & 7), b = level(k & 7);
            idx[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(NearestVga(r, g, b));
        }
        // Palette colours are written last, so their own cells hold their own index whatever the
        // search above chose. For example 0x808000 has cell numbers 4, 4, 0, entry 288, and gets
        // index 3. Two palette colours sharing a cell would overwrite each other here.
        for (int i = 0; i < 16; ++i) {
            std::uint32_t p = kVgaPalette[static_cast<std::size_t>(i)];
            idx[((p >> 21) & 7) << 6 | ((p >> 13) & 7) << 3 | ((p >> 5) & 7)] =
                static_cast<std::uint8_t>(i);
        }
    }
};
// The table depends on the palette alone, not on g_display, so SetDisplay has no need to rebuild
// it.
const VgaLookup g_vga;

}  // namespace

// A quick lookup meant for pixels that already hold palette colours, for which it is exact. Other
// colours are judged by their cell's middle and can differ from NearestVga: 0x404040 gives 8 here,
// while the full search finds a tie and gives 0.
int VgaIndexOfPixel(std::uint32_t px) {
    return g_vga.idx[((px >> 21) & 7) << 6 | ((px >> 13) & 7) << 3 | ((px >> 5) & 7)];
}

// Swaps the red and blue bytes without snapping: RGB(255, 0, 0) is 0x0000FF as a COLORREF and
// becomes 0xFF0000 as a pixel.
std::uint32_t RgbToPixel(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

COLORREF PixelToColor(std::uint32_t px) {
    return RGB(static_cast<BYTE>(px >> 16), static_cast<BYTE>(px >> 8), static_cast<BYTE>(px));
}

// In 16 colours this runs the full distance search rather than the cell table, because the
// incoming pixel may be any colour. In true colour it just clears the top byte.
std::uint32_t SnapPixel(std::uint32_t px) {
    if (g_display.trueColor) return px & 0xFFFFFF;
    return kVgaPalette[static_cast<std::size_t>(
        NearestVga(static_cast<int>(px >> 16) & 255, static_cast<int>(px >> 8) & 255,
                   static_cast<int>(px) & 255))];
}

std::uint32_t ColorToPixel(COLORREF c) { return SnapPixel(RgbToPixel(c)); }

// The weights add up to 100, so the brightness stays within 0 to 255 and 128 splits it in half.
// Pure red gives 76 and turns black; pure green gives 150 and turns white.
std::uint32_t MonoOfColor(COLORREF c) {
    int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
    return lum >= 128 ? 0xFFFFFFu : 0u;
}

// Turns a colour into the number that raster operations combine in a given domain: black or white
// for Mono, a palette index from 0 to 15 for Vga, and the pixel itself for True. The result is no
// pixel in the Vga domain; it must pass through Decode before it is stored in a surface.
std::uint32_t ColorValue(Domain d, COLORREF c) {
    switch (d) {
    case Domain::Mono: return MonoOfColor(c);
    case Domain::Vga:
        return static_cast<std::uint32_t>(NearestVga(GetRValue(c), GetGValue(c), GetBValue(c)));
    case Domain::True: return RgbToPixel(c);
    }
    return 0;
}

// Width and height fall back separately, so a zero or negative value in one leaves the other as
// given.
void SetDisplay(int screenW, int screenH, bool trueColor) {
    g_display.w = screenW > 0 ? screenW : 640;
    g_display.h = screenH > 0 ? screenH : 480;
    g_display.trueColor = trueColor;
}
int DisplayWidth() { return g_display.w; }
int DisplayHeight() { return g_display.h; }
bool DisplayTrueColor() { return g_display.trueColor; }

static Domain DisplayDomain() { return g_display.trueColor ? Domain::True : Domain::Vga; }

// Answers the clip in surface pixels, rebuilding the cached region when it is stale. The reference
// points into the DC, so its content changes at the next rebuild; copy it to keep it.
const RectRegion& DCObj::Clip() {
    // A window surface may be resized behind a DC's back: never draw outside it.
    const int w = !memory && surface ? surface->width : 0, h = !memory && surface ? surface->height : 0;
    // For a memory DC both sizes are 0 here, so a change of bitmap goes unnoticed by this test.
    // Code that changes the selected bitmap or the user clip has to call InvalidateClip.
    if (clipValid_ && w == clipW_ && h == clipH_) return clip_;
    clipW_ = w;
    clipH_ = h;
    clip_.Clear();
    if (memory) {
        // Without a valid bitmap the region stays empty as cleared above, and nothing can be
        // drawn.
        if (BitmapObj* bm = BitmapOf(st.bitmap))
            clip_.Add(RECT{0, 0, static_cast<std::int16_t>(bm->surf.width),
                           static_cast<std::int16_t>(bm->surf.height)});
    } else {
        clip_ = baseClip;
        clip_.IntersectWith(RECT{0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)});
    }
    if (st.hasUserClip) {
        // The user clip is stored relative to the DC's origin, so a copy is shifted to surface
        // pixels. Shifting the stored one would move it again at each rebuild.
        RectRegion u = st.userClip;
        u.Offset(origin.x, origin.y);
        clip_.IntersectWith(u);
    }
    clipValid_ = true;
    return clip_;
}

// A memory DC is as deep as its bitmap: monochrome, or the display's domain for a colour one. A
// missing bitmap counts as monochrome.
Domain DomainOfDC(DCObj& dc) {
    if (dc.memory) {
        BitmapObj* bm = BitmapOf(dc.st.bitmap);
        return !bm || bm->mono() ? Domain::Mono : DisplayDomain();
    }
    return DisplayDomain();
}

// Gathers what a drawing call needs: pixels, origin, clip and domain. The surface may be null,
// which callers must test, and the clip pointer refers to the DC's cached region, so a Target must
// not outlive its DC. Window surfaces record dirty rectangles; bitmaps do not.
Target TargetOf(DCObj& dc) {
    Target t;
    t.domain = DomainOfDC(dc);
    if (dc.memory) {
        BitmapObj* bm = BitmapOf(dc.st.bitmap);
        t.surf = bm ? &bm->surf : nullptr;
        t.markDirty = false;
    } else {
        t.surf = dc.surface;
        t.markDirty = true;
    }
    // The pixel storage has to exist before a caller asks for a row.
    if (t.surf) t.surf->EnsurePixels();
    t.origin = dc.origin;
    t.clip = &dc.Clip();
    return t;
}

// Expects surface pixels. A rectangle lying within the latest entry adds nothing and is dropped;
// earlier entries are not searched, which keeps the cost small for repeated strokes in one place.
void AddDirty(Target& t, const RECT& r) {
    if (!t.markDirty || !t.surf || RectEmpty(r)) return;
    auto& d = t.surf->dirty;
    if (!d.empty()) {
        const RECT& last = d.back();
        if (r.left >= last.left && r.top >= last.top && r.right <= last.right &&
            r.bottom <= last.bottom)
            return;
    }
    d.push_back(r);
    // Keep the list short: many small strokes become their bounds.
    if (d.size() > 64) {
        // Reached at the 65th entry: all are merged into one rectangle, which may also cover areas
        // that did not change.
        RECT b = d[0];
        for (const RECT& x : d) b = RectUnionBounds(b, x);
        d.assign(1, b);
    }
}

// Sorting the two converted corners lets callers pass them in either order; the result has left <=
// right and top <= bottom.
RECT ToDeviceRect(const DCState& st, int l, int t, int r, int b) {
    POINT a = ToDevice(st, l, t), c = ToDevice(st, r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Widens a two-operand code to a ternary one that ignores the source. Bit (p << 1 | d) of rop2 - 1
// is the result for pen bit p and destination bit d; bit i of the ternary code has the pattern in
// bit 2 and the destination in bit 0 of i. R2_COPYPEN is 13, so t is binary 1100, the bits with p
// set, which yields 0xF0. Values outside 1 to 16 are treated as R2_COPYPEN.
std::uint8_t Rop2ToRop3(int rop2) {
    int t = (rop2 < 1 || rop2 > 16 ? R2_COPYPEN : rop2) - 1;
    std::uint8_t code = 0;
    for (int i = 0; i < 8; ++i) {
        int p = (i >> 2) & 1, d = i & 1;
        if ((t >> ((p << 1) | d)) & 1) code = static_cast<std::uint8_t>(code | (1u << i));
    }
    return code;
}

// Expands a brush into 64 domain values, an 8 x 8 tile, using the DC's present domain, colours,
// background mode and brush origin. The result is a snapshot: realize it again after any of these
// changes. An unknown handle or BS_NULL gives the null brush.
RealBrush RealizeBrush(DCObj& dc, HBRUSH h) {
    RealBrush rb;
    BrushObj* b = BrushOf(h);
    if (!b || b->style == BS_NULL) return rb;
    Domain d = DomainOfDC(dc);
    rb.null = false;
    rb.org = dc.st.brushOrg;
    switch (b->style) {
    case BS_SOLID: rb.v.fill(ColorValue(d, b->color)); break;
    case BS_HATCHED: {
        std::uint32_t fg = ColorValue(d, b->color), bg = ColorValue(d, dc.st.bkColor);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool on = false;
                switch (b->hatch) {
                case HS_HORIZONTAL: on = y == 4; break;
                case HS_VERTICAL: on = x == 4; break;
                case HS_FDIAGONAL: on = x == y; break;
                case HS_BDIAGONAL: on = x == 7 - y; break;
                case HS_CROSS: on = x == 4 || y == 4; break;
                case HS_DIAGCROSS: on = x == y || x == 7 - y; break;
                }
                rb.v[static_cast<std::size_t>(y * 8 + x)] = on ? fg : bg;
                // Each tile pixel has one bit, numbered y * 8 + x. In TRANSPARENT mode the gaps
                // between hatch lines become holes, which PatFill skips, so what lies beneath
                // stays visible.
                if (!on && dc.st.bkMode == TRANSPARENT) rb.holes |= std::uint64_t{1} << (y * 8 + x);
            }
        break;
    }
    case BS_PATTERN:
        for (std::size_t i = 0; i < 64; ++i) {
            std::uint32_t px = b->pattern[i];
            // A monochrome pattern carries no colours of its own: on a colour target its set
            // pixels take the background colour and its clear ones the text colour. On a
            // monochrome target the pattern is used as it is.
            if (b->monoPattern) {
                if (d == Domain::Mono)
                    rb.v[i] = px;
                else
                    rb.v[i] = ColorValue(d, px ? dc.st.bkColor : dc.st.textColor);
            } else {
                rb.v[i] = d == Domain::Mono ? MonoOfColor(PixelToColor(px))
                                            : ColorValue(d, PixelToColor(px));
            }
        }
        break;
    }
    return rb;
}

// The common path for filled areas: takes device coordinates, clips them and combines brush and
// destination through the ternary code. Dirty rectangles are recorded on the way, so callers need
// not do it.
void PatFill(DCObj& dc, const RECT& devRect, const RealBrush& b, std::uint8_t code) {
    Target t = TargetOf(dc);
    if (!t.surf) return;
    // Codes that ignore the pattern, such as 0x55, go on with a null brush; that is how inversion
    // works without one.
    if (RopUsesPattern(code) && b.null) return;
    RECT area = RectOffset(devRect, t.origin.x, t.origin.y);
    const std::uint32_t mask = DomainMask(t.domain);
    bool solid = std::all_of(b.v.begin(), b.v.end(), [&](std::uint32_t v) { return v == b.v[0]; });
    // Each clip rectangle is filled on its own. An inverting code depends on these not
    // overlapping, since a pixel visited twice would flip back.
    for (const RECT& c : t.clip->Rects()) {
        RECT r;
        if (!RectIntersect(c, area, &r)) continue;
        // The comparing path needs a plain copy of one value without holes. A surface with
        // coverage takes the path below, which writes every pixel of the rectangle and reports all
        // of it.
        if (code == 0xF0 && solid && !b.holes && !t.surf->coverage) {
            // A fill changes only the pixels not of its colour already: only
            // they need showing again (a background painted over itself).
            const std::uint32_t v = Decode(t.domain, b.v[0]);
            // Starts inside out, with left at the right edge and top at the bottom, so the first
            // row that differs sets all four sides through min and max.
            RECT changed{r.right, r.bottom, r.left, r.top};
            for (int y = r.top; y < r.bottom; ++y) {
                std::uint32_t* row = t.surf->Row(y);
                std::uint32_t* first = std::find_if(row + r.left, row + r.right, [v](std::uint32_t p) { return p != v; });
                if (first == row + r.right) continue;
                // The backward scan needs no bounds check: the pixel at first is known to differ
                // from v and stops it there at the latest.
                std::uint32_t* last = row + r.right - 1;
                while (*last == v) --last;
                std::fill(first, last + 1, v);
                changed.left = std::min<std::int16_t>(changed.left, static_cast<std::int16_t>(first - row));
                changed.right = std::max<std::int16_t>(changed.right, static_cast<std::int16_t>(last - row + 1));
                changed.top = std::min<std::int16_t>(changed.top, static_cast<std::int16_t>(y));
                // Rows are visited downwards, so the latest changed row gives the bottom without a
                // max.
                changed.bottom = static_cast<std::int16_t>(y + 1);
            }
            AddDirty(t, changed);
            continue;
        }
        AddDirty(t, r);
        for (int y = r.top; y < r.bottom; ++y) {
            std::uint32_t* row = t.surf->Row(y);
            if (code == 0xF0 && solid && !b.holes) {
                std::fill(row + r.left, row + r.right, Decode(t.domain, b.v[0]));
                continue;
            }
            for (int x = r.left; x < r.right; ++x) {
                if (b.Hole(x, y)) continue;
                // The operation runs on domain values, not on RGB. On a 16-colour display
                // inverting light grey, index 7, gives index 8, dark grey; the mask removes the
                // high bits that the inversion sets.
                std::uint32_t d = Encode(t.domain, row[x]);
                std::uint32_t p = b.null ? 0 : b.At(x, y);
                row[x] = Decode(t.domain, Rop3(code, p, 0, d) & mask);
            }
        }
    }
}

namespace {
// A memory DC starts with the default bitmap selected, so it has a drawing target before the
// program selects its own. The object table takes ownership of the DC, and the caller keeps just
// the handle.
HDC MakeDC(bool memory) {
    auto dc = std::make_unique<DCObj>();
    dc->memory = memory;
    InitDCState(dc->st);
    if (memory) dc->st.bitmap = DefaultBitmap();
    return AddObject(std::move(dc));
}
}  // namespace

HDC CreateSurfaceDC(Surface* s, POINT origin, const RectRegion& clip) {
    HDC h = MakeDC(false);
    if (DCObj* dc = DCOf(h)) {
        // Must be set before the clip, because SetSurfaceDCClip limits the clip to the surface's
        // size. If no DC could be made, this block is skipped and the failed handle is returned.
        dc->surface = s;
        SetSurfaceDCClip(h, origin, clip);
    }
    return h;
}

// Memory DCs are left alone, as their clip comes from the bitmap. The base clip is cut to the
// surface's size at this moment, so after a surface has grown this must be called again before the
// new area can be drawn on.
void SetSurfaceDCClip(HDC hdc, POINT origin, const RectRegion& clip) {
    DCObj* dc = DCOf(hdc);
    if (!dc || dc->memory) return;
    dc->origin = origin;
    dc->baseClip = clip;
    if (dc->surface)
        dc->baseClip.IntersectWith(RECT{0, 0, static_cast<std::int16_t>(dc->surface->width),
                                        static_cast<std::int16_t>(dc->surface->height)});
    dc->st.hasUserClip = false;
    dc->st.userClip.Clear();
    dc->InvalidateClip();
}

void ResetSurfaceDC(HDC hdc) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return;
    // InitDCState overwrites the whole state, and a memory DC draws on its selected bitmap, so
    // that one handle is carried across the reset.
    HBITMAP bm = dc->st.bitmap;
    InitDCState(dc->st);
    if (dc->memory) dc->st.bitmap = bm;
    dc->saved.clear();
    dc->InvalidateClip();
}

void DeleteSurfaceDC(HDC hdc) { DeleteDC(hdc); }

Surface* SurfaceOfDC(HDC hdc) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return nullptr;
    // Going through TargetOf also makes sure the pixels exist, so the caller can use the rows at
    // once.
    return TargetOf(*dc).surf;
}

POINT OriginOfDC(HDC hdc) {
    DCObj* dc = DCOf(hdc);
    return dc ? dc->origin : POINT{0, 0};
}

Surface* SurfaceOfBitmap(HBITMAP hbm) {
    BitmapObj* bm = BitmapOf(hbm);
    return bm ? &bm->surf : nullptr;
}

bool IsMonochromeBitmap(HBITMAP hbm) {
    BitmapObj* bm = BitmapOf(hbm);
    return bm && bm->mono();
}

void ScrollSurface(Surface& s, RECT area, int dx, int dy, const RectRegion& clip) {
    RECT bounds{0, 0, static_cast<std::int16_t>(s.width), static_cast<std::int16_t>(s.height)};
    if (!RectIntersect(area, bounds, &area)) return;
    const int w = area.right - area.left, h = area.bottom - area.top;
    // The whole area is copied first, so source and destination may overlap in any direction
    // without reading pixels already moved.
    std::vector<std::uint32_t> copy(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(s.Row(area.top + y) + area.left, w, copy.begin() + static_cast<long>(y) * w);
    // A destination pixel must lie in the clip, in the area, and in the area as shifted. The last
    // condition guarantees that its source lies within the copy: with columns 20 to 120 and dx 10,
    // columns 30 to 120 are written.
    RectRegion dest = clip;
    dest.IntersectWith(area);
    dest.IntersectWith(RectOffset(area, dx, dy));
    for (const RECT& r : dest.Rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            // Goes back from destination to source and then to the copy's own coordinates. In the
            // example above, destination column 30 reads copy column 30 - 10 - 20 = 0.
            const std::uint32_t* src = copy.data() +
                                       static_cast<long>(y - dy - area.top) * w +
                                       (r.left - dx - area.left);
            std::copy_n(src, r.right - r.left, s.Row(y) + r.left);
        }
        s.MarkDirty(r);
    }
}

}  // namespace qel::gdi

using namespace qel;
using namespace qel::gdi;

// The argument is ignored: the colour depth follows from the selected bitmap and the display.
HDC CreateCompatibleDC(HDC) { return MakeDC(true); }

BOOL DeleteDC(HDC hdc) {
    // Its selections end with it; the objects themselves stay.
    if (!DCOf(hdc)) return FALSE;
    FreeObject(hdc);
    return TRUE;
}

// Pushes a copy of the whole state, with selections, user clip and pen position. The answer is the
// new depth, counted from 1, which RestoreDC accepts; 0 means failure.
int SaveDC(HDC hdc) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->st);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int n) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return FALSE;
    int size = static_cast<int>(dc->saved.size());
    // Negative numbers count back from the newest state: with three saved, -1 becomes 3 and -3
    // becomes 1. Zero and anything beyond the stack are refused below with the DC unchanged.
    if (n < 0) n = size + 1 + n;
    if (n < 1 || n > size) return FALSE;
    dc->st = dc->saved[static_cast<std::size_t>(n - 1)];
    // Drops the restored state and all newer ones. Restoring 2 of 3 leaves one. The copy above
    // must come first, as this destroys its source.
    dc->saved.resize(static_cast<std::size_t>(n - 1));
    // The restored state may bring another user clip or bitmap, so the cached region no longer
    // holds.
    dc->InvalidateClip();
    return TRUE;
}

// Generates a setter and getter pair for one state field. The check is an expression over the new
// value v; a refused value leaves the field alone and answers 0. An unknown DC also gives 0, which
// for some fields, such as a black text colour, is a valid old value too.
#define DC_ATTR(Set, Get, field, Type, check)            \
    Type Set(HDC hdc, Type v) {                          \
        DCObj* dc = DCOf(hdc);                           \
        if (!dc) return 0;                               \
        if (!(check)) return 0;                          \
        Type old = static_cast<Type>(dc->st.field);      \
        dc->st.field = v;                                \
        return old;                                      \
    }                                                    \
    Type Get(HDC hdc) {                                  \
        DCObj* dc = DCOf(hdc);                           \
        return dc ? static_cast<Type>(dc->st.field) : 0; \
    }

// Colours are stored as given and converted when something is drawn, so the getters return the
// exact value set, not the snapped one.
DC_ATTR(SetTextColor, GetTextColor, textColor, COLORREF, true)
DC_ATTR(SetBkColor, GetBkColor, bkColor, COLORREF, true)
DC_ATTR(SetBkMode, GetBkMode, bkMode, int, v == TRANSPARENT || v == OPAQUE)
DC_ATTR(SetROP2, GetROP2, rop2, int, v >= R2_BLACK && v <= R2_WHITE)
DC_ATTR(SetStretchBltMode, GetStretchBltMode, stretchMode, int, v >= BLACKONWHITE && v <= COLORONCOLOR)
DC_ATTR(SetPolyFillMode, GetPolyFillMode, polyFillMode, int, v == ALTERNATE || v == WINDING)
DC_ATTR(SetTextCharacterExtra, GetTextCharacterExtra, charExtra, int, true)
DC_ATTR(SetMapMode, GetMapMode, mapMode, int, v >= MM_TEXT && v <= MM_ANISOTROPIC)
#undef DC_ATTR

COLORREF GetNearestColor(HDC hdc, COLORREF c) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0;
    Domain d = DomainOfDC(*dc);
    // Converting to the DC's domain and back shows what would be drawn: in 16 colours RGB(64, 64,
    // 64) comes back as black, and a monochrome memory DC answers black or white.
    return PixelToColor(Decode(d, ColorValue(d, c)));
}

// x goes in the low word and y in the high word, both as 16-bit patterns, so (-1, 2) packs to
// 0x0002FFFF.
static DWORD PackPoint(POINT p) {
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

// Shared by the origin setters below; the member pointer picks which point to change. Results wrap
// to 16 bits, and the old point is returned packed, so 0 can mean (0, 0) as well as an unknown DC.
// The clip cache stays valid because the user clip is held in device coordinates.
static DWORD SetOrg(HDC hdc, POINT DCState::*field, int x, int y, bool offset) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0;
    POINT& p = dc->st.*field;
    POINT old = p;
    p = offset ? POINT{static_cast<std::int16_t>(p.x + x), static_cast<std::int16_t>(p.y + y)}
               : POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    return PackPoint(old);
}

DWORD SetViewportOrg(HDC hdc, int x, int y) { return SetOrg(hdc, &DCState::vpOrg, x, y, false); }
DWORD SetWindowOrg(HDC hdc, int x, int y) { return SetOrg(hdc, &DCState::winOrg, x, y, false); }
DWORD OffsetViewportOrg(HDC hdc, int x, int y) { return SetOrg(hdc, &DCState::vpOrg, x, y, true); }
DWORD OffsetWindowOrg(HDC hdc, int x, int y) { return SetOrg(hdc, &DCState::winOrg, x, y, true); }
DWORD SetBrushOrg(HDC hdc, int x, int y) { return SetOrg(hdc, &DCState::brushOrg, x, y, false); }
DWORD GetViewportOrg(HDC hdc) {
    DCObj* dc = DCOf(hdc);
    return dc ? PackPoint(dc->st.vpOrg) : 0;
}
DWORD GetWindowOrg(HDC hdc) {
    DCObj* dc = DCOf(hdc);
    return dc ? PackPoint(dc->st.winOrg) : 0;
}
DWORD GetBrushOrg(HDC hdc) {
    DCObj* dc = DCOf(hdc);
    return dc ? PackPoint(dc->st.brushOrg) : 0;
}

// Converts in place to device coordinates, which are relative to the DC's origin and not yet
// surface pixels. A null array is accepted when n is not positive.
BOOL LPtoDP(HDC hdc, LPPOINT pts, int n) {
    DCObj* dc = DCOf(hdc);
    if (!dc || (!pts && n > 0)) return FALSE;
    for (int i = 0; i < n; ++i) pts[i] = ToDevice(dc->st, pts[i].x, pts[i].y);
    return TRUE;
}

// A pure shift, logical = device + window origin - viewport origin, without scaling. With viewport
// origin 10 and window origin 0, device 15 becomes 5.
BOOL DPtoLP(HDC hdc, LPPOINT pts, int n) {
    DCObj* dc = DCOf(hdc);
    if (!dc || (!pts && n > 0)) return FALSE;
    for (int i = 0; i < n; ++i)
        pts[i] = POINT{static_cast<std::int16_t>(pts[i].x + dc->st.winOrg.x - dc->st.vpOrg.x),
                       static_cast<std::int16_t>(pts[i].y + dc->st.winOrg.y - dc->st.vpOrg.y)};
    return TRUE;
}

int GetDeviceCaps(HDC, int nIndex) {
    const bool tc = DisplayTrueColor();
    switch (nIndex) {
    case DRIVERVERSION: return 0x0200;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 dots per inch: 254 / 960 is 25.4 / 96 kept in integers. 640 pixels give
    // 169 and 480 give 127.
    case HORZSIZE: return DisplayWidth() * 254 / 960;
    case VERTSIZE: return DisplayHeight() * 254 / 960;
    case HORZRES: return DisplayWidth();
    case VERTRES: return DisplayHeight();
    // Colour depth is bits per pixel times planes: 1 x 4 gives the 16 colours, 24 x 1 true colour.
    // The counts below answer -1 in true colour.
    case BITSPIXEL: return tc ? 24 : 1;
    case PLANES: return tc ? 1 : 4;
    case NUMBRUSHES: return tc ? -1 : 16;
    case NUMPENS: return tc ? -1 : 16;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return tc ? -1 : 16;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return 0;
    case LINECAPS: return 0;
    case POLYGONALCAPS: return 0;
    case TEXTCAPS: return 0;
    case CLIPCAPS: return 1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64;
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of the two aspects above: the root of 36 squared plus 36 squared, rounded to
    // 51.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return 96;
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

// Classifies the effective clip, surface bounds included, not just the user's region.
static int ClipKind(DCObj& dc) {
    const RectRegion& c = dc.Clip();
    if (c.Empty()) return NULLREGION;
    return c.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int GetClipBox(HDC hdc, LPRECT lpRect) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !lpRect) return ERROR;
    RECT b = dc->Clip().Bounds();
    if (RectEmpty(b)) {
        *lpRect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Clip bounds are surface pixels, so the DC's origin is taken off first and then the mapping
    // undone. With origin 50 and viewport origin 10, surface column 70 is logical 10.
    int dx = dc->st.winOrg.x - dc->st.vpOrg.x - dc->origin.x;
    int dy = dc->st.winOrg.y - dc->st.vpOrg.y - dc->origin.y;
    *lpRect = RectOffset(b, dx, dy);
    return ClipKind(*dc);
}

// The current clip in device coordinates, for the user clip to start from.
static void StartUserClip(DCObj& dc) {
    if (dc.st.hasUserClip) return;
    // Removing the origin matches the form Clip() expects, as it adds the origin back. A copy is
    // needed because Clip() returns the cached region itself.
    RectRegion c = dc.Clip();
    c.Offset(-dc.origin.x, -dc.origin.y);
    dc.st.userClip = c;
    dc.st.hasUserClip = true;
}

int IntersectClipRect(HDC hdc, int x1, int y1, int x2, int y2) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return ERROR;
    // Must run before the intersection: without a user clip the stored region is no starting
    // point, and the result would be wrong.
    StartUserClip(*dc);
    dc->st.userClip.IntersectWith(ToDeviceRect(dc->st, x1, y1, x2, y2));
    dc->InvalidateClip();
    return ClipKind(*dc);
}

int ExcludeClipRect(HDC hdc, int x1, int y1, int x2, int y2) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return ERROR;
    StartUserClip(*dc);
    dc->st.userClip.Subtract(ToDeviceRect(dc->st, x1, y1, x2, y2));
    // The cache has to be dropped before ClipKind, which would otherwise classify the old region.
    // The other clip functions keep the same order.
    dc->InvalidateClip();
    return ClipKind(*dc);
}

int OffsetClipRgn(HDC hdc, int x, int y) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return ERROR;
    // Moves the user's region alone; the base clip stays, so moving cannot open up area outside
    // the window's part. Without a user clip nothing moves.
    if (dc->st.hasUserClip) dc->st.userClip.Offset(x, y);
    dc->InvalidateClip();
    return ClipKind(*dc);
}

int SelectClipRgn(HDC hdc, HRGN hRgn) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return ERROR;
    // A zero handle removes the user clip and leaves the base clip in force.
    if (hRgn == 0) {
        dc->st.hasUserClip = false;
        dc->st.userClip.Clear();
    } else {
        RegionObj* r = RegionOf(hRgn);
        if (!r) return ERROR;
        dc->st.hasUserClip = true;
        // The region is copied, so later changes to the region object do not reach the DC. Its
        // coordinates are taken as device coordinates, without the logical mapping.
        dc->st.userClip = r->rgn;
    }
    dc->InvalidateClip();
    return ClipKind(*dc);
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return FALSE;
    POINT p = ToDevice(dc->st, x, y);
    // The point is mapped to device coordinates and then shifted by the origin, since the clip is
    // in surface pixels.
    return dc->Clip().Contains(p.x + dc->origin.x, p.y + dc->origin.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* r) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !r) return FALSE;
    RECT d = qel::RectOffset(ToDeviceRect(dc->st, r->left, r->top, r->right, r->bottom),
                             dc->origin.x, dc->origin.y);
    // One overlapping clip rectangle is enough, so a partly covered rectangle counts as visible.
    // The overlap itself is not needed, hence the null output.
    for (const RECT& c : dc->Clip().Rects())
        if (qel::RectIntersect(c, d, nullptr)) return TRUE;
    return FALSE;
}
