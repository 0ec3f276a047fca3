// Text output and layout: TextOut, ExtTextOut, DrawText and extents.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/gdi_internal.h"

namespace qel::gdi {
namespace {

// A null string has length 0 whatever n says; a negative n means the string ends at its
// terminator.
int Length(LPCSTR s, int n) { return !s ? 0 : n < 0 ? static_cast<int>(std::strlen(s)) : n; }

// Fills in device pixels, bypassing the mapping mode. The colour is first converted to the DC's
// own pixel values, and a rectangle wholly outside devClip draws nothing.
void FillDev(DCObj& dc, const RECT& devRect, COLORREF c, const RECT* devClip) {
    RealBrush b;
    b.null = false;
    b.v.fill(ColorValue(DomainOfDC(dc), c));
    RECT r = devRect;
    if (devClip && !RectIntersect(r, *devClip, &r)) return;
    PatFill(dc, r, b, 0xF0);
}

// Underline and strike-out of a run drawn at device (x, y), width w.
void DrawDecorations(DCObj& dc, RealFont& f, int x, int y, int w, const RECT* devClip) {
    const TEXTMETRIC& tm = f.tm;
    if (tm.tmUnderlined) {
        // y + tmAscent is the baseline, and underlinePos counts down from it. With y = 10, ascent
        // 12 and underlinePos 2 the line starts at row 23.
        int top = y + tm.tmAscent + f.underlinePos - 1;
        FillDev(dc, RECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(top),
                         static_cast<std::int16_t>(x + w),
                         static_cast<std::int16_t>(top + f.underlineThick)},
                dc.st.textColor, devClip);
    }
    if (tm.tmStruckOut) {
        // Strikes a third of the way up from the baseline to the top of the letters, internal
        // leading left out: ascent 12 and leading 3 put it at y + 9.
        int top = y + tm.tmAscent - (tm.tmAscent - tm.tmInternalLeading) / 3;
        FillDev(dc, RECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(top),
                         static_cast<std::int16_t>(x + w),
                         static_cast<std::int16_t>(top + f.underlineThick)},
                dc.st.textColor, devClip);
    }
}

// One run at device (x, y): background when OPAQUE, glyphs, decorations.
int OutputRun(DCObj& dc, int x, int y, const char* s, int n, const RECT* devClip, bool opaque) {
    RealFont& f = FontOfDC(dc);
    const int w = TextWidth(f, s, n, dc.st.charExtra);
    // The background has to come first, or it would cover the glyphs. The caller decides on opaque
    // because ExtTextOut may have filled the area already.
    if (opaque)
        FillDev(dc, RECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                         static_cast<std::int16_t>(x + w),
                         static_cast<std::int16_t>(y + f.tm.tmHeight)},
                dc.st.bkColor, devClip);
    DrawGlyphs(dc, f, x, y, s, n, devClip);
    DrawDecorations(dc, f, x, y, w, devClip);
    return w;
}

// Finds the first tab stop strictly right of x, so a tab that begins on a stop moves to the next
// one. Stops are measured from origin, not from the start of the run.
int NextTab(int x, int origin, int nTabs, const int* tabs, int defaultTab) {
    if (nTabs <= 0 || !tabs) {
        // At least 1, so that the division below cannot be by zero. With origin 0 and step 64, x =
        // 70 and x = 64 both give 128.
        int step = std::max(1, defaultTab);
        return origin + ((x - origin) / step + 1) * step;
    }
    // A single entry is not one stop but the distance between evenly spaced stops.
    if (nTabs == 1) {
        int step = std::max(1, tabs[0]);
        return origin + ((x - origin) / step + 1) * step;
    }
    // Several entries are offsets from origin, searched in the order given, so they should ascend.
    for (int i = 0; i < nTabs; ++i)
        if (origin + tabs[i] > x) return origin + tabs[i];
    return x;  // past the last stop
}

