// Block transfers: BitBlt, StretchBlt and PatBlt with all 256 ternary raster
// operations and the monochrome/colour conversion rules.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/clock.h"

namespace qel::gdi {
namespace {

std::uint32_t g_blitCost = 0;      // microseconds per transfer
std::uint32_t g_blitPending = 0;   // microseconds not yet a whole millisecond

// One block transfer's time on the virtual clock.
void ChargeTransfer() {
    if (!g_blitCost || !clock::IsVirtual()) return;
    // With 900 pending and a cost of 300 the sum is 1200: the clock moves 1 ms and 200 stay for
    // the next transfer. Without the remainder, costs below 1000 would never move it.
    std::uint64_t total = static_cast<std::uint64_t>(g_blitPending) + g_blitCost;
    g_blitPending = static_cast<std::uint32_t>(total % 1000);
    if (total >= 1000) clock::Advance(total / 1000);
}

// A snapshot of the source pixels one transfer reads (the part of the
// source rectangle inside its surface), in the source's domain. Taken first,
// so that moves within one surface read the old pixels.
struct SourceBuf {
    int left = 0, top = 0, w = 0, h = 0;  // surface pixels
    std::vector<std::uint32_t> v;
    // Takes surface coordinates. False means the pixel lies outside the snapshot, and Transfer
    // then leaves the destination pixel alone.
    bool Get(int sx, int sy, std::uint32_t* out) const {
        sx -= left;
        sy -= top;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) return false;
        *out = v[static_cast<std::size_t>(sy) * w + sx];
        return true;
    }
};

SourceBuf ReadSource(const Target& src, RECT r) {
    SourceBuf b;
    RECT bounds{0, 0, static_cast<std::int16_t>(src.surf->width),
                static_cast<std::int16_t>(src.surf->height)};
    // No overlap gives an empty snapshot, where each Get answers false.
    if (!RectIntersect(r, bounds, &r)) return b;
    b.left = r.left;
    b.top = r.top;
    b.w = r.right - r.left;
    b.h = r.bottom - r.top;
    b.v.resize(static_cast<std::size_t>(b.w) * b.h);
    for (int y = 0; y < b.h; ++y) {
        const std::uint32_t* row = src.surf->Row(r.top + y) + r.left;
        std::uint32_t* out = b.v.data() + static_cast<std::size_t>(y) * b.w;
        for (int x = 0; x < b.w; ++x) out[x] = Encode(src.domain, row[x]);
    }
    return b;
}

// Turns a source pixel into the destination's domain before the raster operation. Set mono pixels
// take the background colour and clear ones the text colour; the other way, pixels of the source's
// background colour become ones and the rest zeros. Equal domains are tested first, so mono to
// mono ignores the colours.
struct Converter {
    Domain from, to;
    std::uint32_t monoFg = 0, monoBg = 0;  // monochrome to colour
    std::uint32_t srcBk = 0;              // colour to monochrome
    std::uint32_t operator()(std::uint32_t s) const {
        if (from == to) return s;
        if (from == Domain::Mono) return s ? monoBg : monoFg;
        if (to == Domain::Mono) return s == srcBk ? 0xFFFFFFu : 0u;
        return Encode(to, Decode(from, s));  // between colour domains
    }
};

// The colours for a mono source come from the destination DC, the background to match from the
// source DC. Each is put into the domain it is stored or compared in.
Converter MakeConverter(DCObj& dst, Domain dd, DCObj& src, Domain sd) {
    Converter c{sd, dd};
    c.monoFg = ColorValue(dd, dst.st.textColor);
    c.monoBg = ColorValue(dd, dst.st.bkColor);
    c.srcBk = ColorValue(sd, src.st.bkColor);
    return c;
}

// Source span [lo, hi) of destination index j of n, for a source of sn.
void SourceRange(int j, int n, int sn, bool mirror, int* lo, int* hi) {
    // Enlarging 2 pixels to 4 gives the starts 0, 0, 1, 1; shrinking 5 to 2 gives [0, 2) and [2,
    // 5). Mirroring counts from the far end.
    int jj = mirror ? n - 1 - j : j;
    *lo = static_cast<int>(static_cast<long>(jj) * sn / n);
    *hi = static_cast<int>(static_cast<long>(jj + 1) * sn / n);
    // When enlarging, a span can come out empty; it still needs one pixel.
    if (*hi <= *lo) *hi = *lo + 1;
}

// The general transfer. Extents may be negative (mirroring); a BitBlt is the
// case of equal extents.
BOOL Transfer(HDC hdcDest, int x, int y, int dw, int dh, HDC hdcSrc, int xs, int ys, int sw,
              int sh, DWORD rop) {
    DCObj* dst = DCOf(hdcDest);
    if (!dst) return FALSE;
    // The operation's truth table is in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
    const std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    // The source DC is not looked at in this branch, so it may be 0.
    if (!RopUsesSource(code)) {
        POINT a = ToDevice(dst->st, x, y);
        RECT r{std::min<std::int16_t>(a.x, static_cast<std::int16_t>(a.x + dw)),
               std::min<std::int16_t>(a.y, static_cast<std::int16_t>(a.y + dh)),
               std::max<std::int16_t>(a.x, static_cast<std::int16_t>(a.x + dw)),
               std::max<std::int16_t>(a.y, static_cast<std::int16_t>(a.y + dh))};
        PatFill(*dst, r, RealizeBrush(*dst, dst->st.brush), code);
        return TRUE;
    }
    DCObj* src = DCOf(hdcSrc);
    if (!src) return FALSE;
    // Nothing to draw, and the divisions in SourceRange need extents other than zero.
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRUE;
    Target dt = TargetOf(*dst);
    Target st = TargetOf(*src);
    if (!dt.surf || !st.surf) return FALSE;

    // Destination and source rectangles in surface pixels; pixels run from
    // the given corner in the direction of the extent's sign.
    POINT d0 = ToDevice(dst->st, x, y);
    POINT s0 = ToDevice(src->st, xs, ys);
    const int adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
    // A negative extent runs back from the corner, which itself is included: corner 20 and extent
    // -10 cover 11 to 20, so the left edge is 20 - 10 + 1.
    const int dLeft = (dw > 0 ? d0.x : d0.x + dw + 1) + dt.origin.x;
    const int dTop = (dh > 0 ? d0.y : d0.y + dh + 1) + dt.origin.y;
    const int sLeft = (sw > 0 ? s0.x : s0.x + sw + 1) + st.origin.x;
    const int sTop = (sh > 0 ? s0.y : s0.y + sh + 1) + st.origin.y;
    // Two negative extents cancel out; only differing signs mirror the picture.
    const bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);

