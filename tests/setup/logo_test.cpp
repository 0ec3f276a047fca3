// The logo screen on two screen sizes: where its three pictures land (the
// layout's formulas on the real client), how the first painting brings
// them in (the dissolve, half a second, the assembly, half a second, the
// slide from the top), that later paintings copy them plainly; and the
// About box of the system menu before the sequence. Strips of the first
// painting land in the shots folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <sstream>

#include "about/about.h"
#include "frame/bitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/png.h"
#include "platform/user/menu/menu.h"
#include "platform/user/rect.h"
#include "tests/about/about_fixture.h"
#include "tests/setup/setup_fixture.h"

namespace {

using abouttest::Frame;

Frame Cut(const qel::Surface& s, int x0, int y0, int w, int h) {
    return abouttest::Cut(s, qel::MakeRect(x0, y0, x0 + w, y0 + h));
}

bool IsBlank(const Frame& p) {
    for (std::uint32_t c : p.px)
        if (c != 0xFFFFFF) return false;
    return true;
}

// What one picture's place showed at one present.
enum class State { Blank, Partial, Complete };

struct Moment {
    DWORD time;
    State state[3];
    Frame presents, name;  // the places of the two last pictures
    qel::Surface shown;      // the window
};

const char* const kNames[3] = {"QelLogo", "Presents", "NameLogo"};
const COLORREF kColours[3] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 0)};

struct ScreenSize {
    int cx, cy;
};

class SetupLogo : public setuptest::SetupTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        Start(GetParam().cx, GetParam().cy);
    }

    // The picture as the logo screen draws it: its colour on the window's.
    Frame Rendered(int i) {
        HBITMAP hbm = FitAspect(LoadBitmap(hSetupInst, kNames[i]), 1);
        Frame f = abouttest::Rendered(hbm, kColours[i]);
        DeleteObject(hbm);
        return f;
    }

    // The places by the layout's rule for the window as it is.
    LogoPlaces Places(const Frame (&pics)[3]) {
        RECT rc;
        GetClientRect(hwndSetup, &rc);
        POINT pt{0, 0};
        ClientToScreen(hwndSetup, &pt);
        const int acx[3] = {pics[0].w, pics[1].w, pics[2].w};
        const int acy[3] = {pics[0].h, pics[1].h, pics[2].h};
        return LogoLayout(rc.right, rc.bottom, acx, acy, pt.x);
    }

    Frame OnScreen(const qel::Surface& s, const LogoPlaces& at, int i, const Frame& like) {
        const qel::user::Window* w = qel::user::Find(hwndSetup);
        return Cut(s, w->client.left + at.x[i], w->client.top + at.y[i], like.w, like.h);
    }
};

TEST_P(SetupLogo, TheFirstPaintingBringsThePicturesInOneAfterTheOther) {
    Frame pics[3];
    std::vector<Moment> moments;
    LogoPlaces at{};
    bool fPlaced = false;
    screen->onPresent = [&](const qel::Surface& s) {
        if (!hwndSetup || !fFirstPaint) return;
        if (!fPlaced) {
            for (int i = 0; i < 3; ++i) pics[i] = Rendered(i);
            at = Places(pics);
            fPlaced = true;
        }
        Moment m{GetCurrentTime(), {}, OnScreen(s, at, 1, pics[1]), OnScreen(s, at, 2, pics[2]), s};
        for (int i = 0; i < 3; ++i) {
            const Frame p = OnScreen(s, at, i, pics[i]);
            m.state[i] = p == pics[i] ? State::Complete : IsBlank(p) ? State::Blank : State::Partial;
        }
        if (moments.empty() || !(moments.back().name == m.name) || !(moments.back().presents == m.presents) ||
            std::memcmp(moments.back().state, m.state, sizeof m.state) != 0)
            moments.push_back(m);
    };
    EXPECT_EQ(Run("wait 4000\nquit\n"), 99);  // the script's end
    ASSERT_TRUE(fPlaced);

    // Each picture starts after the one before it is complete: the logo
    // in several steps, then half a second of nothing new, the assembly,
    // another half second, the slide.
    auto first = [&](int i, State st) {
        for (std::size_t k = 0; k < moments.size(); ++k)
            if (moments[k].state[i] == st) return k;
        return moments.size();
    };
    const std::size_t logoDone = first(0, State::Complete), presentsStart = first(1, State::Partial),
                      presentsDone = first(1, State::Complete), nameStart = first(2, State::Partial),
                      nameDone = first(2, State::Complete);
    ASSERT_LT(nameDone, moments.size()) << "the name never came whole";
    EXPECT_GE(first(0, State::Partial), 0u);
    EXPECT_GT(logoDone, first(0, State::Partial)) << "the logo dissolved in, in steps";
    EXPECT_GT(presentsStart, logoDone);
    EXPECT_GE(moments[presentsStart].time - moments[logoDone].time, LOGO_WAIT);
    EXPECT_GT(presentsDone, presentsStart + 1) << "the assembly took frames";
    EXPECT_GT(nameStart, presentsDone);
    EXPECT_GE(moments[nameStart].time - moments[presentsDone].time, LOGO_WAIT);
    for (std::size_t k = 0; k < presentsStart; ++k) EXPECT_EQ(moments[k].state[1], State::Blank);
    for (std::size_t k = 0; k < nameStart; ++k) EXPECT_EQ(moments[k].state[2], State::Blank);
    // Sliding in from the top: the picture's bottom rows show first, at
    // the top of its place.
    const Frame& name = pics[2];
    bool fFromTop = false;
    for (std::size_t k = nameStart; k < nameDone && !fFromTop; ++k) {
        const Frame& p = moments[k].name;
        for (int m = 1; m < name.h && !fFromTop; ++m) {
            bool same = true;
            for (int y = 0; y < name.h && same; ++y)
                for (int x = 0; x < name.w && same; ++x)
                    same = p.at(x, y) == (y < m ? name.at(x, name.h - m + y) : 0xFFFFFFu);
            fFromTop = same;
        }
    }
    EXPECT_TRUE(fFromTop) << "no frame showed the name's bottom part at the top of its place";

    // Each effect halfway, and the end, for a person to look at.
    mkdir(SHOTS_DIR, 0777);
    const std::string stem = std::string(SHOTS_DIR) + "/logo-" + std::to_string(GetParam().cx) + "-";
    qel::WritePng(moments[(first(0, State::Partial) + logoDone) / 2].shown, stem + "1-dissolve.png");
    qel::WritePng(moments[(presentsStart + presentsDone) / 2].shown, stem + "2-assemble.png");
    qel::WritePng(moments[(nameStart + nameDone) / 2].shown, stem + "3-slide.png");
    qel::WritePng(moments.back().shown, stem + "4-done.png");
}

