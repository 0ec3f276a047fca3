// The cursor the server shows over our windows: the programs' own images,
// scaled with the screen, and none at all while the program hides it.
#include <gtest/gtest.h>

#include "platform/backends/x11/x11_backend.h"
#include "platform/backends/x11/x11_private.h"
#include "tests/platform/backends/x11/x11_test_env.h"

#include <X11/extensions/Xfixes.h>

#include <cstdlib>

namespace qel::x11 {
namespace {

struct Sprite {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> px;  // ARGB
    int Opaque() const {
        int n = 0;
        for (unsigned long p : px)
            if ((p >> 24) & 0xFF) ++n;
        return n;
    }
};

Sprite SpriteNow(Display* d) {
    Sprite s;
    XFixesCursorImage* img = XFixesGetCursorImage(d);
    if (!img) return s;
    s.width = img->width;
    s.height = img->height;
    s.xhot = img->xhot;
    s.yhot = img->yhot;
    s.px.assign(img->pixels, img->pixels + static_cast<std::size_t>(img->width) * img->height);
    XFree(img);
    return s;
}

TEST(X11Cursor, ProgramsCursorsAndTheHiddenCursor) {
    QEL_NEED_SERVER(server, x11test::ServerWithWm);
    auto base = CreateX11Backend(server->display.c_str());
    ASSERT_NE(base, nullptr);
    auto* b = static_cast<X11Backend*>(base.get());
    Display* d = b->display();
    int ev, err;
    if (!XFixesQueryExtension(d, &ev, &err)) GTEST_SKIP() << "the server has no XFixes";
    TopLevelDesc desc;
    desc.title = "Cursor";
    desc.rect = RECT{0, 0, 200, 150};
    BackendWindow w = b->CreateWindow(desc);
    b->ShowWindow(w, true);
    XSync(d, False);
    b->SetCursorPos(POINT{100, 75});
    BackendEvent e;
    b->WaitEvent(e, Ticks() + 300);

    // A 32 x 32 image: a 4 x 4 white square at (8, 8) on transparency, hot spot (9, 9).
    CursorImage img;
    img.hotX = img.hotY = 9;
    std::fill(std::begin(img.andMask), std::end(img.andMask), 0xFF);
    for (int y = 8; y < 12; ++y) {
        img.andMask[y * 4 + 1] = 0x0F;  // x 8..11 not transparent
        img.xorMask[y * 4 + 1] = 0xF0;  // and white
    }
    b->SetCursor(&img);
    XSync(d, False);
    Sprite s = SpriteNow(d);
    EXPECT_EQ(s.width, 64);  // the screen's scale of 2
    EXPECT_EQ(s.height, 64);
    EXPECT_EQ(s.xhot, 19);
    EXPECT_EQ(s.yhot, 19);
    EXPECT_EQ(s.Opaque(), 8 * 8);
    if (s.width == 64) {
        EXPECT_EQ(s.px[17 * 64 + 17] & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ((s.px[0] >> 24) & 0xFF, 0u);
    }

    b->ShowCursor(false);
    XSync(d, False);
    EXPECT_EQ(SpriteNow(d).Opaque(), 0);
    b->ShowCursor(true);
    XSync(d, False);
    EXPECT_EQ(SpriteNow(d).Opaque(), 8 * 8);
    // Back to the standard arrow, which is no square.
    b->SetCursor(nullptr);
    XSync(d, False);
    s = SpriteNow(d);
    EXPECT_GT(s.Opaque(), 0);
    EXPECT_NE(s.width, 64);
}

}  // namespace
}  // namespace qel::x11
