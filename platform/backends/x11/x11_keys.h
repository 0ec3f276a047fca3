// Translations the X11 backend needs that do not touch the display: key
// symbols to virtual keys, and text between UTF-8 and code page 1252.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace qel::x11 {

// The virtual key of an X key symbol; 0 when it has none. Letters map
// without case ('a' and 'A' are both 'A').
WORD KeysymToVk(std::uint32_t keysym);
// The key symbols that make a virtual key (for asking the keyboard's state).
std::vector<std::uint32_t> VkToKeysyms(WORD vk);

// A Unicode code point in code page 1252; 0 when the page lacks it.
std::uint8_t UnicodeToCp1252(std::uint32_t cp);
std::uint32_t Cp1252ToUnicode(std::uint8_t c);
// Whole strings. Characters the page lacks are dropped; bad UTF-8 bytes too.
std::string Utf8ToCp1252(const std::string& s);
std::string Cp1252ToUtf8(const std::string& s);
// The one character of a short UTF-8 text (what a key typed); 0 when the
// text is empty, holds more than one character or one outside the page.
std::uint8_t SingleCharCp1252(const std::string& utf8);

// The _NET_WM_MOVERESIZE direction for a frame hit code; -1 for none.
int MoveResizeDirection(int hitCode);

// The default pixel scale for a screen this many lines high: the largest
// whole factor that keeps the logical screen at least 480 lines high.
int DefaultScale(int screenHeight);
// The scale from a setting ("2"), or 0 when the text is no valid scale.
int ParseScale(const char* text);

}  // namespace qel::x11
