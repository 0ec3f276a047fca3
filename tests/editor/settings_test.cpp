// The menu settings (dialog 20) and the pop-up rectangle (dialog 23)
// inside a test process: the top folder's title and its title node, the
// caption, the passwords, the flags with the clock's timer, and the pop-up
// window under Windows 1.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "frame/frame.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "platform/user/wm_internal.h"
#include "resources/editor/editor_resources.h"
#include "store/blocklock.h"
#include "store/folderlock.h"
#include "store/store.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::DlgText;
using editortest::EditorTest;
using editortest::WindowText;
using editortest::Range;
using Texts = std::vector<std::string>;

// Each test starts an editor with StartOn and then calls Settings, which queues the dialog steps,
// issues the menu command and checks that no step is left. The step lambdas run inside that
// command, so checks on a dialog's controls stand in them, while checks on the outcome follow the
// call. The outcome is read from shared state: CfgGlobals, fModified, the root folder's strings,
// the title nodes, the main window's text and its timers. A later round in the same test starts
// from what the earlier rounds stored.
std::string TitleOf(HANDLE hNode) {
    auto* node = reinterpret_cast<TitleNode*>(LocalLock(hNode));
    const std::string s = node ? node->szTitle : "?";
    if (node) LocalUnlock(hNode);
    return s;
}

// The result points into the window manager's own list and is good only until that list changes,
// so the tests ask again after each round of the dialog. Null means that hwndMain has no timer
// with this id.
const qel::user::Timer* MainTimer(WORD id) {
    for (const qel::user::Timer& t : qel::user::WmState().timers)
        if (t.hwnd == hwndMain && t.id == id) return &t;
    return nullptr;
}

// Copies wSSSize bytes while the folder is locked, so the snapshot outlives the lock. The copy
// goes by size and not by terminator, so a comparison covers the whole string area.
std::vector<char> RootStrings() {
    FolderLock root(hRootDir);
    LPSTR lp = root ? root.Strings() : nullptr;
    return lp ? std::vector<char>(lp, lp + root->wSSSize) : std::vector<char>{};
}

class MenuSettings : public EditorTest {
protected:
    // Only the value 1 changes the Windows version; anything else starts with the default. The
    // variable is set just around Start and removed again, so later tests in the same process
    // don't inherit it.
    void StartOn(WORD wWinVer = 2) {
        // Both folders are static because they are linked by address: the item points to sub and
        // def_ points to top.
        static const FolderDef sub = {"Inner", {}};
        static const FolderDef top = [] {
            FolderDef f{"Top", {}};
            ItemDef d;
            d.flags = ITEM_FOLDER;
            d.name = "Folder";
            d.key = 'F';
            d.sub = &sub;
            f.items.push_back(d);
            return f;
        }();
        if (wWinVer == 1) setenv("QEL_WINVER", "1", 1);
        realDialogs = true;
        def_.top = &top;
        def_.caption = "Caption";
        // The pop-up flag is set for Windows 2 as well, which lets a test show that OK preserves a
        // flag whose box is hidden.
        def_.flags = GS_DATETIME | GS_SHOWICONS | GS_POPUP;
        Start(&def_);
        unsetenv("QEL_WINVER");
    }
    // Menu Settings with the steps given; what it answered.
    void Settings(const std::vector<editortest::DialogStep>& steps) {
        // All steps must be queued before the command, which is expected to have used them up by
        // the time it returns. The count below catches a dialog that ended too early.
        for (const auto& s : steps) OnDialog(s);
        Command(IDM_SETTINGS);
        EXPECT_EQ(StepsLeft(), 0);
    }
    // A member and not a local of StartOn, because Start is given its address.
    CfgDef def_;
};

