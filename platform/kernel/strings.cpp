// ANSI string routines and wsprintf.
#include "platform/kernel/strings.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr int kFormatLimit = 1024;  // wsprintf never writes more, zero included

bool IsSingleChar(const void* p) { return reinterpret_cast<std::uintptr_t>(p) < 0x10000; }

unsigned char Upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
        case 0x9A: return 0x8A;
        case 0x9C: return 0x8C;
        case 0x9E: return 0x8E;
        case 0xFF: return 0x9F;
        default: return c;
    }
}

unsigned char Lower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

bool Alpha(unsigned char c) {
    return Upper(c) != Lower(c) || c == 0xDF || c == 0x83 || c == 0xAA || c == 0xBA || c == 0xB5;
}

struct Out {
    char* buf;
    int len = 0;
    void Put(char c) {
        if (len < kFormatLimit - 1) buf[len++] = c;
    }
    void Put(const char* s, int n) {
        for (int i = 0; i < n; ++i) Put(s[i]);
    }
    void Pad(char c, int n) {
        for (int i = 0; i < n; ++i) Put(c);
    }
};

}  // namespace

int lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    std::memmove(dst, src ? src : "", lstrlen(src) + 1);
    return dst;
}

LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int n) {
    if (!dst || n <= 0) return dst;
    int len = std::min(lstrlen(src), n - 1);
    if (len > 0) std::memmove(dst, src, len);
    dst[len] = '\0';
    return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    std::memmove(dst + std::strlen(dst), src ? src : "", lstrlen(src) + 1);
    return dst;
}

int lstrcmp(LPCSTR a, LPCSTR b) {
    auto pa = reinterpret_cast<const unsigned char*>(a ? a : "");
    auto pb = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*pa && *pa == *pb) ++pa, ++pb;
    return (*pa > *pb) - (*pa < *pb);
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
    auto pa = reinterpret_cast<const unsigned char*>(a ? a : "");
    auto pb = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*pa && Lower(*pa) == Lower(*pb)) ++pa, ++pb;
    unsigned char x = Lower(*pa), y = Lower(*pb);
    return (x > y) - (x < y);
}

int wvsprintf(LPSTR lpOut, LPCSTR lpFmt, va_list args) {
    if (!lpOut) return 0;
    Out out{lpOut};
    const char* f = lpFmt ? lpFmt : "";
    while (*f) {
        if (*f != '%') {
            out.Put(*f++);
            continue;
        }
        const char* start = f++;
        bool left = false, zero = false, alt = false;
        for (;; ++f) {
            if (*f == '-') left = true;
            else if (*f == '0') zero = true;
            else if (*f == '#') alt = true;
            else break;
        }
        int width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        int prec = -1;
        if (*f == '.') {
            ++f;
            prec = 0;
            while (*f >= '0' && *f <= '9') prec = prec * 10 + (*f++ - '0');
        }
        bool isLong = false;
        if (*f == 'l' || *f == 'L') isLong = true, ++f;
        else if (*f == 'h') ++f;
        char type = *f;
        if (type == '\0') {  // a lone '%' at the end is printed as it stands
            out.Put(start, static_cast<int>(f - start));
            break;
        }
        ++f;
        std::string body;
        std::string prefix;
        switch (type) {
            case 'c': {
                char c = static_cast<char>(va_arg(args, int));
                body.assign(1, c);
                zero = false;
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                std::size_t n = std::strlen(s);
                if (prec >= 0 && static_cast<std::size_t>(prec) < n) n = static_cast<std::size_t>(prec);
                body.assign(s, n);
                zero = false;
                break;
            }
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X': {
                std::uint32_t mag;
                bool neg = false;
                if (type == 'd' || type == 'i') {
                    std::int32_t v = isLong ? va_arg(args, std::int32_t)
                                            : static_cast<std::int16_t>(va_arg(args, int));
                    neg = v < 0;
                    mag = neg ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
                } else {
                    mag = isLong ? va_arg(args, std::uint32_t)
                                 : static_cast<std::uint16_t>(va_arg(args, unsigned));
                }
                unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
                const char* digits = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                char tmp[16];
                int n = 0;
                do {
                    tmp[n++] = digits[mag % base];
                    mag /= base;
                } while (mag);
                if (prec == 0 && n == 1 && tmp[0] == '0') n = 0;
                while (n < prec) tmp[n++] = '0';
                for (int i = n - 1; i >= 0; --i) body += tmp[i];
                if (neg) prefix = "-";
                if (alt && base == 16) prefix = type == 'X' ? "0X" : "0x";
                if (prec >= 0) zero = false;
                break;
            }
            default:  // "%%" and unknown types print the character
                body.assign(1, type);
                zero = false;
                break;
        }
        int pad = width - static_cast<int>(prefix.size() + body.size());
        if (left) {
            out.Put(prefix.data(), static_cast<int>(prefix.size()));
            out.Put(body.data(), static_cast<int>(body.size()));
            out.Pad(' ', pad);
        } else if (zero) {
            out.Put(prefix.data(), static_cast<int>(prefix.size()));
            out.Pad('0', pad);
            out.Put(body.data(), static_cast<int>(body.size()));
        } else {
            out.Pad(' ', pad);
            out.Put(prefix.data(), static_cast<int>(prefix.size()));
            out.Put(body.data(), static_cast<int>(body.size()));
        }
    }
    lpOut[out.len] = '\0';
    return out.len;
}

