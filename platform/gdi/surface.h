// A pixel surface: what a top-level window, the screen overlay and a memory
// bitmap draw into. Internal to the platform; programs see only HDCs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace qel {

// Pixels are 0x00RRGGBB, rows top to bottom, no padding.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // Rectangles drawn since the backend last presented this surface, in
    // surface pixels. Drawing code appends; the window manager presents and clears.
    std::vector<RECT> dirty;

    void Resize(int w, int h, std::uint32_t fill = 0) {
        width = w < 0 ? 0 : w;
        height = h < 0 ? 0 : h;
        pixels.assign(static_cast<std::size_t>(width) * height, fill);
        dirty.clear();
        MarkDirty(RECT{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)});
    }
    // A surface of w x h pixels all `fill`, with no memory for them until
    // drawing needs them (EnsurePixels): the screen DC is often only
    // measured with.
    void SetBlank(int w, int h, std::uint32_t fill) {
        width = w < 0 ? 0 : w;
        height = h < 0 ? 0 : h;
        std::vector<std::uint32_t>().swap(pixels);
        blankFill = fill;
        dirty.clear();
    }
    void EnsurePixels() {
        const std::size_t n = static_cast<std::size_t>(width) * height;
        if (pixels.size() != n) pixels.assign(n, blankFill);
    }
    std::uint32_t blankFill = 0;
    // Drawing shows even where it leaves a pixel as it was: the screen
    // overlay covers the windows only where something was drawn. Elsewhere
    // only changed pixels need presenting.
    bool coverage = false;
    std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width;
    }
    void MarkDirty(const RECT& r) {
        if (r.right > r.left && r.bottom > r.top) dirty.push_back(r);
    }
};

}  // namespace qel
