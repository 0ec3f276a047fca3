// Small fixtures for the drawing tests: a window-like surface with a DC.
#pragma once

#include <gtest/gtest.h>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"

#include <ostream>

// Supplies what the drawing tests share: comparing and printing of RECT for the test macros, and
// two owners of device contexts. Canvas draws on a surface whose pixels can be read directly,
// while MemDC wraps a bitmap. Both release their DC on destruction, so a failed assertion that
// leaves a test early still cleans up.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
    return o << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace gditest {

// The fields are 16 bits wide, so values must fit -32768 to 32767.
inline RECT R(int l, int t, int r, int b) {
    return RECT{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
                static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)};
}

struct Canvas {
    qel::Surface s;
    HDC dc = 0;
    Canvas(int w, int h, std::uint32_t fill = 0xFFFFFF, POINT origin = {0, 0}) {
        s.Resize(w, h, fill);
        s.dirty.clear();
        // The DC is given the address of s, which is why copying is deleted.
        dc = qel::gdi::CreateSurfaceDC(&s, origin, qel::RectRegion(R(0, 0, w, h)));
    }
    ~Canvas() { qel::gdi::DeleteSurfaceDC(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    std::uint32_t At(int x, int y) const { return s.Row(y)[x]; }
    // Bounds of pixels that differ from `bg`.
    RECT Ink(std::uint32_t bg = 0xFFFFFF) const {
        // Starts inside out, so a blank canvas ends with r at 0 and yields the zero rectangle.
        // Right and bottom are exclusive: one pixel at (3,4) gives (3,4,4,5).
        int l = s.width, t = s.height, r = 0, b = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (At(x, y) != bg) {
                    l = std::min(l, x); t = std::min(t, y);
                    r = std::max(r, x + 1); b = std::max(b, y + 1);
                }
        return r > l ? R(l, t, r, b) : R(0, 0, 0, 0);
    }
};

// A memory DC with its own bitmap, restored and freed at the end.
struct MemDC {
    HDC dc = 0;
    HBITMAP bm = 0;
    HGDIOBJ old = 0;
    explicit MemDC(HBITMAP b) : dc(CreateCompatibleDC(0)), bm(b) { old = SelectObject(dc, bm); }
    ~MemDC() {
        // The bitmap must leave the DC before it can be deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
    MemDC(const MemDC&) = delete;
    MemDC& operator=(const MemDC&) = delete;
    std::uint32_t At(int x, int y) const { return qel::gdi::SurfaceOfBitmap(bm)->Row(y)[x]; }
};

}  // namespace gditest
