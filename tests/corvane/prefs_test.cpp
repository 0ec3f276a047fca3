// Preferences (dialog 5) in the shell started inside the test, filled in by
// automation lines: Cancel changes nothing, Ok changes the running shell at
// once, the file is never written.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/backends/headless/headless.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/clock.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/wm_internal.h"
#include "resources/frame/frame_resources.h"
#include "store/store.h"
#include "tests/corvane/cfg_fixture.h"
#include "tests/corvane/inproc_shell.h"

namespace {

const FolderDef kTop{"Preferred", {ProgramItem("One", '1'), ProgramItem("Two", '2'), ProgramItem("Three", '3')}};

std::string gDir;
using inproc::Pump;
using inproc::SameSurface;
using inproc::Shown;

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

const qel::user::Timer* MainTimer(WORD id) {
    for (const qel::user::Timer& t : qel::user::WmState().timers)
        if (t.hwnd == hwndMain && t.id == id) return &t;
    return nullptr;
}

// Runs Preferences under the lines; answers its end code.
int PrefsByScript(const std::string& script, std::string* dump = nullptr) {
    auto* b = static_cast<qel::HeadlessBackend*>(qel::CurrentBackend());
    static std::string log;
    log.clear();
    b->LoadScriptText(script);
    b->SetOutput([](const std::string& s) { log += s; }, [](const std::string& s) { log += s; });
    b->SetFinishHandler([](int) { PostQuitMessage(0); });
    const int r = Preferences(hwndMain);
    MSG m;
    while (PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    if (dump) *dump = log;
    Pump();
    return r;
}

// What the running shell shows and holds.
struct ShellState {
    DWORD flags;
    WORD textSize;
    HFONT font;
    int fontSets;
    WORD rowHeight;
    bool clockTimer;
    qel::Surface screen;
};

ShellState Now() {
    Pump();
    return ShellState{CfgGlobals.dwFlags, CfgGlobals.wTextSize, hfontNormal, LiveFontSets(), wRowHeight,
                      MainTimer(TIMER_CLOCK) != nullptr, Shown()};
}

class Prefs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CfgDef d;
        d.flags = GS_SHOWICONS;  // no clock, no saver, medium text
        d.caption = "Prefs";
        d.top = &kTop;
        gDir = inproc::StartShell("corvane_prefs", "[intl]\niTime=0\n", "PREFS.CFG", d);
        ASSERT_FALSE(gDir.empty());
    }
    static void TearDownTestSuite() { inproc::EndShell(gDir); }
    void SetUp() override { fileBefore_ = FileBytes(gDir + "/PREFS.CFG"); }
    void TearDown() override {
        EXPECT_EQ(FileBytes(gDir + "/PREFS.CFG"), fileBefore_) << "the file is never written";
    }
    std::vector<char> fileBefore_;
};

const char kEveryControl[] =
    "click @#16 3 3\nclick @#17 3 3\nclick @#18 3 3\nclick @#112 3 3\nclick @#111 3 3\n";

TEST_F(Prefs, TheDialogShowsTheSettings) {
    std::string dump;
    EXPECT_EQ(PrefsByScript("dump\nkey ESCAPE\n", &dump), 0);
    auto line = [&](const char* id) {
        const auto at = dump.find(std::string("id=") + id + " ");
        return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
    };
    EXPECT_NE(line("16").find("checked=0"), std::string::npos) << dump;  // Date and Time
    EXPECT_NE(line("17").find("checked=0"), std::string::npos);          // Screen Saver
    EXPECT_NE(line("18").find("checked=1"), std::string::npos);          // Show Icons
    EXPECT_NE(line("110").find("checked=1"), std::string::npos);         // Medium
    EXPECT_NE(line("111").find("checked=0"), std::string::npos);
    EXPECT_NE(line("112").find("checked=0"), std::string::npos);
    EXPECT_NE(line("17").find(" enabled"), std::string::npos);
}

