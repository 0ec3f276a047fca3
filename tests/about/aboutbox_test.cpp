// The About box on the recording screen, driven by automation lines on the
// virtual clock: the slide-in of the first paint, the 22 waits of a run and
// what each shows, the one-second delay after every paint and the eight
// seconds after a run, the bitmaps released, and what arrives during a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "about/about.h"
#include "frame/bitmap.h"
#include "platform/user/rect.h"
#include "tests/about/about_fixture.h"

namespace {

using abouttest::Frame;

const char* const kLogos[] = {"QelSmall", "QelAnim1", "QelAnim2", "QelAnim3"};
const char* const kSparkles[] = {"Sparkle1", "Sparkle2", "Sparkle3", "Sparkle4", "Sparkle5", "Sparkle6"};

// What one wait of a run showed: the logo's picture (0 at rest, 1..3 the
// animation) and the sparkle's (1..6), -1 for neither.
struct Shown {
    DWORD time;
    int logo;
    int sparkle;
    bool operator==(const Shown& o) const { return logo == o.logo && sparkle == o.sparkle; }
};

class AboutBoxTest : public abouttest::Screen {
protected:
    std::string out;
    std::vector<Shown> waits;      // the waits while the frame timer runs
    DWORD firstDue = 0;            // when timer 221 was due after the first paint
    HWND hDlg = 0;
    std::function<void()> atWait;  // a test's own look at each wait

    void SetUp() override {
        Screen::SetUp();
        RegisterAboutResources(1, kAboutCorvane);
        qel::gdi::SetBlitCost(100);  // as under a script
    }

    // The bitmap as the About box draws it: red on the window's colour.
    Frame Rendered(const char* name) {
        HBITMAP hbm = LoadBitmap(1, name);
        Frame f = abouttest::Rendered(hbm, RGB(255, 0, 0));
        DeleteObject(hbm);
        return f;
    }

    // The dialog's client rectangle r on its surface.
    Frame OnScreen(const RECT& r) {
        qel::user::Window* w = qel::user::Find(hDlg);
        RECT s = r;
        OffsetRect(&s, w->client.left, w->client.top);
        return abouttest::Cut(*w->surface, s);
    }

    static bool Timer(HWND h, WORD id) {
        for (const qel::user::Timer& t : qel::user::WmState().timers)
            if (t.hwnd == h && t.id == id) return true;
        return false;
    }

    HWND FindDialog() {
        for (HWND h : qel::user::WmState().topLevels)
            if (h != hwnd && qel::user::Find(h)) return h;
        return 0;
    }

