// Icons for imported menu items: a desktop entry's Icon found through the
// XDG icon theme lookup, read (PNG through libpng, SVG through librsvg) and
// reduced to the menu's two-colour 32 x 16 form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/corvane-cfg/storeio.h"

namespace cfgtool {

// Where icons are looked for: the base directories ($XDG_DATA_HOME/icons,
// ~/.icons, each $XDG_DATA_DIRS/icons), the themes in order (the desktop's
// current theme from the GTK settings, then hicolor) and the directories of
// unthemed icons (each $XDG_DATA_DIRS/pixmaps).
struct IconSearch {
    std::vector<std::string> baseDirs;
    std::vector<std::string> themes;
    std::vector<std::string> pixmapDirs;
};
IconSearch DefaultIconSearch();

// The file for an Icon value (a name, or an absolute path), the size
// nearest 32 pixels; "" when there is none (only PNG and SVG files count).
std::string FindIconFile(const std::string& icon, const IconSearch& search);

// A picture as straight (not premultiplied) 0xAARRGGBB pixels.
struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
// Reads a PNG or SVG file into a picture that fits maxSide x maxSide.
// false with the reason: not a regular file, too large, unreadable.
bool LoadIconPicture(const std::string& path, int maxSide, Rgba& out, std::string& why);

// The menu's icon form of a picture: {"colour": "#rrggbb", "rows": [16 rows
// of 32 "#"/"."]}, the picture fitted into 32 x 16 with its proportions.
// The colour is the picture's dominant one among the period's sixteen (made
// dark enough to show on the white list), the shape its opaque pixels, less
// the light inner ones where the picture has contrast; nullopt for a
// picture with nothing opaque.
std::optional<Json> TwoColourIcon(const Rgba& picture);

// The icon of a desktop entry's Icon value, or nullopt (the generic icon),
// with why in *why.
std::optional<Json> IconForEntry(const std::string& icon, const IconSearch& search, std::string* why);

}  // namespace cfgtool
