// The password prompt, dialog 12: the box shows one placeholder per typed
// character while the typed text stays in PasswordBuf.
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"
#include "store/store.h"

#include <cstring>

namespace {

constexpr WORD IDC_PWEDIT = IDC_PASSWORD;
constexpr char PLACEHOLDER = 127;

LPCSTR szPwCaption = "";
const BYTE* lpPwStored = nullptr;
WNDPROC lpfnEditProc = nullptr;
HWND hwndPwEdit = 0;

void Selection(HWND hwnd, WORD* a, WORD* b) {
    const DWORD sel = static_cast<DWORD>(CallWindowProc(lpfnEditProc, hwnd, EM_GETSEL, 0, 0));
    *a = LOWORD(sel);
    *b = HIWORD(sel);
}

void RestoreEdit() {
    if (hwndPwEdit && lpfnEditProc) SetWindowLong(hwndPwEdit, GWL_WNDPROC, FarProc(lpfnEditProc));
    hwndPwEdit = 0;
}

}  // namespace

BOOL PasswordMatches(LPCSTR szTyped, const BYTE* abScrambled) {
    BYTE abPlain[30] = {};
    const int n = lstrlen(szTyped);
    std::memcpy(abPlain, szTyped, static_cast<std::size_t>(n < 15 ? n : 15));
    BYTE abWork[30] = {};
    ScramblePassword(abPlain, abWork);
    // All 15 scrambled bytes count. A password of code page 1252 letters can
    // scramble to a zero byte; compared only up to it, any entry that shares
    // the letters before it would pass.
    static const BYTE abNone[PASSWORD_FIELD] = {};
    const BOOL fMatch = std::memcmp(abWork, abScrambled ? abScrambled : abNone, PASSWORD_FIELD - 1) == 0;
    // Neither copy of what was typed outlives the check, as PasswordBuf
    // does not outlive the prompt (a wipe the compiler may not drop).
    explicit_bzero(abPlain, sizeof abPlain);
    explicit_bzero(abWork, sizeof abWork);
    return fMatch;
}

LONG EDITSUBCLASS(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    WORD a = 0, b = 0;
    switch (message) {
    case WM_CHAR:
        Selection(hwnd, &a, &b);
        if (wParam == VK_BACK) {
            PwBackspace(a, b);
            break;
        }
        PwTypeChar(static_cast<char>(wParam), a, b);
        return CallWindowProc(lpfnEditProc, hwnd, message, PLACEHOLDER, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_DELETE) {
            Selection(hwnd, &a, &b);
            // Shift+Delete cuts: only a selection goes.
            if (GetKeyState(VK_SHIFT) >= 0 || a != b) PwDelete(a, b);
        } else if (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0) {
            return 0;  // no pasting: what came in could not be hidden
        }
        break;
    case WM_CUT:
    case WM_CLEAR:
        Selection(hwnd, &a, &b);
        if (a != b) PwDelete(a, b);
        break;
    case WM_PASTE:
    case WM_UNDO:
    case EM_UNDO:
        return 0;
    default:
        break;
    }
    const LONG r = CallWindowProc(lpfnEditProc, hwnd, message, wParam, lParam);
    Selection(hwnd, &a, &b);
    wPwCaret = a <= wPwEnd ? a : wPwEnd;
    return r;
}

BOOL DLGPASSWORD(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        PwClear();
        SetWindowText(hDlg, szPwCaption);
        HWND hEdit = GetDlgItem(hDlg, IDC_PWEDIT);
        SendMessage(hEdit, EM_LIMITTEXT, PASSWORD_CHARS, 0);
        SetFocus(hEdit);
        hwndPwEdit = hEdit;
        lpfnEditProc = NearProc<WNDPROC>(SetWindowLong(hEdit, GWL_WNDPROC, FarProc(EDITSUBCLASS)));
        return FALSE;
    }
    case WM_COMMAND:
        if (wParam == IDOK) {
            if (PasswordMatches(PasswordBuf, lpPwStored)) {
                RestoreEdit();
                EndDialog(hDlg, 1);
                return TRUE;
            }
            char szText[100], szCaption[80];
            LoadString(hInst, IDS_BADPASSWORD, szText, sizeof szText);
            if (!hwndMain || !GetWindowText(hwndMain, szCaption, sizeof szCaption))
                lstrcpy(szCaption, szProduct);
            MessageBox(hDlg, szText, szCaption, MB_OK);
            PwClear();
            SetDlgItemText(hDlg, IDC_PWEDIT, "");
            SetFocus(GetDlgItem(hDlg, IDC_PWEDIT));
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            RestoreEdit();
            EndDialog(hDlg, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

int PasswordPrompt(HWND hwndOwner, LPCSTR szCaption, const BYTE* abScrambled) {
    szPwCaption = szCaption ? szCaption : "";
    lpPwStored = abScrambled;
    const int r = DialogBox(hInst, MAKEINTRESOURCE(DLG_PASSWORD), hwndOwner, DLGPASSWORD);
    RestoreEdit();  // also when the dialog went some other way
    PwClear();      // the typed password does not outlive its prompt
    return r == 1 ? 1 : 0;
}

int ConfigPasswordPrompt(HWND hwndOwner, const BYTE abScrambled[16]) {
    char szCaption[80];
    if (!hwndOwner || !GetWindowText(hwndOwner, szCaption, sizeof szCaption))
        lstrcpy(szCaption, szProduct);
    return PasswordPrompt(hwndOwner, szCaption, abScrambled);
}
