// The three effects on a window of the headless screen: the frames each
// present shows, how many there are on a fast and on a slow machine (the
// block-transfer cost of the virtual clock), and the picture they leave.
// Strips of the frames land in the shots folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "about/about.h"
#include "platform/user/rect.h"
#include "tests/about/about_fixture.h"

namespace {

using abouttest::Frame;

constexpr std::uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

// A monochrome test picture in which no two columns or rows are alike and
// every 8 x 8 cell has black pixels.
HBITMAP TestPicture(int w, int h) {
    const int stride = (w + 15) / 16 * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * h, 0xFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x * 7 + y * 3 + x * y) % 5 < 2 || x == y % w)
                bits[static_cast<std::size_t>(y) * stride + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    return CreateBitmap(w, h, 1, 1, bits.data());
}

bool Black(HBITMAP hbm, int x, int y) {
    BITMAP bm{};
    GetObject(hbm, sizeof bm, &bm);
    const int stride = (bm.bmWidth + 15) / 16 * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * bm.bmHeight);
    GetBitmapBits(hbm, static_cast<LONG>(bits.size()), bits.data());
    return !(bits[static_cast<std::size_t>(y) * stride + x / 8] & (0x80 >> (x % 8)));
}

// The picture as the screen should show it in red on white.
Frame Expected(HBITMAP hbm) {
    BITMAP bm{};
    GetObject(hbm, sizeof bm, &bm);
    Frame f;
    f.w = bm.bmWidth;
    f.h = bm.bmHeight;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) f.px.push_back(Black(hbm, x, y) ? kRed : kWhite);
    return f;
}

class Effects : public abouttest::Screen {
protected:
    HDC Dc() {
        HDC hdc = GetDC(hwnd);
        SetTextColor(hdc, RGB(255, 0, 0));
        SetBkColor(hdc, RGB(255, 255, 255));
        return hdc;
    }
    Frame Now(const RECT& r) {
        qel::user::PresentAll();
        return abouttest::Cut(*qel::user::Find(hwnd)->surface, r);
    }
};

TEST_F(Effects, ScrollInSlidesFromEachSideInCalibratedSteps) {
    // 12.5 ms a transfer: 20 calibration steps of two transfers fill 500 ms,
    // and speed 3 (b = 250) makes steps of 12, across rounded down to 8.
    struct Case {
        WORD direction;
        const char* name;
        int step;
    } cases[] = {{SCROLL_FROM_LEFT, "left", 8}, {SCROLL_FROM_RIGHT, "right", 8},
                 {SCROLL_FROM_TOP, "top", 12}, {SCROLL_FROM_BOTTOM, "bottom", 12}};
    const int w = 124, h = 40, x = 60, y = 50;
    HBITMAP hbm = TestPicture(w, h);
    const Frame picture = Expected(hbm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT rc = qel::MakeRect(x, y, x + w, y + h);
        InvalidateRect(hwnd, nullptr, TRUE);
        Pump();
        std::vector<Frame> frames;
        RecordChanges(rc, &frames);
        qel::gdi::SetBlitCost(12500);
        HDC hdc = Dc();
        EXPECT_EQ(ScrollInBitmap(hdc, hbm, x, y, c.direction, 3), 1);
        ReleaseDC(hwnd, hdc);
        qel::gdi::SetBlitCost(0);
        backend->onPresent = nullptr;

        const bool across = c.direction < SCROLL_FROM_TOP;
        const int d = across ? w : h, q = d / c.step, r = d % c.step;
        ASSERT_EQ(static_cast<int>(frames.size()), q + (r > 0 ? 1 : 0)) << "one frame per step";
        // Each frame shows the picture's leading part at the side it comes from.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const int shown = r > 0 ? r + static_cast<int>(i) * c.step : (static_cast<int>(i) + 1) * c.step;
            int wrong = 0;
            for (int py = 0; py < h; ++py)
                for (int px = 0; px < w; ++px) {
                    int sx = px, sy = py;  // the picture's pixel at this place, or -1
                    switch (c.direction) {
                    case SCROLL_FROM_LEFT: sx = px < shown ? px + w - shown : -1; break;
                    case SCROLL_FROM_RIGHT: sx = px >= w - shown ? px - (w - shown) : -1; break;
                    case SCROLL_FROM_TOP: sy = py < shown ? py + h - shown : -1; break;
                    default: sy = py >= h - shown ? py - (h - shown) : -1; break;
                    }
                    const std::uint32_t want = sx < 0 || sy < 0 ? kWhite : picture.at(sx, sy);
                    if (frames[i].at(px, py) != want) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "frame " << i << " showing " << shown;
        }
        EXPECT_EQ(frames.back(), picture);
        abouttest::WriteStrip(frames, std::string("scrollin-") + c.name + ".png");
    }
    DeleteObject(hbm);
}

