/*
 * Converts between code page 437 bytes, Unicode and UTF-8, with an ASCII fallback for output.
 * Towards the terminal, a byte is looked up in one of two parallel pairs of tables, and Cp437Glyph
 * picks the Unicode or the ASCII side. For input, DecodeUtf8 takes one character off the front of
 * a buffer and UnicodeToCp437 searches the upper table for its byte. Nothing here keeps state
 * between calls.
 */
#include "platform/console/cp437.h"

namespace qel::console {
namespace {

// 0x00..0x1F and 0x7F..0xFF; 0x20..0x7E are ASCII.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// Indexed by byte minus 0x7F, so 0x80 is entry 1 and 0xFF is entry 128.
constexpr char16_t kHigh[129] = {
    0x2302,  // 7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,
};
constexpr char kLowAscii[] = " ***************><|!PS-|^v><L-^v";
constexpr char kHighAscii[] =
    "^"                 // 7F
    "CueaaaaceeeiiiAA"  // 80
    "EaAooouuyOUcLYPf"  // 90
    "aiounNao?--?" "?!<>"  // A0
    "###|++++++|+++++"  // B0
    "++++-++++++++=++"  // C0  (C4 single, CD double)
    "+++++++++++#####"  // D0
    "aBGpSsutFTOd8oen"  // E0
    "=+><()/~o..vn2# ";  // F0
// The subtracted 1 is the terminating NUL of each string.
static_assert(sizeof kLowAscii - 1 == 32 && sizeof kHighAscii - 1 == 129);

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t ch) {
    if (ch < 0x20) return kLow[ch];
    if (ch < 0x7F) return ch;
    return kHigh[ch - 0x7F];
}

char Cp437ToAscii(std::uint8_t ch) {
    if (ch < 0x20) return kLowAscii[ch];
    if (ch < 0x7F) return static_cast<char>(ch);
    return kHighAscii[ch - 0x7F];
}

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Six bits go in each continuation byte: 0x2588 becomes E2 96 88.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// A len of 0 means wait for more bytes, so a caller must not loop on it without adding input.
Utf8Char DecodeUtf8(std::string_view s) {
    if (s.empty()) return {0, std::nullopt};
    const auto c = static_cast<std::uint8_t>(s[0]);
    if (c < 0x80) return {1, c};
    // The lead byte tells the length; a stray continuation byte is none.
    const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 1) return {1, std::nullopt};
    // Keeps the payload bits of the lead byte: C3 A9 starts with 3, then (3 << 6) | 0x29 gives
    // 0xE9.
    char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= s.size()) return {0, std::nullopt};
        const auto b = static_cast<std::uint8_t>(s[i]);
        // Passes over only the bytes before the bad one, which may start a character itself: E2 41
        // gives len 1, and the next call reads 41 as A.
        if ((b & 0xC0) != 0x80) return {i, std::nullopt};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {len, cp};
}

std::string Cp437Glyph(std::uint8_t ch, bool utf8) {
    return utf8 ? Utf8(Cp437ToUnicode(ch)) : std::string(1, Cp437ToAscii(ch));
}

// Control codes and the pictures of bytes below 0x20 give nullopt, since kLow is not searched. The
// loop stops at 0xFE because the entry of 0xFF is a blank, already answered as 0x20. For example
// 0xE9 is found at entry 3, byte 0x82.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
    for (int b = 0x7F; b <= 0xFE; ++b)
        if (kHigh[b - 0x7F] == c) return static_cast<std::uint8_t>(b);
    return std::nullopt;
}

}  // namespace qel::console