    // Records every wait of a run; runs the About box under the lines.
    int Run(const std::string& script, HWND owner = 0) {
        std::vector<Frame> logos, sparkles;
        for (const char* n : kLogos) logos.push_back(Rendered(n));
        for (const char* n : kSparkles) sparkles.push_back(Rendered(n));
        backend->onWait = [this, logos, sparkles] {
            if (!hDlg) hDlg = FindDialog();
            if (!hDlg || !qel::user::Find(hDlg)) return;
            if (atWait) atWait();
            if (!fAboutFirstPaint && !firstDue)
                for (const qel::user::Timer& t : qel::user::WmState().timers)
                    if (t.hwnd == hDlg && t.id == TIMER_ABOUTSTART) firstDue = t.due;
            if (!Timer(hDlg, TIMER_ABOUTFRAME)) return;
            // The logo outside the sparkle's corner, and the sparkle.
            Frame logo = OnScreen(rcAboutLogo);
            RECT overlap;
            IntersectRect(&overlap, &rcAboutLogo, &rcAboutSparkle);
            // One record a wait (a wait that keeps an event for later asks twice).
            if (!waits.empty() && waits.back().time == GetCurrentTime()) return;
            Shown s{GetCurrentTime(), -1, -1};
            for (std::size_t i = 0; i < logos.size() && s.logo < 0; ++i) {
                bool same = true;
                for (int y = 0; y < logo.h && same; ++y)
                    for (int x = 0; x < logo.w && same; ++x) {
                        const bool covered = x + rcAboutLogo.left >= overlap.left && x + rcAboutLogo.left < overlap.right &&
                                             y + rcAboutLogo.top >= overlap.top && y + rcAboutLogo.top < overlap.bottom;
                        if (!covered && logo.at(x, y) != logos[i].at(x, y)) same = false;
                    }
                if (same) s.logo = static_cast<int>(i);
            }
            const Frame sparkle = OnScreen(rcAboutSparkle);
            for (std::size_t i = 0; i < sparkles.size(); ++i)
                if (sparkle == sparkles[i]) s.sparkle = static_cast<int>(i) + 1;
            waits.push_back(s);
        };
        backend->LoadScriptText(script);
        backend->SetOutput([this](const std::string& s) { out += s; }, [this](const std::string& s) { out += s; });
        backend->SetFinishHandler([](int) { PostQuitMessage(0); });
        const int r = AboutBox(1, owner ? owner : hwnd, kAboutCorvane);
        backend->onWait = nullptr;
        MSG m;
        while (PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        return r;
    }

    // The waits, cut into runs where the clock jumps.
    std::vector<std::vector<Shown>> Runs() const {
        std::vector<std::vector<Shown>> runs;
        for (std::size_t i = 0; i < waits.size(); ++i) {
            if (i == 0 || waits[i].time - waits[i - 1].time > 100) runs.emplace_back();
            runs.back().push_back(waits[i]);
        }
        return runs;
    }
};

const std::vector<Shown> kOneRun = {
    {0, 1, -1}, {0, 2, -1}, {0, 3, -1}, {0, 2, -1}, {0, 1, -1}, {0, 0, 1},  // the logo flickers
    {0, 0, 1},  {0, 0, 2},  {0, 0, 3},  {0, 0, 4},  {0, 0, 5},  {0, 0, 5},  // the sparkle grows
    {0, 0, 6},  {0, 0, 6},  {0, 0, 6},  {0, 0, 6},  {0, 0, 6},              // and holds
    {0, 0, 5},  {0, 0, 4},  {0, 0, 3},  {0, 0, 2},  {0, 0, 1},              // and shrinks
};

std::string Describe(const std::vector<Shown>& run) {
    std::string s;
    for (const Shown& w : run) s += "(" + std::to_string(w.logo) + "," + std::to_string(w.sparkle) + ")";
    return s;
}

TEST_F(AboutBoxTest, RunsAfterEachPaintAndEveryEightSeconds) {
    static DWORD repainted;
    repainted = 0;
    // Something covers the box and goes away three seconds after it opened.
    SetTimer(0, 0, 3000, [](HWND, WORD, int id, DWORD) -> WORD {
        KillTimer(0, id);
        repainted = GetCurrentTime();
        InvalidateRect(GetActiveWindow(), nullptr, TRUE);
        return 0;
    });
    EXPECT_EQ(Run("wait 14000\nkey RETURN\n"), 1) << out;
    ASSERT_GT(repainted, 0u);
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 3u) << "one after the first paint, one after the repaint, one eight seconds later";
    for (const auto& run : runs) EXPECT_EQ(run, kOneRun) << Describe(run);
    // When the first paint's timer said (one second after it).
    ASSERT_GT(firstDue, 0u);
    EXPECT_GE(runs[0].front().time, firstDue);
    EXPECT_LE(runs[0].front().time - firstDue, 2u);
    // One second after the repaint, which drew the logo at rest at once
    // (the slide-in alone calibrates for half a second).
    EXPECT_GE(runs[1].front().time - repainted, 1000u);
    EXPECT_LE(runs[1].front().time - repainted, 1002u);
    // Eight seconds after the run, not after the first run's schedule.
    EXPECT_GE(runs[2].front().time - runs[1].back().time, 8000u);
    EXPECT_LE(runs[2].front().time - runs[1].back().time, 8000u + 2 * ABOUT_FRAME_PERIOD);
}

TEST_F(AboutBoxTest, TheFirstPaintSlidesTheLogoIn) {
    // The dialog as each present of its first paint showed it.
    std::vector<qel::Surface> shots;
    backend->onPresent = [&](const qel::Surface& s) {
        HWND h = FindDialog();
        if (h && fAboutFirstPaint && &s == qel::user::Find(h)->surface.get()) shots.push_back(s);
    };
    Frame rest, trail;
    POINT at{}, clientOrigin{};
    RECT rcClient{};
    atWait = [&] {
        if (fAboutFirstPaint || !rest.px.empty()) return;
        rest = OnScreen(rcAboutLogo);
        trail = OnScreen(qel::MakeRect(rcAboutLogo.right, rcAboutLogo.bottom - 24, rcAboutLogo.left + 124,
                                       rcAboutLogo.bottom));
        at = POINT{rcAboutLogo.left, rcAboutLogo.top};
        ClientToScreen(hDlg, &at);
        GetClientRect(hDlg, &rcClient);
        clientOrigin = POINT{qel::user::Find(hDlg)->client.left, qel::user::Find(hDlg)->client.top};
    };
    EXPECT_EQ(Run("wait 200\nkey RETURN\n"), 1) << out;
    ASSERT_FALSE(rest.px.empty());
    EXPECT_EQ(rest, Rendered("QelSmall")) << "the logo at rest in the end";
    for (std::uint32_t p : trail.px) EXPECT_EQ(p, 0xFFFFFFu) << "the moving logo's trail is gone";
    // Where it landed: centred in the upper part, at a screen x divisible by 8.
    EXPECT_EQ(at.x % 8, 0);
    EXPECT_LE(std::abs(rcAboutLogo.left - ((rcClient.right - 88) / 2 + 4)), 7);
    EXPECT_EQ(rcAboutLogo.top, (9 * rcClient.bottom / 21 - 27) / 2 + 2);
    EXPECT_EQ(rcAboutSparkle.left - rcAboutLogo.left, 47);
    EXPECT_EQ(rcAboutSparkle.top - rcAboutLogo.top, -6);
    EXPECT_EQ(rcAboutSparkle.right - rcAboutSparkle.left, 24);
    // The slide: on this fast machine one pixel a step from the right, the
    // moving logo's leading columns at the band's right end.
    RECT band = qel::MakeRect(rcAboutLogo.left, rcAboutLogo.bottom - 24, rcAboutLogo.left + 124, rcAboutLogo.bottom);
    OffsetRect(&band, clientOrigin.x, clientOrigin.y);
    const Frame moving = Rendered("QelMove");
    std::vector<Frame> frames;
    for (const qel::Surface& s : shots) {
        Frame f = abouttest::Cut(s, band);
        if (frames.empty() || !(f == frames.back())) frames.push_back(f);
    }
    // The calibration leaves the band as it was; then 124 steps.
    ASSERT_EQ(frames.size(), 125u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const int c = static_cast<int>(k);  // the moving logo's columns shown at the right
        int wrong = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 124; ++x) {
                const std::uint32_t want = x >= 124 - c ? moving.at(x - (124 - c), y) : 0xFFFFFFu;
                if (frames[k].at(x, y) != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "step " << k;
    }
    abouttest::WriteStrip(std::vector<Frame>(frames.end() - 8, frames.end()), "about-slide-end.png", 3);
}

TEST_F(AboutBoxTest, OkReleasesEveryBitmap) {
    const int before = qel::gdi::LiveObjectCount();
    EXPECT_EQ(Run("wait 1500\nkey ESCAPE\n"), 1) << out;
    EXPECT_EQ(qel::gdi::LiveObjectCount(), before);
    // And with Enter, during the delay before the first run.
    static int during;
    during = 0;
    SetTimer(0, 0, 700, [](HWND, WORD, int id, DWORD) -> WORD {
        KillTimer(0, id);
        during = qel::gdi::LiveObjectCount();
        return 0;
    });
    EXPECT_EQ(Run("wait 800\nkey RETURN\n"), 1) << out;
    EXPECT_GE(during, before + 11) << "the eleven bitmaps while it is open";
    EXPECT_EQ(qel::gdi::LiveObjectCount(), before);
}

LONG EndingProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (msg == WM_QUERYENDSESSION) return TRUE;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(AboutBoxTest, TheSessionsEndDuringARunComesAfterIt) {
    WNDCLASS wc{};
    wc.lpfnWndProc = EndingProc;
    wc.hInstance = 1;
    wc.lpszClassName = "AboutTestEnding";
    RegisterClass(&wc);
    HWND owner = CreateWindow("AboutTestEnding", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 1, nullptr);
    Pump();
    const int before = qel::gdi::LiveObjectCount();
    // The session ends and the window manager closes the box in the middle
    // of the run: both wait for its end, and neither is lost.
    std::size_t atEnd = 0;
    backend->onPresent = [&](const qel::Surface&) {
        if (waits.size() == 5 && !atEnd) {
            atEnd = waits.size();
            qel::BackendEvent end;
            end.kind = qel::BackendEvent::Kind::EndSession;
            backend->Inject(end);
        }
    };
    Run("wait 3000\n", owner);
    ASSERT_EQ(atEnd, 5u);
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0], kOneRun) << "the run went on to its end";
    EXPECT_FALSE(IsWindow(owner)) << "the session's end was carried out afterwards";
    EXPECT_FALSE(IsWindow(hDlg));
    EXPECT_LE(qel::gdi::LiveObjectCount(), before) << "the box's bitmaps went with it";
}

}  // namespace
