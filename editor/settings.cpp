// DlgGlobals (exported as DLGGLOBALS), dialog 20: the menu's settings
// block and the top folder's title, changed in memory on Ok; and DLGSIZE,
// dialog 23, whose own window sets the shell's pop-up rectangle.
#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "frame/frame.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "resources/store/store_resources.h"
#include "store/fields.h"
#include "store/folderlock.h"
#include "store/store.h"

namespace {

WORD wChosenSize;  // the text size the radio buttons chose
BOOL fOpening;     // the fields' own notifications while the dialog fills them

// The pop-up main window is a Windows 1 mode of the shell.
BOOL PopupShown() { return wWinVersion < 2; }

void Check(HWND hDlg, WORD wId, DWORD dwFlag) { CheckDlgButton(hDlg, wId, (CfgGlobals.dwFlags & dwFlag) != 0); }
BOOL Checked(HWND hDlg, WORD wId) { return IsDlgButtonChecked(hDlg, wId) != 0; }

// A pop-up window is neither zoomed nor blanked by the saver.
void FollowPopup(HWND hDlg) {
    const BOOL fPopup = PopupShown() && Checked(hDlg, IDC_POPUP);
    if (fPopup) {
        EnableWindow(GetDlgItem(hDlg, IDC_POPUPSIZE), TRUE);
        for (WORD wId : {IDC_INITIALZOOM, IDC_AUTOZOOM, IDC_SAVER}) {
            CheckDlgButton(hDlg, wId, 0);
            EnableWindow(GetDlgItem(hDlg, wId), FALSE);
        }
    } else {
        for (WORD wId : {IDC_INITIALZOOM, IDC_AUTOZOOM, IDC_SAVER}) EnableWindow(GetDlgItem(hDlg, wId), TRUE);
        if (PopupShown()) EnableWindow(GetDlgItem(hDlg, IDC_POPUPSIZE), FALSE);
    }
}

void FillPassword(HWND hDlg, WORD wId, const BYTE* abField) {
    char sz[30] = "";
    SendDlgItemMessage(hDlg, wId, EM_LIMITTEXT, PASSWORD_MAX, 0);
    ShowPassword(abField, sz);
    sz[PASSWORD_MAX] = 0;
    SetDlgItemText(hDlg, wId, sz);
    explicit_bzero(sz, sizeof sz);
}

// The top folder's title as its string space holds it; FALSE after a lock
// diagnostic.
BOOL TopTitle(LPSTR szTitle, int cch) {
    FolderLock root(hRootDir);
    LPCSTR szFailed = nullptr;
    if (!root) szFailed = "DlgGlobals -- fprDir lock error";
    else if (!root.Menu()) szFailed = "DlgGlobals -- fprMenu lock error";
    else if (!root.Strings()) szFailed = "DlgGlobals -- lp lock error";
    else lstrcpyn(szTitle, root.String(root.Menu()->wTitle), cch);
    if (!szFailed) return TRUE;
    root.Unlock();
    MessageBox(hwndMain, szFailed, szProduct, MB_OK);
    return FALSE;
}

void OpenSettings(HWND hDlg) {
    Check(hDlg, IDC_DATETIME, GS_DATETIME);
    Check(hDlg, IDC_SAVER, GS_SCREENSAVER);
    Check(hDlg, IDC_SHOWICONS, GS_SHOWICONS);
    Check(hDlg, IDC_INITIALZOOM, GS_INITIALZOOM);
    Check(hDlg, IDC_AUTOZOOM, GS_AUTOZOOM);
    wChosenSize = CfgGlobals.wTextSize;
    if (wChosenSize <= TEXT_SMALL) CheckRadioButton(hDlg, IDC_TEXTMEDIUM, IDC_TEXTSMALL, IDC_TEXTMEDIUM + wChosenSize);
    if (PopupShown()) {
        Check(hDlg, IDC_POPUP, GS_POPUP);
    } else {
        ShowWindow(GetDlgItem(hDlg, IDC_POPUP), SW_HIDE);
        ShowWindow(GetDlgItem(hDlg, IDC_POPUPSIZE), SW_HIDE);
    }
    char szCaption[CAPTION_MAX + 1];
    lstrcpyn(szCaption, CfgGlobals.szCaption, sizeof szCaption);
    SendDlgItemMessage(hDlg, IDC_CAPTION, EM_LIMITTEXT, CAPTION_MAX, 0);
    SetDlgItemText(hDlg, IDC_CAPTION, szCaption);
    FillPassword(hDlg, IDC_SHELLPW, CfgGlobals.abShellPassword);
    FillPassword(hDlg, IDC_EDITORPW, CfgGlobals.abEditorPassword);
    // As long as the title the dialog stores: no character typed is lost.
    SendDlgItemMessage(hDlg, IDC_TOPTITLE, EM_LIMITTEXT, TOPTITLE_MAX, 0);
    char szTitle[TOPTITLE_MAX + 1] = "";
    if (TopTitle(szTitle, sizeof szTitle)) SetDlgItemText(hDlg, IDC_TOPTITLE, szTitle);
    SetFocus(GetDlgItem(hDlg, IDC_DATETIME));
}

// A password field that cannot be stored keeps the dialog open.
BOOL PasswordRefused(HWND hDlg, WORD wId) {
    char sz[PASSWORD_MAX + 1] = "";
    GetDlgItemText(hDlg, wId, sz, sizeof sz);
    const BOOL fRefused = sz[0] && !PasswordStoresWhole(sz);
    explicit_bzero(sz, sizeof sz);
    if (!fRefused) return FALSE;
    EditorMessage(IDS_PASSWORDZERO, MB_OK | MB_ICONEXCLAMATION);
    SendDlgItemMessage(hDlg, wId, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    SetFocus(GetDlgItem(hDlg, wId));
    return TRUE;
}

void TakePassword(HWND hDlg, WORD wId, BYTE* abField) {
    char sz[PASSWORD_MAX + 1] = "";
    std::memset(abField, 0, PASSWORD_FIELD);
    GetDlgItemText(hDlg, wId, sz, sizeof sz);
    if (sz[0]) StorePassword(sz, abField);
    explicit_bzero(sz, sizeof sz);
}

// The new top title in the string space and the title stack. 0 unchanged
// or changed, -1 too much text (the dialog stays), -2 no memory (the
// dialog ends, nothing changed).
int TakeTitle(HWND hDlg) {
    char szTitle[TOPTITLE_MAX + 1] = "";
    char szOld[TOPTITLE_MAX + 1] = "";
    GetDlgItemText(hDlg, IDC_TOPTITLE, szTitle, sizeof szTitle);
    if (auto* node = reinterpret_cast<TitleNode*>(LocalLock(hTitleRoot))) {
        lstrcpyn(szOld, node->szTitle, sizeof szOld);
        LocalUnlock(hTitleRoot);
    }
    if (lstrcmp(szTitle, szOld) == 0) return 0;
    WORD wSSSize = 0;
    if (FolderLock root(hRootDir); root) wSSSize = root->wSSSize;
    if (wSSSize + static_cast<DWORD>(lstrlen(szTitle)) + 1 > 0xFFFF) {
        char sz[80];
        LoadString(hInst, IDS_TOOMUCHTEXT, sz, sizeof sz);
        MessageBox(hwndMain, sz, szProduct, MB_OK);
        return -1;
    }
    // The node first: it can be put back without memory, the string space
    // cannot.
    if (!SetTopTitle(szTitle)) return -2;
    if (!AppendFolderTitle(hRootDir, szTitle)) {
        SetTopTitle(szOld);
        MemoryError(0, 0);
        return -2;
    }
    if (hwndMain) InvalidateRect(hwndMain, nullptr, TRUE);
    return 0;
}

void SetFlag(DWORD dwFlag, BOOL fOn) {
    if (fOn) CfgGlobals.dwFlags |= dwFlag;
    else CfgGlobals.dwFlags &= ~dwFlag;
}

void TakeSettings(HWND hDlg) {
    if (PasswordRefused(hDlg, IDC_SHELLPW) || PasswordRefused(hDlg, IDC_EDITORPW)) return;
    switch (TakeTitle(hDlg)) {
    case -1: return;
    case -2: EndDialog(hDlg, 0); return;
    default: break;
    }
    SetClockLine(Checked(hDlg, IDC_DATETIME));
    SetFlag(GS_SCREENSAVER, Checked(hDlg, IDC_SAVER));
    if (Checked(hDlg, IDC_SHOWICONS) != ((CfgGlobals.dwFlags & GS_SHOWICONS) != 0)) {
        CfgGlobals.dwFlags ^= GS_SHOWICONS;
        RecalcRowHeight();
    }
    SetTextSize(wChosenSize);
    if (PopupShown() && Checked(hDlg, IDC_POPUP)) {
        CfgGlobals.dwFlags = (CfgGlobals.dwFlags | GS_POPUP) & ~(GS_AUTOZOOM | GS_INITIALZOOM);
    } else {
        if (PopupShown()) CfgGlobals.dwFlags &= ~GS_POPUP;
        SetFlag(GS_AUTOZOOM, Checked(hDlg, IDC_AUTOZOOM));
        SetFlag(GS_INITIALZOOM, Checked(hDlg, IDC_INITIALZOOM));
    }
    std::memset(CfgGlobals.szCaption, 0, sizeof CfgGlobals.szCaption);
    GetDlgItemText(hDlg, IDC_CAPTION, CfgGlobals.szCaption, CAPTION_MAX + 1);
    SetMainCaption();
    TakePassword(hDlg, IDC_SHELLPW, CfgGlobals.abShellPassword);
    TakePassword(hDlg, IDC_EDITORPW, CfgGlobals.abEditorPassword);
    EndDialog(hDlg, 1);
}

// Dialog 23 at the stored rectangle, or the default one when its four
// values add up to 0.
void PlacePopupWindow(HWND hDlg) {
    const WORD wSum = static_cast<WORD>(CfgGlobals.xPopup + CfgGlobals.yPopup + CfgGlobals.cxPopup + CfgGlobals.cyPopup);
    if (wSum != 0)
        MoveWindow(hDlg, CfgGlobals.xPopup, CfgGlobals.yPopup, CfgGlobals.cxPopup, CfgGlobals.cyPopup, TRUE);
    else
        MoveWindow(hDlg, 20, 20, 450, 250, TRUE);
}

void TakePopupRect(HWND hDlg) {
    RECT rc;
    GetWindowRect(hDlg, &rc);
    const std::int16_t aw[4] = {rc.left, rc.top, static_cast<std::int16_t>(rc.right - rc.left),
                                static_cast<std::int16_t>(rc.bottom - rc.top)};
    // The rectangle is the menu's at once, whatever dialog 20 does then, so
    // a change is one to save.
    if (aw[0] != CfgGlobals.xPopup || aw[1] != CfgGlobals.yPopup || aw[2] != CfgGlobals.cxPopup ||
        aw[3] != CfgGlobals.cyPopup)
        fModified = TRUE;
    CfgGlobals.xPopup = aw[0];
    CfgGlobals.yPopup = aw[1];
    CfgGlobals.cxPopup = aw[2];
    CfgGlobals.cyPopup = aw[3];
    EndDialog(hDlg, 1);
}

}  // namespace

BOOL DLGGLOBALS(HWND hDlg, WORD message, WORD wParam, LONG) {
    switch (message) {
    case WM_INITDIALOG:
        fOpening = TRUE;
        OpenSettings(hDlg);
        fOpening = FALSE;
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_TEXTMEDIUM:
        case IDC_TEXTLARGE:
        case IDC_TEXTSMALL:
            CheckRadioButton(hDlg, IDC_TEXTMEDIUM, IDC_TEXTSMALL, wParam);
            wChosenSize = static_cast<WORD>(wParam - IDC_TEXTMEDIUM);
            return TRUE;
        case IDC_POPUPSIZE:
            DialogBox(hInst, MAKEINTRESOURCE(DLG_POPUPSIZE), hDlg, DLGSIZE);
            return TRUE;
        case IDOK:
            TakeSettings(hDlg);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 0);
            return TRUE;
        default:
            // The controls follow the first click, not the opening.
            if (!fOpening) FollowPopup(hDlg);
            return TRUE;
        }
    default:
        return FALSE;
    }
}

BOOL DLGSIZE(HWND hDlg, WORD message, WORD wParam, LONG) {
    switch (message) {
    case WM_INITDIALOG:
        PlacePopupWindow(hDlg);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK: TakePopupRect(hDlg); return TRUE;
        case IDC_RESET: PlacePopupWindow(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        default: return FALSE;
        }
    default:
        return AnswerClose(hDlg, message, wParam, IDS_SAVESIZE, IDS_CORVANESIZE, IDOK);
    }
}

int MenuSettingsDialog(HWND hwndOwner) {
    const int nResult = DialogBox(hInst, MAKEINTRESOURCE(DLG_GLOBALS), hwndOwner, DLGGLOBALS);
    if (nResult == -1) std::fprintf(stderr, "tessmar: the menu settings dialog could not be shown\n");
    return nResult == 1 ? 1 : 0;
}
