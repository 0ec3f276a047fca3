// The set-up program's dialog procedures: the introduction (3), the
// directory (2) and the status of the copy (4).
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "resources/setup/setup_resources.h"
#include "setup/setup.h"

BOOL DLGHELP(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        // Continue goes on; Quit, Escape and the system menu's Close end.
        EndDialog(hDlg, wParam == IDOK ? 1 : 0);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL DLGCOPY(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const HWND hEdit = GetDlgItem(hDlg, IDC_TARGETDIR);
        SetDlgItemText(hDlg, IDC_TARGETDIR, szTargetDir);
        SendMessage(hEdit, EM_LIMITTEXT, TARGETDIR_LIMIT, 0);
        SendMessage(hEdit, EM_SETSEL, 0, MAKELONG(0, 32767));
        SetFocus(hEdit);
        return FALSE;
    }
    case WM_COMMAND:
        switch (wParam) {
        case IDC_TARGETDIR:
            if (HIWORD(lParam) == EN_CHANGE)
                EnableWindow(GetDlgItem(hDlg, IDOK), GetWindowTextLength(GetDlgItem(hDlg, IDC_TARGETDIR)) > 0);
            return TRUE;
        case IDOK:
            // Enter with the button disabled sends nothing, but a
            // disabled default may still be reached some other way.
            if (GetWindowTextLength(GetDlgItem(hDlg, IDC_TARGETDIR)) == 0) return TRUE;
            GetDlgItemText(hDlg, IDC_TARGETDIR, szTargetDir, TARGETDIR_READ + 1);
            UpperCaseAscii(szTargetDir);
            EndDialog(hDlg, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

BOOL DLGSTATUS(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        // Taken between two files; the dialog stays until the copy ends.
        fCopyCancelled = TRUE;
        return TRUE;
    default:
        return FALSE;
    }
}