int wsprintf(LPSTR lpOut, LPCSTR lpFmt, ...) {
    va_list args;
    va_start(args, lpFmt);
    int n = wvsprintf(lpOut, lpFmt, args);
    va_end(args);
    return n;
}

LPSTR AnsiUpper(LPSTR s) {
    if (IsSingleChar(s)) {
        auto c = static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(s));
        return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(Upper(c)));
    }
    for (char* p = s; *p; ++p) *p = static_cast<char>(Upper(static_cast<unsigned char>(*p)));
    return s;
}

LPSTR AnsiLower(LPSTR s) {
    if (IsSingleChar(s)) {
        auto c = static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(s));
        return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(Lower(c)));
    }
    for (char* p = s; *p; ++p) *p = static_cast<char>(Lower(static_cast<unsigned char>(*p)));
    return s;
}

WORD AnsiUpperBuff(LPSTR s, WORD len) {
    if (!s) return 0;
    for (WORD i = 0; i < len; ++i) s[i] = static_cast<char>(Upper(static_cast<unsigned char>(s[i])));
    return len;
}

WORD AnsiLowerBuff(LPSTR s, WORD len) {
    if (!s) return 0;
    for (WORD i = 0; i < len; ++i) s[i] = static_cast<char>(Lower(static_cast<unsigned char>(s[i])));
    return len;
}

LPSTR AnsiNext(LPCSTR s) {
    if (!s) return nullptr;
    return const_cast<LPSTR>(*s ? s + 1 : s);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR s) {
    if (!s || s <= start) return const_cast<LPSTR>(start);
    return const_cast<LPSTR>(s - 1);
}

BOOL AnsiToOem(LPCSTR src, LPSTR dst) {
    if (!src || !dst) return FALSE;
    if (src != dst) std::memmove(dst, src, std::strlen(src) + 1);
    return TRUE;
}

BOOL OemToAnsi(LPCSTR src, LPSTR dst) { return AnsiToOem(src, dst); }

BOOL IsCharAlpha(char c) { return Alpha(static_cast<unsigned char>(c)); }
BOOL IsCharAlphaNumeric(char c) { return IsCharAlpha(c) || (c >= '0' && c <= '9'); }
BOOL IsCharUpper(char c) {
    auto u = static_cast<unsigned char>(c);
    return Lower(u) != u;
}
BOOL IsCharLower(char c) {
    auto u = static_cast<unsigned char>(c);
    return Alpha(u) && !IsCharUpper(c);
}

namespace qel::ansi {
char ToUpper(char c) { return static_cast<char>(Upper(static_cast<unsigned char>(c))); }
char ToLower(char c) { return static_cast<char>(Lower(static_cast<unsigned char>(c))); }
}  // namespace qel::ansi