// Width of a run with tabs expanded; draws it when dc drawing is wanted.
int TabbedRun(DCObj& dc, int x, int y, const char* s, int n, int nTabs, const int* tabs,
              int origin, bool draw, const RECT* devClip) {
    // Measuring and drawing share this walk, so the width found with draw false is the width later
    // drawn. Callers measure first to align the text.
    RealFont& f = FontOfDC(dc);
    const int defaultTab = 8 * std::max(1, f.tm.tmAveCharWidth);
    int pos = x;
    int i = 0;
    while (i < n) {
        int j = i;
        while (j < n && s[j] != '\t') ++j;
        // The piece between two tabs; it is empty for a leading tab or two in a row, and then adds
        // no width.
        if (draw) OutputRun(dc, pos, y, s + i, j - i, devClip, dc.st.bkMode == OPAQUE);
        pos += TextWidth(f, s + i, j - i, dc.st.charExtra);
        if (j < n) {
            int next = NextTab(pos, origin, nTabs, tabs, defaultTab);
            // OutputRun paints background only behind its own characters, so the gap a tab leaves
            // is filled here.
            if (draw && dc.st.bkMode == OPAQUE)
                FillDev(dc, RECT{static_cast<std::int16_t>(pos), static_cast<std::int16_t>(y),
                                 static_cast<std::int16_t>(next),
                                 static_cast<std::int16_t>(y + f.tm.tmHeight)},
                        dc.st.bkColor, devClip);
            pos = next;
            ++j;
        }
        i = j;
    }
    return pos - x;
}

// The device position of a run's cell top left for the DC's alignment, the
// run being w wide; moves the current position under TA_UPDATECP.
POINT Aligned(DCObj& dc, int x, int y, int w) {
    const int a = dc.st.textAlign;
    // Under TA_UPDATECP the caller's x and y are ignored and the text starts at the DC's current
    // position.
    if (a & TA_UPDATECP) {
        x = dc.st.pos.x;
        y = dc.st.pos.y;
    }
    POINT p = ToDevice(dc.st, x, y);
    int px = p.x, py = p.y;
    const TEXTMETRIC& tm = FontOfDC(dc).tm;
    // TA_CENTER includes the TA_RIGHT bit, so the masked value is compared as a whole; testing
    // single bits would take centred text for right-aligned.
    const int across = a & TA_CENTER;
    if (across == TA_CENTER) px -= w / 2;
    else if (across == TA_RIGHT) px -= w;
    // TA_BASELINE likewise contains the TA_BOTTOM bit and must be tested first.
    if ((a & TA_BASELINE) == TA_BASELINE) py -= tm.tmAscent;
    else if (a & TA_BOTTOM) py -= tm.tmHeight;
    if (a & TA_UPDATECP) {
        // The position moves to the far end of the run: from x = 100 with w = 30 it becomes 130
        // for left alignment, 70 for right, and stays at 100 for centred text.
        int nx = across == TA_RIGHT ? x - w : across == TA_CENTER ? x : x + w;
        dc.st.pos = POINT{static_cast<std::int16_t>(nx), static_cast<std::int16_t>(y)};
    }
    return POINT{static_cast<std::int16_t>(px), static_cast<std::int16_t>(py)};
}

}  // namespace
}  // namespace qel::gdi

using namespace qel;
using namespace qel::gdi;

WORD SetTextAlign(HDC hdc, WORD wFlags) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0;
    WORD old = static_cast<WORD>(dc->st.textAlign);
    // The three masks also cover TA_RIGHT and TA_BOTTOM, whose bits lie inside TA_CENTER and
    // TA_BASELINE; other bits are dropped.
    dc->st.textAlign = wFlags & (TA_UPDATECP | TA_CENTER | TA_BASELINE);
    return old;
}