TEST_F(MenuSettings, ALongerTopTitleGrowsItsTitleNodeAndOkWithoutChangesKeepsTheStrings) {
    StartOn();
    SetSelection(Range(0, 0));
    Key(VK_RETURN);  // the folder opens: two title nodes
    ASSERT_EQ(wTitleLevels, 2);
    // The width is copied out and the node unlocked again before the dialog runs, because OK has
    // to resize this very block.
    const int cxBefore = [] {
        auto* node = reinterpret_cast<TitleNode*>(LocalLock(hTitleRoot));
        const int cx = node->rcTitle.right - node->rcTitle.left;
        LocalUnlock(hTitleRoot);
        return cx;
    }();
    const std::string title(TOPTITLE_MAX, 'T');
    // Three characters too many are typed, so the expected result is exactly the TOPTITLE_MAX
    // characters of title.
    Settings({[&](HWND hDlg) {
        EXPECT_EQ(DlgText(hDlg, IDC_TOPTITLE), "Top");
        SetDlgItemText(hDlg, IDC_TOPTITLE, (title + "cut").c_str());  // the field takes 79
        PostClick(hDlg, IDOK);
    }});
    EXPECT_EQ(TitleOf(hTitleRoot), title);
    auto* inner = reinterpret_cast<TitleNode*>(LocalLock(hTitleCur));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(HANDLE{inner->hParent}, hTitleRoot) << "the inner node's link follows the grown node";
    LocalUnlock(hTitleCur);
    {
        // The block ends the folder's lock before Pump lets the editor work on.
        FolderLock root(hRootDir);
        EXPECT_STREQ(root.String(root.Menu()->wTitle), title.c_str());
    }
    Pump();
    // The rectangle is read only after Pump has let pending messages run, and through hTitleRoot
    // as it is now, since growing the node may have changed the handle.
    auto* node = reinterpret_cast<TitleNode*>(LocalLock(hTitleRoot));
    EXPECT_GT(node->rcTitle.right - node->rcTitle.left, cxBefore) << "the title box shows the new title";
    LocalUnlock(hTitleRoot);
    EXPECT_TRUE(fModified);

    // Ok with nothing changed: the same strings, and the menu counts as changed.
    fModified = FALSE;
    // The top title's text is part of these bytes, so an OK that stored it once more would show up
    // as a longer or different copy.
    const std::vector<char> strings = RootStrings();
    const DWORD dwFlags = CfgGlobals.dwFlags;
    Settings({[&](HWND hDlg) { PostClick(hDlg, IDOK); }});
    EXPECT_EQ(RootStrings(), strings);
    EXPECT_EQ(DWORD{CfgGlobals.dwFlags}, dwFlags);
    EXPECT_TRUE(fModified);
}

TEST_F(MenuSettings, TheCaptionAndBothPasswordsAreSetAndRemoved) {
    StartOn();
    char sz[80];
    GetWindowText(hwndMain, sz, sizeof sz);
    ASSERT_STREQ(sz, "Tessmar  -  Caption");
    // One more character is typed below than this holds; the fifteenth, the exclamation mark, must
    // be dropped.
    const std::string k14 = "fourteen chars";
    Settings({[&](HWND hDlg) {
        EXPECT_EQ(DlgText(hDlg, IDC_CAPTION), "Caption");
        for (WORD wId : {IDC_SHELLPW, IDC_EDITORPW}) {
            EXPECT_TRUE(GetWindowLong(GetDlgItem(hDlg, wId), GWL_STYLE) & ES_PASSWORD) << wId;
            EXPECT_EQ(DlgText(hDlg, wId), "") << wId;
        }
        SetDlgItemText(hDlg, IDC_CAPTION, std::string(60, 'c').c_str());
        SetDlgItemText(hDlg, IDC_SHELLPW, "corvane");
        SetDlgItemText(hDlg, IDC_EDITORPW, (k14 + "!").c_str());
        PostClick(hDlg, IDOK);
    }});
    EXPECT_EQ(std::string(CfgGlobals.szCaption), std::string(CAPTION_MAX, 'c'));
    GetWindowText(hwndMain, sz, sizeof sz);
    EXPECT_EQ(std::string(sz), "Tessmar  -  " + std::string(CAPTION_MAX, 'c'));
    BYTE ab[PASSWORD_FIELD];
    // The array starts uninitialised and is compared over its full length, so StorePassword has to
    // fill all PASSWORD_FIELD bytes, and in the same way each time.
    StorePassword("corvane", ab);
    EXPECT_EQ(0, std::memcmp(CfgGlobals.abShellPassword, ab, PASSWORD_FIELD));
    StorePassword(k14.c_str(), ab);
    EXPECT_EQ(0, std::memcmp(CfgGlobals.abEditorPassword, ab, PASSWORD_FIELD)) << "fourteen characters whole";

    // Shown again; a password that cannot be stored keeps the dialog; then
    // emptied fields remove both, and an empty caption leaves the product word.
    HWND hKept = 0;
    Settings({[&](HWND hDlg) {
                  hKept = hDlg;
                  EXPECT_EQ(DlgText(hDlg, IDC_SHELLPW), "corvane");
                  EXPECT_EQ(DlgText(hDlg, IDC_EDITORPW), k14);
                  SetDlgItemText(hDlg, IDC_CAPTION, "");
                  SetDlgItemText(hDlg, IDC_SHELLPW, "");
                  // Only this field is refused. The emptied caption and shell password are
                  // acceptable, yet they must wait as well: OK checks everything before it takes
                  // anything over.
                  SetDlgItemText(hDlg, IDC_EDITORPW, "\xA5");
                  PostClick(hDlg, IDOK);
              },
              [&](HWND hDlg) {
                  EXPECT_EQ(hDlg, hKept);
                  // After the refusal the focus is on the field that caused it.
                  EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDC_EDITORPW));
                  EXPECT_NE(CfgGlobals.abShellPassword[0], 0) << "nothing taken over yet";
                  SetDlgItemText(hDlg, IDC_EDITORPW, "");
                  PostClick(hDlg, IDOK);
              }});
    EXPECT_EQ(boxes, (Texts{"This password cannot be stored.  Choose another password."}));
    const BYTE abNone[PASSWORD_FIELD] = {};
    EXPECT_EQ(0, std::memcmp(CfgGlobals.abShellPassword, abNone, PASSWORD_FIELD));
    EXPECT_EQ(0, std::memcmp(CfgGlobals.abEditorPassword, abNone, PASSWORD_FIELD));
    EXPECT_EQ(CfgGlobals.szCaption[0], 0);
    // Without a caption the separator goes too, leaving no trailing dash.
    GetWindowText(hwndMain, sz, sizeof sz);
    EXPECT_STREQ(sz, "Tessmar");
}