    // Only what the clip lets through is computed.
    RECT area{static_cast<std::int16_t>(std::max(dLeft, -32768)),
              static_cast<std::int16_t>(std::max(dTop, -32768)),
              static_cast<std::int16_t>(std::min(dLeft + adw, 32767)),
              static_cast<std::int16_t>(std::min(dTop + adh, 32767))};
    RECT visible;
    if (!RectIntersect(area, dt.clip->Bounds(), &visible)) return TRUE;

    // Per destination column and row: the source span. Shrinking with
    // BLACKONWHITE / WHITEONBLACK merges the dropped pixels into the kept
    // ones, in the source's own format; otherwise one source pixel is taken.
    const int mode = dst->st.stretchMode;
    // Growth on both axes never merges. If just one axis shrinks, the spans of the other are one
    // pixel wide.
    const bool merge = (asw > adw || ash > adh) && (mode == BLACKONWHITE || mode == WHITEONBLACK);
    const bool andMerge = mode == BLACKONWHITE;
    const int vw = visible.right - visible.left, vh = visible.bottom - visible.top;
    std::vector<int> xlo(static_cast<std::size_t>(vw)), xhi(static_cast<std::size_t>(vw));
    std::vector<int> ylo(static_cast<std::size_t>(vh)), yhi(static_cast<std::size_t>(vh));
    // The box around the spans, so that only the source pixels in reach are copied. The maxima are
    // exclusive.
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    for (int i = 0; i < vw; ++i) {
        int lo, hi;
        SourceRange(visible.left + i - dLeft, adw, asw, mirrorX, &lo, &hi);
        // Without merging, the first pixel of the span stands for the rest.
        if (!merge) hi = lo + 1;
        xlo[static_cast<std::size_t>(i)] = sLeft + lo;
        xhi[static_cast<std::size_t>(i)] = sLeft + hi;
        minX = std::min(minX, sLeft + lo);
        maxX = std::max(maxX, sLeft + hi);
    }
    for (int j = 0; j < vh; ++j) {
        int lo, hi;
        SourceRange(visible.top + j - dTop, adh, ash, mirrorY, &lo, &hi);
        if (!merge) hi = lo + 1;
        ylo[static_cast<std::size_t>(j)] = sTop + lo;
        yhi[static_cast<std::size_t>(j)] = sTop + hi;
        minY = std::min(minY, sTop + lo);
        maxY = std::max(maxY, sTop + hi);
    }
    auto clamp16 = [](int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
    SourceBuf sb = ReadSource(st, RECT{clamp16(minX), clamp16(minY), clamp16(maxX), clamp16(maxY)});

    // Answers the source value for visible column i and row j. Merging ANDs the span for
    // BLACKONWHITE, so in mono a black pixel wins, and ORs it for WHITEONBLACK, so a white one
    // wins. False when no pixel of the span lies in the snapshot.
    auto sourceAt = [&](int i, int j, std::uint32_t* out) {
        const int x0 = xlo[static_cast<std::size_t>(i)], y0 = ylo[static_cast<std::size_t>(j)];
        if (!merge) return sb.Get(x0, y0, out);
        bool any = false;
        std::uint32_t acc = 0, v;
        // Only the part of the span inside the snapshot can contribute.
        const int ya = std::max(y0, sb.top), yb = std::min(yhi[static_cast<std::size_t>(j)], sb.top + sb.h);
        const int xa = std::max(x0, sb.left), xb = std::min(xhi[static_cast<std::size_t>(i)], sb.left + sb.w);
        for (int yy = ya; yy < yb; ++yy)
            for (int xx = xa; xx < xb; ++xx) {
                if (!sb.Get(xx, yy, &v)) continue;
                acc = !any ? v : andMerge ? (acc & v) : (acc | v);
                any = true;
            }
        *out = acc;
        return any;
    };

    const Converter conv = MakeConverter(*dst, dt.domain, *src, st.domain);
    RealBrush brush;
    if (RopUsesPattern(code)) {
        brush = RealizeBrush(*dst, dst->st.brush);
        // A null brush in an operation that needs the pattern draws nothing, yet counts as
        // success.
        if (brush.null) return TRUE;
    }
    const bool needDest = RopUsesDest(code);
    const std::uint32_t mask = DomainMask(dt.domain);
    // Works pixel by pixel: the source is converted, the destination encoded, op applied and the
    // result decoded back into the row. Pixels with a brush hole or no source keep their value.
    // The mask drops the high bits that an inverting operation sets beyond the domain.
    auto run = [&](const RECT& r, auto op) {
        for (int yy = r.top; yy < r.bottom; ++yy) {
            std::uint32_t* row = dt.surf->Row(yy);
            const int j = yy - visible.top;
            for (int xx = r.left; xx < r.right; ++xx) {
                if (brush.Hole(xx, yy)) continue;
                std::uint32_t s;
                if (!sourceAt(xx - visible.left, j, &s)) continue;
                s = conv(s);
                const std::uint32_t d = needDest ? Encode(dt.domain, row[xx]) : 0;
                const std::uint32_t p = brush.null ? 0 : brush.At(xx, yy);
                row[xx] = Decode(dt.domain, op(p, s, d) & mask);
            }
        }
    };
    // Plain copies of unscaled rows in one format go row by row.
    const bool rowCopy = code == 0xCC && !merge && !mirrorX && adw == asw && conv.from == conv.to;
    // Vertical scaling and flipping may still pass through here, because the source row is looked
    // up for each destination row.
    auto copyRows = [&](const RECT& r) {
        for (int yy = r.top; yy < r.bottom; ++yy) {
            const int sy = ylo[static_cast<std::size_t>(yy - visible.top)] - sb.top;
            if (sy < 0 || sy >= sb.h) continue;
            const int sx0 = xlo[static_cast<std::size_t>(r.left - visible.left)] - sb.left;
            // If the source starts 3 pixels outside, sx0 is -3 and a is 3, so the first 3
            // destination pixels stay as they are; b ends the run where the snapshot ends.
            const int a = std::max(0, -sx0), b = std::min<int>(r.right - r.left, sb.w - sx0);
            if (b <= a) continue;
            const std::uint32_t* in = sb.v.data() + static_cast<std::size_t>(sy) * sb.w + sx0;
            std::uint32_t* out = dt.surf->Row(yy) + r.left;
            for (int k = a; k < b; ++k) out[k] = Decode(dt.domain, in[k]);
        }
    };
    for (const RECT& c : dt.clip->Rects()) {
        RECT r;
        if (!RectIntersect(c, visible, &r)) continue;
        AddDirty(dt, r);
        if (rowCopy) {
            copyRows(r);
            continue;
        }
        using U = std::uint32_t;
        // Chosen once per rectangle, so the loops need not test for the common codes at each
        // pixel.
        switch (code) {
        case 0xCC: run(r, [](U, U s, U) { return s; }); break;
        case 0x33: run(r, [](U, U s, U) { return ~s; }); break;
        case 0x88: run(r, [](U, U s, U d) { return s & d; }); break;
        case 0xEE: run(r, [](U, U s, U d) { return s | d; }); break;
        case 0x66: run(r, [](U, U s, U d) { return s ^ d; }); break;
        // Pattern bits choose: a 1 takes the source bit, a 0 keeps the destination bit.
        case 0xCA: run(r, [](U p, U s, U d) { return (p & s) | (~p & d); }); break;
        default: run(r, [code](U p, U s, U d) { return Rop3(code, p, s, d); });
        }
    }
    return TRUE;
}

}  // namespace
}  // namespace qel::gdi

