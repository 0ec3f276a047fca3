/*
 * Converts menu texts between code page 1252 and UTF-8, and bytes to and from hex digits. Both
 * text directions rest on kHigh: one indexes it by byte, the other searches it for the code point,
 * and as its 32 entries all differ, the search undoes the lookup. Outside 0x80..0x9F a byte and
 * its code point are the same number. No state is kept between calls.
 */
#include "tools/corvane-cfg/ansi.h"

#include <cstdint>

namespace cfgtool {

namespace {

// 0x80..0x9F of code page 1252; the undefined ones keep their own value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough: the callers pass a byte or an entry of kHigh, all below 0x10000. 0xE9
// gives C3 A9, 0x20AC gives E2 82 AC.
void PutUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
    // Plain ASCII, the usual text, stays as it is.
    std::size_t ascii = 0;
    while (ascii < ansi.size() && static_cast<unsigned char>(ansi[ascii]) < 0x80) ++ascii;
    if (ascii == ansi.size()) return ansi;
    std::string out(ansi, 0, ascii);
    // One byte past the ASCII start grows to three at most, so the loop appends without
    // reallocating.
    out.reserve(ansi.size() + (ansi.size() - ascii) * 2);
    for (std::size_t i = ascii; i < ansi.size(); ++i) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        PutUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
    }
    return out;
}

// On false, ansi still holds what was converted before the bad character, so a caller must clear
// or ignore it.
bool Utf8ToAnsi(const std::string& utf8, std::string& ansi) {
    // Plain ASCII, the usual text, stays as it is.
    std::size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
    ansi.assign(utf8, 0, ascii);
    for (std::size_t i = ascii; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        int extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte; a text that ends sooner is refused
        // before the loop below reads past it.
        if (extra && i + extra >= utf8.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(utf8[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            c = (c << 6) | (n & 0x3F);
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (extra && c < 0x80) return false;  // an overlong form
        // 0x80..0x9F must go through the table: U+0081 stands there under its own value and is
        // stored, U+0080 does not and is refused.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            ansi.push_back(static_cast<char>(c));
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == c) found = k;
        if (found < 0) return false;
        ansi.push_back(static_cast<char>(0x80 + found));
    }
    return true;
}

std::string HexOf(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = kDigits[b >> 4];
        out[2 * i + 1] = kDigits[b & 15];
    }
    return out;
}

// Takes digits of either case. An odd length leaves bytes untouched, but a bad digit leaves the
// pairs decoded before it.
bool BytesOfHex(const std::string& hex, std::string& bytes) {
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2) return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = val(hex[i]), lo = val(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

}  // namespace cfgtool
