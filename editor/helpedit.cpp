// DLGLONGDESCRIPTION, dialog 17: the help screen editor. It edits hLong's
// text, or the item's stored help text the first time, and leaves the
// result in hLong for the item dialog's Ok. EDITSELSUBCLASS keeps the
// edit's selection while the focus is elsewhere.
#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "editor/itemdlg.h"
#include "frame/frame.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/blocklock.h"
#include "store/store.h"

namespace {

// The help text may fill what a folder's string space can hold; the check
// at the item dialog's Ok says when it is too much.
constexpr WORD HELP_LIMIT = 0xFFFF;

DWORD dwEditSel;  // the selection kept while the edit lacks the focus
WNDPROC lpfnHelpEditProc;
HWND hwndHelpEdit;

void RestoreEdit() {
    if (hwndHelpEdit && lpfnHelpEditProc) SetWindowLong(hwndHelpEdit, GWL_WNDPROC, FarProc(lpfnHelpEditProc));
    hwndHelpEdit = 0;
}

void EndHelpEdit(HWND hDlg, int nResult) {
    RestoreEdit();
    EndDialog(hDlg, nResult);
}

// Ok: the text with the line breaks the edit made (CR CR LF) into hLong.
void KeepHelp(HWND hDlg) {
    HWND hEdit = GetDlgItem(hDlg, IDC_HELPTEXT);
    SendMessage(hEdit, EM_FMTLINES, TRUE, 0);
    const DWORD cb = static_cast<DWORD>(GetWindowTextLength(hEdit)) + 1;
    HANDLE h = hLong ? GlobalReAlloc(hLong, cb, GMEM_MOVEABLE | GMEM_ZEROINIT)
                     : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cb);
    BlockLock<> lp(h);
    if (!lp) {
        if (h && h != hLong) GlobalFree(h);
        SendMessage(hEdit, EM_FMTLINES, FALSE, 0);
        EndHelpEdit(hDlg, 0);
        MemoryError(300, 0);
        return;
    }
    hLong = h;
    GetWindowText(hEdit, lp.Get(), static_cast<int>(cb));
    lp.Unlock();
    EndHelpEdit(hDlg, 1);
}

}  // namespace

LONG EDITSELSUBCLASS(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    if (message == WM_KILLFOCUS) dwEditSel = static_cast<DWORD>(CallWindowProc(lpfnHelpEditProc, hwnd, EM_GETSEL, 0, 0));
    else if (message == WM_SETFOCUS) CallWindowProc(lpfnHelpEditProc, hwnd, EM_SETSEL, 0, static_cast<LONG>(dwEditSel));
    return CallWindowProc(lpfnHelpEditProc, hwnd, message, wParam, lParam);
}

BOOL DLGLONGDESCRIPTION(HWND hDlg, WORD message, WORD wParam, LONG) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND hEdit = GetDlgItem(hDlg, IDC_HELPTEXT);
        SendMessage(hEdit, EM_LIMITTEXT, HELP_LIMIT, 0);
        if (hLong) {
            BlockLock<> lp(hLong);
            if (!lp) {
                MessageBox(hDlg, "DlgLongDescription -- cannot lock lp", szProduct, MB_OK);
                EndDialog(hDlg, 0);
                return FALSE;
            }
            SetWindowText(hEdit, lp.Get());
        } else {
            SetWindowText(hEdit, lpszStoredHelp);
        }
        SendMessage(hEdit, EM_FMTLINES, FALSE, 0);  // the edit wraps anew
        SendMessage(hEdit, EM_SETSEL, 0, 0);
        SetFocus(hEdit);
        hwndHelpEdit = hEdit;
        lpfnHelpEditProc = NearProc<WNDPROC>(SetWindowLong(hEdit, GWL_WNDPROC, FarProc(EDITSELSUBCLASS)));
        return FALSE;
    }
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
            // Enter in the edit: a new line.
            PostMessage(GetDlgItem(hDlg, IDC_HELPTEXT), WM_CHAR, '\r', 0);
            return TRUE;
        case IDC_CLEAR:
            SetDlgItemText(hDlg, IDC_HELPTEXT, "");
            SetFocus(GetDlgItem(hDlg, IDC_HELPTEXT));
            return TRUE;
        case IDC_HELPOK:
            KeepHelp(hDlg);
            return TRUE;
        case IDCANCEL:
            EndHelpEdit(hDlg, 0);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        RestoreEdit();  // also when the dialog went some other way
        return FALSE;
    default:
        return AnswerClose(hDlg, message, wParam, IDS_SAVEHELP, IDS_HELPEDITOR, IDC_HELPOK);
    }
}
