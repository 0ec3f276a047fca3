// One dialog with every kind of control, made from a template, filled in
// entirely by an automation script (keys and clicks); its procedure reports
// what was entered.
#include <filesystem>

#include "tests/platform/user/dialogs/dialogs_fixture.h"
#include "tests/platform/user/dialogs/every_control.h"
#include "tests/platform/user/dialogs/shots.h"

using namespace dlgtest;

namespace {

using namespace everyctl;

const DialogTemplate kDialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 10, 154, 150, "Every Control", kItems,
                             kItemCount};

struct Values {
    std::string name, password, item, notes;
    bool bold = false, small = false, large = false;
    int level = -1;
    bool reported = false;
};
Values g_values;

BOOL EveryProc(HWND hDlg, WORD msg, WORD wParam, LONG lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        everyctl::Init(hDlg, ID_LIST, ID_LEVEL, ID_SMALL, ID_LARGE);
        return TRUE;
    case WM_HSCROLL:
        everyctl::Scroll(hDlg, wParam, lParam, ID_LEVELTEXT);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            char buf[256];
            GetDlgItemText(hDlg, ID_NAME, buf, sizeof buf);
            g_values.name = buf;
            GetDlgItemText(hDlg, ID_PASSWORD, buf, sizeof buf);
            g_values.password = buf;
            GetDlgItemText(hDlg, ID_NOTES, buf, sizeof buf);
            g_values.notes = buf;
            g_values.bold = IsDlgButtonChecked(hDlg, ID_BOLD) != 0;
            g_values.small = IsDlgButtonChecked(hDlg, ID_SMALL) != 0;
            g_values.large = IsDlgButtonChecked(hDlg, ID_LARGE) != 0;
            LONG i = SendDlgItemMessage(hDlg, ID_LIST, LB_GETCURSEL, 0, 0);
            if (i >= 0) {
                SendDlgItemMessage(hDlg, ID_LIST, LB_GETTEXT, static_cast<WORD>(i), FarPtr(buf));
                g_values.item = buf;
            }
            BOOL ok = FALSE;
            g_values.level = GetDlgItemInt(hDlg, ID_LEVELTEXT, &ok, FALSE);
            g_values.reported = true;
            EndDialog(hDlg, 1);
        } else if (wParam == IDCANCEL) {
            EndDialog(hDlg, 0);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

TEST_F(DlgTest, ADialogOfEveryControlIsFilledInByScript) {
    ShotDir shots;
    HWND p = Parent("Owner");
    g_values = Values{};
    int cx = LOWORD(static_cast<DWORD>(GetDialogBaseUnits())), cy = HIWORD(static_cast<DWORD>(GetDialogBaseUnits()));
    // The right arrow of the level bar, and the "Grape" row... reached by the keyboard instead.
    int barW = 100 * cx / 4, barH = 9 * cy / 8;
    std::string script =
        "type Ada Lovelace\n"
        "key TAB\n"
        "type s3cret\n"
        "key TAB\n"          // the check box
        "key SPACE\n"
        "key TAB\n"          // the checked radio button of the group
        "key DOWN\n"         // moves to Large and checks it
        "key TAB\n"          // the list
        "key END\n"
        "key UP\n"
        "type d\n"           // first letter: "date"
        "key TAB\n"          // the notes
        "type line one\n"
        "key ctrl+RETURN\n"
        "type line two\n"
        "key TAB\n"          // the level bar
        "key RIGHT\n"
        "key RIGHT\n"
        "key NEXT\n"
        "click @#" + std::to_string(ID_LEVEL) + " " + std::to_string(barW - 2) + " " + std::to_string(barH / 2) + "\n" +
        "key LEFT\n"
        "click @\"&Bold\" 4 4\n"   // the mouse takes the check mark off again
        "screenshot " + shots.File("every.png") + "\n"
        "key RETURN\n";
    Script(script);
    int r = DialogBoxIndirect(1, &kDialog, p, EveryProc);
    ASSERT_EQ(r, 1) << scriptOut;
    ASSERT_TRUE(g_values.reported);
    EXPECT_EQ(g_values.name, "Ada Lovelace");
    EXPECT_EQ(g_values.password, "s3cret");
    EXPECT_FALSE(g_values.bold) << scriptOut;
    EXPECT_FALSE(g_values.small);
    EXPECT_TRUE(g_values.large);
    EXPECT_EQ(g_values.item, "date");
    EXPECT_EQ(g_values.notes, "line one\r\nline two");
    EXPECT_EQ(g_values.level, 2 + 5 + 1 - 1);
    EXPECT_TRUE(std::filesystem::exists(shots.File("every.png"))) << scriptOut;
    EXPECT_TRUE(IsWindowEnabled(p));
}

}  // namespace
