// Raster operations, colour conversions and stretching.
#include <gtest/gtest.h>

#include "platform/kernel/clock.h"
#include "tests/platform/gdi/gdi_test_util.h"

using namespace gditest;

namespace {

// The truth table evaluated bit by bit, independently of the library.
std::uint32_t Expected(int code, std::uint32_t p, std::uint32_t s, std::uint32_t d, int bits) {
    std::uint32_t r = 0;
    for (int b = 0; b < bits; ++b) {
        int idx = (((p >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1);
        r |= static_cast<std::uint32_t>((code >> idx) & 1) << b;
    }
    return r;
}

DWORD Rop(int code) { return static_cast<DWORD>(code) << 16; }

// 24-bit pixels with every combination of bits across the three inputs.
const std::uint32_t kDst[8] = {0x000000, 0xFFFFFF, 0xAA55F0, 0x0F0F0F, 0x123456, 0xFEDCBA, 0x00FF00, 0x808080};
const std::uint32_t kSrc[8] = {0xFFFFFF, 0x000000, 0xCC33AA, 0xF0F0F0, 0x654321, 0x0000FF, 0x5A5A5A, 0xC0C0C0};

class GdiRasterTrue : public ::testing::Test {
protected:
    void SetUp() override { qel::gdi::SetDisplay(640, 480, true); }
    void TearDown() override { qel::gdi::SetDisplay(640, 480, false); }
};

HBITMAP ColorRow(const std::uint32_t* px, int n) {
    std::vector<BYTE> bits(static_cast<std::size_t>(((n * 24 + 15) / 16) * 2));
    for (int i = 0; i < n; ++i) {
        bits[static_cast<std::size_t>(i * 3)] = static_cast<BYTE>(px[i]);
        bits[static_cast<std::size_t>(i * 3 + 1)] = static_cast<BYTE>(px[i] >> 8);
        bits[static_cast<std::size_t>(i * 3 + 2)] = static_cast<BYTE>(px[i] >> 16);
    }
    return CreateBitmap(n, 1, 1, 24, bits.data());
}

}  // namespace

TEST_F(GdiRasterTrue, AllTernaryOperationsWithColourSourceAndPattern) {
    // An 8 x 8 colour pattern whose first row varies, so the pattern takes
    // part per pixel.
    const std::uint32_t pat[8] = {0xF0F0F0, 0x0F0F0F, 0xFF00FF, 0x00FF00, 0x33CC99, 0xFFFFFF, 0x000000, 0xA5A5A5};
    std::vector<BYTE> pbits(8 * 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            BYTE* q = pbits.data() + y * 24 + x * 3;
            q[0] = static_cast<BYTE>(pat[x]);
            q[1] = static_cast<BYTE>(pat[x] >> 8);
            q[2] = static_cast<BYTE>(pat[x] >> 16);
        }
    HBITMAP pbm = CreateBitmap(8, 8, 1, 24, pbits.data());
    HBRUSH brush = CreatePatternBrush(pbm);
    ASSERT_NE(brush, 0);
    ASSERT_TRUE(DeleteObject(pbm));  // the brush keeps its copy
    MemDC src(ColorRow(kSrc, 8));
    for (int code = 0; code < 256; ++code) {
        Canvas c(8, 1);
        for (int x = 0; x < 8; ++x) c.s.Row(0)[x] = kDst[x];
        HGDIOBJ old = SelectObject(c.dc, brush);
        ASSERT_TRUE(BitBlt(c.dc, 0, 0, 8, 1, src.dc, 0, 0, Rop(code)));
        SelectObject(c.dc, old);
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(c.At(x, 0), Expected(code, pat[x], kSrc[x], kDst[x], 24))
                << "code " << code << " x " << x;
    }
    DeleteObject(brush);
}

TEST_F(GdiRasterTrue, AllTernaryOperationsWithMonochromeSourceAndPattern) {
    // Mono source: 0 bits become the text colour, 1 bits the background.
    // Mono pattern: the same rule.
    const COLORREF text = RGB(0x12, 0x34, 0x56), bk = RGB(0xF0, 0x0F, 0xA5);
    const std::uint32_t textPx = 0x123456, bkPx = 0xF00FA5;
    const BYTE srcBits[2] = {0xA6, 0};  // 1010 0110
    const BYTE patRow = 0x3C;           // 0011 1100
    BYTE pbits[16];
    for (int i = 0; i < 8; ++i) { pbits[i * 2] = patRow; pbits[i * 2 + 1] = 0; }
    HBITMAP pbm = CreateBitmap(8, 8, 1, 1, pbits);
    HBRUSH brush = CreatePatternBrush(pbm);
    DeleteObject(pbm);
    MemDC src(CreateBitmap(8, 1, 1, 1, srcBits));
    for (int code = 0; code < 256; ++code) {
        Canvas c(8, 1);
        for (int x = 0; x < 8; ++x) c.s.Row(0)[x] = kDst[x];
        SetTextColor(c.dc, text);
        SetBkColor(c.dc, bk);
        HGDIOBJ old = SelectObject(c.dc, brush);
        BitBlt(c.dc, 0, 0, 8, 1, src.dc, 0, 0, Rop(code));
        SelectObject(c.dc, old);
        for (int x = 0; x < 8; ++x) {
            std::uint32_t s = (srcBits[0] & (0x80 >> x)) ? bkPx : textPx;
            std::uint32_t p = (patRow & (0x80 >> x)) ? bkPx : textPx;
            ASSERT_EQ(c.At(x, 0), Expected(code, p, s, kDst[x], 24)) << "code " << code << " x " << x;
        }
    }
    DeleteObject(brush);
}

TEST(GdiRaster, MonochromeDestinationAllOperations) {
    // Mono to mono copies bits as they are, whatever the colours.
    const BYTE s = 0xCC, d = 0xAA, p = 0xF0;
    BYTE pbits[16];
    for (int i = 0; i < 8; ++i) { pbits[i * 2] = p; pbits[i * 2 + 1] = 0; }
    HBITMAP pbm = CreateBitmap(8, 8, 1, 1, pbits);
    HBRUSH brush = CreatePatternBrush(pbm);
    DeleteObject(pbm);
    const BYTE sb[2] = {s, 0};
    MemDC src(CreateBitmap(8, 1, 1, 1, sb));
    for (int code = 0; code < 256; ++code) {
        const BYTE db[2] = {d, 0};
        MemDC dst(CreateBitmap(8, 1, 1, 1, db));
        SetTextColor(dst.dc, RGB(255, 0, 0));
        SelectObject(dst.dc, brush);
        BitBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, Rop(code));
        SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
        BYTE out[2] = {0, 0};
        GetBitmapBits(dst.bm, 2, out);
        ASSERT_EQ(out[0], static_cast<BYTE>(code)) << code;  // P=F0 S=CC D=AA is the table itself
    }
    DeleteObject(brush);
}

TEST(GdiRaster, ColourToMonochromeUsesSourceBackground) {
    qel::gdi::SetDisplay(640, 480, true);
    const std::uint32_t px[4] = {0x00FF00, 0xFF0000, 0x00FF00, 0x0000FF};
    MemDC src(ColorRow(px, 4));
    MemDC dst(CreateBitmap(4, 1, 1, 1, nullptr));
    SetBkColor(src.dc, RGB(0, 255, 0));
    BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.At(1, 0), 0u);
    EXPECT_EQ(dst.At(2, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.At(3, 0), 0u);
    qel::gdi::SetDisplay(640, 480, false);
}

TEST(GdiRaster, MonochromeToColourOnSixteenColours) {
    // The icon case: 0 bits in the text colour, 1 bits in the background,
    // both snapped to the palette.
    qel::gdi::SetDisplay(640, 480, false);
    const BYTE bits[2] = {0x0F, 0};
    MemDC src(CreateBitmap(8, 1, 1, 1, bits));
    Canvas c(8, 1);
    SetTextColor(c.dc, RGB(250, 10, 10));
    SetBkColor(c.dc, RGB(190, 190, 200));
    BitBlt(c.dc, 0, 0, 8, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), 0xFF0000u);
    EXPECT_EQ(c.At(7, 0), 0xC0C0C0u);
}