TEST_F(Effects, ScrollInOnAFastMachineMovesPixelByPixel) {
    // Calibration counts are held to b: the slide has d steps of 1 and
    // lasts about d * 500 / b ms.
    const int w = 124, h = 24;
    HBITMAP hbm = TestPicture(w, h);
    std::vector<Frame> frames;
    RecordChanges(qel::MakeRect(10, 10, 10 + w, 10 + h), &frames);
    qel::gdi::SetBlitCost(100);
    HDC hdc = Dc();
    ScrollInBitmap(hdc, hbm, 10, 10, SCROLL_FROM_RIGHT, 3);
    ReleaseDC(hwnd, hdc);
    EXPECT_EQ(frames.size(), static_cast<std::size_t>(w));
    EXPECT_EQ(frames.back(), Expected(hbm));
    DeleteObject(hbm);
}

TEST_F(Effects, DrawingThatTakesNoTimeStillEnds) {
    // A clock that stands still would hold the calibrations for ever.
    qel::gdi::SetBlitCost(0);
    HBITMAP hbm = TestPicture(40, 16);
    HDC hdc = Dc();
    EXPECT_EQ(ScrollInBitmap(hdc, hbm, 10, 10, SCROLL_FROM_TOP, 1), 1);
    EXPECT_EQ(DissolveBitmap(hdc, hbm, 10, 40), 1);
    ReleaseDC(hwnd, hdc);
    EXPECT_EQ(Now(qel::MakeRect(10, 10, 50, 26)), Expected(hbm));
    EXPECT_EQ(Now(qel::MakeRect(10, 40, 50, 56)), Expected(hbm));
    DeleteObject(hbm);
}

TEST_F(Effects, DissolveStepsFollowTheMachinesSpeed) {
    struct Case {
        DWORD cost;  // microseconds a transfer
        std::size_t steps;
    } cases[] = {{100, 64}, {20000, 32}, {45000, 16}, {83000, 8}, {100000, 4}, {250000, 2}, {600000, 2}};
    // A solid block: every step brings up new pixels.
    std::vector<BYTE> bits(2 * 16, 0x00);
    HBITMAP hbm = CreateBitmap(16, 16, 1, 1, bits.data());
    const Frame picture = Expected(hbm);
    for (const bool trueColor : {true, false}) {
        qel::gdi::SetDisplay(640, 480, trueColor);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.cost) + (trueColor ? " true colour" : " 16 colours"));
            InvalidateRect(hwnd, nullptr, TRUE);
            Pump();
            const RECT rc = qel::MakeRect(64, 48, 80, 64);  // on whole cells of the pattern
            std::vector<Frame> frames;
            RecordChanges(rc, &frames);
            qel::gdi::SetBlitCost(c.cost);
            HDC hdc = Dc();
            EXPECT_EQ(DissolveBitmap(hdc, hbm, rc.left, rc.top), 1);
            ReleaseDC(hwnd, hdc);
            qel::gdi::SetBlitCost(0);
            backend->onPresent = nullptr;
            ASSERT_EQ(frames.size(), c.steps);
            EXPECT_EQ(frames.back(), picture);
            // Each step shows the pixels whose order number has come, and
            // leaves the others as they were.
            const int perStep = 64 / static_cast<int>(c.steps);
            for (std::size_t i = 0; i < frames.size(); ++i) {
                int wrong = 0;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) {
                        const bool on = DissolveOrder(y % 8, x % 8) < perStep * static_cast<int>(i + 1);
                        if (frames[i].at(x, y) != (on ? kRed : kWhite)) ++wrong;
                    }
                EXPECT_EQ(wrong, 0) << "step " << i;
            }
            if (trueColor && (c.steps == 64 || c.steps == 2))
                abouttest::WriteStrip(frames, "dissolve-" + std::to_string(c.steps) + ".png", 4);
        }
    }
    DeleteObject(hbm);
}

