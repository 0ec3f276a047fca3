// Code page 437, the PC's own characters, on a host terminal: each byte as
// its Unicode character (the frames, the blocks, the arrows) or, where the
// terminal takes ASCII only, as the nearest ASCII character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::console {

// The Unicode character of a byte; 0 and 0xFF show as a blank.
char32_t Cp437ToUnicode(std::uint8_t ch);
// The nearest ASCII character: letters without their accents, '+' for
// corners and joints, '-' '=' '|' for lines, '#' for blocks, '<' '>' '^'
// 'v' for arrows, '?' for what has none.
char Cp437ToAscii(std::uint8_t ch);
// The byte as the terminal is to show it, UTF-8 or ASCII.
std::string Cp437Glyph(std::uint8_t ch, bool utf8);
// The byte of a Unicode character, for a key typed on a UTF-8 terminal;
// nullopt when code page 437 lacks it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);
// A Unicode character as UTF-8.
std::string Utf8(char32_t c);
// The UTF-8 character that s starts with: how many bytes it takes and its
// character. len 0 when s holds only its beginning (more may come); a
// malformed sequence gives the bytes to pass over and no character.
struct Utf8Char {
    std::size_t len;
    std::optional<char32_t> cp;
};
Utf8Char DecodeUtf8(std::string_view s);

}  // namespace qel::console
