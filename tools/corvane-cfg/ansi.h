// Menu texts are single-byte Windows (code page 1252) text; the JSON form
// is UTF-8. The five bytes that code page leaves undefined map to the C1
// control characters of the same value, so every byte string survives a
// round trip.
#pragma once

#include <string>

namespace cfgtool {

std::string AnsiToUtf8(const std::string& ansi);
// false when the text holds a character the code page cannot store, or is
// not valid UTF-8.
bool Utf8ToAnsi(const std::string& utf8, std::string& ansi);

std::string HexOf(const std::string& bytes);
bool BytesOfHex(const std::string& hex, std::string& bytes);

}  // namespace cfgtool
