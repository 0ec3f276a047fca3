// Dialog 22: a new item is a program or a folder.
#include "editor/editor.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"

// Keeps the choice in the global wItemType, preset to program and updated at each click, and ends
// the dialog with 1 for Ok or 0 for Cancel.
BOOL DLGITEMTYPE(HWND hDlg, WORD message, WORD wParam, LONG) {
    switch (message) {
    case WM_INITDIALOG:
        CheckRadioButton(hDlg, IDC_TYPEPROGRAM, IDC_TYPEFOLDER, IDC_TYPEPROGRAM);
        wItemType = IDC_TYPEPROGRAM;
        SetFocus(GetDlgItem(hDlg, IDC_TYPEPROGRAM));
        // FALSE keeps the focus just set; TRUE would let the dialog manager place it.
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_TYPEPROGRAM:
        case IDC_TYPEFOLDER:
            CheckRadioButton(hDlg, IDC_TYPEPROGRAM, IDC_TYPEFOLDER, wParam);
            wItemType = wParam;
            return TRUE;
        case IDOK:
            // Read again from the buttons: unless the folder button is checked, the result is a
            // program.
            wItemType = IsDlgButtonChecked(hDlg, IDC_TYPEFOLDER) ? IDC_TYPEFOLDER : IDC_TYPEPROGRAM;
            EndDialog(hDlg, 1);
            return TRUE;
        case IDCANCEL:
            // wItemType keeps the last click here, so only the result 0 tells of the cancel.
            EndDialog(hDlg, 0);
            return TRUE;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}
