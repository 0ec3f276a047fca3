// PNG files of surfaces, for screenshots and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"

namespace qel {

// 8-bit RGB; answers false on any error.
bool WritePng(const Surface& s, const std::string& path);
// 0xAARRGGBB pixels, rows top first, as 8-bit RGBA.
bool WritePngArgb(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
// Any PNG libpng reads, converted to 0x00RRGGBB (alpha dropped).
bool ReadPng(const std::string& path, Surface* out);
// The same as 0xAARRGGBB pixels, rows top first, a picture whose sides pass
// maxSide refused; false on any error (libpng prints nothing).
bool ReadPngArgb(const std::string& path, int maxSide, int* width, int* height, std::vector<std::uint32_t>* pixels);

}  // namespace qel