TEST(GdiRaster, SixteenColourInversionStaysInPaletteAndUndoes) {
    qel::gdi::SetDisplay(640, 480, false);
    Canvas c(4, 1, 0xC0C0C0);
    c.s.Row(0)[1] = 0x800000;
    c.s.Row(0)[2] = 0xFFFFFF;
    RECT r = R(0, 0, 4, 1);
    InvertRect(c.dc, &r);
    EXPECT_EQ(c.At(0, 0), 0x808080u);  // light grey <-> dark grey
    EXPECT_EQ(c.At(1, 0), 0x00FFFFu);  // dark red <-> cyan
    EXPECT_EQ(c.At(2, 0), 0x000000u);
    InvertRect(c.dc, &r);
    EXPECT_EQ(c.At(0, 0), 0xC0C0C0u);
    EXPECT_EQ(c.At(1, 0), 0x800000u);
    EXPECT_EQ(c.At(2, 0), 0xFFFFFFu);
}

TEST(GdiRaster, SelectiveCopyThroughPatternBrush) {
    // 0x00CA0749: where the pattern is set the source shows, elsewhere the
    // destination stays. With a mono pattern on colour, set bits are the
    // background colour; use white background / black text so that the
    // pattern's 1 bits select the source.
    qel::gdi::SetDisplay(640, 480, false);
    BYTE pbits[16] = {};
    pbits[0] = 0x80;  // pixel (0,0) on
    HBITMAP pbm = CreateBitmap(8, 8, 1, 1, pbits);
    HBRUSH brush = CreatePatternBrush(pbm);
    DeleteObject(pbm);
    BYTE sbits[2 * 2] = {0x00, 0, 0x00, 0};  // all black
    MemDC src(CreateBitmap(2, 2, 1, 1, sbits));
    Canvas c(2, 2, 0xFFFFFF);
    SetTextColor(c.dc, RGB(0, 0, 0));
    SetBkColor(c.dc, RGB(255, 255, 255));
    SelectObject(c.dc, brush);
    BitBlt(c.dc, 0, 0, 2, 2, src.dc, 0, 0, 0x00CA0749);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(c.At(0, 0), 0x000000u);
    EXPECT_EQ(c.At(1, 0), 0xFFFFFFu);
    EXPECT_EQ(c.At(0, 1), 0xFFFFFFu);
    // With the black stock brush nothing changes.
    Canvas d(2, 2, 0xFFFFFF);
    SelectObject(d.dc, GetStockObject(BLACK_BRUSH));
    BitBlt(d.dc, 0, 0, 2, 2, src.dc, 0, 0, 0x00CA0749);
    EXPECT_EQ(d.Ink(), R(0, 0, 0, 0));
    DeleteObject(brush);
}

