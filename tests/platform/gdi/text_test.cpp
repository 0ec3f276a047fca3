// Fonts, text output and layout, and PNG files.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdi/png.h"
#include "tests/platform/gdi/gdi_test_util.h"

using namespace gditest;

namespace {

// Checks fonts, text output and PNG files through the public calls, comparing measured sizes with
// the pixels drawn on a Canvas. Font makes a font with defaults that each test overrides as
// needed, and Selected puts it in a DC for the length of a scope. Fonts must be out of the DC
// before DeleteObject, so the order of the closing lines in these tests matters. Expected
// positions are mostly computed from GetTextMetrics and GetTextExtent instead of being fixed
// numbers, which keeps the tests independent of exact glyph shapes.
HFONT Font(int height, int weight = FW_NORMAL, const char* face = "Helv", BYTE italic = 0,
           BYTE pitch = VARIABLE_PITCH | FF_SWISS) {
    return CreateFont(height, 0, 0, 0, weight, italic, 0, 0, 0, 0, 0, PROOF_QUALITY, pitch, face);
}

// Remembers the object it displaced and selects it again on destruction. Nested uses unwind in
// reverse order, so each one restores what it found.
struct Selected {
    HDC dc;
    HGDIOBJ old;
    Selected(HDC d, HGDIOBJ f) : dc(d), old(SelectObject(d, f)) {}
    ~Selected() { SelectObject(dc, old); }
};

// Selects the font just for the call, so a caller may have another font selected, or may delete f
// right afterwards.
TEXTMETRIC Metrics(HDC dc, HFONT f) {
    Selected s(dc, f);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    return tm;
}

std::string Face(HDC dc, HFONT f) {
    Selected s(dc, f);
    char buf[LF_FACESIZE];
    GetTextFace(dc, sizeof buf, buf);
    return buf;
}

}  // namespace

TEST(GdiFonts, HeightsAskedAndGot) {
    Canvas c(4, 4);
    for (int h : {8, 10, 12, 13, 16, 20, 24, 32}) {
        // A positive height asks for the whole cell, a negative one for the character height
        // without internal leading. For 12, the first font has tmHeight 12, while the second has
        // tmHeight minus tmInternalLeading equal to 12 and so a taller cell.
        HFONT cell = Font(h), em = Font(-h);
        TEXTMETRIC a = Metrics(c.dc, cell), b = Metrics(c.dc, em);
        EXPECT_EQ(a.tmHeight, h) << h;
        EXPECT_EQ(a.tmAscent + a.tmDescent, a.tmHeight) << h;
        EXPECT_EQ(b.tmHeight - b.tmInternalLeading, h) << h;
        EXPECT_EQ(b.tmAscent + b.tmDescent, b.tmHeight) << h;
        EXPECT_GT(b.tmHeight, h) << h;
        EXPECT_GT(a.tmAveCharWidth, 0);
        EXPECT_GE(a.tmMaxCharWidth, a.tmAveCharWidth);
        EXPECT_EQ(a.tmPitchAndFamily & 1, 1);  // variable pitch
        DeleteObject(cell);
        DeleteObject(em);
    }
}

