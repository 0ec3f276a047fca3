// Block transfers: BitBlt, StretchBlt and PatBlt with all 256 ternary raster
// operations and the monochrome/colour conversion rules.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"

namespace qel::gdi {
namespace {

// Source pixels of one transfer, in the source's domain, with a way to turn
// them into destination values.
struct SourceBuf {
    int left = 0, top = 0, w = 0, h = 0;  // source surface pixels
    std::vector<std::uint32_t> v;
    std::vector<std::uint8_t> valid;
};

SourceBuf ReadSource(const Target& src, RECT r) {
    SourceBuf b;
    b.left = r.left;
    b.top = r.top;
    b.w = r.right - r.left;
    b.h = r.bottom - r.top;
    b.v.assign(static_cast<std::size_t>(b.w) * b.h, 0);
    b.valid.assign(static_cast<std::size_t>(b.w) * b.h, 0);
    for (int y = 0; y < b.h; ++y) {
        int sy = r.top + y;
        if (sy < 0 || sy >= src.surf->height) continue;
        const std::uint32_t* row = src.surf->Row(sy);
        for (int x = 0; x < b.w; ++x) {
            int sx = r.left + x;
            if (sx < 0 || sx >= src.surf->width) continue;
            std::size_t i = static_cast<std::size_t>(y) * b.w + x;
            b.v[i] = Encode(src.domain, row[sx]);
            b.valid[i] = 1;
        }
    }
    return b;
}

struct Converter {
    Domain from, to;
    std::uint32_t monoFg = 0, monoBg = 0;  // monochrome to colour
    std::uint32_t srcBk = 0;              // colour to monochrome
    std::uint32_t operator()(std::uint32_t s) const {
        if (from == to) return s;
        if (from == Domain::Mono) return s ? monoBg : monoFg;
        if (to == Domain::Mono) return s == srcBk ? 0xFFFFFFu : 0u;
        // Between colour domains.
        return Encode(to, Decode(from, s));
    }
};

Converter MakeConverter(DCObj& dst, Domain dd, DCObj& src, Domain sd) {
    Converter c{sd, dd};
    c.monoFg = ColorValue(dd, dst.st.textColor);
    c.monoBg = ColorValue(dd, dst.st.bkColor);
    c.srcBk = ColorValue(sd, src.st.bkColor);
    return c;
}

template <class Op>
void Combine(Target& t, const RECT& r, const RealBrush& brush, Op op, bool needDest,
             const std::vector<int>& colMap, const std::vector<int>& rowMap, int destLeft,
             int destTop, const std::vector<std::uint32_t>& sv,
             const std::vector<std::uint8_t>& valid, int bw) {
    for (int y = r.top; y < r.bottom; ++y) {
        int sy = rowMap[static_cast<std::size_t>(y - destTop)];
        std::uint32_t* row = t.surf->Row(y);
        for (int x = r.left; x < r.right; ++x) {
            int sx = colMap[static_cast<std::size_t>(x - destLeft)];
            std::size_t i = static_cast<std::size_t>(sy) * bw + sx;
            if (!valid[i]) continue;
            std::uint32_t d = needDest ? Encode(t.domain, row[x]) : 0;
            std::uint32_t p = brush.null ? 0 : brush.At(x, y);
            row[x] = Decode(t.domain, op(p, sv[i], d));
        }
    }
}

// The general transfer. Extents may be negative (mirroring); a BitBlt is the
// case of equal extents.
BOOL Transfer(HDC hdcDest, int x, int y, int dw, int dh, HDC hdcSrc, int xs, int ys, int sw,
              int sh, DWORD rop, bool stretch) {
    DCObj* dst = DCOf(hdcDest);
    if (!dst) return FALSE;
    const std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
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
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRUE;
    Target dt = TargetOf(*dst);
    Target st = TargetOf(*src);
    if (!dt.surf || !st.surf) return FALSE;

    // Destination and source rectangles in surface pixels, and whether the
    // image is mirrored on each axis.
    POINT d0 = ToDevice(dst->st, x, y);
    POINT s0 = ToDevice(src->st, xs, ys);
    const int adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
    const int dLeft = (dw > 0 ? d0.x : d0.x + dw + 1) + dt.origin.x;
    const int dTop = (dh > 0 ? d0.y : d0.y + dh + 1) + dt.origin.y;
    const int sLeft = (sw > 0 ? s0.x : s0.x + sw + 1) + st.origin.x;
    const int sTop = (sh > 0 ? s0.y : s0.y + sh + 1) + st.origin.y;
    const bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);

    SourceBuf sb = ReadSource(st, RECT{static_cast<std::int16_t>(sLeft),
                                       static_cast<std::int16_t>(sTop),
                                       static_cast<std::int16_t>(sLeft + asw),
                                       static_cast<std::int16_t>(sTop + ash)});