TEST_F(MenuSettings, TheFlagsFollowTheBoxesAndTheClockStartsAndStopsItsTimer) {
    StartOn();
    ASSERT_NE(MainTimer(TIMER_CLOCK), nullptr);
    // Kept for a comparison by difference only, because the round below changes two things that
    // bear on the row height: the icons and the text size.
    const WORD wRowsWithIcons = wRowHeight;
    Settings({[&](HWND hDlg) {
        // Under Windows 2 there is no pop-up window to set.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, IDC_POPUP)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, IDC_POPUPSIZE)));
        EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDC_DATETIME));
        EXPECT_TRUE(IsDlgButtonChecked(hDlg, IDC_TEXTMEDIUM));
        // CheckDlgButton merely sets a box, while the text sizes are chosen by posted clicks. Two
        // sizes are clicked in turn, and the later one, large, must win.
        CheckDlgButton(hDlg, IDC_DATETIME, 0);
        CheckDlgButton(hDlg, IDC_SHOWICONS, 0);
        CheckDlgButton(hDlg, IDC_SAVER, 1);
        CheckDlgButton(hDlg, IDC_AUTOZOOM, 1);
        PostClick(hDlg, IDC_TEXTSMALL);
        PostClick(hDlg, IDC_TEXTLARGE);
        PostClick(hDlg, IDOK);
    }});
    EXPECT_EQ(DWORD{CfgGlobals.dwFlags}, GS_SCREENSAVER | GS_AUTOZOOM | GS_POPUP) << "the pop-up flag as it was";
    EXPECT_EQ(MainTimer(TIMER_CLOCK), nullptr) << "the clock stops";
    EXPECT_EQ(WORD{CfgGlobals.wTextSize}, TEXT_LARGE);
    EXPECT_NE(wRowHeight, wRowsWithIcons);
    // This round starts from the stored values, so the large text is already checked and the clock
    // is the only change.
    Settings({[&](HWND hDlg) {
        EXPECT_TRUE(IsDlgButtonChecked(hDlg, IDC_TEXTLARGE));
        CheckDlgButton(hDlg, IDC_DATETIME, 1);
        PostClick(hDlg, IDOK);
    }});
    ASSERT_NE(MainTimer(TIMER_CLOCK), nullptr) << "and starts again";
    EXPECT_EQ(MainTimer(TIMER_CLOCK)->elapse, 1000);
    EXPECT_TRUE(CfgGlobals.dwFlags & GS_DATETIME);
    // Cancel changes nothing.
    const CFGGLOBALS before = CfgGlobals;
    Settings({[&](HWND hDlg) {
        CheckDlgButton(hDlg, IDC_DATETIME, 0);
        SetDlgItemText(hDlg, IDC_TOPTITLE, "Other");
        PostClick(hDlg, IDCANCEL);
    }});
    EXPECT_EQ(0, std::memcmp(&before, &CfgGlobals, sizeof before));
    EXPECT_EQ(TitleOf(hTitleRoot), "Top");
}