TEST_F(Effects, AssembleLandsEveryCellWhateverTheClipBox) {
    const int w = 37, h = 19, x = 200, y = 150;  // neither a whole number of cells
    HBITMAP hbm = TestPicture(w, h);
    const Frame picture = Expected(hbm);
    struct Case {
        const char* name;
        RECT clip;  // 0 0 0 0: the whole window
    } cases[] = {
        {"whole window", {0, 0, 0, 0}},
        {"the picture exactly", qel::MakeRect(x, y, x + w, y + h)},
        {"into the picture at the top left", qel::MakeRect(x + 3, y + 3, x + w + 30, y + h + 30)},
        {"into the picture at the bottom right", qel::MakeRect(x - 30, y - 30, x + w - 2, y + h - 1)},
        {"inside the padding", qel::MakeRect(x - 30, y - 30, x + w + 1, y + h + 2)},
        {"beside it", qel::MakeRect(x + 20, y - 50, x + 200, y + 10)},
        {"the window's edge", qel::MakeRect(0, 0, x + 9, y + 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvalidateRect(hwnd, nullptr, TRUE);
        Pump();
        int presents = 0;
        std::vector<Frame> frames;
        const RECT around = qel::MakeRect(x - w, y - h, x + 2 * w, y + 2 * h);
        backend->onPresent = [&](const qel::Surface& s) {
            ++presents;
            frames.push_back(abouttest::Cut(s, around));
        };
        HDC hdc = Dc();
        if (c.clip.right) IntersectClipRect(hdc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        EXPECT_EQ(AssembleBitmap(hdc, hbm, x, y), 1);
        ReleaseDC(hwnd, hdc);
        backend->onPresent = nullptr;
        EXPECT_EQ(presents, ASSEMBLE_FRAMES);
        // The picture where the clip box lets it show, the window's white
        // everywhere else.
        const RECT clip = c.clip.right ? c.clip : qel::MakeRect(0, 0, 640, 480);
        const Frame shown = Now(qel::MakeRect(0, 0, 640, 480));
        int wrong = 0;
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px) {
                const bool inPicture = px >= x && px < x + w && py >= y && py < y + h;
                const bool inClip = px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom;
                const std::uint32_t want = inPicture && inClip ? picture.at(px - x, py - y) : kWhite;
                if (shown.at(px, py) != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        if (!c.clip.right) abouttest::WriteStrip(frames, "assemble.png", 2);
    }
    DeleteObject(hbm);
}

TEST_F(Effects, AssembleWithoutMemoryAnswersZeroAndLeavesNothing) {
    HBITMAP hbm = TestPicture(40, 16);
    const int objects = qel::gdi::LiveObjectCount();
    const std::size_t blocks = qel::mem::LiveBlocks().size();
    for (unsigned n : {1u, 2u}) {
        qel::mem::FailAllocation(n);
        HDC hdc = Dc();
        EXPECT_EQ(AssembleBitmap(hdc, hbm, 100, 100), 0) << n;
        ReleaseDC(hwnd, hdc);
        qel::mem::ClearFaults();
        EXPECT_EQ(qel::gdi::LiveObjectCount(), objects);
        EXPECT_EQ(qel::mem::LiveBlocks().size(), blocks);
    }
    DeleteObject(hbm);
}

TEST_F(Effects, EmptyAndMissingPicturesDoNothing) {
    HDC hdc = Dc();
    const Frame before = Now(qel::MakeRect(0, 0, 100, 100));
    EXPECT_EQ(ScrollInBitmap(hdc, 0, 10, 10, SCROLL_FROM_LEFT, 1), 1);
    EXPECT_EQ(DissolveBitmap(hdc, 0, 10, 10), 1);
    EXPECT_EQ(AssembleBitmap(hdc, 0, 10, 10), 1);
    // Wholly outside the clip box: nothing to assemble.
    HBITMAP hbm = TestPicture(16, 16);
    IntersectClipRect(hdc, 0, 0, 5, 5);
    EXPECT_EQ(AssembleBitmap(hdc, hbm, 300, 300), 1);
    ReleaseDC(hwnd, hdc);
    EXPECT_EQ(Now(qel::MakeRect(0, 0, 100, 100)), before);
    DeleteObject(hbm);
}

}  // namespace
