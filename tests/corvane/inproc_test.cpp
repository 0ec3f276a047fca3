// The shell started inside the test on the headless display: clicks on rows
// and titles, the input gate, row rectangles, icons, fonts, spacing, the
// clock's refresh areas, the zoom effect and the loop's input filter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corvane/shell.h"
#include "frame/bitmap.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/backends/headless/headless.h"
#include "platform/dos/drives.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls/register.h"
#include "platform/user/menu/accel.h"
#include "platform/user/menu/menu.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/scroll.h"
#include "platform/user/user.h"
#include "platform/user/window.h"
#include "platform/user/wm_internal.h"
#include "resources/corvane/corvane_resources.h"
#include "store/store.h"
#include "tests/corvane/cfg_fixture.h"
#include "tests/corvane/inproc_shell.h"

namespace {

// Builds a small folder tree, starts one shell on it per test suite, and checks that shell by
// sending it messages and reading its globals. The tests share the running shell, so one that
// changes flags, text size, hooks or window size puts them back. They pump between an action and
// its check, because row rectangles, title boxes and the input gate follow the repaint. The census
// tests reuse the same fixture, add windows of other programs through the headless backend and
// take them away again afterwards.
ItemDef Prog(const char* name, const char* desc, char key) {
    ItemDef d;
    d.name = name;
    d.description = desc;
    d.key = key;
    return d;
}

// The folders are defined innermost first, because each outer one takes the address of the next.
// From the top, row 1 and then row 0 lead to Inner, which is three titles deep.
const FolderDef kInner{"Inner", {Prog("Deep", "", 'D')}};
const FolderDef kSub{"Sub Folder", []() {
                         ItemDef f = Prog("Inner", " - one more", 'I');
                         f.flags = ITEM_FOLDER;
                         f.sub = &kInner;
                         return std::vector<ItemDef>{f, Prog("Leaf", "", 'L')};
                     }()};
// The order is part of the tests: row 0 has the blue icon, row 1 is the folder that gets opened,
// row 2 has the white icon, and the rectangle test counts four rows.
const FolderDef kTop{"Main Menu", []() {
                         std::vector<ItemDef> v;
                         ItemDef w = Prog("Write", " - words", 'W');
                         w.ownIcon = true;
                         w.iconColour = RGB(0, 0, 255);
                         v.push_back(w);
                         ItemDef f = Prog("Folder", " - open me", 'F');
                         f.flags = ITEM_FOLDER;
                         f.sub = &kSub;
                         v.push_back(f);
                         ItemDef n = Prog("Notepad", " - white icon", 'N');
                         n.ownIcon = true;
                         n.iconColour = RGB(255, 255, 255);
                         v.push_back(n);
                         v.push_back(Prog("Calc", "", 0));
                         return v;
                     }()};

// Set by StartShell, where an empty string means the start failed, and handed back to EndShell
// when the suite ends.
std::string gDir;

using inproc::Pump;

// Halves with integer division, so edges 0 and 101 give 50. The casts are needed because braces
// refuse to narrow an int to the 16-bit fields.
POINT Centre(const RECT& r) {
    return POINT{static_cast<std::int16_t>((r.left + r.right) / 2),
                 static_cast<std::int16_t>((r.top + r.bottom) / 2)};
}

// The release is posted before the press is sent, since SendMessage returns only when the press
// has been handled. Code that waits for the button to come up inside that handler finds the
// release already queued. Needs current row rectangles, so pump after a folder change before
// clicking again.
void ClickRow(WORD i) {
    const POINT pt = Centre(aItemRows[i].rcHit);
    PostMessage(hwndList, WM_LBUTTONUP, 0, MAKELPARAMPOINT(pt.x, pt.y));
    SendMessage(hwndList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAMPOINT(pt.x, pt.y));
}

// Walks the title list from the root, level 0, down the hDeeper handles. The level must be less
// than wTitleLevels, as there is no node to read beyond the deepest title.
RECT TitleBox(int level) {
    HANDLE h = hTitleRoot;
    for (int i = 0; i < level && h; ++i) {
        auto* n = reinterpret_cast<TitleNode*>(LocalLock(h));
        // Copied while the node is locked, because the pointer from LocalLock must not be used
        // after the unlock.
        HANDLE next = n->hDeeper;
        LocalUnlock(h);
        h = next;
    }
    auto* n = reinterpret_cast<TitleNode*>(LocalLock(h));
    RECT r = n->rcTitle;
    LocalUnlock(h);
    return r;
}

// Presses the top left corner of the box, which still counts as inside because a rectangle
// includes its left and top edges. The flags travel in wParam, so MK_SHIFT makes it a Shift+click.
void ClickTitle(int level, WORD flags = 0) {
    const RECT r = TitleBox(level);
    PostMessage(hwndMain, WM_LBUTTONUP, 0, 0);
    SendMessage(hwndMain, WM_LBUTTONDOWN, flags, MAKELPARAMPOINT(r.left, r.top));
}

// Pumps first so that both windows have painted; until then a title click is ignored and the shell
// would stay in the deeper folder.
void GoTop() {
    Pump();
    if (wTitleLevels > 1) ClickTitle(0);
    Pump();
    MSG msg;
    // Takes out releases that no handler consumed, so that they cannot end the first click of the
    // next test too early.
    while (PeekMessage(&msg, 0, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
    }
}

// One shell serves the whole suite, so tests see what earlier ones left behind. Only the open
// folder is put back here; other changes are for the test itself to undo.
class ShellInProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CfgDef d;
        // The clock and the icons are on, automatic zoom and the screen saver are off. The clock,
        // row and timer tests count on this.
        d.flags = GS_DATETIME | GS_SHOWICONS;
        d.caption = "In process";
        d.top = &kTop;
        gDir = inproc::StartShell("corvane_inproc", "[intl]\niTime=0\n", "TOUR.CFG", d);
        ASSERT_FALSE(gDir.empty());
    }
    static void TearDownTestSuite() { inproc::EndShell(gDir); }
    void TearDown() override { GoTop(); }
};