TEST(GdiRaster, PatBltAndPatternAlignment) {
    qel::gdi::SetDisplay(640, 480, false);
    BYTE pbits[16] = {};
    for (int i = 0; i < 8; ++i) pbits[i * 2] = 0x55;  // alternate columns
    HBITMAP pbm = CreateBitmap(8, 8, 1, 1, pbits);
    HBRUSH brush = CreatePatternBrush(pbm);
    DeleteObject(pbm);
    Canvas c(16, 2, 0x0000FF);
    SelectObject(c.dc, brush);
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 16, 2, PATCOPY));
    for (int x = 0; x < 16; ++x) EXPECT_EQ(c.At(x, 0), (x % 2) ? 0xFFFFFFu : 0u) << x;
    // PATINVERT twice restores, and a source ROP is refused by PatBlt.
    PatBlt(c.dc, 0, 0, 16, 2, PATINVERT);
    PatBlt(c.dc, 0, 0, 16, 2, PATINVERT);
    EXPECT_EQ(c.At(1, 1), 0xFFFFFFu);
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 16, 2, SRCCOPY));
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 16, 2, BLACKNESS));
    EXPECT_EQ(c.At(5, 1), 0u);
    PatBlt(c.dc, 0, 0, 16, 2, WHITENESS);
    EXPECT_EQ(c.At(5, 1), 0xFFFFFFu);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST(GdiRaster, OverlappingCopyOnOneSurface) {
    // Sliding a picture by one pixel inside one window reads the old pixels.
    qel::gdi::SetDisplay(640, 480, true);
    Canvas c(6, 1, 0);
    for (int x = 0; x < 6; ++x) c.s.Row(0)[x] = static_cast<std::uint32_t>(x + 1);
    BitBlt(c.dc, 1, 0, 5, 1, c.dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 6; ++x) EXPECT_EQ(c.At(x, 0), static_cast<std::uint32_t>(x)) << x;
    qel::gdi::SetDisplay(640, 480, false);
}

