// Objects, bitmaps, DCs, clipping, coordinates, shapes and device capabilities.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/kernel/resource.h"
#include "tests/platform/gdi/gdi_test_util.h"

using namespace gditest;

// Each listed index must give a nonzero handle. Stock objects are shared by all programs, so
// DeleteObject has to refuse them, while GetObject can still describe them.
TEST(GdiObjects, StockObjectsAndHandles) {
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                  WHITE_PEN, BLACK_PEN, NULL_PEN, OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT,
                  SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT})
        EXPECT_NE(GetStockObject(i), 0) << i;
    // Index 9 falls in the gap between NULL_PEN (8) and OEM_FIXED_FONT (10), and 99 is past the
    // end of the table. Both must give a null handle rather than a neighbouring object.
    EXPECT_EQ(GetStockObject(9), 0);
    EXPECT_EQ(GetStockObject(99), 0);
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    LOGBRUSH lb{};
    // GetObject answers the number of bytes it filled in, so the full size of the structure means
    // success and 0 means a handle it cannot describe.
    ASSERT_EQ(GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
    EXPECT_EQ(GetObject(0, sizeof lb, &lb), 0);
}

TEST(GdiObjects, SelectAnswersOldAndDeleteRefusesSelected) {
    Canvas c(4, 4);
    // Counted after the canvas exists, so whatever the canvas holds is part of the baseline and
    // the comparison near the end sees just the pen and the brush made here.
    const int live = qel::gdi::LiveObjectCount();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
    // The handle answered is the one displaced. A fresh DC therefore has to start with the stock
    // black pen and white brush selected.
    EXPECT_EQ(SelectObject(c.dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(c.dc, br), GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(br));
    // Held only by a saved state still counts as selected.
    int level = SaveDC(c.dc);
    EXPECT_EQ(level, 1);
    // The pen leaves the current state here, but the state saved as level 1 still refers to it, so
    // the delete on the next line must fail. Otherwise RestoreDC would bring back a dead handle.
    EXPECT_EQ(SelectObject(c.dc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_FALSE(DeleteObject(pen));
    // -1 means the most recently saved state. Restoring makes the pen current again, which the
    // next SelectObject shows by answering it as the old object.
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(SelectObject(c.dc, GetStockObject(BLACK_PEN)), pen);
    // Pen and brush must both be out of the DC, and the saved state already used up, before the
    // two deletes can succeed.
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(br));
    EXPECT_FALSE(DeleteObject(pen));  // gone
    EXPECT_EQ(SelectObject(c.dc, pen), 0);
    EXPECT_EQ(qel::gdi::LiveObjectCount(), live);
    EXPECT_FALSE(RestoreDC(c.dc, 1));  // nothing saved
}

TEST(GdiObjects, GetObjectOfPenBitmapFont) {
    HPEN pen = CreatePen(PS_DOT, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    GetObject(pen, sizeof lp, &lp);
    EXPECT_EQ(lp.lopnStyle, PS_DOT);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    HBITMAP bm = CreateBitmap(17, 3, 1, 1, nullptr);
    BITMAP b{};
    GetObject(bm, sizeof b, &b);
    EXPECT_EQ(b.bmWidth, 17);
    EXPECT_EQ(b.bmHeight, 3);
    EXPECT_EQ(b.bmWidthBytes, 4);  // 17 bits padded to 32
    EXPECT_EQ(b.bmPlanes, 1);
    EXPECT_EQ(b.bmBitsPixel, 1);
    // The negative height asks for a character height rather than a cell height, so GetObject has
    // to give it back with its sign.
    HFONT f = CreateFont(-11, 0, 0, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, 2, 0x22, "Helv");
    LOGFONT lf{};
    GetObject(f, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "Helv");
    DeleteObject(pen);
    DeleteObject(bm);
    DeleteObject(f);
}

TEST(GdiBitmaps, BitsRoundTripWithRowPadding) {
    // rowBytes is the length of one scan line over all planes, with each plane rounded up to 16
    // bits. Five pixels at 4 planes of 1 bit need 2 bytes per plane, so 8. Three pixels at 24 bits
    // need 9 bytes, rounded up to 10.
    struct Case { int w, h, planes, bpp, rowBytes; } cases[] = {
        {1, 2, 1, 1, 2}, {16, 2, 1, 1, 2}, {17, 2, 1, 1, 4}, {32, 16, 1, 1, 4},
        {5, 2, 4, 1, 8}, {3, 2, 1, 4, 2}, {3, 2, 1, 8, 4}, {3, 2, 1, 24, 10},
    };
    for (const Case& c : cases) {
        const int size = c.rowBytes * c.h;
        std::vector<BYTE> in(static_cast<std::size_t>(size));
        // The factor 37 is odd, so no byte value repeats within 256 bytes and the largest buffer
        // here has 64. A swapped row, plane or byte therefore shows up in the comparison.
        for (int i = 0; i < size; ++i) in[static_cast<std::size_t>(i)] = static_cast<BYTE>(i * 37 + 11);
        // Padding and, for palette formats, indexes outside 16 colours do not
        // survive; build the expected bytes by masking those.
        HBITMAP bm = CreateBitmap(c.w, c.h, static_cast<BYTE>(c.planes), static_cast<BYTE>(c.bpp), nullptr);
        ASSERT_NE(bm, 0);
        EXPECT_EQ(SetBitmapBits(bm, static_cast<DWORD>(size), in.data()), size);
        // Filled with a value other than zero, so that bytes GetBitmapBits fails to write do not
        // pass for black pixels.
        std::vector<BYTE> out(static_cast<std::size_t>(size), 0xEE);
        EXPECT_EQ(GetBitmapBits(bm, size, out.data()), size);
        // With no buffer the call only reports how many bytes the whole bitmap needs.
        EXPECT_EQ(GetBitmapBits(bm, 0, nullptr), size);
        // The planes of one row follow each other before the next row begins. In the 4-plane case
        // each has 8 / 4 = 2 bytes, so plane 3 of row 1 starts at byte 8 + 6 = 14.
        const int planeBytes = c.rowBytes / c.planes;
        for (int y = 0; y < c.h; ++y)
            for (int p = 0; p < c.planes; ++p)
                for (int x = 0; x < c.w; ++x) {
                    // Takes the value of a single pixel in a single plane, so row padding never
                    // enters the comparison. At 1 bit the leftmost pixel is the highest bit: x = 9
                    // reads bit 6 of byte 1. At 4 bits even columns use the high half of the byte.
                    // At 8 bits only the low four bits are compared, because the palette has 16
                    // entries.
                    auto bitsAt = [&](const std::vector<BYTE>& v) {
                        const BYTE* row = v.data() + y * c.rowBytes + p * planeBytes;
                        if (c.bpp == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
                        if (c.bpp == 4) return (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4;
                        if (c.bpp == 8) return row[x] & 15;
                        return row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16;
                    };
                    ASSERT_EQ(bitsAt(out), bitsAt(in)) << c.w << "x" << c.h << " " << c.planes << "/" << c.bpp;
                }
        DeleteObject(bm);
    }
    // Monochrome: 1 is white.
    const BYTE one[2] = {0x80, 0};
    // 0x80 sets the first pixel and clears the second. The second byte only pads the row to 16
    // bits.
    HBITMAP m = CreateBitmap(2, 1, 1, 1, one);
    EXPECT_EQ(qel::gdi::SurfaceOfBitmap(m)->Row(0)[0], 0xFFFFFFu);
    EXPECT_EQ(qel::gdi::SurfaceOfBitmap(m)->Row(0)[1], 0u);
    DeleteObject(m);
    // A negative width and a format of 3 planes with 3 bits each are both refused with a null
    // handle.
    EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), 0);
    EXPECT_EQ(CreateBitmap(4, 4, 3, 3, nullptr), 0);
}

TEST(GdiBitmaps, MemoryDCStartsWithOneMonochromePixel) {
    HDC mem = CreateCompatibleDC(0);
    // The format follows the bitmap selected in the DC passed in. A new memory DC holds a
    // monochrome one, so this bitmap is monochrome too, while the same call on the canvas DC below
    // gives 4 planes of 1 bit.
    HBITMAP compat = CreateCompatibleBitmap(mem, 8, 8);
    EXPECT_TRUE(qel::gdi::IsMonochromeBitmap(compat));
    Canvas c(2, 2);
    HBITMAP screenCompat = CreateCompatibleBitmap(c.dc, 8, 8);
    BITMAP b{};
    GetObject(screenCompat, sizeof b, &b);
    EXPECT_EQ(b.bmPlanes, 4);
    EXPECT_EQ(b.bmBitsPixel, 1);
    RECT box;
    // The clip box of a memory DC is bounded by its selected bitmap, so it reveals the 1 by 1
    // default.
    EXPECT_EQ(GetClipBox(mem, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 1);
    EXPECT_EQ(box.bottom, 1);
    // The default bitmap has to be kept and selected again later: until then compat counts as in
    // use, so another DC cannot take it and DeleteObject refuses it.
    HGDIOBJ def = SelectObject(mem, compat);
    EXPECT_NE(def, 0);
    // One bitmap in one DC at a time.
    HDC other = CreateCompatibleDC(0);
    EXPECT_EQ(SelectObject(other, compat), 0);
    EXPECT_FALSE(DeleteObject(compat));
    SelectObject(mem, def);
    EXPECT_TRUE(DeleteObject(compat));
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_FALSE(DeleteDC(other));
    DeleteObject(screenCompat);
}

namespace {
// Ten pixels take two bytes per row, least significant bit first. Row 0 is 0x01, 0x02, which sets
// x 0 and x 9. Row 1 is 0xff, 0x03, which sets all ten.
const char kXbm[] =
    "#define pic_width 10\n#define pic_height 2\n"
    "static char pic_bits[] = {\n 0x01, 0x02, 0xff, 0x03 };\n";
// There is no height line, so the loader has to refuse this text instead of assuming a size.
const char kBadXbm[] = "#define pic_width 10\nstatic char pic_bits[] = { 0x01 };";
}  // namespace

TEST(GdiBitmaps, LoadBitmapFromXbmResource) {
    const qel::ResourceDef defs[] = {
        {RT_BITMAP, "Pic", kXbm, sizeof kXbm},
        {RT_BITMAP, "Bad", kBadXbm, sizeof kBadXbm},
    };
    // The first argument is the instance handle that LoadBitmap gets below. The resource is
    // registered as "Pic" and asked for as "pic", so names must match without regard to case.
    qel::RegisterResources(7, defs);
    HBITMAP bm = LoadBitmap(7, "pic");
    ASSERT_NE(bm, 0);
    BITMAP b{};
    GetObject(bm, sizeof b, &b);
    EXPECT_EQ(b.bmWidth, 10);
    EXPECT_EQ(b.bmHeight, 2);
    // XBM bit set (least significant first) is black = 0 in the bitmap.
    BYTE bits[4];
    ASSERT_EQ(GetBitmapBits(bm, 4, bits), 4);
    // Bit order and colour are both reversed from the XBM: 0x01 sets only x 0, which becomes a
    // cleared top bit, hence 0x7F. In the second byte of a row only the top two bits are pixels,
    // so the other checks mask with 0xC0.
    EXPECT_EQ(bits[0], 0x7F);  // x 0 black
    EXPECT_EQ(bits[1] & 0xC0, 0x80);  // x 9 black, x 8 white
    EXPECT_EQ(bits[2], 0x00);
    EXPECT_EQ(bits[3] & 0xC0, 0x00);
    DeleteObject(bm);
    EXPECT_EQ(LoadBitmap(7, "Bad"), 0);
    EXPECT_EQ(LoadBitmap(7, "Missing"), 0);
    // The registered resources outlive this test unless cleared, and would be found by a later one
    // that uses handle 7.
    qel::ClearResources();
}

TEST(GdiClipping, WindowClipRegionAndUserClip) {
    qel::Surface s;
    s.Resize(20, 10, 0xFFFFFF);
    s.dirty.clear();
    qel::RectRegion clip(R(0, 0, 5, 10));
    clip.Add(R(10, 0, 15, 10));
    // The clip is given in surface coordinates, while drawing calls use logical ones that the
    // origin shifts by 2. The fill from -5 to 30 thus reaches surface columns -3 to 31, and the
    // clip alone decides what turns black.
    HDC dc = qel::gdi::CreateSurfaceDC(&s, POINT{2, 0}, clip);
    RECT all = R(-5, 0, 30, 10);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    for (int x = 0; x < 20; ++x) {
        bool in = x < 5 || (x >= 10 && x < 15);
        EXPECT_EQ(s.Row(3)[x], in ? 0u : 0xFFFFFFu) << x;
    }
    EXPECT_FALSE(s.dirty.empty());
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, -2);  // logical: surface minus origin
    EXPECT_EQ(box.right, 13);
    // The program's own clip narrows it further.
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 5, 5), SIMPLEREGION);
    // Logical 0 to 5 is surface 2 to 7. Only 2 to 5 lies inside the window clip, which is logical
    // 0 to 3 and a single rectangle again.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 3);
    // This removes exactly what was left, so nothing is visible until the program's clip is
    // dropped. The null region does that and leaves the window's own clip in force.
    EXPECT_EQ(ExcludeClipRect(dc, 0, 0, 3, 5), NULLREGION);
    EXPECT_FALSE(PtVisible(dc, 1, 1));
    SelectClipRgn(dc, 0);
    EXPECT_TRUE(PtVisible(dc, 1, 1));
    // Moving the DC drops the program's clip.
    IntersectClipRect(dc, 0, 0, 1, 1);
    qel::gdi::SetSurfaceDCClip(dc, POINT{0, 0}, qel::RectRegion(R(0, 0, 20, 10)));
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 20);
    qel::gdi::DeleteSurfaceDC(dc);
}

