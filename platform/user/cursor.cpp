// Cursors and icons: the built-in shapes, the programs' resources, the
// current cursor and its display count, and DrawIcon.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/resource.h"
#include "platform/user/wm_internal.h"

namespace qel::user {
namespace {

// Keeps 32 x 32 mask images under handles that cursors and icons share. Text art, program
// resources and caller-supplied bit planes are each turned into an image and registered through
// Add, while the built-in shapes are made on first request and remembered. The current cursor, its
// display count and the images live in one registry. Changes to the pointer are passed to the
// backend when there is one, and DrawIcon instead paints an image into a DC from the same masks.
struct Image {
    CursorImage img;
    bool icon = false;
    // DestroyCursor refuses images with this flag, so the handles remembered in Registry::builtins
    // stay valid.
    bool builtin = false;
    std::vector<std::uint32_t> colour;  // 32 x 32, empty: monochrome
};

struct Registry {
    std::map<HANDLE, Image> images;
    std::map<int, HANDLE> builtins;  // id + 0x10000 for icons
    HANDLE next = 0x0400;
    HCURSOR current = 0;
    int showCount = 0;
};

Registry& Reg() {
    static Registry r;
    return r;
}

// Stores the image under the next free handle. The search steps over handles still in use and over
// 0, which callers take as failure, so the counter may wrap round without replacing a live image.
HANDLE Add(Image im) {
    Registry& r = Reg();
    while (r.images.count(r.next) || r.next == 0) r.next = static_cast<HANDLE>(r.next + 1);
    HANDLE h = r.next;
    r.next = static_cast<HANDLE>(r.next + 1);
    r.images[h] = std::move(im);
    return h;
}

// Shapes from text art: '#' black, '.' white, ' ' transparent, '~' inverted.
Image FromArt(const std::vector<std::string>& rows, int hotX, int hotY) {
    Image im;
    // AND all ones with XOR all zeros leaves the screen as it is. Short or missing rows of the art
    // therefore stay transparent and need no padding.
    std::memset(im.img.andMask, 0xFF, sizeof im.img.andMask);
    std::memset(im.img.xorMask, 0x00, sizeof im.img.xorMask);
    im.img.hotX = hotX;
    im.img.hotY = hotY;
    for (std::size_t y = 0; y < rows.size() && y < 32; ++y)
        for (std::size_t x = 0; x < rows[y].size() && x < 32; ++x) {
            char c = rows[y][x];
            // Four bytes make a row, leftmost pixel in the top bit: x = 9, y = 2 is byte 2 * 4 + 1
            // = 9 and bit 0x80 >> 1 = 0x40.
            int byte = static_cast<int>(y * 4 + x / 8);
            std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            if (c == '#') {
                im.img.andMask[byte] &= static_cast<std::uint8_t>(~bit);
            } else if (c == '.') {
                im.img.andMask[byte] &= static_cast<std::uint8_t>(~bit);
                im.img.xorMask[byte] |= bit;
            } else if (c == '~') {
                // The AND bit stays 1 here, so the XOR bit flips the screen pixel instead of
                // painting white.
                im.img.xorMask[byte] |= bit;
            }
        }
    return im;
}

const std::vector<std::string> kArrow = {
    "#",          "##",         "#.#",        "#..#",       "#...#",      "#....#",
    "#.....#",    "#......#",   "#.......#",  "#........#", "#.....#####", "#..#..#",
    "#.# #..#",   "##  #..#",   "#    #..#",  "     #..#",  "      ##",
};
const std::vector<std::string> kIBeam = {
    "###.###", "   #", "   #", "   #", "   #", "   #", "   #", "   #", "   #", "   #",
    "   #",    "   #", "   #", "   #", "   #", "###.###",
};
const std::vector<std::string> kWait = {
    "###############", "#.............#", " #...........#", " #...........#", "  #..#####..#",
    "   #..###..#",    "    #..#..#",     "     #...#",     "     #...#",     "    #..#..#",
    "   #...#...#",    "  #....#....#",   " #.....#.....#", " #...#####...#", "#.............#",
    "###############",
};
const std::vector<std::string> kCross = {
    "       #", "       #", "       #", "       #", "       #", "       #", "       #",
    "###############", "       #", "       #", "       #", "       #", "       #", "       #", "       #",
};
const std::vector<std::string> kUpArrow = {
    "       #", "      #.#", "     #...#", "    #.....#", "   #.......#", "  ####...####",
    "     #...#", "     #...#", "     #...#", "     #...#", "     #...#", "     #####",
};
// The empty rows at the top push the arrow down so that its middle line is row 10, matching the
// hot spot (6, 10) given in Builtin.
const std::vector<std::string> kSizeWE = {
    "",           "",           "",           "",           "",           "",
    "",           "   #     #", "  ##     ##", " #.#######.#", "#...........#", " #.#######.#",
    "  ##     ##", "   #     #",
};
const std::vector<std::string> kSizeNS = {
    "      #",   "     #.#",  "    #...#", "   ##.##", "     #.#", "     #.#", "     #.#",
    "     #.#",  "     #.#",  "   ##.##", "    #...#", "     #.#", "      #",
};
const std::vector<std::string> kSizeNWSE = {
    "######",     "#....#",     "#...#",      "#....#",     "#.#...#",    "##  #...#",
    "     #...#", "      #...#.#", "       #....#", "        #...#", "       #....#", "       ######",
};
const std::vector<std::string> kSizeNESW = {
    "       ######", "       #....#", "        #...#", "       #....#", "      #...#.#", "     #...#  ##",
    "#.#...#",       "#....#",        "#...#",         "#....#",        "######",
};

// Icons: a framed picture for each of the standard ones.
Image IconArt(char kind) {
    std::vector<std::string> rows(32, std::string(32, ' '));
    // Writes outside the 32 x 32 canvas are dropped, so the drawing loops need no bounds checks of
    // their own.
    auto set = [&](int x, int y, char c) {
        if (x >= 0 && x < 32 && y >= 0 && y < 32) rows[y][x] = c;
    };
    switch (kind) {
    case 'A':  // application: a little window
        for (int y = 2; y < 30; ++y)
            for (int x = 1; x < 31; ++x) set(x, y, (y == 2 || y == 29 || x == 1 || x == 30 || y == 8) ? '#' : '.');
        for (int y = 3; y < 8; ++y)
            for (int x = 2; x < 30; ++x) set(x, y, '#');
        break;
    case 'H':  // stop: a black octagon with a white bar; the others a black disc
    case 'Q':
    case 'E':
    case 'I':
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Doubled coordinates put the centre between pixels 15 and 16 without fractions: x
                // = 15 gives -1 and x = 16 gives 1.
                int dx = 2 * x - 31, dy = 2 * y - 31;
                // The sum limit of 42 cuts the octagon's corners. In column x = 1, |dx| is 29, so
                // |dy| may be at most 13, which keeps rows 9 to 22. The disc has radius 30 in
                // doubled units, or 15 pixels.
                bool in = kind == 'H' ? std::abs(dx) <= 29 && std::abs(dy) <= 29 && std::abs(dx) + std::abs(dy) <= 42
                                      : dx * dx + dy * dy <= 30 * 30;
                if (in) set(x, y, '#');
            }
        if (kind == 'H') {
            for (int y = 13; y < 19; ++y)
                for (int x = 7; x < 25; ++x) set(x, y, '.');
        } else if (kind == 'Q') {
            // Each '.' of this 8 x 8 glyph becomes a 2 x 2 block starting at (8, 8): the first dot
            // of the top row, at x = 2, fills x 12 to 13 and y 8 to 9.
            const char* q[] = {"  ....  ", " ..  .. ", "     .. ", "    ..  ", "   ..   ", "   ..   ", "        ", "   ..   "};
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    if (q[y][x] == '.')
                        for (int k = 0; k < 4; ++k) set(8 + x * 2 + (k & 1), 8 + y * 2 + (k >> 1), '.');
        } else if (kind == 'E') {
            for (int y = 7; y < 20; ++y)
                for (int x = 14; x < 18; ++x) set(x, y, '.');
            for (int y = 22; y < 26; ++y)
                for (int x = 14; x < 18; ++x) set(x, y, '.');
        } else {
            for (int y = 6; y < 10; ++y)
                for (int x = 14; x < 18; ++x) set(x, y, '.');
            for (int y = 12; y < 26; ++y)
                for (int x = 14; x < 18; ++x) set(x, y, '.');
        }
        break;
    }
    Image im = FromArt(rows, 0, 0);
    im.icon = true;
    return im;
}

// Returns the same handle for every request of a given id and kind. An unknown id gives 0 and
// leaves nothing in the cache.
HANDLE Builtin(int id, bool icon) {
    Registry& r = Reg();
    // Cursor and icon ids overlap, so icons are shifted: id 32513 is key 32513 as a cursor and
    // 98049 as an icon.
    int key = id + (icon ? 0x10000 : 0);
    auto it = r.builtins.find(key);
    if (it != r.builtins.end()) return it->second;
    Image im;
    if (icon) {
        char kind = id == 32513 ? 'H' : id == 32514 ? 'Q' : id == 32515 ? 'E' : id == 32516 ? 'I' : 'A';
        // The line above maps every unlisted id to 'A'. This range check leaves 32512 as the only
        // id that really gets it.
        if (id < 32512 || id > 32516) return 0;
        im = IconArt(kind);
    } else {
        switch (id) {
        case 32512: im = FromArt(kArrow, 0, 0); break;
        case 32513: im = FromArt(kIBeam, 3, 8); break;
        case 32514: im = FromArt(kWait, 7, 8); break;
        case 32515: im = FromArt(kCross, 7, 7); break;
        case 32516: im = FromArt(kUpArrow, 7, 0); break;
        // Both ids show the cross, but their keys differ, so each has its own handle.
        case 32640:
        case 32641: im = FromArt(kCross, 7, 7); break;
        case 32642: im = FromArt(kSizeNWSE, 6, 6); break;
        case 32643: im = FromArt(kSizeNESW, 6, 6); break;
        case 32644: im = FromArt(kSizeWE, 6, 10); break;
        case 32645: im = FromArt(kSizeNS, 6, 6); break;
        default: return 0;
        }
    }
    // Must be set before the image is moved into the registry.
    im.builtin = true;
    HANDLE h = Add(std::move(im));
    r.builtins[key] = h;
    return h;
}

// Looks in the program's resources first. If nothing is found there, an integer name still falls
// through to the built-in set even when inst is nonzero; a string name gives 0.
HANDLE Load(HINSTANCE inst, LPCSTR name, bool icon) {
    if (!name) return 0;
    if (inst) {
        const void* data = nullptr;
        std::size_t size = 0;
        if (qel::FindResourceData(inst, name, icon ? RT_ICON : RT_CURSOR, &data, &size) && data) {
            Image im;
            im.icon = icon;
            const auto* b = static_cast<const BYTE*>(data);
            std::size_t need = icon ? sizeof(IconResource) : sizeof(CursorResource);
            // A resource that is found but too short fails outright and does not fall back to a
            // built-in shape.
            if (size < need) return 0;
            if (!icon) {
                CursorResource cr;
                std::memcpy(&cr, b, sizeof cr);
                im.img.hotX = cr.xHotSpot;
                im.img.hotY = cr.yHotSpot;
                std::memcpy(im.img.andMask, cr.andMask, 128);
                std::memcpy(im.img.xorMask, cr.xorMask, 128);
            } else {
                std::memcpy(im.img.andMask, b, 128);
                std::memcpy(im.img.xorMask, b + 128, 128);
                // The masks take 256 bytes, so colour is read only from 4352 bytes upward.
                // Anything shorter loads as monochrome, and bytes past that are ignored.
                if (size >= need + 4096) {
                    im.colour.resize(1024);
                    for (int i = 0; i < 1024; ++i) {
                        const BYTE* p = b + need + 4 * i;
                        // The bytes 33 22 11 (hex) become 0x112233; the fourth byte is dropped.
                        im.colour[i] = static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
                    }
                }
            }
            // Every successful resource load registers a new image under a new handle; only
            // built-in shapes are cached.
            return Add(std::move(im));
        }
    }
    if (IS_INTRESOURCE(name)) return Builtin(RESOURCE_ID(name), icon);
    return 0;
}

}  // namespace

