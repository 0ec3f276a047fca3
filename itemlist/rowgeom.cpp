// Where each part of an item row goes.
#include "itemlist/itemlist.h"

// Computes where the parts of a row and the list's top edge go, from font metrics and settings
// alone, without drawing or touching shared state. LayoutRow moves x rightwards past icon, key,
// name and description, and hangs each part from a common baseline.
RowLayout LayoutRow(const RowMetrics& m, WORD wGap, WORD wRowHeightIn, WORD wTop, WORD i,
                    BOOL fProgram, BOOL fIcons, int cxName, int cxDesc, int cxClient) {
    RowLayout r{};
    const int P = wRowHeightIn + wGap;
    // Signed arithmetic lets rows above the top go negative: with a pitch of 20, row 1 under top
    // row 3 lies 40 above the first visible one.
    const int y = m.Ab + wGap - 1 + (static_cast<int>(i) - static_cast<int>(wTop)) * P;
    const int t = y - (fProgram ? m.Ab : m.Af);
    int x = 32;
    r.yBase = y;
    if (fIcons) {
        r.xIcon = x;
        r.yIcon = t;
        // One pixel of margin around the 32 by 16 icon: x = 32 gives 31 to 65.
        r.row.rcIcon = RECT{static_cast<std::int16_t>(x - 1), static_cast<std::int16_t>(t - 1),
                            static_cast<std::int16_t>(x + 33), static_cast<std::int16_t>(t + 17)};
        x += m.Wb + 40;
    }
    r.xKey = x;
    r.yKey = y - m.Af;
    const int left = x - 1;
    x += 3 * m.Wb;
    r.xName = x;
    r.yName = t;
    x += cxName;
    r.xDesc = x;
    r.yDesc = y - m.Ad;
    x += cxDesc;
    r.row.rcText = RECT{static_cast<std::int16_t>(left), static_cast<std::int16_t>(y - m.Ab + 1),
                        static_cast<std::int16_t>(x + 1),
                        static_cast<std::int16_t>(y - m.Ab + m.Hb + 1)};
    RECT hit = r.row.rcText;
    if (fIcons) {
        const RECT& a = r.row.rcIcon;
        if (a.left < hit.left) hit.left = a.left;
        if (a.top < hit.top) hit.top = a.top;
        if (a.right > hit.right) hit.right = a.right;
        if (a.bottom > hit.bottom) hit.bottom = a.bottom;
    }
    // A row answers clicks across the whole window, whatever its text's width.
    hit.left = 0;
    hit.right = static_cast<std::int16_t>(cxClient);
    r.row.rcHit = hit;
    return r;
}

int ListTopFor(int clientTop, int cyTitleFont, WORD wLevels, WORD wGap, BOOL fClock) {
    // For example, top 0, font 16, two levels and gap 4 give 24 + 8 + 12 = 44; the clock adds 19,
    // making 63.
    int top = clientTop + (cyTitleFont - 4) * wLevels + 2 * wGap + 12;
    if (fClock)
        top += cyTitleFont + 3;
    return top;
}
