// DLGICONEDIT, dialog 18: the icon editor works on a copy of hEditIcon and
// hands the copy back on Ok; the colour bytes pass through unchanged (the
// item dialog writes the colour on its own Ok).
#include <cstring>

#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "editor/itemdlg.h"
#include "frame/frame.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/blocklock.h"
#include "store/store.h"

// Runs the icon dialog on two global memory blocks. Opening it allocates hTempEditIcon, gives that
// handle to the preview and fills the block from hEditIcon; the grid control locks the same global
// itself, so both show the same bytes. Ok, Cancel and a failed copy end in EndIconEdit, which
// leaves one block, owned by hEditIcon.
HANDLE hEditIcon;
HANDLE hTempEditIcon;

namespace {

// hEditIcon's bytes into the working copy; FALSE after the diagnostic.
BOOL CopyEditIcon(HWND hDlg) {
    BlockLock<BYTE> from(hEditIcon);
    BlockLock<BYTE> to(hTempEditIcon);
    if (from && to) {
        std::memcpy(to.Get(), from.Get(), ICON_SIZE);
        return TRUE;
    }
    // Noted before the unlocks, which come ahead of the message box so that neither block stays
    // locked while it is open.
    const BOOL fFrom = from ? TRUE : FALSE;
    from.Unlock();
    to.Unlock();
    MessageBox(hDlg, fFrom ? "DlgIconEdit -- Lock error hTempEditIcon" : "DlgIconEdit -- Lock error hEditIcon",
               szProduct, MB_OK);
    return FALSE;
}

void EndIconEdit(HWND hDlg, BOOL fKeep) {
    if (fKeep) {
        // After a result of 1 hEditIcon is a different handle, so a copy of the old one kept
        // elsewhere is stale.
        GlobalFree(hEditIcon);
        hEditIcon = hTempEditIcon;
    } else if (hTempEditIcon) {
        GlobalFree(hTempEditIcon);
    }
    hTempEditIcon = 0;
    EndDialog(hDlg, fKeep ? 1 : 0);
}

void Repaint(HWND hDlg, WORD wId) { InvalidateRect(GetDlgItem(hDlg, wId), nullptr, TRUE); }

}  // namespace

BOOL DLGICONEDIT(HWND hDlg, WORD message, WORD wParam, LONG) {
    switch (message) {
    case WM_INITDIALOG:
        // The block is not zeroed; its bytes are undefined until CopyEditIcon has run.
        hTempEditIcon = GlobalAlloc(GMEM_MOVEABLE, ICON_SIZE);
        if (!hTempEditIcon) {
            MemoryError(0, 0);
            EndDialog(hDlg, 0);
            return FALSE;
        }
        SendDlgItemMessage(hDlg, IDC_PREVIEW, WM_USER, hTempEditIcon, 0);
        if (!CopyEditIcon(hDlg)) {
            EndIconEdit(hDlg, FALSE);
            return FALSE;
        }
        Repaint(hDlg, IDC_ICONGRID);
        SetFocus(GetDlgItem(hDlg, IDC_ICONGRID));
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
            EndIconEdit(hDlg, TRUE);
            return TRUE;
        case IDCANCEL:
            EndIconEdit(hDlg, FALSE);
            return TRUE;
        case IDC_CLEAR:
            // The grid repaints itself and the preview on this message, so no Repaint follows as
            // it does for Reset.
            SendDlgItemMessage(hDlg, IDC_ICONGRID, WM_USER + 1, 0, 0);
            return TRUE;
        case IDC_RESET:
            if (CopyEditIcon(hDlg)) {
                Repaint(hDlg, IDC_PREVIEW);
                Repaint(hDlg, IDC_ICONGRID);
            }
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return AnswerClose(hDlg, message, wParam, IDS_SAVEICON, IDS_ICONEDITOR, IDOK);
    }
}