namespace {

// Shrinks a mono 4 x 1 source to 2 x 1 in the given mode; answers the two
// destination bits (1 white).
std::pair<int, int> Shrink(BYTE bits, int mode) {
    const BYTE b[2] = {bits, 0};
    MemDC src(CreateBitmap(4, 1, 1, 1, b));
    MemDC dst(CreateBitmap(2, 1, 1, 1, nullptr));
    SetStretchBltMode(dst.dc, mode);
    StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
    return {dst.At(0, 0) ? 1 : 0, dst.At(1, 0) ? 1 : 0};
}

}  // namespace

TEST(GdiRaster, StretchModesWhenShrinking) {
    struct Case {
        BYTE bits;  // top 4 bits used, 1 = white
        int mode;
        std::pair<int, int> want;
    } cases[] = {
        {0xB0, BLACKONWHITE, {0, 1}},  // 1011: black survives in the first pair
        {0x40, WHITEONBLACK, {1, 0}},  // 0100: white survives
        {0xB0, WHITEONBLACK, {1, 1}},
        {0x40, BLACKONWHITE, {0, 0}},
        {0x70, COLORONCOLOR, {0, 1}},  // 0111: first of each pair kept
        {0x80, COLORONCOLOR, {1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Shrink(c.bits, c.mode), c.want) << int(c.bits) << " mode " << c.mode;
}

TEST(GdiRaster, StretchEnlargesAndMirrors) {
    qel::gdi::SetDisplay(640, 480, true);
    const std::uint32_t px[2] = {0x111111, 0x222222};
    MemDC src(ColorRow(px, 2));
    Canvas c(4, 2, 0);
    StretchBlt(c.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), 0x111111u);
    EXPECT_EQ(c.At(1, 1), 0x111111u);
    EXPECT_EQ(c.At(2, 0), 0x222222u);
    EXPECT_EQ(c.At(3, 1), 0x222222u);
    // A negative destination width runs leftwards from x: mirrored.
    Canvas m(4, 1, 0);
    StretchBlt(m.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(m.At(3, 0), 0x111111u);
    EXPECT_EQ(m.At(2, 0), 0x111111u);
    EXPECT_EQ(m.At(0, 0), 0x222222u);
    // Negative on both sides is not mirrored.
    Canvas n(2, 1, 0);
    StretchBlt(n.dc, 1, 0, -2, 1, src.dc, 1, 0, -2, 1, SRCCOPY);
    EXPECT_EQ(n.At(0, 0), 0x111111u);
    EXPECT_EQ(n.At(1, 0), 0x222222u);
    qel::gdi::SetDisplay(640, 480, false);
}

TEST(GdiRaster, FitAspectStyleStretchOfMonochromePicture) {
    // An 88 x 27 picture made 34 rows high, white pixels kept (mode 2).
    MemDC src(CreateBitmap(88, 27, 1, 1, nullptr));
    PatBlt(src.dc, 0, 13, 88, 1, WHITENESS);  // one white line
    HBITMAP nb = CreateBitmap(88, 34, 1, 1, nullptr);
    MemDC dst(nb);
    SetStretchBltMode(dst.dc, WHITEONBLACK);
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 88, 34, src.dc, 0, 0, 88, 27, SRCCOPY));
    int whiteRows = 0;
    for (int y = 0; y < 34; ++y) whiteRows += dst.At(40, y) ? 1 : 0;
    EXPECT_GE(whiteRows, 1);
    EXPECT_LE(whiteRows, 2);
}

