// Bitmaps: creation, their bits in the classic padded layouts, and
// bitmap resources written as XBM text.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/resource.h"

namespace qel::gdi {
namespace {

// The pixel loops below rely on this list: they test for four planes first, then for 1, 4 and 8
// bits, and take whatever is left as 24 or 32.
bool FormatSupported(int planes, int bpp) {
    if (planes == 1) return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32;
    return planes == 4 && bpp == 1;
}

// Rows are padded to 16 bits: 17 pixels of 1 bit take 4 bytes, 10 pixels of 4 bits take 6.
int WidthBytes(int w, int bpp) { return ((w * bpp + 15) / 16) * 2; }

// For 640x480 in four planes of 1 bit: 80 * 4 * 480 = 153600 bytes.
long BitsSize(const BitmapObj& bm) {
    return static_cast<long>(WidthBytes(bm.surf.width, bm.bitsPixel)) * bm.planes * bm.surf.height;
}

// The surface holds one 32-bit pixel per dot whatever the format; planes and bitsPixel only decide
// how SetBitmapBits and GetBitmapBits lay the bits out.
HBITMAP MakeBitmap(int w, int h, int planes, int bpp) {
    if (w < 0 || h < 0) return 0;
    // An empty size becomes one monochrome dot. This comes before the format check, so it succeeds
    // even with a format that would be refused.
    if (w == 0 || h == 0) { w = h = 1; planes = bpp = 1; }
    if (!FormatSupported(planes, bpp)) return 0;
    // At most 16M dots, so 4096x4096 just passes; multiplied as long long because the product of
    // two ints could overflow.
    if (static_cast<long long>(w) * h > 16LL * 1024 * 1024) return 0;
    auto bm = std::make_unique<BitmapObj>();
    bm->planes = planes;
    bm->bitsPixel = bpp;
    bm->surf.Resize(w, h, 0);
    bm->surf.dirty.clear();
    return AddObject(std::move(bm));
}

}  // namespace
}  // namespace qel::gdi

using namespace qel;
using namespace qel::gdi;

// lpBits, when given, must hold the whole bitmap in padded rows, as the count passed on is the
// full BitsSize: 8 bytes for 17x2 monochrome.
HBITMAP CreateBitmap(int nWidth, int nHeight, BYTE nPlanes, BYTE nBitCount, const void* lpBits) {
    HBITMAP h = MakeBitmap(nWidth, nHeight, nPlanes, nBitCount);
    if (h && lpBits) {
        BitmapObj* bm = BitmapOf(h);
        SetBitmapBits(h, static_cast<DWORD>(BitsSize(*bm)), lpBits);
    }
    return h;
}

// The row length is worked out afresh from width and depth; bmWidthBytes is not consulted.
HBITMAP CreateBitmapIndirect(const BITMAP* b) {
    if (!b) return 0;
    return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

// A handle that gives no DC is not an error: the bitmap then gets the display's format, 24 bits or
// four planes.
HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight) {
    DCObj* dc = DCOf(hdc);
    if (dc && DomainOfDC(*dc) == Domain::Mono) return MakeBitmap(nWidth, nHeight, 1, 1);
    return DisplayTrueColor() ? MakeBitmap(nWidth, nHeight, 1, 24) : MakeBitmap(nWidth, nHeight, 4, 1);
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int nWidth, int nHeight) {
    return CreateCompatibleBitmap(hdc, nWidth, nHeight);
}