TEST_F(ShellInProcess, StartsOnTheTopFolder) {
    EXPECT_EQ(wTitleLevels, 1);
    EXPECT_EQ(hCurDir, hRootDir);
    EXPECT_TRUE(fReady);
    char sz[80];
    GetWindowText(hwndMain, sz, sizeof sz);
    EXPECT_STREQ(sz, "Corvane  -  In process");
    EXPECT_EQ(GetFocus(), hwndList);
    EXPECT_NE(GetClassWord(hwndMain, GCW_HICON), 0) << "icon \"corvane\"";
    char szAbout[40] = "";
    GetMenuString(GetSystemMenu(hwndMain, FALSE), IDM_ABOUT, szAbout, sizeof szAbout, MF_BYCOMMAND);
    EXPECT_STREQ(szAbout, "About...");
    EXPECT_NE(abProgramIconBlock[4] | abProgramIconBlock[5], 0) << "built-in icons copied";
}

// The callback has no captures, so it can only reach a static counter, which is set to zero on
// each call. Returning TRUE keeps the enumeration going to the last window.
int TopLevelWindows() {
    static int n;
    n = 0;
    EnumWindows([](HWND, LONG) -> BOOL {
        ++n;
        return TRUE;
    }, 0);
    return n;
}

TEST_F(ShellInProcess, SecondCopyEndsSilently) {
    const int before = TopLevelWindows();
    const HWND hMain = hwndMain;
    char cmd[] = "C:\\TOUR.CFG";
    // The instance is passed a second time in the place where WinMain gets the previous instance,
    // which is how a second copy learns that one is running.
    EXPECT_FALSE(ShellStart(qel::ThisInstance(), qel::ThisInstance(), cmd, SW_SHOWNORMAL));
    Pump();
    EXPECT_EQ(TopLevelWindows(), before) << "no window, no message box";
    EXPECT_EQ(hwndMain, hMain);
    EXPECT_EQ(GetActiveWindow(), hMain) << "the first copy is not disturbed";
}

TEST_F(ShellInProcess, TitlesStartBelowTheClockLine) {
    Pump();
    // The box begins 2 above the text: with a font height of 16 the text is at 23 and the box at
    // 21. That is the same height + 5 as in the last check.
    EXPECT_EQ(TitleBox(0).top, tmNormal.tmHeight + 7 - 2) << "text at font height + 7";
    EXPECT_EQ(TitleBox(0).left, 16 - 3);
    const DWORD flags = CfgGlobals.dwFlags;
    CfgGlobals.dwFlags &= ~GS_DATETIME;
    // Writing the flag does not move the titles by itself. The boxes are read again only after a
    // full repaint, both here and when the flag is put back.
    InvalidateRect(hwndMain, nullptr, TRUE);
    Pump();
    EXPECT_EQ(TitleBox(0).top, 4 - 2) << "without the clock, text at 4";
    CfgGlobals.dwFlags = flags;
    InvalidateRect(hwndMain, nullptr, TRUE);
    Pump();
    EXPECT_EQ(TitleBox(0).top, tmNormal.tmHeight + 5);
}