TEST_P(SetupLogo, ThePicturesLandWhereTheLayoutPutsThemAndLaterPaintsCopyThem) {
    EXPECT_EQ(Run("wait 4000\nquit\n"), 99) << echo;
    // Run has ended the program; start it again to look at it while it runs.
    qel::user::ResetForTests();
    qel::RegisterStandardControls();
    screen->LoadScriptText("wait 4000\n");  // the first paint, not timer 2
    screen->SetFinishHandler([](int) {});
    screen->SetOutput([this](const std::string& s) { echo += s; }, [this](const std::string& s) { echo += s; });
    ASSERT_TRUE(SetupStart(qel::ThisInstance(), 0, const_cast<char*>(""), SW_SHOWNORMAL));
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    ASSERT_FALSE(fFirstPaint);
    EXPECT_TRUE(IsZoomed(hwndSetup)) << "maximized";

    Frame pics[3];
    for (int i = 0; i < 3; ++i) pics[i] = Rendered(i);
    const LogoPlaces at = Places(pics);
    qel::user::PresentAll();
    const qel::Surface& s = *qel::user::Find(hwndSetup)->surface;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(OnScreen(s, at, i, pics[i]) == pics[i]) << kNames[i];
    POINT pt{static_cast<std::int16_t>(at.x[2]), static_cast<std::int16_t>(at.y[2])};
    ClientToScreen(hwndSetup, &pt);
    EXPECT_EQ(pt.x % 8, 0) << "the name starts on a screen x divisible by 8";
    const Frame before = Cut(s, 0, 0, s.width, s.height);

    // A later painting: the same pictures at once, no pause.
    const DWORD dwStart = GetCurrentTime();
    InvalidateRect(hwndSetup, nullptr, TRUE);
    UpdateWindow(hwndSetup);
    qel::user::PresentAll();
    EXPECT_LT(GetCurrentTime() - dwStart, static_cast<DWORD>(LOGO_WAIT)) << "no effect, no wait";
    EXPECT_TRUE(Cut(*qel::user::Find(hwndSetup)->surface, 0, 0, s.width, s.height) == before);
    DestroyWindow(hwndSetup);
    SetupEnd();
}

INSTANTIATE_TEST_SUITE_P(Screens, SetupLogo, ::testing::Values(ScreenSize{640, 480}, ScreenSize{800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.cx) + "x" + std::to_string(info.param.cy);
                         });

class SetupAbout : public setuptest::SetupTest {};

TEST_F(SetupAbout, TheSystemMenusAboutBoxHoldsTheSequenceUntilItCloses) {
    // "About..." at once; timer 2 comes while the box is open.
    const std::string script = "wait 7000\ndump\nkey RETURN\nwait 10\ndump\nkey ESCAPE\nwait 600000\n";
    screen->LoadScriptText(script);
    ASSERT_TRUE(SetupStart(qel::ThisInstance(), 0, const_cast<char*>(""), SW_SHOWNORMAL));
    const HMENU hSys = GetSystemMenu(hwndSetup, FALSE);
    const int n = GetMenuItemCount(hSys);
    char sz[32] = {};
    GetMenuString(hSys, IDM_SETUPABOUT, sz, sizeof sz, MF_BYCOMMAND);
    EXPECT_STREQ(sz, "About...");
    EXPECT_EQ(GetMenuItemID(hSys, n - 1), IDM_SETUPABOUT);
    EXPECT_EQ(GetMenuState(hSys, n - 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    PostMessage(hwndSetup, WM_SYSCOMMAND, IDM_SETUPABOUT, 0);
    screen->SetOutput([this](const std::string& s) { echo += s; }, [this](const std::string& s) { echo += s; });
    screen->SetFinishHandler([this](int) {
        scriptRanOut = true;
        PostQuitMessage(99);
    });
    EXPECT_EQ(SetupRun(), SETUP_NOTINSTALLED);
    SetupEnd();
    EXPECT_FALSE(scriptRanOut);
    // The first dump: the About box, no introduction yet; the second: the
    // introduction, once the box has gone.
    const std::size_t second = echo.find("3: key RETURN");
    ASSERT_NE(second, std::string::npos) << echo;
    const std::string first = echo.substr(0, second), after = echo.substr(second);
    EXPECT_NE(first.find("text=\"Corvane Setup Application\""), std::string::npos) << first;
    EXPECT_EQ(first.find("Files Copied"), std::string::npos) << first;
    EXPECT_NE(after.find("Files Copied"), std::string::npos) << after;
    EXPECT_EQ(after.find("Corvane Setup Application"), std::string::npos) << after;
}

}  // namespace
