// An item's information, dialog 11: the help text in lines of at most 51
// characters, in a list box that scrolls but selects nothing.
#include "itemlist/helpdlg.h"

#include "frame/frame.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/scroll.h"
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"
#include "store/store.h"

#include <cstring>

namespace {

LPCSTR szInfoCaption = "";
HANDLE hInfoText = 0;  // the dialog's own copy of the text
WNDPROC lpfnListProc = nullptr;
HWND hwndInfoList = 0;

void RestoreList() {
    if (hwndInfoList && lpfnListProc) SetWindowLong(hwndInfoList, GWL_WNDPROC, FarProc(lpfnListProc));
    hwndInfoList = 0;
}

BOOL CanScroll(HWND hwnd) {
    int nMin = 0, nMax = 0;
    GetScrollRange(hwnd, SB_VERT, &nMin, &nMax);
    return nMax > nMin;
}

// Lines of the text into the list; answers how many.
int FillList(HWND hList) {
    LPSTR lpText = hInfoText ? GlobalLock(hInfoText) : nullptr;
    if (!lpText) return 0;
    NormalizeHelpText(lpText);
    const int nLen = lstrlen(lpText);
    int nLines = 0;
    for (int s = 0; s < nLen; ++nLines) {
        char szLine[HELP_LINE_MAX];
        s = NextHelpLine(lpText, nLen, s, szLine);
        SendMessage(hList, LB_ADDSTRING, 0, FarPtr(szLine));
    }
    GlobalUnlock(hInfoText);
    return nLines;
}

}  // namespace

LONG LISTBOXSUBCLASS(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) return 0;
    switch (message) {
    case WM_SETFOCUS:
        if (!CanScroll(hwnd)) {
            // Back where it came from; from outside the dialog (its opening),
            // to the "Ok" button, so that Enter and Escape still reach it.
            HWND hDlg = GetParent(hwnd);
            HWND hBack = wParam && wParam != hwnd && IsChild(hDlg, wParam) ? static_cast<HWND>(wParam)
                                                                            : GetDlgItem(hDlg, IDOK);
            if (hBack) SetFocus(hBack);
            return 0;
        }
        break;
    case WM_KEYDOWN: {
        WORD wCode;
        switch (wParam) {
        case VK_PRIOR: wCode = SB_PAGEUP; break;
        case VK_NEXT: wCode = SB_PAGEDOWN; break;
        case VK_HOME: wCode = SB_TOP; break;
        case VK_END: wCode = SB_BOTTOM; break;
        case VK_UP:
        case VK_LEFT: wCode = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: wCode = SB_LINEDOWN; break;
        default: return 0;
        }
        return CallWindowProc(lpfnListProc, hwnd, WM_VSCROLL, wCode, 0);
    }
    case WM_KEYUP:
    case WM_CHAR:
        return 0;
    default:
        break;
    }
    return CallWindowProc(lpfnListProc, hwnd, message, wParam, lParam);
}

BOOL DLGLONGHELP(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowText(hDlg, szInfoCaption);
        HWND hList = GetDlgItem(hDlg, IDC_HELPLIST);
        const int nLines = FillList(hList);
        hwndInfoList = hList;
        lpfnListProc = NearProc<WNDPROC>(SetWindowLong(hList, GWL_WNDPROC, FarProc(LISTBOXSUBCLASS)));
        if (nLines >= HELP_FOCUS_LINES) {
            SendMessage(hList, LB_SETTOPINDEX, 0, 0);
            SetFocus(hList);
        } else {
            SetScrollRange(hList, SB_VERT, 0, 0, TRUE);
            SetFocus(GetDlgItem(hDlg, IDOK));
        }
        return FALSE;
    }
    case WM_COMMAND:
        RestoreList();
        EndDialog(hDlg, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

void ShowItemInfo(HWND hwndOwner, LPCSTR szCaption, LPCSTR szText) {
    if (!szText) szText = "";
    // The text is cut on a copy: the folder's own strings stay as stored.
    const DWORD dwSize = static_cast<DWORD>(lstrlen(szText)) + 1;
    hInfoText = GlobalAlloc(GMEM_MOVEABLE, dwSize);
    LPSTR lp = hInfoText ? GlobalLock(hInfoText) : nullptr;
    if (!lp) {
        if (hInfoText) GlobalFree(hInfoText);
        hInfoText = 0;
        MemoryError(0, dwSize);
        return;
    }
    std::memcpy(lp, szText, dwSize);
    GlobalUnlock(hInfoText);
    szInfoCaption = szCaption ? szCaption : "";
    DialogBox(hInst, MAKEINTRESOURCE(DLG_LONGHELP), hwndOwner, DLGLONGHELP);
    RestoreList();  // also when the dialog went some other way
    GlobalFree(hInfoText);
    hInfoText = 0;
    szInfoCaption = "";
}