TEST_F(ShellInProcess, MenuCommandsAndTheAccelerator) {
    // "MyAcc" holds one entry: F1 gives Help.
    ASSERT_EQ(accMyAcc.count, 1);
    EXPECT_EQ(accMyAcc.entries[0].fVirt & FVIRTKEY, FVIRTKEY);
    EXPECT_EQ(accMyAcc.entries[0].key, VK_F1);
    EXPECT_EQ(accMyAcc.entries[0].cmd, IDM_HELP);

    // The routing, with a command nothing else handles (Help opens a dialog).
    static const AccelEntry kProbe[] = {{FVIRTKEY, VK_F2, 0x7F01}};
    static const AccelTable kProbeTable = {kProbe, 1};
    const HACCEL hProbe = LoadAcceleratorsIndirect(&kProbeTable);
    // Static because the hook below is a plain function without captures; cleared so that a
    // repeated run starts empty.
    static std::vector<WORD> got;
    got.clear();
    // The whole set is copied and only Command is replaced, so the shell's other hooks keep
    // working during the test. The copy must go back at the end, or later commands would land in
    // this probe.
    const FrameHooks kept = CurrentProgram().hooks;
    FrameHooks probe = kept;
    probe.Command = [](HWND, WORD w) -> WORD {
        got.push_back(w);
        return 1;
    };
    SetFrameHooks(probe);
    MSG f2{hwndList, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
    EXPECT_TRUE(TranslateAccelerator(hwndMain, hProbe, &f2));
    ShowWindow(hwndMain, SW_SHOWMINIMIZED);
    Pump();
    EXPECT_TRUE(IsIconic(hwndMain));
    TranslateAccelerator(hwndMain, hProbe, &f2);            // ignored while iconic
    SendMessage(hwndMain, WM_COMMAND, 0x7F01, 0);           // the menu still works
    SendMessage(hwndMain, WM_COMMAND, 0x7F01, MAKELONG(hwndList, 0x300));  // a notification
    ShowWindow(hwndMain, SW_SHOWNORMAL);
    Pump();
    // Two of the four attempts arrive: F2 in the open window and the menu command while iconic.
    // The iconic F2 is dropped, and so is the command whose lParam names a control.
    EXPECT_EQ(got, (std::vector<WORD>{0x7F01, 0x7F01}));
    SetFrameHooks(kept);
}

TEST_F(ShellInProcess, RowRectanglesFollowTheFonts) {
    RECT rc;
    GetClientRect(hwndList, &rc);
    // The distance from one row to the next. With a row height of 18 and a gap of 5, row 3 starts
    // 69 below row 0.
    const int P = wRowHeight + wRowGap;
    const int Wb = tmBoldItalic.tmAveCharWidth;
    for (WORD i = 0; i < 4; ++i) {
        const ItemRow& r = aItemRows[i];
        EXPECT_EQ(r.rcHit.left, 0);
        EXPECT_EQ(r.rcHit.right, rc.right);
        EXPECT_EQ(r.rcIcon.left, 31);
        EXPECT_EQ(r.rcIcon.right - r.rcIcon.left, 34);
        EXPECT_EQ(r.rcIcon.bottom - r.rcIcon.top, 18);
        EXPECT_EQ(r.rcText.left, 72 + Wb - 1) << "key label after the icon column";
        // The ascent and the 1 cancel out, leaving wRowGap + i * P. With a gap of 5 and a pitch of
        // 23 the tops are 5, 28, 51 and 74.
        EXPECT_EQ(r.rcText.top, tmBoldItalic.tmAscent + wRowGap - 1 + i * P - tmBoldItalic.tmAscent + 1);
        EXPECT_EQ(r.rcText.bottom - r.rcText.top, tmBoldItalic.tmHeight);
    }
    // Program and folder rows place their icons by their own name font.
    EXPECT_EQ(aItemRows[0].rcIcon.top, aItemRows[0].rcText.top - 2);
    // Taking off one pitch brings the folder row level with row 0, so that only the fonts differ.
    // With ascents of 13 for bold italic and 12 for bold, the folder icon starts 1 above the text
    // top instead of 2.
    EXPECT_EQ(aItemRows[1].rcIcon.top - P,
              aItemRows[0].rcText.top + tmBoldItalic.tmAscent - tmBold.tmAscent - 2);
}

TEST_F(ShellInProcess, IconsOffAndTheSmallestRows) {
    const DWORD flags = CfgGlobals.dwFlags;
    CfgGlobals.dwFlags &= ~GS_SHOWICONS;
    // The flag was written directly, so the row height has to be worked out again before the pump
    // repaints the rows.
    RecalcRowHeight();
    Pump();
    EXPECT_EQ(wRowHeight, tmBoldItalic.tmHeight);
    EXPECT_TRUE(IsRectEmpty(&aItemRows[0].rcIcon));
    EXPECT_EQ(aItemRows[0].rcText.left, 31) << "the key label starts at 32";
    // Put back before the size changes, so that the rows measured next have icons again. The small
    // font is under 16 high, so it is the icon that sets the row height.
    CfgGlobals.dwFlags = flags;
    SetTextSize(TEXT_SMALL);
    Pump();
    EXPECT_LT(tmBoldItalic.tmHeight, 16);
    EXPECT_EQ(wRowHeight, 16) << "rows are as tall as the icons";
    SetTextSize(TEXT_MEDIUM);
    Pump();
}

TEST_F(ShellInProcess, FontSetsComeAndGo) {
    const HFONT hNormal = hfontNormal;
    const HFONT hHelp = hfontHelp;
    EXPECT_EQ(SetTextSize(CfgGlobals.wTextSize), 1);
    EXPECT_EQ(hfontNormal, hNormal) << "the same size makes no fonts";
    // With the switch after the loop this makes seven changes of size. A set left behind by any of
    // them would show as a higher count below.
    for (int i = 0; i < 3; ++i) {
        SetTextSize(TEXT_LARGE);
        SetTextSize(TEXT_MEDIUM);
    }
    SetTextSize(TEXT_LARGE);
    EXPECT_EQ(LiveFontSets(), 1);
    EXPECT_EQ(hfontHelp, hHelp) << "help keeps the start-up small font";
    EXPECT_GT(tmBoldItalic.tmHeight, tmHelp.tmHeight);
    // The handles are copied now because the next change of size puts the new set into the
    // globals. GetObject answers 0 for a handle whose object is gone.
    const HFONT aLarge[] = {hfontNormal, hfontBold, hfontBoldItalic, hfontSmall};
    SetTextSize(TEXT_SMALL);
    LOGFONT lf;
    for (HFONT h : aLarge) EXPECT_EQ(GetObject(h, sizeof lf, &lf), 0) << "the old set is deleted";
    EXPECT_NE(GetObject(hHelp, sizeof lf, &lf), 0) << "the start-up set lives on";
    // Back to the medium size the suite started with, since later tests measure rows and titles
    // with these fonts.
    SetTextSize(TEXT_MEDIUM);
    Pump();
}

TEST_F(ShellInProcess, IconColoursAndTheWindowColour) {
    HDC hdc = GetDC(hwndList);
    // The middle rows of the test icons are all icon colour.
    const POINT blue = {static_cast<std::int16_t>(aItemRows[0].rcIcon.left + 17),
                        static_cast<std::int16_t>(aItemRows[0].rcIcon.top + 8)};
    const POINT white = {static_cast<std::int16_t>(aItemRows[2].rcIcon.left + 17),
                         static_cast<std::int16_t>(aItemRows[2].rcIcon.top + 8)};
    // Compared with the nearest colour the display has, so the check also holds where pure blue
    // cannot be shown exactly.
    EXPECT_EQ(GetPixel(hdc, blue.x, blue.y), GetNearestColor(hdc, RGB(0, 0, 255)));
    EXPECT_NE(GetPixel(hdc, white.x, white.y), GetSysColor(COLOR_WINDOW))
        << "an icon of the window's colour is drawn in its complement";
    // The complement of 255 is 0 in each channel, so the white icon comes out black.
    EXPECT_EQ(GetPixel(hdc, white.x, white.y), GetNearestColor(hdc, RGB(0, 0, 0)));
    ReleaseDC(hwndList, hdc);
}

TEST_F(ShellInProcess, FoldersByMouseAndTheInputGate) {
    ClickRow(1);
    EXPECT_EQ(wTitleLevels, 2);
    EXPECT_NE(hCurDir, hRootDir);
    // Opening a folder clears both paint marks, and fReady comes back only when the list and the
    // main window have each painted again.
    EXPECT_FALSE(fListPainted);
    EXPECT_FALSE(fFramePainted);
    // Only the main window has painted: a title click does not count yet.
    UpdateWindow(hwndMain);
    EXPECT_FALSE(fReady);
    ClickTitle(0);
    EXPECT_EQ(wTitleLevels, 2) << "clicks wait for both windows to paint";
    Pump();
    EXPECT_TRUE(fReady);
    EXPECT_EQ(wTopRow, 0);

    // Deeper, then a Shift+click on the top title does nothing, a plain one goes up.
    ClickRow(0);
    Pump();
    EXPECT_EQ(wTitleLevels, 3);
    ClickTitle(0, MK_SHIFT);
    Pump();
    EXPECT_EQ(wTitleLevels, 3);
    // Level 1 is the middle title, so the plain click goes up one level and not to the top.
    ClickTitle(1);
    Pump();
    EXPECT_EQ(wTitleLevels, 2);
    // The folder stays loaded for the next visit.
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hCurDir));
    // Entry 0 is Inner, which has been left by now. A handle that is still set, and that becomes
    // hCurDir again on the next visit, shows that the folder was not loaded a second time.
    const HANDLE hInner = fprDir->entries[0].hSubDir;
    GlobalUnlock(hCurDir);
    EXPECT_NE(hInner, 0);
    ClickRow(0);
    Pump();
    EXPECT_EQ(hCurDir, hInner);
    // The deepest title only flashes.
    ClickTitle(2);
    Pump();
    EXPECT_EQ(wTitleLevels, 3);
}

