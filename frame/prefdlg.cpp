// DLGPREF, the shell's Preferences: the clock, the saver, the icons and the
// text size change for the running program only; the configuration file is
// never written.
#include "frame/frame.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "store/store.h"

namespace {

WORD wPendingSize;  // the text size chosen while the dialog is open

void SetFlag(DWORD dwFlag, BOOL fOn) {
    if (fOn) CfgGlobals.dwFlags |= dwFlag;
    else CfgGlobals.dwFlags &= ~dwFlag;
}

void ApplyPreferences(HWND hDlg) {
    SetClockLine(IsDlgButtonChecked(hDlg, IDC_DATETIME) != 0);
    SetFlag(GS_SCREENSAVER, IsDlgButtonChecked(hDlg, IDC_SCREENSAVER) != 0);
    SetFlag(GS_SHOWICONS, IsDlgButtonChecked(hDlg, IDC_SHOWICONS) != 0);
    RecalcRowHeight();
    SetTextSize(wPendingSize);
}

}  // namespace

BOOL DLGPREF(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(hDlg, IDC_DATETIME, (CfgGlobals.dwFlags & GS_DATETIME) != 0);
        CheckDlgButton(hDlg, IDC_SCREENSAVER, (CfgGlobals.dwFlags & GS_SCREENSAVER) != 0);
        CheckDlgButton(hDlg, IDC_SHOWICONS, (CfgGlobals.dwFlags & GS_SHOWICONS) != 0);
        wPendingSize = CfgGlobals.wTextSize;
        CheckRadioButton(hDlg, IDC_TEXTMEDIUM, IDC_TEXTSMALL, IDC_TEXTMEDIUM + wPendingSize);
        // The saver cannot run in Windows 1's pop-up mode.
        if ((CfgGlobals.dwFlags & GS_POPUP) && wWinVersion == 1) EnableWindow(GetDlgItem(hDlg, IDC_SCREENSAVER), FALSE);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_DATETIME:
        case IDC_SCREENSAVER:
        case IDC_SHOWICONS:
            CheckDlgButton(hDlg, wParam, !IsDlgButtonChecked(hDlg, wParam));
            return TRUE;
        case IDC_TEXTMEDIUM:
        case IDC_TEXTLARGE:
        case IDC_TEXTSMALL:
            CheckRadioButton(hDlg, IDC_TEXTMEDIUM, IDC_TEXTSMALL, wParam);
            wPendingSize = static_cast<WORD>(wParam - IDC_TEXTMEDIUM);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 0);
            return TRUE;
        case IDOK:
            ApplyPreferences(hDlg);
            EndDialog(hDlg, 1);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

int Preferences(HWND hwndOwner) {
    return DialogBox(hInst, MAKEINTRESOURCE(DLG_PREFERENCES), hwndOwner, DLGPREF);
}