// The pointer leads into the registry's map. Adding other images does not move it, but destroying
// this one makes it invalid. An unknown handle gives nullptr.
const CursorImage* CursorImageOf(HCURSOR h) {
    auto& m = Reg().images;
    auto it = m.find(h);
    return it == m.end() ? nullptr : &it->second.img;
}

HCURSOR CurrentCursor() { return Reg().current; }
HCURSOR StandardCursor(int id) { return Builtin(id, false); }

}  // namespace qel::user

using namespace qel::user;

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) { return Load(inst, name, false); }
HICON LoadIcon(HINSTANCE inst, LPCSTR name) { return Load(inst, name, true); }

HCURSOR CreateCursor(HINSTANCE, int hx, int hy, int w, int h, const BYTE* andBits, const BYTE* xorBits) {
    if (!andBits || !xorBits || w <= 0 || h <= 0) return 0;
    Image im;
    // Pixels beyond the caller's width and height keep an AND bit of 1, which preserves the screen
    // there. An image larger than 32 x 32 is cut to its top-left part.
    std::memset(im.img.andMask, 0xFF, 128);
    im.img.hotX = hx;
    im.img.hotY = hy;
    // Source rows are padded to 16 bits: w = 20 takes 4 bytes a row, and w = 40 takes 6, of which
    // the first 4 are copied.
    int rowBytes = ((w + 15) / 16) * 2;
    for (int y = 0; y < std::min(h, 32); ++y)
        for (int x = 0; x < std::min(rowBytes, 4); ++x) {
            im.img.andMask[y * 4 + x] = andBits[y * rowBytes + x];
            im.img.xorMask[y * 4 + x] = xorBits[y * rowBytes + x];
        }
    return Add(std::move(im));
}

