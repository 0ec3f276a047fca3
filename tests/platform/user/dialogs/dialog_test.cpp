// The dialog manager: templates in dialog units, the WM_INITDIALOG focus
// rule, Tab and group navigation, Enter and Escape, mnemonics, modal loops
// and the item helpers.
#include "tests/platform/user/dialogs/dialogs_fixture.h"

using namespace dlgtest;

namespace {

// Numbering runs on from 10 to 17, which keeps these ids clear of IDOK and IDCANCEL, used in the
// same template.
enum : WORD { ID_LABEL = 10, ID_EDIT1, ID_EDIT2, ID_CHECK, ID_R1, ID_R2, ID_OTHER, ID_HIDDEN };

// The array order is the Tab order, and it also decides which control a label's mnemonic leads to.
// ID_R2 has no WS_TABSTOP, and the WS_GROUP on ID_HIDDEN ends the radio group, so moving an item
// changes the results of several tests below.
const DialogItem kNavItems[] = {
    {"static", ID_LABEL, "&Name:", 4, 4, 30, 8, SS_LEFT},
    {"edit", ID_EDIT1, "first", 40, 4, 60, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {"edit", ID_EDIT2, "second", 40, 20, 60, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {"button", ID_CHECK, "&Check", 4, 36, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
    {"button", ID_R1, "Radio &1", 4, 50, 60, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", ID_R2, "Radio &2", 4, 62, 60, 10, BS_AUTORADIOBUTTON},
    {"button", ID_HIDDEN, "Hidden", 70, 50, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDOK, "OK", 4, 80, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", ID_OTHER, "&Other", 50, 80, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 96, 80, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kNav{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 140, 100, "Navigation", kNavItems,
                          static_cast<int>(std::size(kNavItems))};

class Nav : public DlgTest {
protected:
    HWND p = 0, d = 0;
    // A test that needs its own DlgHandler must set it before calling this, because creating the
    // dialog already sends WM_INITDIALOG. The notes are cleared last, so that later checks see
    // only what the test itself caused.
    void Open() {
        p = Parent();
        d = CreateDialogIndirect(1, &kNav, p, RecordingDlgProc);
        ASSERT_NE(d, 0);
        ShowWindow(GetDlgItem(d, ID_HIDDEN), SW_HIDE);
        ShowWindow(d, SW_SHOW);
        Pump(d);
        Notes().clear();
    }
    int FocusId() { return GetDlgCtrlID(GetFocus()); }
    // Keeps the order of arrival and drops the notification codes, so a test can compare a plain
    // list of ids.
    std::vector<WORD> CommandIds() {
        std::vector<WORD> out;
        for (const Cmd& c : Commands())
            if (c.code == BN_CLICKED) out.push_back(c.id);  // not the edits' focus news
        return out;
    }
};

TEST_F(Nav, ControlsArePlacedInDialogUnits) {
    Open();
    // The low word is the base width and the high word the base height; a horizontal unit is a
    // quarter of the first, a vertical one an eighth of the second. With a base of 8 by 16, for
    // example, 40 units across give 80 pixels and 32 down give 64.
    LONG base = GetDialogBaseUnits();
    int cx = LOWORD(static_cast<DWORD>(base)), cy = HIWORD(static_cast<DWORD>(base));
    // These are the template's coordinates for ID_EDIT2: 40 + 60 = 100 and 20 + 12 = 32. The
    // mapped left and top therefore serve again below as the control's expected position.
    RECT r{40, 20, 100, 32};
    MapDialogRect(d, &r);
    EXPECT_EQ(r.left, 40 * cx / 4);
    EXPECT_EQ(r.bottom, 32 * cy / 8);
    RECT wr;
    GetWindowRect(GetDlgItem(d, ID_EDIT2), &wr);
    POINT o{0, 0};
    ClientToScreen(d, &o);
    EXPECT_EQ(wr.left - o.x, r.left);
    EXPECT_EQ(wr.top - o.y, r.top);
    RECT cr;
    GetClientRect(d, &cr);
    // The template's 140 by 100 is the size of the client area, so caption and frame come on top
    // of it.
    EXPECT_EQ(cr.right, 140 * cx / 4);
    EXPECT_EQ(cr.bottom, 100 * cy / 8);
    // Its position counts from the owner's client area.
    POINT po{0, 0};
    ClientToScreen(p, &po);
    EXPECT_EQ(o.x - po.x, 10 * cx / 4);
    EXPECT_EQ(o.y - po.y, 10 * cy / 8);
}

TEST_F(Nav, InitDialogTrueFocusesTheFirstTabStopWithItsTextSelected) {
    Open();
    EXPECT_EQ(FocusId(), ID_EDIT1);
    // The label comes first in the template but is no tab stop, so the focus goes to the edit. Its
    // text "first" has five characters, which gives the selection 0 to 5.
    EXPECT_EQ(SendDlgItemMessage(d, ID_EDIT1, EM_GETSEL, 0, 0), MAKELONG(0, 5));
}

TEST_F(Nav, InitDialogFalseKeepsTheFocusTheProcedureSet) {
    // Returning FALSE from WM_INITDIALOG tells the dialog manager to leave the focus where the
    // procedure put it.
    DlgHandler() = [](HWND hDlg, WORD msg, WORD, LONG) -> BOOL {
        if (msg != WM_INITDIALOG) return FALSE;
        SetFocus(GetDlgItem(hDlg, ID_OTHER));
        return FALSE;
    };
    Open();
    EXPECT_EQ(FocusId(), ID_OTHER);
}

TEST_F(Nav, TabAndShiftTabFollowTheTabStops) {
    Open();
    struct Step {
        WORD mods;
        int focus;
    };
    // Hidden and static controls are passed over; the radio group is one stop.
    const Step steps[] = {{0, ID_EDIT2},       {0, ID_CHECK}, {0, ID_R1},         {0, IDOK},
                          {0, ID_OTHER},       {0, IDCANCEL}, {0, ID_EDIT1},      {MK_SHIFT, IDCANCEL},
                          {MK_SHIFT, ID_OTHER}};
    // The steps build on one another, starting from ID_EDIT1 where Open leaves the focus. After
    // IDCANCEL Tab wraps to ID_EDIT1, and Shift+Tab then goes back over the same edge.
    for (const Step& s : steps) {
        Press(VK_TAB, s.mods, d);
        EXPECT_EQ(FocusId(), s.focus);
    }
    // Moving the focus across push buttons and radio buttons must not count as clicking them.
    EXPECT_TRUE(CommandIds().empty());
}

TEST_F(Nav, TabIntoARadioGroupGoesToItsCheckedButton) {
    Open();
    CheckRadioButton(d, ID_R1, ID_R2, ID_R2);
    SetFocus(GetDlgItem(d, ID_CHECK));
    Press(VK_TAB, 0, d);
    // ID_R2 has no WS_TABSTOP of its own, yet it is reached in place of ID_R1 because it is the
    // checked one.
    EXPECT_EQ(FocusId(), ID_R2);
}

struct EnterCase {
    const char* name;
    int focus;          // control given the focus first
    bool disableOk;
    bool clearDefault;  // DM_SETDEFID 0: no default button
    std::vector<WORD> commands;
};

class EnterKey : public Nav, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKey, EnterPressesTheRightButton) {
    const EnterCase& c = GetParam();
    // This handler replaces the default one, which would call EndDialog on IDOK. The dialog stays
    // open, and the command is still recorded because recording happens before the handler runs.
    DlgHandler() = [](HWND, WORD msg, WORD, LONG) -> BOOL { return msg == WM_INITDIALOG; };
    Open();
    if (c.disableOk) EnableWindow(GetDlgItem(d, IDOK), FALSE);
    if (c.clearDefault) SendMessage(d, DM_SETDEFID, 0, 0);
    // The focus is set after the default id has been changed, since focusing a push button makes
    // that button the one Enter presses.
    SetFocus(GetDlgItem(d, c.focus));
    Pump(d);
    Notes().clear();
    Press(VK_RETURN, 0, d);
    EXPECT_EQ(CommandIds(), c.commands);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnterKey,
    ::testing::Values(EnterCase{"FromAnEditTheDefault", ID_EDIT1, false, false, {IDOK}},
                      EnterCase{"AFocusedPushButtonItself", ID_OTHER, false, false, {ID_OTHER}},
                      EnterCase{"NoDefaultMeansIdOk", ID_EDIT1, false, true, {IDOK}},
                      EnterCase{"ADisabledDefaultDoesNothing", ID_EDIT2, true, false, {}},
                      EnterCase{"FromACheckBox", ID_CHECK, false, false, {IDOK}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Nav, TheDefaultFrameFollowsTheFocusedPushButton) {
    DlgHandler() = [](HWND, WORD msg, WORD, LONG) -> BOOL { return msg == WM_INITDIALOG; };
    Open();
    // Reads the button type from the live window style, where the default frame shows up as
    // BS_DEFPUSHBUTTON.
    auto type = [&](int id) { return static_cast<DWORD>(GetWindowLong(GetDlgItem(d, id), GWL_STYLE)) & BS_TYPEMASK; };
    EXPECT_EQ(type(IDOK), BS_DEFPUSHBUTTON);
    SetFocus(GetDlgItem(d, ID_OTHER));
    EXPECT_EQ(type(ID_OTHER), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type(IDOK), BS_PUSHBUTTON);
    SetFocus(GetDlgItem(d, ID_EDIT1));
    // An edit is no push button, so the default goes back to the dialog's own default id, which
    // stayed IDOK throughout.
    EXPECT_EQ(type(IDOK), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type(ID_OTHER), BS_PUSHBUTTON);
    EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
}

TEST_F(Nav, EscapeAndCloseSendCancel) {
    // Neither IDCANCEL ends the dialog with this handler, so the window still exists when WM_CLOSE
    // follows Escape.
    DlgHandler() = [](HWND, WORD msg, WORD, LONG) -> BOOL { return msg == WM_INITDIALOG; };
    Open();
    Press(VK_ESCAPE, 0, d);
    SendMessage(d, WM_CLOSE, 0, 0);
    Pump(d);
    EXPECT_EQ(CommandIds(), (std::vector<WORD>{IDCANCEL, IDCANCEL}));
}

TEST_F(Nav, MnemonicsReachControlsAndLabelsLeadOn) {
    DlgHandler() = [](HWND, WORD msg, WORD, LONG) -> BOOL { return msg == WM_INITDIALOG; };
    Open();
    SetFocus(GetDlgItem(d, IDOK));
    // A label's mnemonic moves to the control after it.
    Press('N', 0x100, d);
    // The static itself takes no focus, so Alt+N lands on the next item in the template.
    EXPECT_EQ(FocusId(), ID_EDIT1);
    // Alt+letter works from an edit; a check box is checked and told.
    Press('C', 0x100, d);
    EXPECT_EQ(FocusId(), ID_CHECK);
    EXPECT_EQ(IsDlgButtonChecked(d, ID_CHECK), 1);
    // A plain letter works where the focus takes no characters; a push button is pressed.
    Notes().clear();
    // The focus is still on the check box from the step above, which is what lets a plain letter
    // act as a mnemonic.
    Type("o", d);
    EXPECT_EQ(CommandIds(), (std::vector<WORD>{ID_OTHER}));
    // In an edit a plain letter is text.
    SetFocus(GetDlgItem(d, ID_EDIT2));
    // Selecting the whole text first makes the typed letter replace "second" instead of joining
    // it.
    SendDlgItemMessage(d, ID_EDIT2, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    Type("o", d);
    char buf[16];
    GetDlgItemText(d, ID_EDIT2, buf, sizeof buf);
    EXPECT_STREQ(buf, "o");
}

TEST_F(Nav, GetNextDlgTabItemWrapsAndSkipsDisabledControls) {
    Open();
    EnableWindow(GetDlgItem(d, ID_CHECK), FALSE);
    EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, ID_EDIT2), FALSE), GetDlgItem(d, ID_R1));
    EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, ID_EDIT1), TRUE), GetDlgItem(d, IDCANCEL));
    // The group search wraps too: after ID_R2 comes ID_HIDDEN, which starts a new group, so the
    // answer is ID_R1.
    EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, ID_R2), FALSE), GetDlgItem(d, ID_R1));
}