WORD GetTextAlign(HDC hdc) {
    DCObj* dc = DCOf(hdc);
    return dc ? static_cast<WORD>(dc->st.textAlign) : 0;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int n) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return FALSE;
    n = Length(s, n);
    // An empty string succeeds without drawing or moving the current position.
    if (n == 0) return TRUE;
    POINT p = Aligned(*dc, x, y, TextWidth(FontOfDC(*dc), s, n, dc->st.charExtra));
    OutputRun(*dc, p.x, p.y, s, n, nullptr, dc->st.bkMode == OPAQUE);
    return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, WORD opts, const RECT* r, LPCSTR s, int n, const int* dx) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return FALSE;
    n = Length(s, n);
    RECT devRect{};
    if (r) devRect = ToDeviceRect(dc->st, r->left, r->top, r->right, r->bottom);
    // Filled before the text and even when there is none, so a call with an empty string paints
    // just the rectangle. The background mode plays no part here.
    if (r && (opts & ETO_OPAQUE)) FillDev(*dc, devRect, dc->st.bkColor, nullptr);
    const RECT* clip = r && (opts & ETO_CLIPPED) ? &devRect : nullptr;
    int w = TextWidth(FontOfDC(*dc), s, n, dc->st.charExtra);
    // Caller-supplied advances replace the font's widths, so alignment must use their sum: {8, 8,
    // 10} makes w = 26.
    if (dx) {
        w = 0;
        for (int i = 0; i < n; ++i) w += dx[i];
    }
    POINT p = Aligned(*dc, x, y, w);
    // The rectangle is already painted in the background colour, so the character cells are not
    // filled again.
    const bool opaque = dc->st.bkMode == OPAQUE && !(r && (opts & ETO_OPAQUE));
    if (!dx) {
        if (n) OutputRun(*dc, p.x, p.y, s, n, clip, opaque);
        return TRUE;
    }
    int pos = p.x;
    // Each character is its own run, because the next one starts dx[i] further on, whatever the
    // glyph's width.
    for (int i = 0; i < n; ++i) {
        OutputRun(*dc, pos, p.y, s + i, 1, clip, opaque);
        pos += dx[i];
    }
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR s, int n) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0;
    RealFont& f = FontOfDC(*dc);
    int w = TextWidth(f, s, Length(s, n), dc->st.charExtra);
    // Width goes in the low word and height in the high word: 120 by 16 gives 16 * 65536 + 120 =
    // 1048696.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(w), static_cast<WORD>(f.tm.tmHeight)));
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR s, int n, int nTabs, const int* tabs) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0;
    // Runs the tab walk from 0 with drawing off, so tab stops count from the start of the text.
    int w = TabbedRun(*dc, 0, 0, s, Length(s, n), nTabs, tabs, 0, false, nullptr);
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(w), static_cast<WORD>(FontOfDC(*dc).tm.tmHeight)));
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR s, int n, int nTabs, const int* tabs, int origin) {
    DCObj* dc = DCOf(hdc);
    if (!dc) return 0;
    n = Length(s, n);
    // Measuring starts at 0 instead of x, so the origin shifts by the same amount and the first
    // tab stop stays equally far from the text.
    const int w0 = TabbedRun(*dc, 0, 0, s, n, nTabs, tabs, origin - x, false, nullptr);
    POINT p = Aligned(*dc, x, y, w0);
    POINT o = ToDevice(dc->st, origin, y);
    // Alignment may have moved the text; the tab origin moves along with it, or the tabs would
    // expand to widths other than those measured in w0.
    o.x = static_cast<std::int16_t>(o.x + (p.x - ToDevice(dc->st, x, y).x));
    int w = TabbedRun(*dc, p.x, p.y, s, n, nTabs, tabs, o.x, true, nullptr);
    return MAKELONG(static_cast<WORD>(w), static_cast<WORD>(FontOfDC(*dc).tm.tmHeight));
}

