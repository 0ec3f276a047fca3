// Buttons and statics: check states by style, clicks by mouse and space bar,
// automatic radio groups, notifications, and the disabled state.
#include "tests/platform/user/dialogs/dialogs_fixture.h"

using namespace dlgtest;

namespace {

// Each row sets one check state and reads it back. A two-state BS_CHECKBOX given 2 reads back 1, a
// three-state style keeps 2, and push buttons and group boxes stay at 0 even when given 1.
struct CheckCase {
    const char* name;
    DWORD style;
    WORD set;
    LONG got;  // BM_GETCHECK after BM_SETCHECK(set)
};

class ButtonChecks : public DlgTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ButtonChecks, SetCheckKeepsWhatTheStyleAllows) {
    const CheckCase& c = GetParam();
    HWND p = Parent();
    HWND b = Control(p, "button", "B", c.style, 10, 10, 10, 80, 20);
    SendMessage(b, BM_SETCHECK, c.set, 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.got);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, ButtonChecks,
    ::testing::Values(CheckCase{"CheckBoxOn", BS_CHECKBOX, 1, 1}, CheckCase{"CheckBoxOff", BS_CHECKBOX, 0, 0},
                      CheckCase{"CheckBoxNoGrey", BS_CHECKBOX, 2, 1}, CheckCase{"ThreeStateGrey", BS_3STATE, 2, 2},
                      CheckCase{"AutoThreeStateGrey", BS_AUTO3STATE, 2, 2}, CheckCase{"RadioOn", BS_RADIOBUTTON, 1, 1},
                      CheckCase{"AutoRadioOn", BS_AUTORADIOBUTTON, 1, 1}, CheckCase{"PushHasNone", BS_PUSHBUTTON, 1, 0},
                      CheckCase{"GroupBoxHasNone", BS_GROUPBOX, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClickCase {
    const char* name;
    DWORD style;
    int clicks;
    // Automatic kinds start at 0 and step on with every click: two clicks take BS_AUTOCHECKBOX 0,
    // 1, 0 and BS_AUTO3STATE 0, 1, 2. BS_AUTORADIOBUTTON stays at 1 on the second click, and the
    // plain kinds stay at 0.
    LONG check;  // after the clicks
};

class ButtonClicks : public DlgTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClicks, ClicksNotifyAndAutomaticKindsChangeThemselves) {
    const ClickCase& c = GetParam();
    HWND p = Parent();
    HWND b = Control(p, "button", "&Thing", c.style, 7, 10, 10, 100, 20);
    Pump();
    for (int i = 0; i < c.clicks; ++i) ClickAt(b, 5, 5);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.check);
    // One BN_CLICKED from control 7 is expected per click. The whole list is compared, so an
    // additional notification of another kind would fail the test as well.
    std::vector<Cmd> want(static_cast<size_t>(c.clicks), Cmd{7, BN_CLICKED});
    EXPECT_EQ(Commands(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ButtonClicks,
    ::testing::Values(ClickCase{"Push", BS_PUSHBUTTON, 1, 0}, ClickCase{"PlainCheckStaysForTheProgram", BS_CHECKBOX, 1, 0},
                      ClickCase{"AutoCheckOn", BS_AUTOCHECKBOX, 1, 1}, ClickCase{"AutoCheckOff", BS_AUTOCHECKBOX, 2, 0},
                      ClickCase{"AutoThreeStateCycles", BS_AUTO3STATE, 2, 2}, ClickCase{"PlainRadio", BS_RADIOBUTTON, 1, 0},
                      ClickCase{"AutoRadio", BS_AUTORADIOBUTTON, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DlgTest, APressReleasedOutsideIsNoClick) {
    HWND p = Parent();
    HWND b = Control(p, "button", "OK", BS_PUSHBUTTON, 1, 10, 10, 60, 20);
    Pump();
    // Both points are in the button's client area coordinates and must be converted, because Mouse
    // takes screen positions. The button is 60 by 20, so (200, 200) lies well outside it.
    POINT in{5, 5}, out{200, 200};
    ClientToScreen(b, &in);
    ClientToScreen(b, &out);
    Mouse(in);
    // The press is sent by hand instead of through ClickAt, which would release at once and leave
    // no moment to read the pressed state.
    Mouse(in, 1, true);
    Pump();
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & 4, 4);  // drawn pressed
    Mouse(out);
    Pump();
    // The mouse button is still down here. Moving off the control is enough to clear the pressed
    // state, before the release arrives.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & 4, 0);
    Mouse(out, 1, false);
    Pump();
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DlgTest, TheSpaceBarClicksTheFocusedButton) {
    HWND p = Parent();
    HWND b = Control(p, "button", "Check", BS_AUTOCHECKBOX, 3, 10, 10, 80, 20);
    // Keys go to the focus window, so without this the space bar would never reach the check box.
    SetFocus(b);
    Press(VK_SPACE);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(Commands(), (std::vector<Cmd>{{3, BN_CLICKED}}));
}

TEST_F(DlgTest, ADisabledButtonIgnoresTheMouse) {
    HWND p = Parent();
    HWND b = Control(p, "button", "Check", BS_AUTOCHECKBOX, 3, 10, 10, 80, 20);
    // ClickAt still injects a full press and release over the control, so the test depends on the
    // disabled state to keep the check and the command list unchanged.
    EnableWindow(b, FALSE);
    ClickAt(b, 5, 5);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_TRUE(Commands().empty());
}

// A group runs from one WS_GROUP item up to the next, so 51, 52 and 53 form the radio group and OK
// lies outside it. Reordering the items or moving the flag changes what the arrows and the
// automatic clearing cover.
const DialogItem kRadioItems[] = {
    {"button", 50, "Group", 2, 2, 100, 60, BS_GROUPBOX},
    {"button", 51, "&One", 6, 12, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"button", 52, "&Two", 6, 24, 60, 10, BS_AUTORADIOBUTTON},
    {"button", 53, "T&hree", 6, 36, 60, 10, BS_AUTORADIOBUTTON},
    {"button", IDOK, "OK", 6, 66, 40, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
};
// The closing 5 is the item count, written by hand; it has to change together with kRadioItems.
const DialogTemplate kRadios{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 110, 84, "Radios", kRadioItems, 5};

TEST_F(DlgTest, AutomaticRadioButtonsKeepOneCheckedInTheirGroup) {
    HWND p = Parent();
    HWND d = CreateDialogIndirect(1, &kRadios, p, RecordingDlgProc);
    ShowWindow(d, SW_SHOW);
    Pump(d);
    // Clicking inside the group box reaches the button under it.
    ClickAt(GetDlgItem(d, 52), 3, 3, d);
    // The click on 52 just before had checked it, so this one must both check 53 and clear 52.
    ClickAt(GetDlgItem(d, 53), 3, 3, d);
    EXPECT_EQ(IsDlgButtonChecked(d, 51), 0);
    EXPECT_EQ(IsDlgButtonChecked(d, 52), 0);
    EXPECT_EQ(IsDlgButtonChecked(d, 53), 1);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 53));
    // The arrows move through the group and check as they go.
    Press(VK_UP, 0, d);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 52));
    EXPECT_EQ(IsDlgButtonChecked(d, 52), 1);
    EXPECT_EQ(IsDlgButtonChecked(d, 53), 0);
    // From 52 the first Down reaches 53, and the second goes back to 51 instead of on to OK.
    Press(VK_DOWN, 0, d);
    Press(VK_DOWN, 0, d);  // wraps round within the group
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 51));
    EXPECT_EQ(IsDlgButtonChecked(d, 51), 1);
    // CheckRadioButton sets one of a range and clears the rest.
    CheckRadioButton(d, 51, 53, 53);
    EXPECT_EQ(IsDlgButtonChecked(d, 51), 0);
    EXPECT_EQ(IsDlgButtonChecked(d, 53), 1);
    DestroyWindow(d);
}

TEST_F(DlgTest, StaticTextAndButtonsRepaintWithNewText) {
    HWND p = Parent();
    HWND s = Control(p, "static", "Before", SS_CENTER, 9, 10, 10, 120, 20);
    SetWindowText(s, "After");
    EXPECT_EQ(Text(s), "After");
    EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    HWND b = Control(p, "button", "OK", BS_DEFPUSHBUTTON, 1, 10, 40, 60, 20);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // BM_SETSTYLE swaps the button type on a live window, and the dialog code follows it from
    // default to non-default push button.
    SendMessage(b, BM_SETSTYLE, static_cast<WORD>(BS_PUSHBUTTON), TRUE);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

}  // namespace