TEST(GdiFonts, SystemFontLooksLikeTheOldOne) {
    Canvas c(4, 4);
    TEXTMETRIC tm = Metrics(c.dc, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_GE(tm.tmAveCharWidth, 7);
    EXPECT_LE(tm.tmAveCharWidth, 8);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    // The DC starts with it.
    TEXTMETRIC def{};
    // Read before anything is selected for good: Metrics has already put the starting font back.
    GetTextMetrics(c.dc, &def);
    EXPECT_EQ(def.tmHeight, 16);
    EXPECT_EQ(def.tmAveCharWidth, tm.tmAveCharWidth);
    // The programs' labels fit the widths their dialogs give them in units
    // of a quarter of the average width.
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    const struct {
        const char* label;
        int units;
    } labels[] = {{"Enter Password:", 64}, {"Filename:", 40}, {"Cancel", 36}};
    for (const auto& l : labels) {
        const int n = static_cast<int>(std::strlen(l.label));
        // LOWORD of the extent is the width. The product is taken before the division by 4 so that
        // no fraction is lost early: "Cancel" with an average width of 7 may take 36 * 7 / 4 = 63
        // pixels.
        EXPECT_LE(LOWORD(GetTextExtent(c.dc, l.label, n)), l.units * tm.tmAveCharWidth / 4) << l.label;
    }
}

TEST(GdiFonts, FacesAndNearestFallback) {
    Canvas c(4, 4);
    // The same unknown name appears with two pitches, so the pitch alone must decide between the
    // proportional and the fixed fallback.
    struct Case { const char* face; BYTE pitch; const char* want; bool fixed; } cases[] = {
        {"Helv", VARIABLE_PITCH | FF_SWISS, "Liberation Sans", false},
        {"System", 0, "Liberation Sans", false},
        {"Courier", FIXED_PITCH | FF_MODERN, "Liberation Mono", true},
        {"No Such Face", 0, "Liberation Sans", false},
        {"No Such Face", FIXED_PITCH, "Liberation Mono", true},
        {"Tms Rmn", VARIABLE_PITCH | FF_ROMAN, "Liberation Serif", false},
        {"DejaVu Sans", 0, "DejaVu Sans", false},
        {"", 0, "Liberation Sans", false},
    };
    for (const Case& k : cases) {
        HFONT f = Font(-12, FW_NORMAL, k.face, 0, k.pitch);
        EXPECT_EQ(Face(c.dc, f), k.want) << k.face;
        Selected s(c.dc, f);
        // A narrow and a wide letter have equal advances just in a fixed-pitch face, which tests
        // the glyphs themselves and not merely the reported name.
        int wi = 0, wm = 0;
        GetCharWidth(c.dc, 'i', 'i', &wi);
        GetCharWidth(c.dc, 'M', 'M', &wm);
        EXPECT_EQ(wi == wm, k.fixed) << k.face;
        TEXTMETRIC tm{};
        GetTextMetrics(c.dc, &tm);
        // The low bit of tmPitchAndFamily runs against its usual name: set means variable pitch,
        // clear means fixed.
        EXPECT_EQ((tm.tmPitchAndFamily & 1) == 0, k.fixed) << k.face;
        // s lives until the end of the iteration, so the font is taken out by hand before it is
        // deleted. The destructor then selects the same old font once more, which changes nothing.
        SelectObject(c.dc, s.old);
        DeleteObject(f);
    }
}

TEST(GdiFonts, BoldIsWiderItalicAndWidthRequests) {
    Canvas c(4, 4);
    const char* text = "Program Manager";
    // The third font is bold as well as italic.
    HFONT n = Font(-13), b = Font(-13, FW_BOLD), i = Font(-13, FW_BOLD, "Helv", 1);
    auto width = [&](HFONT f) {
        Selected s(c.dc, f);
        return static_cast<int>(LOWORD(GetTextExtent(c.dc, text, static_cast<int>(std::strlen(text)))));
    };
    EXPECT_GT(width(b), width(n));
    EXPECT_EQ(Metrics(c.dc, b).tmWeight, FW_BOLD);
    EXPECT_EQ(Metrics(c.dc, n).tmWeight, FW_NORMAL);
    EXPECT_EQ(Metrics(c.dc, i).tmItalic, 1);
    // The second argument asks for an average character width of 4; zero, as Font passes, leaves
    // the width to the face.
    HFONT narrow = CreateFont(-13, 4, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
    EXPECT_EQ(Metrics(c.dc, narrow).tmAveCharWidth, 4);
    EXPECT_LT(width(narrow), width(n));
    // Extent height is the cell height.
    Selected s(c.dc, n);
    // Metrics selects n a second time and restores n, so the order in which the two sides are
    // evaluated does not matter.
    EXPECT_EQ(static_cast<int>(HIWORD(GetTextExtent(c.dc, "x", 1))), Metrics(c.dc, n).tmHeight);
    EXPECT_EQ(LOWORD(GetTextExtent(c.dc, "", 0)), 0);
    // Takes n out of the DC before the loop below deletes it.
    SelectObject(c.dc, s.old);
    for (HFONT f : {n, b, i, narrow}) DeleteObject(f);
}

TEST(GdiFonts, NoCharacterIsWiderThanTheWidest) {
    // The widest width comes from the face's metrics, not from measuring
    // every glyph: it must still bound each one, synthesised bold included.
    Canvas c(4, 4);
    // The stock font has to stay last, because the deleting loop stops one short of the end. The
    // two CreateFont entries ask for widths of 4 and 30, squeezing and stretching the glyphs.
    const HFONT fonts[] = {
        Font(-13),
        Font(-13, FW_BOLD),
        Font(-13, FW_BOLD, "Helv", 1),
        Font(24, FW_NORMAL, "Tms Rmn", 0, VARIABLE_PITCH | FF_ROMAN),
        Font(16, FW_BOLD, "Courier", 0, FIXED_PITCH | FF_MODERN),
        CreateFont(-13, 4, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Helv"),
        CreateFont(-20, 30, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Helv"),
        static_cast<HFONT>(GetStockObject(SYSTEM_FONT)),
    };
    for (HFONT f : fonts) {
        Selected s(c.dc, f);
        TEXTMETRIC tm{};
        GetTextMetrics(c.dc, &tm);
        // One entry for each code from 0x20 to 0xFF: 255 - 32 + 1 = 224.
        int widths[224];
        // Asserted, since the array has no initial values and the loop below would otherwise read
        // garbage.
        ASSERT_TRUE(GetCharWidth(c.dc, 0x20, 0xFF, widths));
        for (int ch = 0x20; ch <= 0xFF; ++ch) EXPECT_LE(widths[ch - 0x20], tm.tmMaxCharWidth) << ch;
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    }
    // Leaves out the stock font, which the test did not create.
    for (std::size_t k = 0; k + 1 < std::size(fonts); ++k) DeleteObject(fonts[k]);
}

TEST(GdiText, TextOutOpaqueAndTransparent) {
    qel::gdi::SetDisplay(640, 480, false);
    // Blue is neither the text nor the background colour, so both the painted cell and the glyphs
    // stand out from untouched pixels.
    Canvas c(60, 20, 0x0000FF);
    SetBkColor(c.dc, RGB(255, 255, 255));
    TextOut(c.dc, 2, 2, "Hi", 2);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    int w = LOWORD(GetTextExtent(c.dc, "Hi", 2));
    // The whole cell is painted: background white, glyphs black.
    RECT ink = c.Ink(0x0000FF);
    EXPECT_EQ(ink, R(2, 2, 2 + w, 2 + tm.tmHeight));
    int black = 0;
    for (int y = 0; y < c.s.height; ++y)
        for (int x = 0; x < c.s.width; ++x) black += c.At(x, y) == 0 ? 1 : 0;
    EXPECT_GT(black, 10);
    // Only black or white: no anti-aliasing.
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x)
            ASSERT_TRUE(c.At(x, y) == 0 || c.At(x, y) == 0xFFFFFF);
    // In transparent mode the cell background must stay blue, so any third colour, white included,
    // fails the check.
    Canvas t(60, 20, 0x0000FF);
    SetBkMode(t.dc, TRANSPARENT);
    SetTextColor(t.dc, RGB(255, 0, 0));
    TextOut(t.dc, 2, 2, "Hi", 2);
    for (int y = 0; y < t.s.height; ++y)
        for (int x = 0; x < t.s.width; ++x)
            ASSERT_TRUE(t.At(x, y) == 0x0000FF || t.At(x, y) == 0xFF0000);
}

TEST(GdiText, HighCodePageCharactersHaveGlyphs) {
    // 0x80 is the euro sign in code page 1252, 0xE9 e acute.
    Canvas c(40, 20);
    int w80 = 0, wE9 = 0, w81 = 0;
    GetCharWidth(c.dc, 0x80, 0x80, &w80);
    GetCharWidth(c.dc, 0xE9, 0xE9, &wE9);
    // Holds the width of plain 'e'; the accented letter is expected to advance by the same amount.
    GetCharWidth(c.dc, 'e', 'e', &w81);
    EXPECT_GT(w80, 0);
    EXPECT_EQ(wE9, w81);
    const char euro[] = "\x80";
    TextOut(c.dc, 0, 0, euro, 1);
    EXPECT_NE(c.Ink(), R(0, 0, 0, 0));
}

// The password placeholder, character 127, is a solid block standing on the
// baseline in every font, one per character and each apart from the next;
// never the hollow box of a missing glyph.
TEST(GdiText, PlaceholderIsASolidBlockInEveryFont) {
    qel::gdi::SetDisplay(640, 480, false);
    struct Case {
        const char* what;
        HFONT font;  // 0: the system font
    } cases[] = {
        {"system", 0},
        {"Helv 8", Font(-8)},
        {"Helv 13 bold", Font(13, FW_BOLD)},
        {"Tms Rmn", Font(20, FW_NORMAL, "Tms Rmn", 0, VARIABLE_PITCH | FF_ROMAN)},
        {"Courier", Font(16, FW_NORMAL, "Courier", 0, FIXED_PITCH | FF_MODERN)},
        {"Helv italic", Font(16, FW_NORMAL, "Helv", 1)},
    };
    for (const Case& c : cases) {
        Canvas cv(80, 40);
        // The system case has no font of its own: the DC keeps the one it starts with, old stays 0
        // and the clean-up steps are skipped.
        HGDIOBJ old = c.font ? SelectObject(cv.dc, c.font) : 0;
        TEXTMETRIC tm{};
        GetTextMetrics(cv.dc, &tm);
        SetBkMode(cv.dc, TRANSPARENT);
        TextOut(cv.dc, 4, 4, "\x7F", 1);
        const RECT ink = cv.Ink();
        // The text starts at y = 4 and the bottom of the ink is exclusive, so a block resting on
        // the baseline ends at 4 plus the ascent.
        EXPECT_EQ(ink.bottom, 4 + tm.tmAscent) << c.what << ": on the baseline";
        EXPECT_GE(ink.bottom - ink.top, tm.tmAscent / 2) << c.what;
        EXPECT_GE(ink.right - ink.left, 2) << c.what;
        int holes = 0;
        // Counts non-black pixels inside the ink bounds; the outline of a hollow box would give
        // the same bounds but leave white within.
        for (int y = ink.top; y < ink.bottom; ++y)
            for (int x = ink.left; x < ink.right; ++x) holes += cv.At(x, y) != 0;
        EXPECT_EQ(holes, 0) << c.what << ": solid";
        int w = 0;
        GetCharWidth(cv.dc, 0x7F, 0x7F, &w);
        // The block fills its advance except for one column, which separates it from the next.
        EXPECT_EQ(ink.right - ink.left, w - 1) << c.what;

        // Two of them: two blocks, a white column between.
        Canvas two(80, 40);
        HGDIOBJ oldTwo = c.font ? SelectObject(two.dc, c.font) : 0;
        SetBkMode(two.dc, TRANSPARENT);
        TextOut(two.dc, 4, 4, "\x7F\x7F", 2);
        const RECT both = two.Ink();
        // Two blocks and the gap between them: with w = 8 that is 7 + 1 + 7 = 15.
        EXPECT_EQ(both.right - both.left, 2 * w - 1) << c.what;
        // With w = 8 the first block covers columns 4 to 10, so column 11 must be white.
        EXPECT_EQ(two.At(4 + w - 1, (both.top + both.bottom) / 2), 0xFFFFFFu) << c.what;
        if (oldTwo) SelectObject(two.dc, oldTwo);
        // Both canvases must have let go of the font before it is deleted.
        if (old) SelectObject(cv.dc, old);
        if (c.font) DeleteObject(c.font);
    }
}

TEST(GdiText, DrawTextWordBreakAndAlignment) {
    Canvas c(200, 100);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    const char* text = "alpha beta gamma";
    const int wAlpha = LOWORD(GetTextExtent(c.dc, "alpha beta", 10));
    // Room for "alpha beta" but not the whole.
    RECT r = R(0, 0, wAlpha + 2, 100);
    // A copy, because DT_CALCRECT writes the measured size into the rectangle and r is still
    // needed at full height for the drawing call.
    RECT calc = r;
    EXPECT_EQ(DrawText(c.dc, text, -1, &calc, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
    EXPECT_EQ(calc.bottom, 2 * tm.tmHeight);
    EXPECT_EQ(DrawText(c.dc, text, -1, &r, DT_WORDBREAK), 2 * tm.tmHeight);
    RECT ink = c.Ink();
    // Ink below the first cell shows that a second line was really drawn, not just counted in the
    // return value.
    EXPECT_GE(ink.bottom, tm.tmHeight + 1);
    EXPECT_LE(ink.bottom, 2 * tm.tmHeight);
    // A single word longer than the line breaks between characters.
    RECT narrow = R(0, 0, 3 * tm.tmAveCharWidth, 100);
    // Twelve letters in the room of three average ones need at least three lines.
    EXPECT_GE(DrawText(c.dc, "abcdefghijkl", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 3 * tm.tmHeight);
    // Line feeds break lines; single line ignores them.
    RECT nl = R(0, 0, 200, 100);
    // Three lines and not four: a carriage return with its line feed makes a single break.
    EXPECT_EQ(DrawText(c.dc, "a\r\nb\nc", -1, &nl, DT_CALCRECT), 3 * tm.tmHeight);
    // The measuring call has overwritten the rectangle, so it is set afresh.
    nl = R(0, 0, 200, 100);
    EXPECT_EQ(DrawText(c.dc, "a\r\nb", -1, &nl, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    // Alignment.
    const int w = LOWORD(GetTextExtent(c.dc, "Wide", 4));
    // Worked out for the box (10,20)-(110,60), 100 wide and 40 high. With a text 31 wide and 16
    // high, centring gives left 10 + 69 / 2 = 44, vertical centring gives top 20 + 24 / 2 = 32,
    // and bottom alignment gives top 60 - 16 = 44.
    struct Case { WORD fmt; int left; int top; } cases[] = {
        {DT_LEFT | DT_SINGLELINE, 10, 20},
        {DT_RIGHT | DT_SINGLELINE, 110 - w, 20},
        {DT_CENTER | DT_SINGLELINE, 10 + (100 - w) / 2, 20},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 10 + (100 - w) / 2, 20 + (40 - tm.tmHeight) / 2},
        {DT_BOTTOM | DT_SINGLELINE, 10, 60 - tm.tmHeight},
    };
    for (const Case& k : cases) {
        Canvas d(200, 100, 0x0000FF);  // the cell shows in white
        RECT box = R(10, 20, 110, 60);
        DrawText(d.dc, "Wide", -1, &box, k.fmt);
        RECT got = d.Ink(0x0000FF);
        EXPECT_EQ(got, R(k.left, k.top, k.left + w, k.top + tm.tmHeight)) << k.fmt;
    }
}

TEST(GdiText, DrawTextPrefixAndClipping) {
    Canvas c(200, 40);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    RECT r = R(0, 0, 200, 40);
    DrawText(c.dc, "&File", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    // The rectangle starts at 0, so its right edge is the measured width; the ampersand adds
    // nothing to it.
    EXPECT_EQ(r.right, LOWORD(GetTextExtent(c.dc, "File", 4)));
    r = R(0, 0, 200, 40);
    DrawText(c.dc, "&File", -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    EXPECT_EQ(r.right, LOWORD(GetTextExtent(c.dc, "&File", 5)));
    r = R(0, 0, 200, 40);
    // A doubled ampersand stands for one literal character.
    DrawText(c.dc, "a&&b", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.right, LOWORD(GetTextExtent(c.dc, "a&b", 3)));
    // The prefixed character gets a line under it, in the descent.
    SetBkMode(c.dc, TRANSPARENT);
    // The same word without a prefix serves as reference, so the pixels that differ are the
    // underline alone.
    Canvas plain(200, 40);
    SetBkMode(plain.dc, TRANSPARENT);
    RECT a = R(0, 0, 200, 40), b = a;
    DrawText(c.dc, "&File", -1, &a, DT_SINGLELINE);
    DrawText(plain.dc, "File", -1, &b, DT_SINGLELINE);
    const int wF = LOWORD(GetTextExtent(c.dc, "F", 1));
    int diff = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (c.At(x, y) != plain.At(x, y)) {
                ++diff;
                // The text starts at (0,0), so the underline must stay within the advance of "F"
                // and at or below row tmAscent.
                EXPECT_LT(x, wF);
                EXPECT_GE(y, tm.tmAscent);
            }
    EXPECT_GT(diff, 0);
    // Clipped to the rectangle unless DT_NOCLIP.
    Canvas k(200, 40);
    // Smaller than the text in both directions, so clipping has to act on the right and at the
    // bottom.
    RECT small = R(0, 0, 10, 8);
    DrawText(k.dc, "Wide text", -1, &small, DT_SINGLELINE);
    RECT ink = k.Ink();
    EXPECT_LE(ink.right, 10);
    EXPECT_LE(ink.bottom, 8);
    Canvas n(200, 40);
    small = R(0, 0, 10, 8);
    DrawText(n.dc, "Wide text", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(n.Ink().right, 10);
}

TEST(GdiText, TabsExpand) {
    // The canvas may be smaller than the text, as the calls below measure without drawing.
    Canvas c(10, 10);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    RECT r = R(0, 0, 400, 40);
    DrawText(c.dc, "a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    int wb = LOWORD(GetTextExtent(c.dc, "b", 1));
    // Without given stops a tab goes to the next multiple of eight average widths. With an average
    // of 8, "b" starts at 64, however wide "a" is within that.
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + wb);
    // With one explicit stop, "b" starts at 50 instead.
    const int stops[1] = {50};
    EXPECT_EQ(LOWORD(GetTabbedTextExtent(c.dc, "a\tb", 3, 1, stops)), 50 + wb);
}

TEST(GdiPng, RoundTripAndErrors) {
    char tmpl[] = "/tmp/gdipngXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    qel::Surface s;
    s.Resize(5, 3, 0);
    // Every pixel gets its own value without a carry between channels: the largest, at (4,2), is
    // 0xCCAA7F.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) s.Row(y)[x] = static_cast<std::uint32_t>(x * 0x330000 + y * 0x005500 + 0x7F);
    const std::string path = dir + "/a.png";
    ASSERT_TRUE(qel::WritePng(s, path));
    qel::Surface back;
    ASSERT_TRUE(qel::ReadPng(path, &back));
    ASSERT_EQ(back.width, 5);
    ASSERT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, s.pixels);
    EXPECT_FALSE(qel::ReadPng(dir + "/missing.png", &back));
    const std::string junk = dir + "/junk.png";
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("not a png at all", f);
    std::fclose(f);
    EXPECT_FALSE(qel::ReadPng(junk, &back));
    // The writer is expected to report a missing directory, not to create it.
    EXPECT_FALSE(qel::WritePng(s, dir + "/no/such/dir.png"));
    // A surface that was never resized has no pixels to write.
    qel::Surface empty;
    EXPECT_FALSE(qel::WritePng(empty, dir + "/e.png"));
    // With alpha: each pixel's four channels come back as written.
    const std::vector<std::uint32_t> argb = {0x00000000, 0xFF102030, 0x80FFFFFF, 0x7F00FF00, 0x01ABCDEF, 0xFFFFFFFF};
    const std::string alpha = dir + "/alpha.png";
    ASSERT_TRUE(qel::WritePngArgb(alpha, 3, 2, argb));
    int w = 0, h = 0;
    std::vector<std::uint32_t> argbBack;
    ASSERT_TRUE(qel::ReadPngArgb(alpha, 16, &w, &h, &argbBack));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // The pixel 0x01ABCDEF, nearly transparent, must keep its exact colour, which rules out
    // scaling the channels by alpha on the way.
    EXPECT_EQ(argbBack, argb);
    // A size of 3 by 3 needs nine pixels and the vector holds six.
    EXPECT_FALSE(qel::WritePngArgb(dir + "/short.png", 3, 3, argb)) << "fewer pixels than the size";
    std::remove(alpha.c_str());
    std::remove(path.c_str());
    std::remove(junk.c_str());
    // rmdir takes an empty directory only, so the files are removed first.
    rmdir(dir.c_str());
}

TEST(GdiText, TextAlignment) {
    TEXTMETRIC tm{};
    int w = 0;
    {
        // A single pixel is enough, since this DC serves for measuring; the table below needs both
        // results.
        Canvas m(1, 1);
        GetTextMetrics(m.dc, &tm);
        w = LOWORD(GetTextExtent(m.dc, "Ab", 2));
    }
    // Each row gives where the cell's top left corner lands for the reference point (50,30). With
    // w = 20, height 16 and ascent 13, the left edges are 50, 30, 40 and 50, and the tops 30, 30,
    // 14 and 17.
    struct Case { WORD align; int left, top; } cases[] = {
        {TA_LEFT | TA_TOP, 50, 30},
        {TA_RIGHT | TA_TOP, 50 - w, 30},
        {TA_CENTER | TA_BOTTOM, 50 - w / 2, 30 - tm.tmHeight},
        {TA_LEFT | TA_BASELINE, 50, 30 - tm.tmAscent},
    };
    for (const Case& k : cases) {
        Canvas c(120, 60, 0x0000FF);
        // The call returns the previous setting, which also checks what a new DC starts with.
        EXPECT_EQ(SetTextAlign(c.dc, k.align), TA_LEFT | TA_TOP);
        TextOut(c.dc, 50, 30, "Ab", 2);
        EXPECT_EQ(c.Ink(0x0000FF), R(k.left, k.top, k.left + w, k.top + tm.tmHeight)) << k.align;
    }
    // TA_UPDATECP writes at the current position and advances it.
    Canvas c(120, 60, 0x0000FF);
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveTo(c.dc, 5, 7);
    // The coordinates passed here are ignored in this mode; the text goes to (5,7), and the second
    // call continues where the first ended.
    TextOut(c.dc, 0, 0, "Ab", 2);
    TextOut(c.dc, 0, 0, "Ab", 2);
    EXPECT_EQ(c.Ink(0x0000FF), R(5, 7, 5 + 2 * w, 7 + tm.tmHeight));
    // Packed with x in the low word and y in the high one. Two strings move x by 2 * w and leave y
    // at 7.
    EXPECT_EQ(GetCurrentPosition(c.dc), static_cast<DWORD>(MAKELONG(5 + 2 * w, 7)));
}
