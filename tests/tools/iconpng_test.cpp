// The programs' icons for the desktop: the 32 x 32 masks at their own size
// and at the icon theme's others, transparent where the icon shows the
// screen, the edges averaged without darkening.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/icon-png/iconimage.h"

namespace {

// An icon of four 16 x 16 quarters: white, black, transparent, inverting.
IconResource Quarters() {
    IconResource icon{};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int q = (y / 16) * 2 + x / 16;
            const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            if (q >= 2) icon.andMask[y * 4 + x / 8] |= bit;
            if (q == 0 || q == 3) icon.xorMask[y * 4 + x / 8] |= bit;
        }
    return icon;
}

TEST(IconPng, EachMaskPairBecomesItsPixelAtEverySize) {
    const IconResource icon = Quarters();
    const std::uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kClear = 0x00000000;
    for (int size : {16, 32, 48, 64}) {
        SCOPED_TRACE(size);
        const auto px = iconpng::RenderIcon(icon, size);
        ASSERT_EQ(px.size(), static_cast<std::size_t>(size) * size);
        const int h = size / 2;
        EXPECT_EQ(px[0], kWhite);
        EXPECT_EQ(px[size - 1], kBlack);
        EXPECT_EQ(px[static_cast<std::size_t>(size - 1) * size], kClear);
        EXPECT_EQ(px[static_cast<std::size_t>(size) * size - 1], kBlack) << "inverting shows black";
        // Every pixel lies inside one quarter: nothing is mixed.
        EXPECT_EQ(px[static_cast<std::size_t>(h - 1) * size + h - 1], kWhite);
        EXPECT_EQ(px[static_cast<std::size_t>(h) * size + h - 1], kClear);
    }
}

TEST(IconPng, ShrunkEdgesAverageCoverNotColour) {
    // One white pixel in a transparent 2 x 2 block: at 16 it is a quarter
    // covered and still white; a black and a white pixel make grey.
    IconResource icon{};
    std::memset(icon.andMask, 0xFF, sizeof icon.andMask);
    icon.andMask[0] &= 0x7F;  // (0, 0) white
    icon.xorMask[0] |= 0x80;
    icon.andMask[4] &= 0x3F;  // (0, 1) white, (1, 1) black
    icon.xorMask[4] |= 0x80;
    auto px = iconpng::RenderIcon(icon, 16);
    EXPECT_EQ(px[0] >> 24, 191u) << "three of four covered";
    EXPECT_EQ(px[0] & 0xFF, 170u) << "two white, one black, by cover";
    EXPECT_EQ(px[1], 0u) << "nothing covered";
    // Grown 1.5 times, a pixel that straddles two halves the cover.
    icon = IconResource{};
    std::memset(icon.andMask, 0xFF, sizeof icon.andMask);
    icon.andMask[0] &= 0x7F;
    px = iconpng::RenderIcon(icon, 48);
    EXPECT_EQ(px[0], 0xFF000000u);
    EXPECT_EQ(px[1] >> 24, 128u) << "half of (1, 0) lies on the black pixel";
    EXPECT_EQ(px[1] & 0xFFFFFF, 0u) << "and its colour stays black";
}

}  // namespace