TEST_F(MenuSettings, UnderWindows1APopUpWindowClearsBothZoomsAndTheSaver) {
    StartOn(1);
    ASSERT_EQ(wWinVersion, 1);
    Settings({[&](HWND hDlg) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hDlg, IDC_POPUP)));
        EXPECT_TRUE(IsDlgButtonChecked(hDlg, IDC_POPUP));
        // The box gets its new state first, and the posted click then makes the dialog act on it.
        // The dependent controls are therefore checked in the next step, once the click has been
        // handled.
        CheckDlgButton(hDlg, IDC_POPUP, 0);
        PostClick(hDlg, IDC_POPUP);  // the controls follow the click
    },
              [&](HWND hDlg) {
                  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, IDC_POPUPSIZE)));
                  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, IDC_AUTOZOOM)));
                  CheckDlgButton(hDlg, IDC_AUTOZOOM, 1);
                  CheckDlgButton(hDlg, IDC_INITIALZOOM, 1);
                  PostClick(hDlg, IDOK);
              }});
    EXPECT_EQ(CfgGlobals.dwFlags & (GS_POPUP | GS_AUTOZOOM | GS_INITIALZOOM), GS_AUTOZOOM | GS_INITIALZOOM);
    Settings({[&](HWND hDlg) {
        CheckDlgButton(hDlg, IDC_POPUP, 1);
        PostClick(hDlg, IDC_POPUP);
    },
              [&](HWND hDlg) {
                  // Both zooms were stored as on by the round before, so finding them unchecked
                  // shows that the click cleared them and did not merely disable them.
                  for (WORD wId : {IDC_AUTOZOOM, IDC_INITIALZOOM, IDC_SAVER}) {
                      EXPECT_FALSE(IsDlgButtonChecked(hDlg, wId)) << wId;
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, wId))) << wId;
                  }
                  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, IDC_POPUPSIZE)));
                  // Whatever the boxes show, a pop-up window has no zoom.
                  CheckDlgButton(hDlg, IDC_AUTOZOOM, 1);
                  PostClick(hDlg, IDOK);
              }});
    EXPECT_EQ(CfgGlobals.dwFlags & (GS_POPUP | GS_AUTOZOOM | GS_INITIALZOOM | GS_SCREENSAVER), GS_POPUP);
}

