// The JSON form of a menu read from a file, every error with its place.
#pragma once

#include <cstddef>
#include <string>

#include "tools/corvane-cfg/storeio.h"

namespace cfgtool {

// JSON nesting refused beyond this: a menu's folders lie at most 200
// levels deep, three JSON levels to each (items, item, folder), and the
// walks over the JSON recurse.
constexpr int kMaxJsonDepth = 3 * 200 + 16;
// Inputs larger than the JSON form of any menu the store could hold (the
// editor's heap is 16 MB) are refused unread.
constexpr std::size_t kMaxJsonBytes = 256u << 20;

// A place hundreds of levels deep ("menu.items[0].folder.items[0]...")
// shown by its two ends.
std::string ShortPlace(const std::string& place);

// Parses text; false with error "<place>: not valid JSON: ..." (the place
// as the checks name it, "menu.items[2].reserved", and the line and column
// where the parser says them), or "<place>: nested more than ... levels".
bool ParseMenuJson(const std::string& text, Json& out, std::string& error);
// Reads the file (a pipe too) and parses it; errors start with the path.
bool ReadMenuJson(const std::string& path, Json& out, std::string& error);

}  // namespace cfgtool