namespace {

// A line of DrawText after prefix processing: its text, the index of the
// underlined character (-1 none) and its width.
struct Line {
    std::string text;
    int underline = -1;
    int width = 0;
};

// What line breaking needs to measure text as DrawText will later draw it. It holds references to
// the DC and font, so it must not outlive the call.
struct Layout {
    DCObj& dc;
    RealFont& f;
    WORD fmt;
    int tabWidth;
    // Must agree with TabbedRun called without a tab list: same tab width, stops counted from the
    // start of the line. Otherwise wrapping and alignment would not match the drawn text.
    int Width(const std::string& s) const {
        if (!(fmt & DT_EXPANDTABS)) return TextWidth(f, s.data(), static_cast<int>(s.size()), dc.st.charExtra);
        int pos = 0;
        std::size_t i = 0;
        while (i < s.size()) {
            std::size_t j = s.find('\t', i);
            if (j == std::string::npos) j = s.size();
            pos += TextWidth(f, s.data() + i, static_cast<int>(j - i), dc.st.charExtra);
            // Goes on to the next multiple of tabWidth: from 60 with tabWidth 56 to 112.
            if (j < s.size()) pos = (pos / tabWidth + 1) * tabWidth, ++j;
            i = j;
        }
        return pos;
    }
};

// Strips '&' prefixes: "&&" is one '&', "&x" underlines x.
void StripPrefix(const std::string& in, bool noPrefix, std::string* out, int* underline) {
    *underline = -1;
    out->clear();
    if (noPrefix) {
        *out = in;
        return;
    }
    // The underline index refers to the stripped text, and the last prefix wins: "&a&b" becomes
    // "ab" with index 1, "&File && x" becomes "File & x" with index 0.
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '&' && i + 1 < in.size()) {
            ++i;
            if (in[i] != '&') *underline = static_cast<int>(out->size());
        } else if (in[i] == '&') {
            // A lone '&' at the very end has nothing to mark and is dropped.
            continue;
        }
        out->push_back(in[i]);
    }
}

// Breaks one paragraph into lines no wider than maxWidth, at spaces; a word
// longer than the line is broken between characters.
void WrapParagraph(const Layout& lay, const std::string& raw, int maxWidth, bool wrap,
                   std::vector<Line>* lines) {
    const bool noPrefix = lay.fmt & DT_NOPREFIX;
    std::string text;
    int ul;
    // Prefixes go before anything is measured, so they take up no width on a line.
    StripPrefix(raw, noPrefix, &text, &ul);
    auto push = [&](std::size_t from, std::size_t to) {
        Line l;
        l.text = text.substr(from, to - from);
        // Turns the paragraph index into a line index: 9 in a line covering 7 to 12 becomes 2.
        // Lines without the marked character get -1.
        l.underline = (ul >= static_cast<int>(from) && ul < static_cast<int>(to)) ? ul - static_cast<int>(from) : -1;
        l.width = lay.Width(l.text);
        lines->push_back(std::move(l));
    };
    if (!wrap) {
        push(0, text.size());
        return;
    }
    std::size_t start = 0;
    while (true) {
        // An empty paragraph fits at once and is pushed as a blank line, so it keeps its height.
        if (lay.Width(text.substr(start)) <= maxWidth) {
            push(start, text.size());
            return;
        }
        // The last break that fits.
        std::size_t end = start, fitEnd = std::string::npos;
        // Grows the line a word at a time, counting the spaces before a word with it. At 10 units
        // a character and maxWidth 55, "aa bb cc" fits up to "aa bb" (50) and breaks there.
        while (end < text.size()) {
            std::size_t wordEnd = end;
            while (wordEnd < text.size() && text[wordEnd] == ' ') ++wordEnd;
            while (wordEnd < text.size() && text[wordEnd] != ' ') ++wordEnd;
            if (lay.Width(text.substr(start, wordEnd - start)) > maxWidth) break;
            fitEnd = wordEnd;
            end = wordEnd;
        }
        std::size_t cut;
        if (fitEnd == std::string::npos || fitEnd == start) {
            // Not even the first word fits: as many characters as do, at least one.
            cut = start + 1;
            while (cut < text.size() && text[cut] != ' ' &&
                   lay.Width(text.substr(start, cut + 1 - start)) <= maxWidth)
                ++cut;
        } else {
            cut = fitEnd;
        }
        push(start, cut);
        // Spaces at the break belong to neither line. If only spaces remain, no further line is
        // made.
        start = cut;
        while (start < text.size() && text[start] == ' ') ++start;
        if (start >= text.size()) return;
    }
}

}  // namespace