HICON CreateIcon(HINSTANCE inst, int w, int h, BYTE, BYTE, const BYTE* andBits, const BYTE* xorBits) {
    HICON hi = CreateCursor(inst, 0, 0, w, h, andBits, xorBits);
    if (hi) Reg().images[hi].icon = true;
    return hi;
}

BOOL DestroyCursor(HCURSOR h) {
    auto& m = Reg().images;
    auto it = m.find(h);
    if (it == m.end() || it->second.builtin) return FALSE;
    // The cursor is deselected while its image still exists, so neither the registry nor the
    // backend is left with a destroyed cursor as the current one.
    if (Reg().current == h) SetCursor(0);
    m.erase(it);
    return TRUE;
}
BOOL DestroyIcon(HICON h) { return DestroyCursor(h); }

// Setting the handle that is already current returns early without calling the backend. The
// registry is updated even with no backend, and a handle with no image reaches the backend as
// nullptr, just as 0 does.
HCURSOR SetCursor(HCURSOR h) {
    Registry& r = Reg();
    HCURSOR old = r.current;
    if (h == old) return old;
    r.current = h;
    if (qel::Backend* b = qel::CurrentBackend()) b->SetCursor(h ? CursorImageOf(h) : nullptr);
    return old;
}

HCURSOR GetCursor() { return Reg().current; }