// Turns packed or planar rows into 0xRRGGBB pixels, starting at the top row, and answers the bytes
// used. Stock bitmaps are left alone.
LONG SetBitmapBits(HBITMAP hBitmap, DWORD dwCount, const void* lpBits) {
    BitmapObj* bm = BitmapOf(hBitmap);
    if (!bm || !lpBits || bm->stock) return 0;
    const auto* in = static_cast<const BYTE*>(lpBits);
    const int w = bm->surf.width, bpp = bm->bitsPixel;
    const long wb = WidthBytes(w, bpp);
    const long rowBytes = wb * bm->planes;
    const long count = std::min<long>(static_cast<long>(dwCount), BitsSize(*bm));
    // Only whole rows are taken: with 4 bytes a row, a count of 10 sets two rows and the answer is
    // 8.
    const int rows = static_cast<int>(count / rowBytes);
    for (int y = 0; y < rows; ++y) {
        const BYTE* r = in + y * rowBytes;
        std::uint32_t* out = bm->surf.Row(y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t px = 0;
            if (bm->planes == 4) {
                // The four planes of a row follow each other, wb bytes apart, and plane p gives
                // bit p of the colour index. Pixel 9 is mask 0x40 of byte 1; set in planes 0 and
                // 2, it gives index 5.
                int idx = 0;
                for (int p = 0; p < 4; ++p)
                    if (r[p * wb + x / 8] & (0x80 >> (x % 8))) idx |= 1 << p;
                px = kVgaPalette[static_cast<std::size_t>(idx)];
            } else if (bpp == 1) {
                px = (r[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFu : 0u;
            } else if (bpp == 4) {
                // The left pixel of each pair is in the high half of the byte.
                int idx = (x & 1) ? (r[x / 2] & 15) : (r[x / 2] >> 4);
                px = kVgaPalette[static_cast<std::size_t>(idx)];
            } else if (bpp == 8) {
                // Only the low four bits count, so 0x1F and 0x0F give the same colour and
                // GetBitmapBits cannot give the high bits back.
                px = kVgaPalette[r[x] & 15];
            } else {
                // Bytes lie in the order blue, green, red; the fourth byte of a 32-bit pixel is
                // skipped.
                const BYTE* q = r + x * (bpp / 8);
                px = (static_cast<std::uint32_t>(q[2]) << 16) | (static_cast<std::uint32_t>(q[1]) << 8) | q[0];
            }
            out[x] = px;
        }
    }
    return rows * rowBytes;
}

// The reverse of SetBitmapBits, except that it may stop in the middle of a row. A null buffer asks
// for the full size in bytes.
LONG GetBitmapBits(HBITMAP hBitmap, LONG lCount, void* lpBits) {
    BitmapObj* bm = BitmapOf(hBitmap);
    if (!bm || lCount < 0) return 0;
    const long total = BitsSize(*bm);
    if (!lpBits) return total;
    const int w = bm->surf.width, h = bm->surf.height, bpp = bm->bitsPixel;
    const long wb = WidthBytes(w, bpp);
    const long rowBytes = wb * bm->planes;
    const long count = std::min<long>(lCount, total);
    std::vector<BYTE> row(static_cast<std::size_t>(rowBytes));
    auto* out = static_cast<BYTE*>(lpBits);
    long done = 0;
    for (int y = 0; y < h && done < count; ++y) {
        // The loops below set bits with |=, so each row has to start at zero; padding and the
        // fourth byte of 32-bit pixels stay zero this way.
        std::fill(row.begin(), row.end(), 0);
        const std::uint32_t* in = bm->surf.Row(y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t px = in[x] & 0xFFFFFF;
            if (bm->planes == 4) {
                int idx = VgaIndexOfPixel(px);
                for (int p = 0; p < 4; ++p)
                    if (idx & (1 << p)) row[static_cast<std::size_t>(p * wb + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
            } else if (bpp == 1) {
                // Only pure white gives a 1; any other colour, however light, reads back as 0.
                if (px == 0xFFFFFF) row[static_cast<std::size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
            } else if (bpp == 4) {
                int idx = VgaIndexOfPixel(px);
                row[static_cast<std::size_t>(x / 2)] |= static_cast<BYTE>((x & 1) ? idx : idx << 4);
            } else if (bpp == 8) {
                row[static_cast<std::size_t>(x)] = static_cast<BYTE>(VgaIndexOfPixel(px));
            } else {
                BYTE* q = row.data() + x * (bpp / 8);
                q[0] = static_cast<BYTE>(px);
                q[1] = static_cast<BYTE>(px >> 8);
                q[2] = static_cast<BYTE>(px >> 16);
            }
        }
        // The last piece may be shorter than a row: 4 bytes a row and a count of 10 copy 4, 4 and
        // 2.
        long n = std::min(rowBytes, count - done);
        std::memcpy(out + done, row.data(), static_cast<std::size_t>(n));
        done += n;
    }
    return done;
}

// Keeps a size for the caller; the pixel functions here do not use it. The old one comes back with
// x in the low word and y in the high word, and 0 also stands for a bad handle.
DWORD SetBitmapDimension(HBITMAP hBitmap, int x, int y) {
    BitmapObj* bm = BitmapOf(hBitmap);
    if (!bm) return 0;
    DWORD old = static_cast<DWORD>(MAKELONG(static_cast<WORD>(bm->dimX), static_cast<WORD>(bm->dimY)));
    bm->dimX = x;
    bm->dimY = y;
    return old;
}

DWORD GetBitmapDimension(HBITMAP hBitmap) {
    BitmapObj* bm = BitmapOf(hBitmap);
    return bm ? static_cast<DWORD>(MAKELONG(static_cast<WORD>(bm->dimX), static_cast<WORD>(bm->dimY))) : 0;
}

namespace {

// Finds "<name>_width <n>" style defines and the byte list of an XBM text.
bool ParseXbm(std::string_view s, int* w, int* h, std::vector<BYTE>* bytes) {
    // Reads a decimal or 0x number after optional space and moves *pos past it; on failure *pos
    // stays. "0x1F," gives 31 and stops at the comma, while "010" is ten, not octal.
    auto number = [](std::string_view t, std::size_t* pos, long* out) {
        std::size_t i = *pos;
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
        std::size_t start = i;
        int base = 10;
        if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
            base = 16;
            i += 2;
            start = i;
        }
        long v = 0;
        while (i < t.size()) {
            int c = static_cast<unsigned char>(t[i]);
            int d = std::isdigit(c) ? c - '0' : (base == 16 && std::isxdigit(c)) ? std::tolower(c) - 'a' + 10 : -1;
            if (d < 0) break;
            v = v * base + d;
            // Checked at each digit, so v never comes near overflow.
            if (v > 1000000) return false;
            ++i;
        }
        // No digits at all, or a bare "0x".
        if (i == start) return false;
        *out = v;
        *pos = i;
        return true;
    };
    // Matches the end of the name, so any prefix will do: "#define arrow_width 16" answers 16 for
    // "_width". A matching name without a number is passed over and the search goes on.
    auto define = [&](std::string_view suffix, long* out) {
        std::size_t p = 0;
        while ((p = s.find("#define", p)) != std::string_view::npos) {
            p += 7;
            while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
            std::size_t e = p;
            while (e < s.size() && !std::isspace(static_cast<unsigned char>(s[e]))) ++e;
            std::string_view name = s.substr(p, e - p);
            if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix &&
                number(s, &e, out))
                return true;
            p = e;
        }
        return false;
    };
    long lw = 0, lh = 0;
    // The limit of 4096 also bounds the byte count below to 512 * 4096.
    if (!define("_width", &lw) || !define("_height", &lh) || lw <= 0 || lh <= 0 || lw > 4096 || lh > 4096)
        return false;
    std::size_t p = s.find('{');
    if (p == std::string_view::npos) return false;
    ++p;
    // XBM rows are padded to whole bytes: 17x2 needs 3 * 2 = 6.
    const std::size_t need = static_cast<std::size_t>((lw + 7) / 8 * lh);
    bytes->clear();
    // Stops once there are enough bytes, so what follows, even a missing closing brace, does not
    // matter; too few make the parse fail.
    while (bytes->size() < need) {
        long v;
        if (!number(s, &p, &v) || v > 255) return false;
        bytes->push_back(static_cast<BYTE>(v));
        while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
        if (p < s.size() && s[p] == ',') ++p;
    }
    *w = static_cast<int>(lw);
    *h = static_cast<int>(lh);
    return true;
}

}  // namespace

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!qel::FindResourceData(hInstance, lpBitmapName, RT_BITMAP, &data, &size) || !data) return 0;
    int w = 0, h = 0;
    std::vector<BYTE> bytes;
    std::string_view text(static_cast<const char*>(data), size);
    // The text ends at the first zero byte, if the resource data has one.
    if (auto z = text.find('\0'); z != std::string_view::npos) text = text.substr(0, z);
    if (!ParseXbm(text, &w, &h, &bytes)) return 0;
    HBITMAP hbm = MakeBitmap(w, h, 1, 1);
    BitmapObj* bm = BitmapOf(hbm);
    if (!bm) return 0;
    // Byte padding, not the 16-bit padding of WidthBytes, so these bytes cannot simply go through
    // SetBitmapBits.
    const int stride = (w + 7) / 8;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = bm->surf.Row(y);
        for (int x = 0; x < w; ++x) {
            // The lowest bit is the leftmost pixel, the reverse of SetBitmapBits: pixel 9 is mask
            // 0x02 of byte 1.
            bool fg = bytes[static_cast<std::size_t>(y * stride + x / 8)] & (1 << (x % 8));
            // A set bit is foreground and turns black, whereas a set bit in SetBitmapBits is
            // white.
            row[x] = fg ? 0u : 0xFFFFFFu;
        }
    }
    return hbm;
}
