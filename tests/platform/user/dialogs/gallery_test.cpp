// Screenshots of a dialog of each kind, a message box of each icon and an
// open menu, checked for the frames and marks that make them look as they
// should. With QEL_KEEP_SHOTS set the pictures stay for a look.
#include <filesystem>

#include "platform/gdi/png.h"
#include "tests/platform/user/dialogs/dialogs_fixture.h"
#include "tests/platform/user/dialogs/shots.h"

using namespace dlgtest;

namespace {

// Pixels are compared as whole 32-bit values, so the top byte of a surface's pixel has to be zero
// for these to match.
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// ID_RADIO1 and ID_RADIO2 must stay neighbours, as FillProc hands them to CheckRadioButton as a
// range.
enum : WORD { ID_NAME = 101, ID_PASS, ID_CHECK, ID_RADIO1, ID_RADIO2, ID_LIST, ID_NOTES, ID_BAR, ID_GROUP, ID_TEXT };

// The order sets where TAB goes, and WS_GROUP on the first radio button and on the list box marks
// off the radio group between them.
const DialogItem kItems[] = {
    {"static", ID_TEXT, "&Name:", 4, 6, 40, 8, SS_RIGHT},
    {"edit", ID_NAME, "Ada", 48, 4, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"static", 0xFFFF, "Pass:", 4, 20, 40, 8, SS_RIGHT},
    {"edit", ID_PASS, "secret", 48, 18, 100, 12, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP},
    {"button", ID_GROUP, "Options", 4, 34, 80, 46, BS_GROUPBOX},
    {"button", ID_CHECK, "&Bold", 10, 44, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
    {"button", ID_RADIO1, "&Small", 10, 56, 60, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", ID_RADIO2, "&Large", 10, 66, 60, 10, BS_AUTORADIOBUTTON},
    {"listbox", ID_LIST, nullptr, 90, 34, 58, 46, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
    {"edit", ID_NOTES, "A multi-line edit with enough words to wrap", 4, 84, 144, 30,
     ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"scrollbar", ID_BAR, nullptr, 4, 118, 100, 9, SBS_HORZ | WS_TABSTOP},
    {"button", IDOK, "OK", 30, 132, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDCANCEL, "Cancel", 84, 132, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// Gives the controls a fixed state for the picture, then ends the dialog with the id of the button
// pressed, so DialogBoxIndirect returns IDOK or IDCANCEL itself.
BOOL FillProc(HWND hDlg, WORD msg, WORD wParam, LONG) {
    switch (msg) {
    case WM_INITDIALOG:
        for (const char* s : {"apple", "Banana", "Cherry", "date", "Elder", "fig", "Grape"})
            SendDlgItemMessage(hDlg, ID_LIST, LB_ADDSTRING, 0, FarPtr(s));
        // The index counts in sorted order, so 1 is "Banana". It has to be set after the strings
        // are in.
        SendDlgItemMessage(hDlg, ID_LIST, LB_SETCURSEL, 1, 0);
        // The range comes before the position: 3 is then a place within 0..10, and the thumb is
        // drawn off the end of the bar.
        SetScrollRange(GetDlgItem(hDlg, ID_BAR), SB_CTL, 0, 10, FALSE);
        SetScrollPos(GetDlgItem(hDlg, ID_BAR), SB_CTL, 3, FALSE);
        CheckDlgButton(hDlg, ID_CHECK, 1);
        CheckRadioButton(hDlg, ID_RADIO1, ID_RADIO2, ID_RADIO2);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(hDlg, wParam);
        // Notifications from the edits and the list arrive as WM_COMMAND too; they count as
        // handled and do nothing.
        return TRUE;
    default:
        return FALSE;
    }
}

// Each test scripts a window into a known state, has the script save a screenshot into the
// fixture's directory, and reads the picture back with Shot to compare pixels at positions taken
// from window rectangles.
class Gallery : public DlgTest {
protected:
    ShotDir shots;

    // The picture exists only after the script has run, so call this once the dialog or message
    // loop is over. A failed read is recorded without ending the test, since gtest's ASSERT macros
    // cannot stand in a function that returns a value.
    qel::Surface Shot(const std::string& name) {
        qel::Surface s;
        EXPECT_TRUE(qel::ReadPng(shots.File(name), &s)) << name << "\n" << scriptOut;
        return s;
    }
    // Every pixel of the rectangle's outline (screen coordinates, right and
    // bottom exclusive) is this colour.
    static bool Outline(const qel::Surface& s, const RECT& r, std::uint32_t c, bool corners = true) {
        // The top and bottom rows, corners included. For a rectangle from 10 to 50 the last column
        // is 49, as the right edge is exclusive.
        for (int x = r.left; x < r.right; ++x) {
            bool corner = x == r.left || x == r.right - 1;
            // Rounded buttons have no ink in their corners; with corners false those four pixels
            // are passed over, not required to differ.
            if (corner && !corners) continue;
            if (s.Row(r.top)[x] != c || s.Row(r.bottom - 1)[x] != c) return false;
        }
        // The sides start one row down and stop one row short, because the loop above has dealt
        // with the corners.
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            if (s.Row(y)[r.left] != c || s.Row(y)[r.right - 1] != c) return false;
        return true;
    }
    // Moves all four edges inwards by d. The casts are needed because RECT holds 16-bit values and
    // the sums are int, which braces refuse to narrow.
    static RECT Inset(RECT r, int d) {
        return RECT{static_cast<std::int16_t>(r.left + d), static_cast<std::int16_t>(r.top + d),
                    static_cast<std::int16_t>(r.right - d), static_cast<std::int16_t>(r.bottom - d)};
    }
};

TEST_F(Gallery, ModalDialogOfEveryControlDrawsItsFramesAndMarks) {
    HWND p = Parent("Owner");
    DialogTemplate t{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 10, 152, 150, "Every Control",
                     kItems, static_cast<int>(std::size(kItems))};
    // The windows are gone when DialogBoxIndirect returns, so the handler notes their rectangles
    // while the dialog is being set up.
    RECT name{}, pass{}, ok{}, cancel{}, list{};
    DlgHandler() = [&](HWND hDlg, WORD msg, WORD wParam, LONG lParam) -> BOOL {
        if (msg == WM_INITDIALOG) {
            GetWindowRect(GetDlgItem(hDlg, ID_NAME), &name);
            GetWindowRect(GetDlgItem(hDlg, ID_PASS), &pass);
            GetWindowRect(GetDlgItem(hDlg, IDOK), &ok);
            GetWindowRect(GetDlgItem(hDlg, IDCANCEL), &cancel);
            GetWindowRect(GetDlgItem(hDlg, ID_LIST), &list);
        }
        // Every message goes on to FillProc, WM_INITDIALOG included, as it fills the controls and
        // ends the dialog.
        return FillProc(hDlg, msg, wParam, lParam);
    };
    // Typing into the name field, then the focus moved on to the check box.
    Script("type  Lovelace\nkey TAB TAB TAB\nscreenshot " + shots.File("modal.png") + "\nscreenshot " +
           shots.File("modal-only.png") + " @\"Every Control\"\nkey ESCAPE\n");
    // The modal call runs its own message loop, in which the script is played. ESCAPE reaches the
    // procedure as IDCANCEL, which FillProc passes to EndDialog.
    ASSERT_EQ(DialogBoxIndirect(1, &t, p, RecordingDlgProc), IDCANCEL) << scriptOut;
    // The rectangles start as zeros; without this check a handler that was not reached would let
    // the pixel tests below look at the wrong place.
    ASSERT_GT(name.right, name.left) << scriptOut;
    qel::Surface s = Shot("modal.png");
    // The full screenshot is the whole screen, so window rectangles in screen coordinates serve
    // directly as pixel positions.
    ASSERT_EQ(s.width, 640);
    // Bordered edits and the list box: a black line all round, white inside.
    EXPECT_TRUE(Outline(s, name, kBlack)) << "the name field's border";
    EXPECT_TRUE(Outline(s, pass, kBlack)) << "the password field's border";
    EXPECT_TRUE(Outline(s, list, kBlack)) << "the list box's border";
    // One pixel in from the top right corner of the border lies inside the field, clear of the
    // text at its left.
    EXPECT_EQ(s.Row(name.top + 1)[name.right - 2], kWhite);
    // Push buttons: rounded corners (the corner pixel left out), one pixel of
    // black for a plain button, two for the default one.
    EXPECT_TRUE(Outline(s, ok, kBlack, false));
    EXPECT_TRUE(Outline(s, cancel, kBlack, false));
    // Outline left the corners out above, so it would accept square ones too. These two lines show
    // that they are really missing.
    EXPECT_NE(s.Row(ok.top)[ok.left], kBlack);
    EXPECT_NE(s.Row(cancel.top)[cancel.left], kBlack);
    // One pixel further in, the corners count: the second ring of the default button is a full
    // rectangle.
    EXPECT_TRUE(Outline(s, Inset(ok, 1), kBlack)) << "the default button's frame is two pixels thick";
    EXPECT_FALSE(Outline(s, Inset(cancel, 1), kBlack)) << "a plain button's frame is one pixel";
    // The crop of one window is its window rectangle.
    qel::Surface only = Shot("modal-only.png");
    // Narrower than the screen's 640 pixels shows that the title after the file name cropped the
    // picture.
    EXPECT_GT(only.width, 0);
    EXPECT_LT(only.width, 640);
}

// One message box to show: its picture's file name, its MB_ flags and its caption, where null asks
// for the default title.
struct BoxCase {
    const char* file;
    WORD type;
    const char* caption;
};

TEST_F(Gallery, MessageBoxesOfEachIconShowTheirIconAndButtons) {
    HWND p = Parent("Owner");
    const BoxCase cases[] = {
        {"box-none.png", MB_OK, "Plain"},
        {"box-hand.png", MB_OKCANCEL | MB_ICONHAND, nullptr},
        {"box-question.png", MB_YESNOCANCEL | MB_ICONQUESTION, "Question"},
        {"box-exclamation.png", MB_RETRYCANCEL | MB_ICONEXCLAMATION, "Warning"},
        {"box-asterisk.png", MB_OK | MB_ICONASTERISK | MB_DEFBUTTON1, "Information"},
    };
    for (const BoxCase& c : cases) {
        // The script finds the box by its title, and a box without a caption is titled "Error".
        // RETURN presses whichever button is the default.
        Script("screenshot " + shots.File(c.file) + " @\"" + (c.caption ? c.caption : "Error") + "\"\nkey RETURN\n");
        int answer = MessageBox(p, "The disk in drive A: is not a distribution disk. Insert the right disk and try again.",
                                c.caption, c.type);
        // The expected answer is worked out from the same flags, so a case with other buttons
        // needs no answer of its own.
        EXPECT_EQ(answer, qel::DefaultMessageBoxAnswer(c.type)) << c.file << "\n" << scriptOut;
        qel::Surface s = Shot(c.file);
        // Stops here on an empty picture, as the search below reads its rows.
        ASSERT_GT(s.width, 0) << c.file;
        // The icon, a black disc with a white mark, sits at the left of the
        // text: a 32 x 32 cell mostly black. Text alone is far lighter.
        int frame = GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXBORDER);
        // The icon's column is the frame plus two average character widths, the low word of the
        // dialog base units.
        int left = frame + 2 * LOWORD(static_cast<DWORD>(GetDialogBaseUnits()));
        int best = 0;
        // The icon's height in the box is not assumed: a 32-row window slides down from the
        // caption, and the darkest position counts.
        for (int top = GetSystemMetrics(SM_CYCAPTION); top + 32 < s.height; ++top) {
            int dark = 0;
            for (int y = top; y < top + 32; ++y)
                for (int x = left; x < left + 32 && x < s.width; ++x) dark += s.Row(y)[x] == kBlack;
            best = std::max(best, dark);
        }
        // The cell has 32 * 32 = 1024 pixels. A disc must blacken more than 500 of them, while the
        // text of a box without an icon must stay under 400 in the same columns; the gap keeps
        // small changes of drawing from mattering.
        if (c.type & MB_ICONMASK) EXPECT_GT(best, 500) << c.file;
        else EXPECT_LT(best, 400) << c.file;
    }
}

TEST_F(Gallery, ModelessSizableDialogAndAnOpenMenu) {
    // One item of each look: plain, checked with a shortcut after the tab, separator, and greyed.
    const MenuItemTemplate file[] = {
        {MF_STRING, 100, "&New"},
        {MF_STRING | MF_CHECKED, 101, "&Checked\tF2"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING | MF_GRAYED, 102, "&Grayed..."},
    };
    // The counts must match the arrays: 4 entries under "&File", and 2 on the bar.
    const MenuItemTemplate bar[] = {{MF_POPUP, 0, "&File", file, 4}, {MF_STRING, 200, "&Help"}};
    const MenuTemplate menu{bar, 2};
    HMENU m = LoadMenuIndirect(&menu);
    HWND p = Parent("Menu Window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, m);
    const DialogItem items[] = {
        {"static", 0xFFFF, "A modeless dialog with a sizing frame and centred text that wraps.", 4, 4, 100, 24,
         SS_CENTER},
        {"button", IDOK, "Close", 30, 32, 44, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate t{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 200, 120, 110, 52,
                     "Modeless", items, 2};
    HWND dlg = CreateDialogIndirect(1, &t, p, RecordingDlgProc);
    ASSERT_NE(dlg, 0);
    // Lets the new dialog paint before the script takes its first picture.
    Pump(dlg);
    holdInput = true;
    Script("screenshot " + shots.File("modeless.png") + "\nclick @\"Menu Window\" 0 0\nkey alt+F\nscreenshot " +
           shots.File("menu.png") + "\nkey ESCAPE ESCAPE\n");
    // The click on the window's client brings it forward; Alt+F opens the menu.
    MSG msg;
    // The dialog is modeless, so this loop must offer it each message first; what it does not take
    // is translated and dispatched as usual. IsWindow comes first so that a dialog already
    // destroyed is not asked. The loop ends when GetMessage returns 0, for WM_QUIT.
    while (GetMessage(&msg, 0, 0, 0))
        if (!IsWindow(dlg) || !IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    qel::Surface s = Shot("modeless.png");
    RECT dr;
    // Read after the loop, which works because the script does not move the dialog after its
    // picture.
    GetWindowRect(dlg, &dr);
    EXPECT_TRUE(Outline(s, dr, kBlack)) << "the sizing frame's outer line";
    qel::Surface menuShot = Shot("menu.png");
    // The open item of the bar is inverted, and the popup below it shows its
    // first item inverted too (chosen by the keyboard).
    POINT c{0, 0};
    // The client area's top left corner is the fixed point: the menu bar lies right above it and
    // the popup opens right below.
    ClientToScreen(p, &c);
    // Half a menu height up is the middle of the bar, and 2 pixels in is the item's background
    // left of its text, black only when inverted.
    EXPECT_EQ(menuShot.Row(c.y - GetSystemMetrics(SM_CYMENU) / 2)[c.x + 2], kBlack) << "the bar's File";
    EXPECT_EQ(menuShot.Row(c.y + 6)[c.x + 40], kBlack) << "the popup's New";
    // The same pixel in the earlier picture is white, so the black found above comes from the
    // popup and not from the window.
    EXPECT_EQ(s.Row(c.y + 6)[c.x + 40], kWhite) << "no menu before Alt+F";
    DestroyWindow(dlg);
}

// Disabled controls keep their frames and show their text in grey.
TEST_F(Gallery, DisabledControlsShowGreyText) {
    HWND p = Parent("Owner");
    const DialogItem items[] = {
        {"static", 301, "Static", 4, 4, 60, 10, SS_LEFT | WS_DISABLED},
        {"edit", 302, "Edit", 4, 16, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED},
        {"button", 303, "Check", 4, 32, 60, 10, BS_AUTOCHECKBOX | WS_DISABLED},
        {"button", 304, "Push", 4, 46, 40, 14, BS_PUSHBUTTON | WS_DISABLED},
        {"listbox", 305, nullptr, 70, 4, 50, 30, WS_BORDER | WS_DISABLED},
        {"button", IDOK, "OK", 70, 46, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate t{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 130, 66, "Disabled", items, 6};
    // Runs parallel to items: rc[i] is the rectangle of items[i]. A control added above needs both
    // sizes and the loops' bound of 6 changed.
    RECT rc[6]{};
    DlgHandler() = [&](HWND hDlg, WORD msg, WORD wParam, LONG) -> BOOL {
        if (msg == WM_INITDIALOG) {
            // The list needs an item, or there would be no grey text in it to count.
            SendDlgItemMessage(hDlg, 305, LB_ADDSTRING, 0, FarPtr("Item"));
            for (int i = 0; i < 6; ++i) GetWindowRect(GetDlgItem(hDlg, items[i].id), &rc[i]);
            return TRUE;
        }
        if (msg == WM_COMMAND && wParam == IDOK) {
            EndDialog(hDlg, IDOK);
            return TRUE;
        }
        return FALSE;
    };
    // RETURN works because OK is the one control left enabled, and the default button.
    Script("screenshot " + shots.File("disabled.png") + "\nkey RETURN\n");
    ASSERT_EQ(DialogBoxIndirect(1, &t, p, RecordingDlgProc), IDOK) << scriptOut;
    qel::Surface s = Shot("disabled.png");
    // Inside each control, past its frame: grey ink and no black, except the
    // enabled OK button's text.
    for (int i = 0; i < 6; ++i) {
        int grey = 0, black = 0;
        // Two pixels off each side skip the black frames, even the two-pixel frame of the default
        // button.
        for (int y = rc[i].top + 2; y < rc[i].bottom - 2; ++y)
            for (int x = rc[i].left + 2; x < rc[i].right - 2; ++x) {
                // Each comparison adds 1 or 0, so the sums are counts of pixels.
                grey += s.Row(y)[x] == 0x808080;
                black += s.Row(y)[x] == kBlack;
            }
        if (items[i].id == IDOK) {
            EXPECT_GT(black, 10) << "OK";
        } else {
            EXPECT_GT(grey, 10) << items[i].className;
            // A check box's square stays black; text is all that greys.
            if (i != 2) {
                EXPECT_EQ(black, 0) << items[i].className;
            }
        }
    }
    // rc[1] is the edit. Only its text greys; the border is as black as in an enabled one.
    EXPECT_TRUE(Outline(s, rc[1], kBlack)) << "the edit keeps its border";
}

// A dialog whose style has a caption and a sizing frame moves and sizes by
// the mouse like any window, and its controls go with it.
TEST_F(Gallery, ASizableDialogMovesAndSizesByTheMouse) {
    HWND p = Parent("Owner");
    const DialogItem items[] = {{"button", IDOK, "OK", 10, 10, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}};
    DialogTemplate t{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 40, 40, 110, 60, "Rectangle",
                     items, 1};
    HWND dlg = CreateDialogIndirect(1, &t, p, RecordingDlgProc);
    ASSERT_NE(dlg, 0);
    Pump(dlg);
    RECT r0;
    GetWindowRect(dlg, &r0);
    // Half a caption's height below the sizing frame, so the press lands on the caption and not on
    // the frame, which would size the window.
    int capY = r0.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    int midX = (r0.left + r0.right) / 2;
    // Puts a point into the script's form. The second drag starts from where the first one left
    // the window, hence the + 30 and + 20 there, and the - 1 steps back from the exclusive right
    // and bottom edges onto the frame's last pixel.
    auto pt = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    // Drag the caption by (30, 20), then the bottom-right corner by (40, 10).
    Script("press " + pt(midX, capY) + "\nmove " + pt(midX + 30, capY + 20) + "\nrelease " + pt(midX + 30, capY + 20) +
           "\npress " + pt(r0.right + 30 - 1, r0.bottom + 20 - 1) + "\nmove " + pt(r0.right + 70 - 1, r0.bottom + 30 - 1) +
           "\nrelease " + pt(r0.right + 70 - 1, r0.bottom + 30 - 1) + "\ndump\n");
    MSG msg;
    // Both drags are played while this loop runs; the new rectangle is only meaningful after it.
    while (GetMessage(&msg, 0, 0, 0))
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    RECT r1;
    GetWindowRect(dlg, &r1);
    // The first drag moves the left and top edges by 30 and 20. The second leaves them alone and
    // adds 40 to the width and 10 to the height.
    EXPECT_EQ(r1.left, r0.left + 30) << scriptOut;
    EXPECT_EQ(r1.top, r0.top + 20);
    EXPECT_EQ(r1.right - r1.left, r0.right - r0.left + 40);
    EXPECT_EQ(r1.bottom - r1.top, r0.bottom - r0.top + 10);
    RECT ok;
    GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
    POINT o{0, 0};
    ClientToScreen(dlg, &o);
    // Measured from the client origin, which moves with the window. The button's x of 10 dialog
    // units is 10 * width / 4 pixels, so 20 for a base width of 8, before and after sizing.
    EXPECT_EQ(ok.left - o.x, 10 * LOWORD(static_cast<DWORD>(GetDialogBaseUnits())) / 4) << "the button kept its place";
    DestroyWindow(dlg);
}

}  // namespace
