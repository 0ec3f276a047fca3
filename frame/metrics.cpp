// The sizing rules of the frame: font heights, row height, row gap and the
// aspect correction of bitmaps.
#include "frame/bitmap.h"
#include "frame/frame.h"

void TextSizeHeights(WORD wSize, int cyScreen, int* pMain, int* pSmall) {
    const int h = cyScreen < 250 ? 250 : cyScreen;
    int main = 14, small = 10;
    if (wSize == TEXT_LARGE) {
        main = 20;
        small = 14;
    } else if (wSize == TEXT_SMALL) {
        main = 10;
        small = 8;
    }
    // Full-width products: 16 bits would wrap to negative heights on
    // screens of more than about 1600 lines.
    *pMain = main * h / 350;
    *pSmall = small * h / 350;
}

WORD RowHeightFor(int tmHeightBoldItalic, BOOL fShowIcons) {
    int h = tmHeightBoldItalic;
    if (fShowIcons && h < 16)
        h = 16;
    return static_cast<WORD>(h);
}

WORD RowGapFor(int avail, WORD wItems, WORD wRowHeightIn, int cyFont, WORD wLevels, BOOL fClock) {
    int needed = wItems * wRowHeightIn + (cyFont - 4) * wLevels + 12;
    if (fClock)
        needed += cyFont + 3;
    WORD gap = 5;
    if (avail > needed)
        gap = static_cast<WORD>(static_cast<WORD>(avail - needed) / static_cast<WORD>(wItems + 3));
    if (gap < 5)
        gap = 5;
    if (gap > 10)
        gap = 10;
    return gap;
}

int FitAspectHeight(int cy, int aspectX, int aspectY) {
    const std::int16_t product = static_cast<std::int16_t>(cy * aspectX);
    return static_cast<int>(static_cast<LONG>(product) * 48 / (38L * aspectY));
}
