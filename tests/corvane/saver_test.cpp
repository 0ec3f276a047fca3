// The screen saver in the shell started inside the test, on the virtual
// clock: when it starts and when not, what it shows, what it stops, and its
// end on the first input.
#include <gtest/gtest.h>

#include <string>

#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/backends/headless/headless.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/wm_internal.h"
#include "store/store.h"
#include "tests/corvane/cfg_fixture.h"
#include "tests/corvane/inproc_shell.h"

namespace {

const FolderDef kSub{"Inside", {ProgramItem("Deep", 'D')}};
const FolderDef kTop{"Saver Menu", [] {
                         ItemDef f = ProgramItem("Folder", 'F');
                         f.flags = ITEM_FOLDER;
                         f.sub = &kSub;
                         return std::vector<ItemDef>{f, ProgramItem("Other", 'O')};
                     }()};

std::string gDir;
using inproc::Pump;
using inproc::SameSurface;
using inproc::Shown;

qel::HeadlessBackend& Screen() { return *static_cast<qel::HeadlessBackend*>(qel::CurrentBackend()); }

// The cursor's display count, left as it was.
int CursorCount() {
    const int n = ShowCursor(TRUE);
    ShowCursor(FALSE);
    return n - 1;
}

// Input as the loop sees it: the idle count starts again.
void Touch() {
    MSG msg{hwndList, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    FilterLoopMessage(&msg);
}

void Idle(DWORD ms) {
    qel::clock::Advance(static_cast<LONG>(ms));
    Pump();
}

void Inject(qel::BackendEvent::Kind kind, int x, int y, bool down = false) {
    qel::BackendEvent ev;
    ev.kind = kind;
    ev.pt = POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    ev.button = kind == qel::BackendEvent::Kind::MouseButton ? 1 : 0;
    ev.down = down;
    Screen().Inject(ev);
}

class ShellSaver : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CfgDef d;
        d.flags = GS_SHOWICONS | GS_SCREENSAVER;  // no clock: the screen stays the same while idle
        d.caption = "Saver";
        d.top = &kTop;
        gDir = inproc::StartShell("corvane_saver", "[windows]\n", "SAVER.CFG", d);
        ASSERT_FALSE(gDir.empty());
    }
    static void TearDownTestSuite() { inproc::EndShell(gDir); }
    void SetUp() override {
        Pump();
        ASSERT_FALSE(fSaverOn);
        flags_ = CfgGlobals.dwFlags;
        Touch();
    }
    void TearDown() override {
        if (fSaverOn) {
            MSG key{hwndList, WM_KEYDOWN, VK_SHIFT, 0, 0, {0, 0}};
            FilterLoopMessage(&key);
        }
        CfgGlobals.dwFlags = flags_;
        if (wWindowState != 0) ShowWindow(hwndMain, SW_SHOWNORMAL);
        SetActiveWindow(hwndMain);
        Pump();
    }
    DWORD flags_ = 0;
};

TEST_F(ShellSaver, StartsAfter65535MillisecondsOfIdleness) {
    Idle(65534);
    EXPECT_FALSE(fSaverOn) << "not at 65.534 s";
    Idle(1);
    ASSERT_TRUE(fSaverOn) << "at 65.535 s";
    // Input starts the count again: another 65.5 s without input are needed.
    Touch();
    Idle(60000);
    EXPECT_FALSE(fSaverOn);
    Touch();
    Idle(65534);
    EXPECT_FALSE(fSaverOn);
    Idle(1);
    EXPECT_TRUE(fSaverOn);
}

TEST_F(ShellSaver, StartsOnlyWhenAllowed) {
    static HWND hOther;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = hInst;
    wc.lpszClassName = "SaverTest:Other";
    RegisterClass(&wc);
    struct Case {
        const char* what;
        void (*arrange)();
        void (*undo)();
    } cases[] = {
        {"another window active", [] { hOther = CreateWindow("SaverTest:Other", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 80, 0, 0, hInst, nullptr); },
         [] { DestroyWindow(hOther); }},
        {"Screen Saver off", [] { CfgGlobals.dwFlags &= ~GS_SCREENSAVER; }, [] { CfgGlobals.dwFlags |= GS_SCREENSAVER; }},
        {"still starting", [] { fStarting = TRUE; }, [] { fStarting = FALSE; }},
        {"a menu holds the capture", [] { SetCapture(hwndMain); }, [] { ReleaseCapture(); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        Touch();
        Idle(70000);
        EXPECT_FALSE(fSaverOn) << c.what;
        c.undo();
        SetActiveWindow(hwndMain);
        Pump();
    }
    // Turned on while the count runs: the next time-out starts it, no restart needed.
    CfgGlobals.dwFlags &= ~GS_SCREENSAVER;
    Touch();
    Idle(30000);
    CfgGlobals.dwFlags |= GS_SCREENSAVER;
    Idle(35535);
    EXPECT_TRUE(fSaverOn);
}

TEST_F(ShellSaver, BlackScreenWithThePictureAtTheGeneratorsPlaces) {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    DWORD state = dwSaverRandom;  // the generator as the saver finds it
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<WORD>((state >> 16) & 0x7FFF);
    };
    Idle(IDLE_PERIOD);
    ASSERT_TRUE(fSaverOn);
    EXPECT_EQ(wWindowState, 2) << "zoomed while the saver shows";
    EXPECT_EQ(CursorCount(), -1) << "the cursor is hidden";
    for (int frame = 0; frame < 12; ++frame) {
        const int left = next() % (cx - cxSaver);
        const int top = next() % (cy - cySaver);
        EXPECT_EQ(rcSaverPicture.left, left) << frame;
        EXPECT_EQ(rcSaverPicture.top, top) << frame;
        EXPECT_EQ(rcSaverPicture.right - rcSaverPicture.left, cxSaver);
        EXPECT_EQ(rcSaverPicture.bottom - rcSaverPicture.top, cySaver);
        EXPECT_LE(rcSaverPicture.right, cx - 1) << "wholly on the screen, never at its last column";
        EXPECT_LE(rcSaverPicture.bottom, cy - 1);
        // Black everywhere but the picture, whose white pixels show red.
        const qel::Surface s = Shown();
        int red = 0, other = 0;
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) {
                const COLORREF c = qel::gdi::PixelToColor(s.Row(y)[x]);
                const bool inside = x >= left && x < left + cxSaver && y >= top && y < top + cySaver;
                if (c == RGB(255, 0, 0) && inside) ++red;
                else if (c != RGB(0, 0, 0)) ++other;
            }
        EXPECT_GT(red, 200) << frame;
        EXPECT_EQ(other, 0) << frame;
        Idle(SAVER_PERIOD);
    }
}

