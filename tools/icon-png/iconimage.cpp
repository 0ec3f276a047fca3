#include "tools/icon-png/iconimage.h"

#include <algorithm>

namespace iconpng {

namespace {

constexpr int kSide = 32;

bool Bit(const BYTE* mask, int x, int y) { return (mask[y * 4 + x / 8] & (0x80 >> (x % 8))) != 0; }

// The icon's own pixel: alpha and grey level, 0..255.
void Pixel(const IconResource& icon, int x, int y, int* alpha, int* grey) {
    const bool a = Bit(icon.andMask, x, y), b = Bit(icon.xorMask, x, y);
    *alpha = a && !b ? 0 : 255;
    *grey = !a && b ? 255 : 0;
}

}  // namespace

std::vector<std::uint32_t> RenderIcon(const IconResource& icon, int size) {
    std::vector<std::uint32_t> out;
    if (size <= 0) return out;
    out.reserve(static_cast<std::size_t>(size) * size);
    // Each output pixel covers [x0, x1) x [y0, y1) of the icon, in units of
    // 1/size of an icon pixel; colours are averaged with their alpha as
    // weight, so that transparent pixels do not darken the edges.
    for (int oy = 0; oy < size; ++oy)
        for (int ox = 0; ox < size; ++ox) {
            const int x0 = ox * kSide, x1 = (ox + 1) * kSide, y0 = oy * kSide, y1 = (oy + 1) * kSide;
            long sumA = 0, sumGA = 0, area = 0;
            for (int iy = y0 / size; iy * size < y1; ++iy)
                for (int ix = x0 / size; ix * size < x1; ++ix) {
                    const int w = std::min(x1, (ix + 1) * size) - std::max(x0, ix * size);
                    const int h = std::min(y1, (iy + 1) * size) - std::max(y0, iy * size);
                    if (w <= 0 || h <= 0) continue;
                    int a = 0, g = 0;
                    Pixel(icon, ix, iy, &a, &g);
                    sumA += static_cast<long>(a) * w * h;
                    sumGA += static_cast<long>(g) * a * w * h;
                    area += static_cast<long>(w) * h;
                }
            const std::uint32_t alpha = static_cast<std::uint32_t>((sumA + area / 2) / area);
            const std::uint32_t grey = sumA ? static_cast<std::uint32_t>((sumGA + sumA / 2) / sumA) : 0;
            out.push_back(alpha << 24 | grey << 16 | grey << 8 | grey);
        }
    return out;
}

}  // namespace iconpng
