// Dialog 15: the name a save writes to.
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"
#include "resources/store/store_resources.h"
#include "store/dlgsave.h"
#include "store/hostfile.h"
#include "store/store.h"
#include "store/store_internal.h"

// Room for ".CFG" within the 99 characters of szSaveName.
constexpr int MAX_TYPED_NAME = 95;

// Returns 1 for an accepted name, with ofSave and fSameFile set, 0 for one that cannot be used and
// -1 when the user declines to replace a file. The extension is appended in place, so szName needs
// the room: 95 characters and ".CFG" make 99, plus the zero.
int AcceptSaveName(HWND hDlg, LPSTR szName) {
    LPSTR lpBase = szName;
    // Only the part after the last backslash or colon is searched for a dot: C:\A.B\MENU still
    // gets the extension, MENU.TXT keeps its own.
    for (LPSTR p = szName; *p; ++p)
        if (*p == '\\' || *p == ':') lpBase = p + 1;
    if (!std::strchr(lpBase, '.')) {
        if (lstrlen(szName) > MAX_TYPED_NAME) {
            StoreMessage(hDlg, IDS_CANTOPENCFG, MB_OK);
            return 0;
        }
        char szExt[8];
        LoadStoreString(IDS_CFGEXT, szExt, sizeof szExt);
        lstrcat(szName, szExt);
        if (hDlg) SetDlgItemText(hDlg, IDC_SAVENAME, szName);
    }
    OFSTRUCT of{};
    if (OpenFile(szName, &of, OF_PARSE) == HFILE_ERROR) {
        StoreMessage(hDlg, IDS_CANTOPENCFG, MB_OK);
        return 0;
    }
    BOOL fCurrent = szCfgName[0] != 0;
    BOOL fSame = fCurrent && (lstrcmp(of.szPathName, ofCfg.szPathName) == 0 ||
                              IsSameFile(of.szPathName, ofCfg.szPathName));
    OFSTRUCT ofExist{};
    // Saving to the current file itself raises no question.
    if (!fSame && fCurrent && OpenFile(szName, &ofExist, OF_EXIST) != HFILE_ERROR) {
        char sz[128];
        LoadStoreString(IDS_REPLACECFG, sz, sizeof sz);
        if (MessageBox(hDlg, sz, "Tessmar", MB_ICONQUESTION | MB_YESNO) != IDYES) return -1;
    }
    ofSave = of;
    fSameFile = fSame;
    return 1;
}

// "C:\DIR", at most 100 characters.
static void CurrentDirectory(LPSTR lpOut, int cbOut) {
    char szDir[100] = "";
    DosGetCurrentDirEx(0, szDir, sizeof szDir);
    char sz[104];
    // Drives count from 0 for A, so 2 gives C. The longest result is 3 + 99 characters and a zero,
    // 103 of the 104 bytes.
    wsprintf(sz, "%c:\\%s", 'A' + DosGetCurrentDisk(), szDir);
    lstrcpyn(lpOut, sz, cbOut);
}

BOOL DLGSAVEFILE(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        szSaveName[0] = 0;
        if (szCfgName[0]) {
            lstrcpyn(szSaveName, ofCfg.szPathName, sizeof szSaveName);
            for (LPSTR p = szSaveName; *p; ++p)
                if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        }
        char szDir[104];
        CurrentDirectory(szDir, 101);
        SetDlgItemText(hDlg, IDC_SAVEDIR, szDir);
        int cch = lstrlen(szDir);
        LPCSTR lpShown = szSaveName;
        // With C:\MENUS as the directory, C:\MENUS\MY.CFG is shown as MY.CFG. The backslash test
        // keeps C:\MENUS2\MY.CFG whole.
        if (cch && lstrlen(szSaveName) > cch && szSaveName[cch] == '\\') {
            char szHead[104];
            lstrcpyn(szHead, szSaveName, cch + 1);
            if (lstrcmpi(szHead, szDir) == 0) lpShown = szSaveName + cch + 1;
        }
        SetDlgItemText(hDlg, IDC_SAVENAME, lpShown);
        SendDlgItemMessage(hDlg, IDC_SAVENAME, EM_LIMITTEXT, 100, 0);
        // The range 0 to 0xFFFF selects the whole name, so typing replaces it.
        SendDlgItemMessage(hDlg, IDC_SAVENAME, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
        EnableWindow(GetDlgItem(hDlg, IDOK), szSaveName[0] != 0);
        SetFocus(GetDlgItem(hDlg, IDC_SAVENAME));
        // FALSE keeps the dialog manager from moving the focus just set.
        return FALSE;
    }
    case WM_COMMAND:
        switch (wParam) {
        case IDC_SAVENAME:
            if (HIWORD(static_cast<DWORD>(lParam)) == EN_CHANGE)
                EnableWindow(GetDlgItem(hDlg, IDOK), GetWindowTextLength(GetDlgItem(hDlg, IDC_SAVENAME)) > 0);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 0);
            return TRUE;
        case IDOK: {
            // IDOK can arrive while the button is disabled; an empty name is then not tried.
            if (!IsWindowEnabled(GetDlgItem(hDlg, IDOK))) return TRUE;
            char szName[104];
            GetDlgItemText(hDlg, IDC_SAVENAME, szName, sizeof szSaveName);
            // Both 0 and -1 leave the dialog open for another name.
            if (AcceptSaveName(hDlg, szName) == 1) {
                lstrcpyn(szSaveName, szName, sizeof szSaveName);
                EndDialog(hDlg, 1);
            }
            return TRUE;
        }
        }
        break;
    }
    return FALSE;
}

int RunStandardSaveAsDialog() {
    HWND hwndMain = storeHooks.MainWindow ? storeHooks.MainWindow() : 0;
    int r = DialogBoxIndirect(hStoreInst, &dlgSaveFile, hwndMain, DLGSAVEFILE);
    // A dialog that could not be created gives -1, which counts as cancelled here.
    return r == 1;
}