TEST(GdiClipping, SelectClipRgnAndRegions) {
    Canvas c(10, 10);
    HRGN a = CreateRectRgn(0, 0, 6, 6);
    HRGN b = CreateRectRgn(3, 3, 9, 9);
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    // CombineRgn writes into an existing region, which is why d is created empty first. The
    // squares overlap in 3 to 6 both ways; XOR leaves that overlap out, so (4,4) is outside while
    // (1,1) and (8,8) are inside.
    EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
    RECT box;
    GetRgnBox(d, &box);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_XOR), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(d, 4, 4));
    EXPECT_TRUE(PtInRegion(d, 1, 1));
    EXPECT_TRUE(PtInRegion(d, 8, 8));
    EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
    SelectClipRgn(c.dc, b);
    DeleteObject(b);  // the DC keeps a copy
    RECT all = R(0, 0, 10, 10);
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Ink(), R(3, 3, 9, 9));
    DeleteObject(a);
    DeleteObject(d);
}

TEST(GdiCoordinates, OriginsAndConversions) {
    Canvas c(20, 20, 0xFFFFFF, POINT{4, 2});
    EXPECT_EQ(SetViewportOrg(c.dc, 3, 3), 0u);
    EXPECT_EQ(SetWindowOrg(c.dc, 1, 2), 0u);
    POINT pts[2] = {{0, 0}, {5, 5}};
    // Device is logical minus window origin plus viewport origin: (0,0) gives (0-1+3, 0-2+3) =
    // (2,1) and (5,5) gives (7,6). DPtoLP undoes this, so y 6 goes back to 5.
    LPtoDP(c.dc, pts, 2);
    EXPECT_EQ(pts[0].x, 2);
    EXPECT_EQ(pts[0].y, 1);
    EXPECT_EQ(pts[1].x, 7);
    DPtoLP(c.dc, pts, 2);
    EXPECT_EQ(pts[1].y, 5);
    EXPECT_EQ(GetWindowOrg(c.dc), static_cast<DWORD>(MAKELONG(1, 2)));
    EXPECT_EQ(SetPixel(c.dc, 1, 2, RGB(0, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(c.At(4 + 3, 2 + 3), 0u);  // logical (1,2) -> device (3,3) -> surface (7,5)
    EXPECT_EQ(SetMapMode(c.dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    // With the origins back at zero, logical (3,3) names the very pixel that was set as (1,2)
    // above. The pixels themselves survive a reset.
    qel::gdi::ResetSurfaceDC(c.dc);
    EXPECT_EQ(GetViewportOrg(c.dc), 0u);
    EXPECT_EQ(GetPixel(c.dc, 3, 3), RGB(0, 0, 0));
    // A point outside the drawable area answers CLR_INVALID, which cannot be mistaken for a
    // colour.
    EXPECT_EQ(GetPixel(c.dc, 100, 0), 0xFFFFFFFFu);
}

TEST(GdiShapes, LinesExcludeTheLastPoint) {
    Canvas c(10, 10);
    EXPECT_EQ(MoveTo(c.dc, 1, 1), 0u);
    LineTo(c.dc, 5, 1);
    // MoveTo answers the previous position with x in the low word and y in the high word. LineTo
    // leaves the position at its end point (5,1) although it does not draw that pixel, so joined
    // lines do not paint a corner twice.
    EXPECT_EQ(MoveTo(c.dc, 0, 0), static_cast<DWORD>(MAKELONG(5, 1)));
    EXPECT_EQ(c.Ink(), R(1, 1, 5, 2));
    Canvas d(10, 10);
    MoveTo(d.dc, 0, 0);
    LineTo(d.dc, 4, 4);
    EXPECT_EQ(d.At(3, 3), 0u);
    EXPECT_EQ(d.At(4, 4), 0xFFFFFFu);
    // XOR pen twice leaves nothing.
    SetROP2(d.dc, R2_NOT);
    // R2_NOT inverts what is there whatever the pen colour. The second pass needs its own MoveTo
    // because the first line left the position at (9,9).
    MoveTo(d.dc, 0, 9);
    LineTo(d.dc, 9, 9);
    MoveTo(d.dc, 0, 9);
    LineTo(d.dc, 9, 9);
    EXPECT_EQ(d.At(5, 9), 0xFFFFFFu);
}

TEST(GdiShapes, RectangleOutlineAndInterior) {
    // The display description is shared by all DCs and outlives a test, so it is set here instead
    // of relying on what ran before.
    qel::gdi::SetDisplay(640, 480, false);
    Canvas c(10, 10, 0x0000FF);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    // Right and bottom are exclusive: 6 and 5 put the last outline pixels in column 5 and row 4.
    // The canvas is neither black nor white, so outline, interior and untouched pixels can be told
    // apart.
    Rectangle(c.dc, 1, 1, 6, 5);
    EXPECT_EQ(c.At(1, 1), 0u);
    EXPECT_EQ(c.At(5, 4), 0u);  // right/bottom edge at 5 and 4
    EXPECT_EQ(c.At(6, 4), 0x0000FFu);
    EXPECT_EQ(c.At(5, 5), 0x0000FFu);
    EXPECT_EQ(c.At(3, 2), 0xFFFFFFu);
    // FrameRect, then InvertRect twice.
    Canvas f(6, 6);
    RECT r = R(1, 1, 5, 5);
    FrameRect(f.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(f.At(1, 1), 0u);
    EXPECT_EQ(f.At(4, 4), 0u);
    EXPECT_EQ(f.At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(f.At(5, 5), 0xFFFFFFu);
    Canvas e(12, 8);
    // The curve touches the left edge at half height and leaves the corners alone, yet its ink
    // spans the whole bounding box.
    Ellipse(e.dc, 0, 0, 12, 8);
    EXPECT_EQ(e.At(0, 4), 0u);
    EXPECT_EQ(e.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(e.At(6, 4), 0xFFFFFFu);  // white brush inside
    EXPECT_EQ(e.Ink(), R(0, 0, 12, 8));
}

TEST(GdiColour, NearestColourAndDeviceCaps) {
    qel::gdi::SetDisplay(640, 480, false);
    Canvas c(1, 1);
    struct { COLORREF in, out; } cases[] = {
        {RGB(200, 200, 200), RGB(192, 192, 192)}, {RGB(120, 130, 140), RGB(128, 128, 128)},
        {RGB(250, 5, 5), RGB(255, 0, 0)},         {RGB(0, 0, 100), RGB(0, 0, 128)},
        {RGB(255, 255, 240), RGB(255, 255, 255)}, {RGB(128, 128, 0), RGB(128, 128, 0)},
    };
    for (auto& k : cases) EXPECT_EQ(GetNearestColor(c.dc, k.in), k.out) << std::hex << k.in;
    // Four planes of one bit give 2 to the power 4, or 16 colours. The diagonal aspect of 51 is
    // the rounded square root of 36² + 36², about 50.9.
    EXPECT_EQ(GetDeviceCaps(c.dc, NUMCOLORS), 16);
    EXPECT_EQ(GetDeviceCaps(c.dc, PLANES), 4);
    EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), 1);
    EXPECT_EQ(GetDeviceCaps(c.dc, ASPECTX), 36);
    EXPECT_EQ(GetDeviceCaps(c.dc, ASPECTXY), 51);
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(c.dc, HORZRES), 640);
    // A DC on a monochrome bitmap answers black or white.
    HDC mem = CreateCompatibleDC(0);
    // Averaging the channels and cutting at 128 would turn this colour white, its mean being 133,
    // so the expected black rules out a plain average.
    EXPECT_EQ(GetNearestColor(mem, RGB(200, 0, 200)), RGB(0, 0, 0));
    EXPECT_EQ(GetNearestColor(mem, RGB(200, 200, 200)), RGB(255, 255, 255));
    DeleteDC(mem);
    // The canvas DC was made before this call and must still report the new display: capabilities
    // are looked up when asked for, not fixed at creation. In 24-bit mode the nearest colour is
    // the colour itself.
    qel::gdi::SetDisplay(800, 600, true);
    EXPECT_EQ(GetDeviceCaps(c.dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(c.dc, VERTRES), 600);
    EXPECT_EQ(GetNearestColor(c.dc, RGB(1, 2, 3)), RGB(1, 2, 3));
    // Back to 16 colours, both for the palette check below and for later tests, since the setting
    // persists.
    qel::gdi::SetDisplay(640, 480, false);
    // Drawn colours snap to the palette.
    HBRUSH odd = CreateSolidBrush(RGB(10, 200, 20));
    RECT r = R(0, 0, 1, 1);
    FillRect(c.dc, &r, odd);
    EXPECT_EQ(c.At(0, 0), 0x00FF00u);
    DeleteObject(odd);
}

TEST(GdiScrolling, ScrollSurfaceMovesInsideAreaAndClip) {
    qel::Surface s;
    s.Resize(6, 1, 0);
    for (int x = 0; x < 6; ++x) s.Row(0)[x] = static_cast<std::uint32_t>(x + 1);
    s.dirty.clear();
    // Area columns 1..4, clip excludes column 4.
    qel::gdi::ScrollSurface(s, R(1, 0, 5, 1), 2, 0, qel::RectRegion(R(0, 0, 4, 1)));
    // Column 3 receives the 2 from column 1. Column 4 would receive the 3 from column 2 but is
    // clipped and keeps its 5. Columns 1 and 2, which the move uncovers, keep their old values, so
    // repainting them is left to the caller.
    const std::uint32_t want[6] = {1, 2, 3, 2, 5, 6};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(s.Row(0)[x], want[x]) << x;
    EXPECT_FALSE(s.dirty.empty());
}

TEST(GdiClipping, SurfaceShrunkBehindTheDCIsRespected) {
    qel::Surface s;
    s.Resize(10, 10, 0xFFFFFF);
    HDC dc = qel::gdi::CreateSurfaceDC(&s, POINT{0, 0}, qel::RectRegion(R(0, 0, 10, 10)));
    RECT all = R(0, 0, 10, 10);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    // The DC still has its 10 by 10 clip while only 16 pixels remain. Each drawing call must
    // therefore also limit itself to the surface's present size, or it would write past the end of
    // the pixels.
    s.Resize(4, 4, 0xFFFFFF);  // no SetSurfaceDCClip
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    TextOut(dc, 0, 0, "Wide text", 9);
    MoveTo(dc, 0, 0);
    LineTo(dc, 9, 9);
    // The diagonal drawn last passes through (3,3), so this is black whatever the text put there.
    EXPECT_EQ(s.Row(3)[3], 0u);
    EXPECT_EQ(s.pixels.size(), 16u);
    qel::gdi::DeleteSurfaceDC(dc);
}

TEST(GdiShapes, HatchBrushGapsFollowTheBackgroundMode) {
    HBRUSH h = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
    RECT r = R(0, 0, 8, 8);
    Canvas o(8, 8, 0x0000FF);
    SetBkColor(o.dc, RGB(255, 255, 255));
    FillRect(o.dc, &r, h);
    Canvas t(8, 8, 0x0000FF);
    SetBkMode(t.dc, TRANSPARENT);
    FillRect(t.dc, &r, h);
    // The row of the hatch line is searched for, not assumed. If there were several, this would
    // hold the last one, and the loop below would fail on the others.
    int lineRow = -1;
    for (int y = 0; y < 8; ++y)
        if (o.At(0, y) == 0) lineRow = y;
    ASSERT_GE(lineRow, 0);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(o.At(3, y), y == lineRow ? 0u : 0xFFFFFFu) << y;
        EXPECT_EQ(t.At(3, y), y == lineRow ? 0u : 0x0000FFu) << y;
    }
    DeleteObject(h);
}

TEST(GdiObjects, SavedStatesAndResetBetweenUses) {
    Canvas c(10, 10);
    SetTextColor(c.dc, RGB(255, 0, 0));
    const int one = SaveDC(c.dc);
    IntersectClipRect(c.dc, 0, 0, 2, 2);
    SetTextColor(c.dc, RGB(0, 255, 0));
    SetWindowOrg(c.dc, 1, 1);
    const int two = SaveDC(c.dc);
    EXPECT_EQ(two, one + 1);
    SetBkMode(c.dc, TRANSPARENT);
    EXPECT_TRUE(RestoreDC(c.dc, one));  // drops level two as well
    // Red was set before the first save and so comes back. The clip, the window origin and the
    // background mode were changed after it and return to their defaults.
    EXPECT_EQ(GetTextColor(c.dc), RGB(255, 0, 0));
    EXPECT_EQ(GetWindowOrg(c.dc), 0u);
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    RECT box;
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box, R(0, 0, 10, 10));
    EXPECT_FALSE(RestoreDC(c.dc, two));
    // A reset lets go of what the program selected and forgets saved states.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HFONT font = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
    SelectObject(c.dc, pen);
    SelectObject(c.dc, font);
    SaveDC(c.dc);
    SetROP2(c.dc, R2_XORPEN);
    // The saved state holds the pen and the font as well as the current one. Both have to let go,
    // or the two deletes at the end would be refused.
    qel::gdi::ResetSurfaceDC(c.dc);
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(c.dc), RGB(255, 255, 255));
    EXPECT_FALSE(RestoreDC(c.dc, -1));
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 16);  // the system font again
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiShapes, PolygonFillModes) {
    // An outer and an inner square, both clockwise, joined at a corner.
    const POINT pts[] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}, {3, 3}, {6, 3}, {6, 6}, {3, 6}, {3, 3}};
    // The points form one contour that runs round both squares, so (4,4) is enclosed twice.
    // ALTERNATE counts an even number of crossings and leaves a hole; WINDING counts 2, which is
    // not zero, and fills it.
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(12, 12);
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(c.dc, mode);
        EXPECT_TRUE(Polygon(c.dc, pts, 10));
        // Without a pen the fill stops short of the right and bottom vertices, so corners at 9
        // give ink up to column and row 8.
        EXPECT_EQ(c.Ink(), R(0, 0, 9, 9)) << mode;
        EXPECT_EQ(c.At(1, 1), 0u);
        EXPECT_EQ(c.At(4, 4), mode == WINDING ? 0u : 0xFFFFFFu) << mode;
        SelectObject(c.dc, GetStockObject(BLACK_PEN));
        SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    }
    // With the pen the outline takes in the vertices.
    Canvas o(12, 12);
    const POINT sq[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}};
    Polygon(o.dc, sq, 4);
    EXPECT_EQ(o.Ink(), R(1, 1, 9, 9));
    EXPECT_EQ(o.At(4, 4), 0xFFFFFFu);
    // A single point encloses nothing, and the call reports failure.
    EXPECT_FALSE(Polygon(o.dc, sq, 1));
}

