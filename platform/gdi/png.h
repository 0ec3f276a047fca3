// PNG files of surfaces, for screenshots and tests.
#pragma once

#include <string>

#include "platform/gdi/surface.h"

namespace qel {

// 8-bit RGB; answers false on any error.
bool WritePng(const Surface& s, const std::string& path);
// Any PNG libpng reads, converted to 0x00RRGGBB (alpha dropped).
bool ReadPng(const std::string& path, Surface* out);

}  // namespace qel