struct IntCase {
    const char* text;
    BOOL isSigned;
    BOOL ok;
    WORD value;
};

TEST_F(Nav, GetDlgItemIntReadsNumbersInRange) {
    Open();
    // Unsigned reads accept 0 to 65535 and signed ones -32768 to 32767, so "32768" fails only when
    // read as signed. Blanks around the number are allowed, a trailing letter is not, and failures
    // give 0.
    const IntCase cases[] = {
        {"123", FALSE, TRUE, 123},      {" 42 ", FALSE, TRUE, 42},        {"-5", TRUE, TRUE, static_cast<WORD>(-5)},
        {"-5", FALSE, FALSE, 0},        {"65535", FALSE, TRUE, 65535},     {"65536", FALSE, FALSE, 0},
        {"32768", TRUE, FALSE, 0},      {"-32768", TRUE, TRUE, 0x8000},    {"12a", FALSE, FALSE, 0},
        {"", FALSE, FALSE, 0},          {"99999999999", FALSE, FALSE, 0},
    };
    for (const IntCase& c : cases) {
        SetDlgItemText(d, ID_EDIT1, c.text);
        // Starting from 2, which is neither TRUE nor FALSE, shows up a call that leaves the flag
        // unwritten.
        BOOL ok = 2;
        WORD v = GetDlgItemInt(d, ID_EDIT1, &ok, c.isSigned);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    SetDlgItemInt(d, ID_EDIT1, static_cast<WORD>(-12), TRUE);
    char buf[16];
    GetDlgItemText(d, ID_EDIT1, buf, sizeof buf);
    EXPECT_STREQ(buf, "-12");
    // With the signed flag, 65000 would be written as -536; FALSE keeps it as it is.
    SetDlgItemInt(d, ID_EDIT1, 65000, FALSE);
    GetDlgItemText(d, ID_EDIT1, buf, sizeof buf);
    EXPECT_STREQ(buf, "65000");
}

// Hands the creation parameter straight back as the dialog's result, so the 7 passed in below must
// come out again.
BOOL EndAtOnce(HWND hDlg, WORD msg, WORD, LONG lParam) {
    if (msg == WM_INITDIALOG) {
        EndDialog(hDlg, static_cast<int>(lParam));
        return TRUE;
    }
    return FALSE;
}

TEST_F(DlgTest, ModalDialogsDisableTheOwnerAndAnswerEndDialog) {
    HWND p = Parent();
    static HWND owner;
    static BOOL ownerEnabledDuring;
    owner = p;
    // Starts as TRUE so that the later check passes only if the handler really ran and saw the
    // owner disabled.
    ownerEnabledDuring = TRUE;
    DlgHandler() = [](HWND hDlg, WORD msg, WORD wParam, LONG) -> BOOL {
        if (msg == WM_INITDIALOG) return TRUE;
        if (msg == WM_COMMAND && wParam == IDOK) {
            ownerEnabledDuring = IsWindowEnabled(owner);
            EndDialog(hDlg, 42);
            return TRUE;
        }
        return FALSE;
    };
    // The script has to be loaded before the dialog starts, because the modal call does not return
    // until EndDialog. The "x" goes to the focused edit, and RETURN then presses the default
    // button, whose handler answers 42.
    Script("type x\nkey RETURN\n");
    EXPECT_EQ(DialogBoxIndirect(1, &kNav, p, RecordingDlgProc), 42) << scriptOut;
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(IsWindowEnabled(p));
    // EndDialog inside WM_INITDIALOG ends it before it is shown.
    EXPECT_EQ(DialogBoxIndirectParam(1, &kNav, p, EndAtOnce, 7), 7);
    // An unknown template gives -1.
    EXPECT_EQ(DialogBox(1, MAKEINTRESOURCE(999), p, RecordingDlgProc), -1);
}

}  // namespace
