// Cursor "tmcursor": a thin horizontal line with an arrow head at each end,
// shown over the gaps between rows, where a click puts the insertion caret.
// Hot spot (16, 14), on the line. Drawn black; the white rim around it is
// worked out from the picture, so that the cursor shows on dark colours too.
#include "resources/editor/editor_resources.h"

namespace {

// 32 x 32; '#' black, anything else the screen.
constexpr const char* kPicture[32] = {
    "................................",  // 0
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    ".....#....................#.....",  // 10
    "....##....................##....",
    "...###....................###...",
    "..####....................####..",
    ".##############################.",  // 14: the line, x 1..30
    "..####....................####..",
    "...###....................###...",
    "....##....................##....",
    ".....#....................#.....",
    "................................",
    "................................",  // 20
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",  // 30
    "................................",
};

constexpr bool Square() {
    for (const char* row : kPicture) {
        int n = 0;
        while (row[n]) ++n;
        if (n != 32) return false;
    }
    return true;
}
static_assert(Square(), "every row of the picture is 32 pixels");

constexpr bool Black(int x, int y) {
    return x >= 0 && x < 32 && y >= 0 && y < 32 && kPicture[y][x] == '#';
}

// White where a black pixel is next to it (in any of eight directions).
constexpr bool Rim(int x, int y) {
    if (Black(x, y)) return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Black(x + dx, y + dy)) return true;
    return false;
}

// screen = (screen AND and) XOR xor: black is 0/0, white 0/1, clear 1/0.
constexpr CursorResource MakeCursor() {
    CursorResource c{};
    c.xHotSpot = 16;
    c.yHotSpot = 14;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int byte = y * 4 + x / 8;
            const auto bit = static_cast<BYTE>(0x80 >> (x % 8));
            if (!Black(x, y) && !Rim(x, y)) c.andMask[byte] |= bit;
            if (Rim(x, y)) c.xorMask[byte] |= bit;
        }
    }
    return c;
}

}  // namespace

constinit const CursorResource cursorTm = MakeCursor();