TEST_F(MenuSettings, TheSizeDialogSetsThePopUpRectangleAtOnce) {
    StartOn(1);
    // Four values that add up to 0: the default rectangle.
    CfgGlobals.xPopup = -50;
    CfgGlobals.yPopup = 50;
    CfgGlobals.cxPopup = 0;
    CfgGlobals.cyPopup = 0;
    fModified = FALSE;
    // Gives left, top, width and height, the same form as the four pop-up fields. Corners 30, 40,
    // 330, 240 become 30, 40, 300, 200.
    auto rectOf = [](HWND h) {
        RECT rc;
        GetWindowRect(h, &rc);
        return std::vector<int>{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
    };
    // The steps follow the nesting of the dialogs: settings, size on top of it, then settings
    // again. The final Cancel must not undo the size already accepted.
    Settings({
        [&](HWND hDlg) { PostClick(hDlg, IDC_POPUPSIZE); },
        [&](HWND hSize) {
            char sz[40];
            GetWindowText(hSize, sz, sizeof sz);
            EXPECT_STREQ(sz, "Corvane Pop-up Size");
            EXPECT_EQ(rectOf(hSize), (std::vector<int>{20, 20, 450, 250}));
            MoveWindow(hSize, 30, 40, 300, 200, TRUE);
            PostClick(hSize, IDOK);
        },
        [&](HWND hDlg) { PostClick(hDlg, IDCANCEL); },
    });
    EXPECT_EQ((std::vector<int>{CfgGlobals.xPopup, CfgGlobals.yPopup, CfgGlobals.cxPopup, CfgGlobals.cyPopup}),
              (std::vector<int>{30, 40, 300, 200}))
        << "kept, whatever the settings dialog did";
    EXPECT_TRUE(fModified) << "a change to save";

    // Reset: the rectangle stored; closing asks, and No keeps it.
    Settings({
        [&](HWND hDlg) { PostClick(hDlg, IDC_POPUPSIZE); },
        [&](HWND hSize) {
            EXPECT_EQ(rectOf(hSize), (std::vector<int>{30, 40, 300, 200}));
            MoveWindow(hSize, 100, 100, 200, 150, TRUE);
            // Reset leaves the dialog open, so the next step gets the size window again, back at
            // the stored rectangle.
            PostClick(hSize, IDC_RESET);
        },
        [&](HWND hSize) {
            EXPECT_EQ(rectOf(hSize), (std::vector<int>{30, 40, 300, 200}));
            MoveWindow(hSize, 100, 100, 200, 150, TRUE);
            // The answer is prepared before the close message is posted, since that message brings
            // up the question. No closes the size dialog, so the next step belongs to the settings
            // dialog.
            Answer(IDNO);
            PostMessage(hSize, WM_SYSCOMMAND, SC_CLOSE, 0);
        },
        [&](HWND hDlg) { PostClick(hDlg, IDC_POPUPSIZE); },
        [&](HWND hSize) {
            MoveWindow(hSize, 100, 100, 200, 150, TRUE);
            // Cancel keeps the size window open where it was moved, and the next step's Yes then
            // stores 100, 100, 200, 150.
            Answer(IDCANCEL);
            PostMessage(hSize, WM_SYSCOMMAND, SC_CLOSE, 0);
        },
        [&](HWND hSize) {
            Answer(IDYES);
            PostMessage(hSize, WM_SYSCOMMAND, SC_CLOSE, 0);
        },
        [&](HWND hDlg) { PostClick(hDlg, IDCANCEL); },
    });
    // One question each for No, Cancel and Yes; neither OK nor Reset asks.
    EXPECT_EQ(boxes, (Texts{"Save changes to size?", "Save changes to size?", "Save changes to size?"}));
    EXPECT_EQ((std::vector<int>{CfgGlobals.xPopup, CfgGlobals.yPopup, CfgGlobals.cxPopup, CfgGlobals.cyPopup}),
              (std::vector<int>{100, 100, 200, 150}));
}

TEST_F(MenuSettings, ShortOfMemoryForTheTitleNothingChanges) {
    StartOn();
    const std::vector<char> strings = RootStrings();
    const CFGGLOBALS before = CfgGlobals;
    // Each pass makes a different allocation fail, the first and then the second, and expects the
    // same untouched state after both.
    for (unsigned nth = 1; nth <= 2; ++nth) {
        boxes.clear();
        fModified = FALSE;
        Settings({[&, nth](HWND hDlg) {
            SetDlgItemText(hDlg, IDC_TOPTITLE, "A longer top title");
            // The clock box is changed along with the title, so flags taken over before the
            // failure would show in the comparison of CfgGlobals.
            CheckDlgButton(hDlg, IDC_DATETIME, 0);
            // Armed last, just before the click, so that allocations made while the dialog opens
            // are not counted.
            qel::mem::FailAllocation(nth);
            PostClick(hDlg, IDOK);
        }});
        qel::mem::ClearFaults();
        ASSERT_EQ(boxes.size(), 1u) << "allocation " << nth;
        // With position 0, rfind tests only how the message begins; the rest of its text is left
        // open.
        EXPECT_EQ(boxes[0].rfind("Insufficient memory.", 0), 0u);
        EXPECT_EQ(RootStrings(), strings);
        EXPECT_EQ(TitleOf(hTitleRoot), "Top");
        EXPECT_EQ(0, std::memcmp(&before, &CfgGlobals, sizeof before));
        EXPECT_FALSE(fModified);
    }
}

}  // namespace