    // Shrinking with BLACKONWHITE / WHITEONBLACK merges the dropped pixels
    // into the kept ones, in the source's own format.
    const int mode = dst->st.stretchMode;
    std::vector<int> colMap(static_cast<std::size_t>(adw)), rowMap(static_cast<std::size_t>(adh));
    std::vector<std::uint32_t> sv;
    std::vector<std::uint8_t> valid;
    int bw = 0;
    if (!stretch || (asw == adw && ash == adh)) {
        for (int i = 0; i < adw; ++i) colMap[static_cast<std::size_t>(i)] = mirrorX ? adw - 1 - i : i;
        for (int i = 0; i < adh; ++i) rowMap[static_cast<std::size_t>(i)] = mirrorY ? adh - 1 - i : i;
        sv = std::move(sb.v);
        valid = std::move(sb.valid);
        bw = sb.w;
    } else {
        // One merged source value per destination pixel.
        auto range = [](int j, int n, int sn, bool mirror, int* lo, int* hi) {
            int jj = mirror ? n - 1 - j : j;
            *lo = static_cast<int>(static_cast<long>(jj) * sn / n);
            *hi = static_cast<int>(static_cast<long>(jj + 1) * sn / n);
            if (*hi <= *lo) *hi = *lo + 1;
        };
        const bool merge = mode == BLACKONWHITE || mode == WHITEONBLACK;
        const bool andMerge = mode == BLACKONWHITE;
        bw = adw;
        sv.assign(static_cast<std::size_t>(adw) * adh, 0);
        valid.assign(static_cast<std::size_t>(adw) * adh, 0);
        for (int j = 0; j < adh; ++j) {
            int ylo, yhi;
            range(j, adh, ash, mirrorY, &ylo, &yhi);
            if (!merge) yhi = ylo + 1;
            for (int i = 0; i < adw; ++i) {
                int xlo, xhi;
                range(i, adw, asw, mirrorX, &xlo, &xhi);
                if (!merge) xhi = xlo + 1;
                bool any = false;
                std::uint32_t acc = 0;
                for (int yy = ylo; yy < yhi; ++yy)
                    for (int xx = xlo; xx < xhi; ++xx) {
                        std::size_t k = static_cast<std::size_t>(yy) * sb.w + xx;
                        if (!sb.valid[k]) continue;
                        acc = !any ? sb.v[k] : andMerge ? (acc & sb.v[k]) : (acc | sb.v[k]);
                        any = true;
                    }
                std::size_t o = static_cast<std::size_t>(j) * adw + i;
                sv[o] = acc;
                valid[o] = any ? 1 : 0;
            }
        }
        for (int i = 0; i < adw; ++i) colMap[static_cast<std::size_t>(i)] = i;
        for (int i = 0; i < adh; ++i) rowMap[static_cast<std::size_t>(i)] = i;
    }

    // Into destination values.
    Converter conv = MakeConverter(*dst, dt.domain, *src, st.domain);
    if (conv.from != conv.to)
        for (auto& v : sv) v = conv(v);

    RealBrush brush;
    if (RopUsesPattern(code)) {
        brush = RealizeBrush(*dst, dst->st.brush);
        if (brush.null) return TRUE;
    }
    const bool needDest = RopUsesDest(code);
    const std::uint32_t mask = DomainMask(dt.domain);
    RECT area{static_cast<std::int16_t>(dLeft), static_cast<std::int16_t>(dTop),
              static_cast<std::int16_t>(dLeft + adw), static_cast<std::int16_t>(dTop + adh)};
    for (const RECT& c : dt.clip->Rects()) {
        RECT r;
        if (!RectIntersect(c, area, &r)) continue;
        AddDirty(dt, r);
        auto run = [&](auto op) {
            Combine(dt, r, brush, op, needDest, colMap, rowMap, dLeft, dTop, sv, valid, bw);
        };
        switch (code) {
        case 0xCC: run([](std::uint32_t, std::uint32_t s, std::uint32_t) { return s; }); break;
        case 0x33: run([mask](std::uint32_t, std::uint32_t s, std::uint32_t) { return ~s & mask; }); break;
        case 0x88: run([](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s & d; }); break;
        case 0xEE: run([](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s | d; }); break;
        case 0x66: run([](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s ^ d; }); break;
        case 0xCA:
            run([](std::uint32_t p, std::uint32_t s, std::uint32_t d) { return (p & s) | (~p & d); });
            break;
        default:
            run([code, mask](std::uint32_t p, std::uint32_t s, std::uint32_t d) {
                return Rop3(code, p, s, d) & mask;
            });
        }
    }
    return TRUE;
}

}  // namespace
}  // namespace qel::gdi

using namespace qel;
using namespace qel::gdi;

BOOL BitBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc,
            DWORD dwRop) {
    if (nWidth < 0 || nHeight < 0) {
        // A BitBlt with negative extents copies the same rectangle, unmirrored.
        if (nWidth < 0) { x += nWidth; xSrc += nWidth; nWidth = -nWidth; }
        if (nHeight < 0) { y += nHeight; ySrc += nHeight; nHeight = -nHeight; }
    }
    return Transfer(hdcDest, x, y, nWidth, nHeight, hdcSrc, xSrc, ySrc, nWidth, nHeight, dwRop,
                    false);
}

BOOL StretchBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc,
                int ySrc, int nSrcWidth, int nSrcHeight, DWORD dwRop) {
    return Transfer(hdcDest, x, y, nWidth, nHeight, hdcSrc, xSrc, ySrc, nSrcWidth, nSrcHeight,
                    dwRop, true);
}

BOOL PatBlt(HDC hdc, int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return FALSE;
    const std::uint8_t code = static_cast<std::uint8_t>((dwRop >> 16) & 0xFF);
    if (RopUsesSource(code)) return FALSE;
    PatFill(*dc, ToDeviceRect(dc->st, x, y, x + nWidth, y + nHeight),
            RealizeBrush(*dc, dc->st.brush), code);
    return TRUE;
}