TEST_F(ShellInProcess, ClicksBesideTheTitlesReachTheList) {
    const RECT box = TitleBox(0);
    // Right of the title box: no title, the list gets a click at (0, 0),
    // which hits no row.
    SendMessage(hwndMain, WM_LBUTTONDOWN, 0, MAKELPARAMPOINT(box.right + 40, box.top + 2));
    MSG msg;
    // Looked at but left in the queue, so that the pump still delivers the click to the list and
    // the last check covers what the list does with it.
    ASSERT_TRUE(PeekMessage(&msg, hwndList, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    EXPECT_EQ(msg.lParam, 0);
    Pump();
    EXPECT_EQ(wTitleLevels, 1);
}

TEST_F(ShellInProcess, SpacingBounds) {
    RECT rc;
    GetWindowRect(hwndMain, &rc);
    // The heights 1200 and 60 lie far to either side of a normal window, so the row gap ends at
    // its limits, 10 and then 5.
    MoveWindow(hwndMain, rc.left, rc.top, rc.right - rc.left, 1200, TRUE);
    Pump();
    EXPECT_EQ(wRowGap, 10);
    MoveWindow(hwndMain, rc.left, rc.top, rc.right - rc.left, 60, TRUE);
    Pump();
    EXPECT_EQ(wRowGap, 5);
    RECT client;
    GetClientRect(hwndMain, &client);
    // Guards the checks that follow: only when the client area ends above the list's top is it
    // certain that no row fits.
    ASSERT_LT(client.bottom, ListTopFor(0, tmNormal.tmHeight, wTitleLevels, wRowGap, TRUE))
        << "the window should end above the list's top";
    int lo = 0, hi = 0;
    GetScrollRange(hwndList, SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 0) << "no row fits: no scroll bar";
    EXPECT_EQ(wTopRow, 0);
    // The old size is restored from the saved rectangle; MoveWindow takes a width and a height,
    // hence the differences.
    MoveWindow(hwndMain, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    Pump();
}

TEST_F(ShellInProcess, ClockRefreshAreas) {
    ASSERT_TRUE(CfgGlobals.dwFlags & GS_DATETIME);
    Pump();
    // Each case makes the painted time differ from the clock in one field and names the area the
    // timer must then refresh. The rectangles are held by address, so they are read at the
    // comparison. The first case changes nothing, as the seconds are refreshed on a tick anyway.
    struct Case {
        const char* what;
        void (*change)(ClockTime&);
        const RECT* expect;
    } cases[] = {
        {"seconds", [](ClockTime&) {}, &rcSeconds},
        {"minute", [](ClockTime& t) { t.wMinute = static_cast<WORD>((t.wMinute + 1) % 60); }, &rcTime},
        {"day", [](ClockTime& t) { t.wDay = static_cast<WORD>(t.wDay % 28 + 1); }, &rcLine},
    };
    for (const Case& c : cases) {
        GetClockTime(&ctPainted);
        c.change(ctPainted);
        // Clears whatever was waiting to be painted, so the update rectangle holds only what the
        // timer adds.
        ValidateRect(hwndMain, nullptr);
        FrameTimer(TIMER_CLOCK);
        RECT upd;
        ASSERT_TRUE(GetUpdateRect(hwndMain, &upd, FALSE)) << c.what;
        EXPECT_TRUE(EqualRect(&upd, c.expect)) << c.what << ": " << upd.left << "," << upd.top
                                              << "," << upd.right << "," << upd.bottom;
        Pump();
    }
    // The areas are nested: the seconds lie inside the time, and the line starts at the window's
    // left edge.
    EXPECT_LT(rcSeconds.left, rcSeconds.right);
    EXPECT_LE(rcTime.left, rcSeconds.left);
    EXPECT_GE(rcTime.right, rcSeconds.right);
    EXPECT_EQ(rcLine.left, 0);
}

TEST_F(ShellInProcess, SaverPictureFitsTheDisplay) {
    // The 88 x 27 picture is drawn for 38:48 pixels; this display's are square.
    HDC hdcScreen = GetDC(0);
    const int ax = GetDeviceCaps(hdcScreen, ASPECTX), ay = GetDeviceCaps(hdcScreen, ASPECTY);
    ASSERT_EQ(ax, ay);
    EXPECT_EQ(cxSaver, 88);
    // The width stays and the height is stretched: 27 * 48 / 38 is 34.1, cut to 34.
    EXPECT_EQ(cySaver, 34);
    BITMAP bm{};
    ASSERT_NE(GetObject(hbmSaver, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmHeight, 34);
    EXPECT_EQ(bm.bmBitsPixel, 1);

    // Drawn as the saver draws it: white pixels red, black ones black, and
    // nothing outside the picture's rectangle.
    HDC hdc = CreateCompatibleDC(hdcScreen);
    HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, 100, 50);
    HGDIOBJ old = SelectObject(hdc, hbm);
    // White is neither of the two drawing colours, so a pixel drawn outside the picture or left
    // out inside it can be told apart.
    PatBlt(hdc, 0, 0, 100, 50, WHITENESS);
    // A monochrome bitmap copied to a colour one takes the text colour for its 0 bits and the
    // background colour for its 1 bits.
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkColor(hdc, RGB(255, 0, 0));
    EXPECT_EQ(DrawBitmap(hdc, hbmSaver, 5, 7), 1);
    int red = 0, black = 0, other = 0;
    for (int y = 7; y < 7 + 34; ++y)
        for (int x = 5; x < 5 + 88; ++x) {
            const COLORREF c = GetPixel(hdc, x, y);
            if (c == RGB(255, 0, 0)) ++red;
            else if (c == RGB(0, 0, 0)) ++black;
            else ++other;
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(black, red) << "the picture is mostly background";
    EXPECT_EQ(other, 0);
    // The picture covers x 5 to 92 and y 7 to 40. The four probes lie one pixel outside it: left,
    // above, right and below.
    EXPECT_EQ(GetPixel(hdc, 4, 7), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(hdc, 5, 6), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(hdc, 93, 40), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(hdc, 92, 41), RGB(255, 255, 255));
    // The old bitmap goes back first, because a bitmap must not be deleted while it is selected
    // into a DC.
    SelectObject(hdc, old);
    DeleteObject(hbm);
    DeleteDC(hdc);
    ReleaseDC(0, hdcScreen);
}

TEST_F(ShellInProcess, WaitCursorAndBack) {
    const HCURSOR hBefore = GetCursor();
    ASSERT_NE(hcurWait, 0);
    // If the wait cursor were already showing, the checks below would pass without any change.
    ASSERT_NE(hBefore, hcurWait);
    EXPECT_EQ(BeginWait(), 1);
    EXPECT_EQ(GetCursor(), hcurWait);
    EXPECT_EQ(EndWait(), 1);
    EXPECT_EQ(GetCursor(), hBefore);
}

// Inverting a strip twice must give it back; the zoom relies on that.
bool XorRestores(HDC hdc) {
    const COLORREF c0 = GetPixel(hdc, 2, 2);
    PatBlt(hdc, 0, 2, 8, 1, DSTINVERT);
    const COLORREF c1 = GetPixel(hdc, 2, 2);
    PatBlt(hdc, 0, 2, 8, 1, DSTINVERT);
    // The strip must also have changed in between, otherwise a display that ignores DSTINVERT
    // would seem to restore it.
    return c1 != c0 && GetPixel(hdc, 2, 2) == c0;
}

TEST_F(ShellInProcess, ZoomLeavesTheWindowAsItWas) {
    Pump();
    HDC hdc = GetDC(hwndList);
    if (!XorRestores(hdc)) {
        // Released here because GTEST_SKIP returns from the test at once.
        ReleaseDC(hwndList, hdc);
        GTEST_SKIP() << "the display does not invert a strip and back (DSTINVERT twice): "
                        "the zoom effect cannot be checked here";
    }
    RECT rc;
    GetClientRect(hwndList, &rc);
    std::vector<COLORREF> before;
    // Samples every third pixel both ways. The second pass runs in the same order, so equal
    // indexes mean the same pixel.
    for (int y = 0; y < rc.bottom; y += 3)
        for (int x = 0; x < rc.right; x += 3) before.push_back(GetPixel(hdc, x, y));
    ZoomRect(hwndList, &aItemRows[1].rcIcon, nullptr);
    std::vector<COLORREF> after;
    for (int y = 0; y < rc.bottom; y += 3)
        for (int x = 0; x < rc.right; x += 3) after.push_back(GetPixel(hdc, x, y));
    ReleaseDC(hwndList, hdc);
    int differ = 0, first = -1;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            ++differ;
            if (first < 0) first = static_cast<int>(i);
        }
    // Turns the index back into a position. A width of 100 gives (100 + 2) / 3 = 34 samples a row,
    // so index 36 is x 6, y 3.
    EXPECT_EQ(differ, 0) << "first at x " << (first % ((rc.right + 2) / 3)) * 3 << " y "
                         << (first / ((rc.right + 2) / 3)) * 3;
}

TEST_F(ShellInProcess, EachStepOfTheZoomShows) {
    Pump();
    auto* screen = static_cast<qel::HeadlessBackend*>(qel::CurrentBackend());
    const qel::Surface before = screen->Composite();
    std::vector<qel::Surface> shown;
    // Keeps a copy of the screen at each presentation. The hook refers to local variables, so it
    // is removed as soon as the zoom returns.
    screen->SetPresentHook([&] { shown.push_back(screen->Composite()); });
    ZoomRect(hwndList, &aItemRows[1].rcIcon, nullptr);
    screen->SetPresentHook(nullptr);
    // Eight frames, each on the screen before the next, and the last erased.
    int steps = 0;
    const qel::Surface* last = &before;
    for (const qel::Surface& s : shown) {
        // Counts only presentations that differ from the one before, since the same picture may be
        // presented twice.
        if (s.pixels != last->pixels) ++steps;
        last = &s;
    }
    // The first frame, seven changes to the next one and the final erasing make 9. More is
    // allowed, as a frame may take more than one visible change.
    EXPECT_GE(steps, 9);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().pixels == before.pixels);
}

// Answers nullptr when the main window has no such timer. The pointer leads into the window
// manager's own list, so the tests look the timer up again after anything that may set or kill
// one.
const qel::user::Timer* MainTimer(WORD id) {
    for (const qel::user::Timer& t : qel::user::WmState().timers)
        if (t.hwnd == hwndMain && t.id == id) return &t;
    return nullptr;
}

TEST_F(ShellInProcess, TimersOfTheStartAndTheIdleCount) {
    // Clock on, automatic zoom off: the clock and the idle time-out only.
    ASSERT_NE(MainTimer(TIMER_CLOCK), nullptr);
    EXPECT_EQ(MainTimer(TIMER_CLOCK)->elapse, 1000);
    EXPECT_EQ(MainTimer(TIMER_CENSUS), nullptr);
    ASSERT_NE(MainTimer(TIMER_IDLE), nullptr);
    EXPECT_EQ(MainTimer(TIMER_IDLE)->elapse, 65535);

    // Input restarts the idle count; a key release and other messages do not.
    struct Case {
        WORD message;
        bool rearms;
    } cases[] = {{WM_MOUSEMOVE, true}, {WM_NCMOUSEMOVE, true}, {WM_KEYDOWN, true},
                 {WM_KEYUP, false}, {WM_PAINT, false}, {WM_TIMER, false}};
    for (const Case& c : cases) {
        // Copied as a number, because the filter may set the timer anew. With the clock 1000
        // further on, a restarted timer falls due 1000 later, while one left alone keeps its time
        // and the difference is 0.
        const DWORD due = MainTimer(TIMER_IDLE)->due;
        qel::clock::Advance(1000);
        MSG msg{hwndList, c.message, 0, 0, 0, {0, 0}};
        FilterLoopMessage(&msg);
        ASSERT_NE(MainTimer(TIMER_IDLE), nullptr) << c.message;
        EXPECT_EQ(MainTimer(TIMER_IDLE)->due - due, c.rearms ? 1000u : 0u) << c.message;
    }
}

TEST_F(ShellInProcess, LoopFilter) {
    // The saver for real: started by its timer, ended by the filter.
    const DWORD flags = CfgGlobals.dwFlags;
    // Without this flag the idle timer would not start the saver that the cases below need.
    CfgGlobals.dwFlags |= GS_SCREENSAVER;
    int ends = 0;
    // The order matters, because the saver's state carries over from row to row. The mouse move
    // ends it, the key release is swallowed but leaves it on, the button press ends it for the
    // second time, and the timer message passes with the saver still showing.
    struct Case {
        WORD message;
        BOOL saver;
        BOOL pass;
        int endsAfter;
    } cases[] = {
        {WM_KEYUP, FALSE, FALSE, 0},      {WM_KEYDOWN, FALSE, TRUE, 0},
        {WM_MOUSEMOVE, FALSE, TRUE, 0},   {WM_TIMER, FALSE, TRUE, 0},
        {WM_NCMOUSEMOVE, TRUE, FALSE, 1}, {WM_KEYUP, TRUE, FALSE, 1},
        {WM_LBUTTONDOWN, TRUE, FALSE, 2}, {WM_TIMER, TRUE, TRUE, 2},
    };
    for (const Case& c : cases) {
        // Started only when the last row ended it, so a saver that is still on is carried over as
        // it is.
        if (c.saver && !fSaverOn) FrameTimer(TIMER_IDLE);
        ASSERT_EQ(fSaverOn, c.saver) << c.message;
        MSG msg{hwndList, c.message, 0, 0, 0, {0, 0}};
        EXPECT_EQ(FilterLoopMessage(&msg), c.pass) << c.message;
        if (c.saver && !fSaverOn) ++ends;
        EXPECT_EQ(ends, c.endsAfter) << c.message;
    }
    MSG key{hwndList, WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
    EXPECT_FALSE(FilterLoopMessage(&key)) << "the saver still showed";
    EXPECT_FALSE(fSaverOn);
    CfgGlobals.dwFlags = flags;
    Pump();
    SetFocus(0);
    MSG sys{hwndMain, WM_SYSKEYDOWN, VK_MENU, 0, 0, {0, 0}};
    EXPECT_FALSE(FilterLoopMessage(&sys)) << "system keys without focus";
    // The focus goes back to the list, both for the counter-check and for the tests that follow.
    SetFocus(hwndList);
    EXPECT_TRUE(FilterLoopMessage(&sys));
}

}  // namespace

// ---- The census of other applications -------------------------------------------------

struct OtherWindow {
    // Also the key by which the backend finds the window again, so titles must differ among
    // windows shown together.
    const char* title;
    bool iconic = false;
    bool popup = false;
    std::uint32_t instance = 0;  // 0: a program of its own
};

// Adds windows of other programs to the running shell. The windows shown are recorded, so that
// they are removed even when a failed ASSERT leaves a test early.
class CensusInProcess : public ShellInProcess {
protected:
    // The census counts only with automatic zoom on, and the reset makes the previous counts zero,
    // so the first program found is a change.
    void SetUp() override {
        kept_ = CfgGlobals.dwFlags;
        CfgGlobals.dwFlags |= GS_AUTOZOOM;
        ResetCensus();
    }
    void TearDown() override {
        for (const std::string& t : shown_) backend()->RemoveForeignWindow(t);
        shown_.clear();
        // Forgets the programs just removed before the old flags return, so that the next test
        // does not see them as a change.
        ResetCensus();
        CfgGlobals.dwFlags = kept_;
        ShellInProcess::TearDown();
    }
    static qel::HeadlessBackend* backend() { return static_cast<qel::HeadlessBackend*>(qel::CurrentBackend()); }
    void Show(const OtherWindow& w) {
        backend()->AddForeignWindow(w.title, w.iconic, w.popup, w.instance);
        shown_.push_back(w.title);
    }
    // The title must have been added with Show, as the erase needs an element that exists.
    void Close(const std::string& title) {
        backend()->RemoveForeignWindow(title);
        shown_.erase(std::find(shown_.begin(), shown_.end(), title));
    }
    DWORD kept_ = 0;
    std::vector<std::string> shown_;
};

TEST_F(CensusInProcess, CountsEachOtherApplicationOnce) {
    struct Case {
        const char* name;
        std::vector<OtherWindow> windows;  // added in order; the last shows on top
        WORD apps, iconic;
    } cases[] = {
        {"nothing else runs", {}, 0, 0},
        {"a dialog of another program is not counted", {{"Find", false, true}}, 0, 0},
        {"a program of pop-ups alone does not count",
         {{"Splash", false, true, 7}, {"Tip", true, true, 7}}, 0, 0},
        {"its main window counts, its dialog does not",
         {{"Notes", false, false, 8}, {"Notes - Find", false, true, 8}}, 1, 0},
        {"two windows of one program count once", {{"Draw", false, false, 9}, {"Draw 2", false, false, 9}}, 1, 0},
        // The topmost of the two is enumerated first: its state is the program's.
        {"the first window seen gives the state", {{"Paint", false, false, 10}, {"Paint icon", true, false, 10}}, 1, 1},
        {"the Executive as an icon beside a program",
         {{"MS-DOS Executive", true}, {"Notes"}}, 2, 1},
    };
    for (const Case& c : cases) {
        for (const OtherWindow& w : c.windows) Show(w);
        const WORD changed = CountAppWindows();
        EXPECT_EQ(wApps, c.apps) << c.name;
        EXPECT_EQ(wIconicApps, c.iconic) << c.name;
        // The answer tells whether something changed, not how many programs there are. Two
        // programs still give 1, and cases that count none give 0.
        EXPECT_EQ(changed, c.apps ? 1 : 0) << c.name;
        EXPECT_EQ(CountAppWindows(), 0) << c.name << ": nothing changed since";
        // The second census has moved the current count into the previous one, although it found
        // nothing new.
        EXPECT_EQ(wPrevApps, c.apps) << c.name;
        for (const OtherWindow& w : c.windows) Close(w.title);
        // One more census with the windows gone empties the list, so the next case starts from
        // zero.
        CountAppWindows();
        EXPECT_EQ(hAppList, 0) << c.name << ": gone programs leave the list";
    }
}

TEST_F(CensusInProcess, ChangesTheCountsDoNotShow) {
    Show({"Notes"});
    ASSERT_EQ(CountAppWindows(), 1);
    // One program gone and another come between two censuses: the same
    // counts, but a change.
    Close("Notes");
    Show({"Calc"});
    EXPECT_EQ(CountAppWindows(), 1);
    EXPECT_EQ(wApps, 1);
    // An icon now: the iconic count moves.
    backend()->SetForeignIconic("Calc", true);
    EXPECT_EQ(CountAppWindows(), 1);
    EXPECT_EQ(wIconicApps, 1);
    // The previous counts are those of the census before, when Calc was still an open window.
    EXPECT_EQ(wPrevIconicApps, 0);
}

TEST_F(CensusInProcess, NoEntryNoCountUntilTheNextCensus) {
    Show({"Notes"});
    // The failure hits the first census only. That one cannot make an entry for Notes and reports
    // no change; the next finds the window unlisted and counts it.
    qel::mem::FailAllocation(1);
    EXPECT_EQ(CountAppWindows(), 0);
    EXPECT_EQ(wApps, 0) << "the window is skipped this time";
    EXPECT_EQ(CountAppWindows(), 1);
    EXPECT_EQ(wApps, 1);
}

TEST_F(CensusInProcess, CountsNothingWithoutAutomaticZoomOrAsAWindows1PopUp) {
    Show({"Notes"});
    CfgGlobals.dwFlags &= ~GS_AUTOZOOM;
    EXPECT_EQ(CountAppWindows(), 0);
    EXPECT_EQ(wApps, 0);
    // Automatic zoom is back on, so only the pop-up flag together with version 1 can hold the
    // count at zero.
    CfgGlobals.dwFlags |= GS_AUTOZOOM | GS_POPUP;
    const WORD wVersion = wWinVersion;
    wWinVersion = 1;
    EXPECT_EQ(CountAppWindows(), 0);
    EXPECT_EQ(wApps, 0);
    // Put back by hand, because TearDown restores only the flags. The pop-up flag stays set for
    // the last check, which shows that it does not stop the census alone.
    wWinVersion = wVersion;
    EXPECT_EQ(CountAppWindows(), 1) << "a pop-up window counts under Windows 2";
}