int ShowCursor(BOOL show) {
    Registry& r = Reg();
    bool was = r.showCount >= 0;
    r.showCount += show ? 1 : -1;
    bool now = r.showCount >= 0;
    // The backend hears only of crossings between -1 and 0. Two hides from 0 give -1 and -2 and
    // one call; it then takes two shows to bring the pointer back.
    if (was != now)
        if (qel::Backend* b = qel::CurrentBackend()) b->ShowCursor(now);
    return r.showCount;
}

void SetCursorPos(int x, int y) {
    POINT p{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    // The position is also kept here so that GetCursorPos has an answer when there is no backend.
    WmState().cursorPos = p;
    if (qel::Backend* b = qel::CurrentBackend()) b->SetCursorPos(p);
}

void GetCursorPos(LPPOINT p) {
    if (!p) return;
    if (qel::Backend* b = qel::CurrentBackend()) *p = b->GetCursorPos();
    else *p = WmState().cursorPos;
}

void ClipCursor(const RECT*) {}

// Combines the masks with the DC's pixels at original size. An unknown handle draws nothing and
// returns FALSE.
BOOL DrawIcon(HDC hdc, int x, int y, HICON h) {
    auto& m = Reg().images;
    auto it = m.find(h);
    if (it == m.end()) return FALSE;
    const Image& im = it->second;
    // Pixel by pixel through the DC, so that clipping and colour snapping hold.
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 32; ++col) {
            int byte = row * 4 + col / 8;
            int bit = 0x80 >> (col % 8);
            bool a = im.img.andMask[byte] & bit, xr = im.img.xorMask[byte] & bit;
            // AND 1 with XOR 0 is transparent, so the pixel is neither read nor written.
            if (a && !xr) continue;
            if (!a) {
                COLORREF c;
                if (!im.colour.empty()) {
                    std::uint32_t p = im.colour[row * 32 + col];
                    // Stored pixels hold red in the high byte and COLORREF holds it in the low
                    // one: 0x112233 becomes 0x332211.
                    c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                } else {
                    c = xr ? RGB(255, 255, 255) : RGB(0, 0, 0);
                }
                SetPixel(hdc, x + col, y + row, c);
            } else {
                COLORREF c = GetPixel(hdc, x + col, y + row);
                // GetPixel answers 0xFFFFFFFF for a point it cannot read, such as one outside the
                // clipping region, and inverting that would yield no real colour.
                if (c != 0xFFFFFFFF) SetPixel(hdc, x + col, y + row, c ^ 0xFFFFFF);
            }
        }
    return TRUE;
}
