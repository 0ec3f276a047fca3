// A program's 32 x 32 icon resource (AND and XOR masks) as a picture with
// alpha for the desktop's icon theme, at any size.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/user/cursor.h"

namespace iconpng {

// 0xAARRGGBB pixels, rows top first, size x size. A pixel of the icon is
// transparent where the AND mask is set and the XOR mask clear; black or
// white (its XOR bit) where the AND mask is clear; where both are set it
// inverts the screen and shows black, as on the usual light background.
// Each pixel of the result averages the part of the icon it covers.
std::vector<std::uint32_t> RenderIcon(const IconResource& icon, int size);

}  // namespace iconpng