TEST_F(Prefs, CancelAfterChangingEveryControlChangesNothing) {
    const ShellState before = Now();
    std::string dump;
    EXPECT_EQ(PrefsByScript(std::string(kEveryControl) + "dump\nclick @#2 3 3\n", &dump), 0);
    // The marks did change in the dialog.
    EXPECT_NE(dump.find("id=16 rect="), std::string::npos);
    EXPECT_NE(dump.substr(dump.find("id=16 rect=")).find("checked=1"), std::string::npos) << dump;
    const ShellState after = Now();
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_EQ(after.textSize, before.textSize);
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.fontSets, before.fontSets);
    EXPECT_EQ(after.rowHeight, before.rowHeight);
    EXPECT_EQ(after.clockTimer, before.clockTimer);
    EXPECT_TRUE(SameSurface(after.screen, before.screen));
}

TEST_F(Prefs, OkChangesTheRunningShellAtOnce) {
    const ShellState before = Now();
    ASSERT_FALSE(before.clockTimer);
    qel::clock::Advance(7000);  // the last snapshot is old by now
    EXPECT_EQ(PrefsByScript(std::string(kEveryControl) + "key RETURN\n"), 1);
    // No time passes: what shows comes from Ok itself.
    const ShellState after = Now();
    EXPECT_EQ(after.flags & (GS_DATETIME | GS_SCREENSAVER | GS_SHOWICONS), GS_DATETIME | GS_SCREENSAVER);
    EXPECT_EQ(after.textSize, TEXT_LARGE);
    EXPECT_NE(after.font, before.font);
    ASSERT_TRUE(after.clockTimer);
    EXPECT_EQ(MainTimer(TIMER_CLOCK)->elapse, 1000);
    // The clock line is painted with the current time at once: blue text
    // across the top of the main window.
    POINT top{0, 0};
    ClientToScreen(hwndMain, &top);
    int blue = 0;
    for (int y = top.y; y < top.y + tmNormal.tmHeight; ++y)
        for (int x = top.x; x < top.x + 200; ++x)
            if (qel::gdi::PixelToColor(after.screen.Row(y)[x]) == RGB(0, 0, 255)) ++blue;
    EXPECT_GT(blue, 30) << "the date is shown";
    ClockTime now;
    GetClockTime(&now);
    EXPECT_EQ(ctPainted.wSecond, now.wSecond) << "the time now, not the last snapshot's";
    EXPECT_EQ(ctPainted.wMinute, now.wMinute);
    // The saver is on from now, without a restart of the idle count.
    MSG msg{hwndList, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    FilterLoopMessage(&msg);
    qel::clock::Advance(IDLE_PERIOD);
    Pump();
    EXPECT_TRUE(fSaverOn);
    MSG key{hwndList, WM_KEYDOWN, VK_SHIFT, 0, 0, {0, 0}};
    FilterLoopMessage(&key);
    // And back: the clock off kills its timer.
    EXPECT_EQ(PrefsByScript(std::string(kEveryControl) + "click @#110 3 3\nkey RETURN\n"), 1);
    EXPECT_EQ(CfgGlobals.dwFlags & (GS_DATETIME | GS_SCREENSAVER | GS_SHOWICONS), GS_SHOWICONS);
    EXPECT_EQ(WORD{CfgGlobals.wTextSize}, TEXT_MEDIUM);  // a packed field: by value
    EXPECT_EQ(MainTimer(TIMER_CLOCK), nullptr);
    Pump();
}

TEST_F(Prefs, TheSizeInUseMakesNoNewFonts) {
    const ShellState before = Now();
    EXPECT_EQ(PrefsByScript("click @#110 3 3\nkey RETURN\n"), 1);
    const ShellState after = Now();
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.fontSets, before.fontSets);
    EXPECT_TRUE(SameSurface(after.screen, before.screen));
}

}  // namespace