namespace qel::gdi {

// Clears the remainder too, so that time collected under the old cost is not charged later.
void SetBlitCost(std::uint32_t microseconds) {
    g_blitCost = microseconds;
    g_blitPending = 0;
}
std::uint32_t BlitCost() { return g_blitCost; }

}  // namespace qel::gdi

using namespace qel;
using namespace qel::gdi;

BOOL BitBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc,
            DWORD dwRop) {
    if (nWidth < 0 || nHeight < 0) {
        // A BitBlt with negative extents copies the same rectangle, unmirrored.
        if (nWidth < 0) { x += nWidth; xSrc += nWidth; nWidth = -nWidth; }
        // For example, y 20 with height -10 becomes y 10 with height 10, rows 10 to 19, and the
        // source moves by the same amount.
        if (nHeight < 0) { y += nHeight; ySrc += nHeight; nHeight = -nHeight; }
    }
    ChargeTransfer();
    return Transfer(hdcDest, x, y, nWidth, nHeight, hdcSrc, xSrc, ySrc, nWidth, nHeight, dwRop);
}

// Keeps the signs of the extents, since Transfer reads mirroring from them.
BOOL StretchBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc,
                int ySrc, int nSrcWidth, int nSrcHeight, DWORD dwRop) {
    ChargeTransfer();
    return Transfer(hdcDest, x, y, nWidth, nHeight, hdcSrc, xSrc, ySrc, nSrcWidth, nSrcHeight,
                    dwRop);
}

BOOL PatBlt(HDC hdc, int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return FALSE;
    ChargeTransfer();
    const std::uint8_t code = static_cast<std::uint8_t>((dwRop >> 16) & 0xFF);
    // There is no source DC to read, so such operations are refused.
    if (RopUsesSource(code)) return FALSE;
    PatFill(*dc, ToDeviceRect(dc->st, x, y, x + nWidth, y + nHeight),
            RealizeBrush(*dc, dc->st.brush), code);
    return TRUE;
}