int DrawText(HDC hdc, LPCSTR s, int n, LPRECT r, WORD fmt) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !r) return 0;
    n = Length(s, n);
    RealFont& f = FontOfDC(*dc);
    Layout lay{*dc, f, fmt, 8 * std::max(1, f.tm.tmAveCharWidth)};
    const int lineH = f.tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? f.tm.tmExternalLeading : 0);
    const int width = r->right - r->left;
    const bool single = fmt & DT_SINGLELINE;
    // DT_SINGLELINE overrides DT_WORDBREAK.
    const bool wrap = (fmt & DT_WORDBREAK) && !single;

    std::vector<Line> lines;
    std::string all(s ? s : "", static_cast<std::size_t>(n));
    if (single) {
        // Line breaks become spaces one for one, so a CR LF pair shows as two.
        for (char& c : all)
            if (c == '\r' || c == '\n') c = ' ';
        WrapParagraph(lay, all, width, false, &lines);
    } else {
        std::size_t i = 0;
        while (true) {
            std::size_t j = all.find_first_of("\r\n", i);
            std::string para = all.substr(i, j == std::string::npos ? std::string::npos : j - i);
            WrapParagraph(lay, para, width, wrap, &lines);
            if (j == std::string::npos) break;
            i = j + 1;
            // CR LF is one break, while a lone CR or LF counts by itself.
            if (all[j] == '\r' && i < all.size() && all[i] == '\n') ++i;
            // A break at the very end starts no new line: "a\r\n" is one line, but "a\n\nb" is
            // three.
            if (i >= all.size()) break;
        }
    }
    const int total = lineH * static_cast<int>(lines.size());

    if (fmt & DT_CALCRECT) {
        int maxw = 0;
        for (const Line& l : lines) maxw = std::max(maxw, l.width);
        // Unwrapped text sets the right edge to its widest line, shrinking or growing the
        // rectangle. Wrapped text keeps the given width unless a line came out wider, as a single
        // broad character can.
        if (single || !wrap) {
            r->right = static_cast<std::int16_t>(r->left + maxw);
        } else if (maxw > width) {
            r->right = static_cast<std::int16_t>(r->left + maxw);
        }
        r->bottom = static_cast<std::int16_t>(r->top + total);
        return total;
    }

    int y = r->top;
    // Vertical placement applies to single lines only; other text starts at the top.
    if (single) {
        if (fmt & DT_VCENTER) y = r->top + (r->bottom - r->top - lineH) / 2;
        else if (fmt & DT_BOTTOM) y = r->bottom - lineH;
    }
    RECT devClip = ToDeviceRect(dc->st, r->left, r->top, r->right, r->bottom);
    const RECT* clip = (fmt & DT_NOCLIP) ? nullptr : &devClip;
    for (const Line& l : lines) {
        int x = r->left;
        if (fmt & DT_CENTER) x = r->left + (width - l.width) / 2;
        else if (fmt & DT_RIGHT) x = r->right - l.width;
        POINT p = ToDevice(dc->st, x, y);
        if (fmt & DT_EXPANDTABS)
            TabbedRun(*dc, p.x, p.y, l.text.data(), static_cast<int>(l.text.size()), 0, nullptr,
                      p.x, true, clip);
        else
            OutputRun(*dc, p.x, p.y, l.text.data(), static_cast<int>(l.text.size()), clip,
                      dc->st.bkMode == OPAQUE);
        if (l.underline >= 0) {
            // The mark starts after the width of the text before it. The cast to unsigned char
            // below keeps character codes above 127 from turning negative.
            int ux = lay.Width(l.text.substr(0, static_cast<std::size_t>(l.underline)));
            int uw = f.Advance(static_cast<unsigned char>(l.text[static_cast<std::size_t>(l.underline)]));
            int top = p.y + f.tm.tmAscent + f.underlinePos - 1;
            FillDev(*dc, RECT{static_cast<std::int16_t>(p.x + ux), static_cast<std::int16_t>(top),
                              static_cast<std::int16_t>(p.x + ux + uw),
                              static_cast<std::int16_t>(top + 1)},
                    dc->st.textColor, clip);
        }
        y += lineH;
    }
    // y has already moved past the line, so this is the distance from r->top to the text's bottom:
    // height 40 and lineH 16 centred give 12 + 16 = 28.
    return single && (fmt & (DT_VCENTER | DT_BOTTOM)) ? lineH + (y - lineH - r->top) : total;
}
