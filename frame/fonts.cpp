// The font set of a text size and the row height it gives.
#include "frame/frame.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "store/store.h"

// Creates the four fonts of the chosen text size, measures them and passes the result on to the
// row layout. SetTextSize replaces the whole set at once, and RecalcRowHeight turns the bold
// italic height into wRowHeight before the spacing is computed from it. KeepHelpFont has to run
// between the first and the second change of size: it marks the first set as permanent, since
// hfontHelp goes on using its small font.
HFONT hfontNormal, hfontBold, hfontBoldItalic, hfontSmall, hfontHelp;
FontMetrics tmNormal, tmBold, tmBoldItalic, tmSmall, tmSystem, tmHelp;
WORD wRowHeight = 16;
WORD wRowGap = 5;

namespace {

int wCurrentSize = -1;       // size of the current set; -1 before the first
HFONT hfontStartSmall = 0;   // the start-up set's small font, kept as hfontHelp
HFONT ahfontStart[4];        // the start-up set, never deleted

// With hf 0 it measures the font already selected in hdc.
FontMetrics Metrics(HDC hdc, HFONT hf) {
    HGDIOBJ old = hf ? SelectObject(hdc, hf) : 0;
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    if (old) SelectObject(hdc, old);
    return FontMetrics{tm.tmHeight, tm.tmAscent, tm.tmAveCharWidth, tm.tmExternalLeading};
}

HFONT MakeFont(int height, int weight, BYTE italic, LPCSTR face) {
    return CreateFont(height, 0, 0, 0, weight, italic, 0, 0, 0, 0, 0, PROOF_QUALITY,
                      VARIABLE_PITCH | FF_SWISS, face);
}

bool IsStartSet(HFONT hf) {
    for (HFONT s : ahfontStart)
        if (s && s == hf) return true;
    return false;
}

}  // namespace

WORD SetTextSize(WORD wSize) {
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    CfgGlobals.wTextSize = wSize;
    if (static_cast<int>(wSize) == wCurrentSize) return 1;

    // The four fonts are replaced together, so hfontNormal alone tells which set is current.
    if (wCurrentSize >= 0 && !IsStartSet(hfontNormal)) {
        DeleteObject(hfontNormal);
        DeleteObject(hfontBold);
        DeleteObject(hfontBoldItalic);
        DeleteObject(hfontSmall);
    }
    char szFace[50];
    if (!LoadString(hInst, IDS_FACENAME, szFace, sizeof szFace)) lstrcpy(szFace, "Helv");
    wCurrentSize = wSize;

    int cyMain = 0, cySmall = 0;
    // On 480 lines the large size gives 20 * 480 / 350 = 27 for the main fonts and 14 * 480 / 350
    // = 19 for the small one.
    TextSizeHeights(wSize, cy, &cyMain, &cySmall);
    hfontNormal = MakeFont(cyMain, 0, 0, szFace);
    hfontBold = MakeFont(cyMain, 700, 0, szFace);
    hfontBoldItalic = MakeFont(cyMain, 700, 255, szFace);
    hfontSmall = MakeFont(cySmall, 0, 0, szFace);

    HDC hdc = GetDC(0);
    // Metrics(hdc, 0) below reads this font, so it must be selected first.
    HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    tmSystem = Metrics(hdc, 0);
    tmSmall = Metrics(hdc, hfontSmall);
    tmNormal = Metrics(hdc, hfontNormal);
    tmBold = Metrics(hdc, hfontBold);
    tmBoldItalic = Metrics(hdc, hfontBoldItalic);
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    return RecalcRowHeight();
}

void KeepHelpFont() {
    hfontHelp = hfontSmall;
    // tmSmall is overwritten at the next change of size, so the help font needs its own copy.
    tmHelp = tmSmall;
    hfontStartSmall = hfontSmall;
    ahfontStart[0] = hfontNormal;
    ahfontStart[1] = hfontBold;
    ahfontStart[2] = hfontBoldItalic;
    ahfontStart[3] = hfontSmall;
}

int LiveFontSets() {
    return wCurrentSize >= 0 && !IsStartSet(hfontNormal) ? 1 : 0;
}

WORD RecalcRowHeight() {
    wRowHeight = RowHeightFor(tmBoldItalic.tmHeight, (CfgGlobals.dwFlags & GS_SHOWICONS) != 0);
    // Until both windows exist only the height is stored, and 0 tells that nothing was laid out.
    if (!hwndMain || !hwndList) return 0;
    RecalcSpacing();
    InvalidateRect(hwndMain, nullptr, TRUE);
    InvalidateRect(hwndList, nullptr, TRUE);
    return 1;
}