TEST_F(ShellSaver, PaintingSizingAndTheClockWaitWhileItShows) {
    CfgGlobals.dwFlags |= GS_DATETIME;
    Idle(IDLE_PERIOD);
    ASSERT_TRUE(fSaverOn);
    const qel::Surface black = Shown();
    // Asked to paint, the windows paint nothing over the black screen.
    InvalidateRect(hwndMain, nullptr, TRUE);
    InvalidateRect(hwndList, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(SameSurface(Shown(), black));
    // The clock only takes its snapshot.
    ValidateRect(hwndMain, nullptr);
    const ClockTime before = ctNow;
    qel::clock::Advance(61000);
    FrameTimer(TIMER_CLOCK);
    EXPECT_NE(ctNow.wMinute, before.wMinute);
    RECT upd;
    EXPECT_FALSE(GetUpdateRect(hwndMain, &upd, FALSE)) << "nothing to repaint for the clock";
    // A size change is ignored: the state stays as the saver set it.
    SendMessage(hwndMain, WM_SIZE, SIZENORMAL, MAKELONG(300, 200));
    EXPECT_EQ(wWindowState, 2);
}

TEST_F(ShellSaver, TheWakingClickReachesNoWindowAndEverythingRepaints) {
    const qel::Surface before = Shown();
    RECT rc;
    GetWindowRect(hwndMain, &rc);
    const WORD wLevels = wTitleLevels;
    const int cursor = CursorCount();
    Idle(IDLE_PERIOD);
    ASSERT_TRUE(fSaverOn);
    // A click on the folder's row of the zoomed window, no move before it.
    POINT pt{static_cast<std::int16_t>((aItemRows[0].rcText.left + aItemRows[0].rcText.right) / 2),
             static_cast<std::int16_t>((aItemRows[0].rcText.top + aItemRows[0].rcText.bottom) / 2)};
    ClientToScreen(hwndList, &pt);
    Inject(qel::BackendEvent::Kind::MouseButton, pt.x, pt.y, true);
    Inject(qel::BackendEvent::Kind::MouseButton, pt.x, pt.y, false);
    Pump();
    EXPECT_FALSE(fSaverOn);
    EXPECT_EQ(wTitleLevels, wLevels) << "the folder did not open";
    EXPECT_EQ(wWindowState, 0) << "normal again";
    RECT after;
    GetWindowRect(hwndMain, &after);
    EXPECT_TRUE(EqualRect(&rc, &after));
    EXPECT_EQ(CursorCount(), cursor);
    EXPECT_TRUE(SameSurface(Shown(), before)) << "every window painted again, the screen's drawing gone";
    // The next click is the user's again (late enough not to make a double click).
    Idle(1000);
    Inject(qel::BackendEvent::Kind::MouseButton, pt.x, pt.y, true);
    Inject(qel::BackendEvent::Kind::MouseButton, pt.x, pt.y, false);
    Pump();
    EXPECT_EQ(wTitleLevels, wLevels + 1) << "a click after the saver opens the folder";
    GoBackFolder(TRUE);
    Pump();
    EXPECT_EQ(wTitleLevels, wLevels);
}

TEST_F(ShellSaver, WindowStatesComeBack) {
    struct Case {
        int show;
        WORD state;
    } cases[] = {{SW_SHOWNORMAL, 0}, {SW_SHOWMAXIMIZED, 2}, {SW_SHOWMINIMIZED, 1}};
    for (const Case& c : cases) {
        ShowWindow(hwndMain, SW_SHOWNORMAL);
        ShowWindow(hwndMain, c.show);
        SetActiveWindow(hwndMain);
        Pump();
        ASSERT_EQ(wWindowState, c.state);
        Touch();
        Idle(IDLE_PERIOD);
        ASSERT_TRUE(fSaverOn) << c.state;
        EXPECT_EQ(wWindowState, 2);
        EXPECT_TRUE(IsZoomed(hwndMain));
        MSG key{hwndList, WM_KEYDOWN, 'X', 0, 0, {0, 0}};
        EXPECT_FALSE(FilterLoopMessage(&key));
        Pump();
        EXPECT_EQ(wWindowState, c.state);
        EXPECT_EQ(IsIconic(hwndMain) != 0, c.state == 1);
        EXPECT_EQ(IsZoomed(hwndMain) != 0, c.state == 2);
    }
    // The icon opens at its normal size, not at the saver's zoom.
    ShowWindow(hwndMain, SW_RESTORE);
    Pump();
    EXPECT_FALSE(IsZoomed(hwndMain));
    EXPECT_FALSE(IsIconic(hwndMain));
}

}  // namespace
