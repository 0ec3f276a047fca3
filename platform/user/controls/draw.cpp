// Drawing helpers of the controls, dialogs, menus and message boxes.
#include "platform/user/controls/draw.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/controls.h"
#include "platform/user/user.h"

namespace qel::controls {
namespace {

// Measures the system font and gives the controls their shared drawing: text with "&" marks,
// filled and framed rectangles, focus frames and arrows. It also holds the two calls that talk to
// a control's parent, PrepareControlDC for the colours before painting and Notify for WM_COMMAND.
// The drawing helpers make their brush for the one call and delete it again, so callers have
// nothing to free.
struct SysFont {
    int cx = 8, cy = 16;
};

// Measures on a memory DC, so no window is needed. The 8 x 16 defaults stand when there is no DC
// or no usable metrics.
SysFont Measure() {
    SysFont f;
    HDC dc = CreateCompatibleDC(0);
    if (!dc) return f;
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm)) {
        f.cx = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : f.cx;
        f.cy = tm.tmHeight > 0 ? tm.tmHeight + tm.tmExternalLeading : f.cy;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return f;
}

const SysFont& Sys() {
    // Measured on the first call and kept for the rest of the run.
    static SysFont f = Measure();
    return f;
}

}  // namespace

int SysCharWidth() { return Sys().cx; }
int SysCharHeight() { return Sys().cy; }

// Gives the text as it is shown: "&File" becomes "File" and "A && B" becomes "A & B".
std::string StripMnemonic(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&';
            ++i;
            if (i < text.size() && text[i] != '&') out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

int MnemonicTextWidth(HDC hdc, const std::string& text) {
    std::string s = StripMnemonic(text);
    // The extent packs the width in its low word and the height in its high word.
    return LOWORD(GetTextExtent(hdc, s.c_str(), static_cast<int>(s.size())));
}

void DrawMnemonicText(HDC hdc, int x, int y, const std::string& text, bool showPrefix) {
    if (!showPrefix) {
        TextOut(hdc, x, y, text.c_str(), static_cast<int>(text.size()));
        return;
    }
    std::string s;
    int underline = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // The size of s before the character is added is that character's index: "Save &As"
            // gives 5. Only the first mark is underlined.
            if (text[i] != '&' && underline < 0) underline = static_cast<int>(s.size());
        }
        s += text[i];
    }
    TextOut(hdc, x, y, s.c_str(), static_cast<int>(s.size()));
    if (underline >= 0) {
        TEXTMETRIC tm{};
        GetTextMetrics(hdc, &tm);
        // The widths of the text before the marked character and of the text including it are the
        // left and right ends of the underline.
        int x0 = x + LOWORD(GetTextExtent(hdc, s.c_str(), underline));
        int x1 = x + LOWORD(GetTextExtent(hdc, s.c_str(), underline + 1));
        RECT r{static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y + tm.tmAscent + 1),
               static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y + tm.tmAscent + 2)};
        FillRectColor(hdc, r, GetTextColor(hdc));
    }
}

void FillRectColor(HDC hdc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

void FrameRectColor(HDC hdc, const RECT& r, COLORREF color, int thickness) {
    HBRUSH b = CreateSolidBrush(color);
    RECT f = r;
    // Draws one-pixel frames, each inside the last, and stops when no room is left: a 3 x 3
    // rectangle takes two however large the thickness.
    for (int i = 0; i < thickness && f.right > f.left && f.bottom > f.top; ++i) {
        FrameRect(hdc, &f, b);
        InflateRect(&f, -1, -1);
    }
    DeleteObject(b);
}

void InvertRectArea(HDC hdc, const RECT& r) { InvertRect(hdc, &r); }

void DrawFocusFrame(HDC hdc, const RECT& r) {
    // Every other pixel inverted, as the period's focus rectangle.
    for (int x = r.left; x < r.right; x += 2) {
        RECT a{static_cast<std::int16_t>(x), r.top, static_cast<std::int16_t>(x + 1),
               static_cast<std::int16_t>(r.top + 1)};
        InvertRect(hdc, &a);
        RECT b{static_cast<std::int16_t>(x), static_cast<std::int16_t>(r.bottom - 1),
               static_cast<std::int16_t>(x + 1), r.bottom};
        InvertRect(hdc, &b);
    }
    // Starts two rows down and stops before the bottom row, because inverting a corner pixel a
    // second time would undo it.
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        RECT a{r.left, static_cast<std::int16_t>(y), static_cast<std::int16_t>(r.left + 1),
               static_cast<std::int16_t>(y + 1)};
        InvertRect(hdc, &a);
        RECT b{static_cast<std::int16_t>(r.right - 1), static_cast<std::int16_t>(y), r.right,
               static_cast<std::int16_t>(y + 1)};
        InvertRect(hdc, &b);
    }
}

// dir is 0 for up, 1 for down, 2 for left and 3 for right.
void DrawArrow(HDC hdc, const RECT& r, int dir, COLORREF color) {
    // Row by row rather than as a polygon: each row two pixels wider than
    // the one before, from a one-pixel tip, so that the arrow is symmetric
    // and its tip has no notch whatever the box's size.
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int size = std::max(2, std::min(w, h) / 3);  // rows after the tip
    const int cx = r.left + w / 2, cy = r.top + h / 2;
    // Centres the arrow on the box: a 17 x 17 box gives size 5, so an up arrow starts at -3 and
    // covers the rows -3 to 2 about the middle, the last one 11 pixels wide.
    const int first = (dir == 0 || dir == 2) ? -(size + 1) / 2 : size / 2;  // the tip's row or column
    const int step = (dir == 0 || dir == 2) ? 1 : -1;
    HBRUSH b = CreateSolidBrush(color);
    for (int i = 0; i <= size; ++i) {
        const int at = first + step * i;
        RECT line = (dir == 0 || dir == 1) ? MakeRect(cx - i, cy + at, cx + i + 1, cy + at + 1)
                                           : MakeRect(cx + at, cy - i, cx + at + 1, cy + i + 1);
        FillRect(hdc, &line, b);
    }
    DeleteObject(b);
}

COLORREF GrayColor() { return RGB(128, 128, 128); }

// The defaults are set before the parent is asked, so whatever it sets in the DC stays in force
// for the painting. A result of 0 means no brush, and the button's Paint then fills with the DC's
// background colour.
HBRUSH PrepareControlDC(HWND hwnd, HDC hdc, int ctlType) {
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    SetBkMode(hdc, OPAQUE);
    HWND parent = GetParent(hwnd);
    if (!parent) return 0;
    LONG r = SendMessage(parent, WM_CTLCOLOR, hdc, MAKELONG(hwnd, static_cast<WORD>(ctlType)));
    return static_cast<HBRUSH>(LOWORD(static_cast<DWORD>(r)));
}

void Notify(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    // Sent and not posted: the parent has finished with the notification when this returns.
    SendMessage(parent, WM_COMMAND, static_cast<WORD>(GetDlgCtrlID(hwnd)), MAKELONG(hwnd, code));
}

}  // namespace qel::controls