// What drawing marks to be presented: every pixel it changed, and where a
// fill or a text leaves pixels as they were, nothing more than the changes.
TEST(GdiDirty, EveryChangedPixelIsMarkedAndRepaintsOfTheSameMarkNothing) {
    Canvas c(120, 60);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    SetBkMode(c.dc, TRANSPARENT);
    // The steps share one canvas and run in order, so each expectation depends on what the earlier
    // ones left. The wider box, for example, changes only columns 5 to 9 and 40 to 59, because the
    // rest is already red.
    const struct {
        const char* what;
        std::function<void()> draw;
        bool changes;
    } steps[] = {
        {"a red box", [&] { RECT r = R(10, 10, 40, 30); FillRect(c.dc, &r, red); }, true},
        {"the same box again", [&] { RECT r = R(10, 10, 40, 30); FillRect(c.dc, &r, red); }, false},
        {"a wider box over it", [&] { RECT r = R(5, 12, 60, 20); FillRect(c.dc, &r, red); }, true},
        {"white over white", [&] { RECT r = R(70, 0, 120, 60); FillRect(c.dc, &r, white); }, false},
        {"text", [&] { TextOut(c.dc, 62, 30, "Abc 12", 6); }, true},
        {"the same text again", [&] { TextOut(c.dc, 62, 30, "Abc 12", 6); }, false},
        {"the background erased", [&] { RECT r = R(0, 0, 120, 60); FillRect(c.dc, &r, white); }, true},
        {"an inverted strip", [&] { PatBlt(c.dc, 0, 50, 120, 2, DSTINVERT); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A full copy of the pixels is the reference, so what changed is measured independently of
        // what the drawing code claims to have marked.
        const std::vector<std::uint32_t> before = c.s.pixels;
        c.s.dirty.clear();
        step.draw();
        qel::RectRegion marked;
        // Merged into one region, because a changed pixel may lie in any of the marked rectangles.
        for (const RECT& d : c.s.dirty) marked.Add(d);
        int changed = 0, unmarked = 0;
        for (int y = 0; y < c.s.height; ++y)
            for (int x = 0; x < c.s.width; ++x)
                if (c.s.Row(y)[x] != before[static_cast<std::size_t>(y) * c.s.width + x]) {
                    ++changed;
                    if (!marked.Contains(x, y)) ++unmarked;
                }
        // A changed pixel without a mark would stay stale on the screen. Marking too much is
        // tolerated in a step that changes something, but a step that changes nothing must leave
        // the list empty.
        EXPECT_EQ(unmarked, 0);
        EXPECT_EQ(changed > 0, step.changes);
        if (!step.changes) {
            EXPECT_TRUE(c.s.dirty.empty());
        }
    }
    // The screen overlay shows what is drawn on it even where it leaves a
    // pixel as it was.
    c.s.coverage = true;
    c.s.dirty.clear();
    // Only rows 50 and 51, inverted by the last step, actually change in this area. With coverage
    // on, the mark must still be the whole rectangle.
    RECT r = R(70, 0, 120, 60);
    FillRect(c.dc, &r, white);
    ASSERT_FALSE(c.s.dirty.empty());
    EXPECT_TRUE(c.s.dirty[0] == r);
    DeleteObject(red);
}