TEST(GdiRaster, SourceOutsideItsBitmapLeavesDestinationAndHugeExtentsAreClipped) {
    BYTE black[8] = {};
    MemDC src(CreateBitmap(4, 4, 1, 1, black));
    Canvas c(8, 8, 0x0000FF);
    BitBlt(c.dc, 0, 0, 8, 8, src.dc, -2, -2, SRCCOPY);
    EXPECT_EQ(c.Ink(0x0000FF), R(2, 2, 6, 6));
    // The same between bitmaps of one format (the plain row copy).
    MemDC mono(CreateBitmap(8, 8, 1, 1, nullptr));
    PatBlt(mono.dc, 0, 0, 8, 8, WHITENESS);
    BitBlt(mono.dc, 1, 0, 8, 8, src.dc, -2, -2, SRCCOPY);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(mono.At(x, y), (x >= 3 && x < 7 && y >= 2 && y < 6) ? 0u : 0xFFFFFFu) << x << "," << y;
    // A destination far larger than the window costs only what is visible.
    Canvas big(16, 16, 0x0000FF);
    EXPECT_TRUE(StretchBlt(big.dc, -30000, -30000, 32000, 32000, src.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(big.At(15, 15), 0u);
    EXPECT_TRUE(StretchBlt(big.dc, 0, 0, 16, 16, src.dc, 0, 0, 30000, 30000, SRCCOPY));
    // Unknown DCs are refused; a ROP without source needs none.
    EXPECT_FALSE(BitBlt(big.dc, 0, 0, 1, 1, 0, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(big.dc, 0, 0, 1, 1, 0, 0, 0, WHITENESS));
    EXPECT_EQ(big.At(0, 0), 0xFFFFFFu);
    EXPECT_FALSE(BitBlt(0, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY));
}

namespace {

TEST(GdiTiming, TransfersTakeTheirCostOfTheVirtualClockOnly) {
    Canvas c(8, 8);
    HDC mem = CreateCompatibleDC(c.dc);
    qel::clock::UseVirtual(1000);
    // No cost: time stands.
    qel::gdi::SetBlitCost(0);
    for (int i = 0; i < 100; ++i) PatBlt(c.dc, 0, 0, 4, 4, DSTINVERT);
    EXPECT_EQ(qel::clock::Now(), 1000u);
    // 250 microseconds each, fractions carried over: every kind of transfer counts.
    qel::gdi::SetBlitCost(250);
    PatBlt(c.dc, 0, 0, 4, 4, DSTINVERT);
    BitBlt(c.dc, 0, 0, 4, 4, mem, 0, 0, SRCCOPY);
    StretchBlt(c.dc, 0, 0, 4, 4, mem, 0, 0, 1, 1, SRCCOPY);
    EXPECT_EQ(qel::clock::Now(), 1000u);
    BitBlt(c.dc, 0, 0, 4, 4, c.dc, 1, 1, SRCCOPY);
    EXPECT_EQ(qel::clock::Now(), 1001u);
    // A loop that times itself ends, with as many steps as the cost allows.
    DWORD start = GetCurrentTime();
    int n = 0;
    while (GetCurrentTime() - start < 500) {
        PatBlt(c.dc, 0, 0, 8, 8, DSTINVERT);
        ++n;
    }
    EXPECT_EQ(n, 2000);
    // The real clock is never moved.
    qel::clock::UseReal();
    std::uint64_t before = qel::clock::Now();
    qel::gdi::SetBlitCost(1000000);
    PatBlt(c.dc, 0, 0, 4, 4, DSTINVERT);
    EXPECT_LT(qel::clock::Now() - before, 500u);
    qel::gdi::SetBlitCost(0);
    DeleteDC(mem);
}

}  // namespace
