// The drawn pictures as the programs load them: each bitmap and icon is
// found, has its size and shows something; the pictures drawn for 38:48
// pixels come out at their size on square ones.
#include <gtest/gtest.h>

#include "frame/bitmap.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "resources/about/about_resources.h"
#include "resources/frame/frame_resources.h"
#include "resources/setup/setup_resources.h"
#include "tests/about/about_fixture.h"

namespace {

class Artwork : public abouttest::Screen {};

int InkOf(HBITMAP hbm, int w, int h) {
    const qel::Surface* s = qel::gdi::SurfaceOfBitmap(hbm);
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((s->Row(y)[x] & 0xFFFFFF) == 0) ++n;
    return n;
}

TEST_F(Artwork, EveryPictureLoadsAtItsSize) {
    RegisterAboutResources(1, kAboutCorvane);
    RegisterFrameResources(1);
    RegisterSetupArtwork(1);
    struct Case {
        const char* name;
        int w, h;
        int square;  // the height FitAspect gives on square pixels, 0: used as drawn
    } cases[] = {
        {"QelMove", 124, 24, 0},   {"QelSmall", 88, 27, 0},  {"QelAnim1", 88, 27, 0},
        {"QelAnim2", 88, 27, 0},   {"QelAnim3", 88, 27, 0},  {"Sparkle1", 24, 24, 0},
        {"Sparkle2", 24, 24, 0},   {"Sparkle3", 24, 24, 0},  {"Sparkle4", 24, 24, 0},
        {"Sparkle5", 24, 24, 0},   {"Sparkle6", 24, 24, 0},  {"ScrnSave", 88, 27, 34},
        {"QelLogo", 264, 64, 80},  {"Presents", 112, 16, 20}, {"NameLogo", 304, 35, 44},
    };
    int previous = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP hbm = LoadBitmap(1, c.name);
        ASSERT_NE(hbm, 0);
        BITMAP bm{};
        GetObject(hbm, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, c.w);
        EXPECT_EQ(bm.bmHeight, c.h);
        EXPECT_EQ(bm.bmBitsPixel, 1);
        const int ink = InkOf(hbm, c.w, c.h);
        EXPECT_GT(ink, 0);
        EXPECT_LT(ink, c.w * c.h);
        // The phases differ from one another (Sparkle1 is the logo alone).
        EXPECT_NE(ink, previous);
        previous = ink;
        if (c.square) {
            hbm = FitAspect(hbm, 1);
            GetObject(hbm, sizeof bm, &bm);
            EXPECT_EQ(bm.bmHeight, c.square);
        }
        DeleteObject(hbm);
    }
    EXPECT_NE(LoadIcon(1, "AppIcon"), 0);
}

}  // namespace
