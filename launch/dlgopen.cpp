// DLGOPENFILE, dialog 13: the user types a name or a pattern, or walks
// through drives and directories in the list. Walking changes the current
// drive and directory; the name is returned as typed, relative to the
// directory current when the dialog ends.
#include "frame/frame.h"
#include "launch/launch.h"
#include "launch/launch_internal.h"
#include "platform/dos/dos.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"
#include "resources/launch/launch_resources.h"
#include "resources/store/store_resources.h"
#include "store/store.h"

#include <cstring>

char szOpenPath[100];

namespace {

// Read-only files, directories and drives besides the ordinary files.
constexpr WORD DIR_ATTRS = DDL_DRIVES | DDL_DIRECTORY | DDL_READONLY;
constexpr int PATH_MAX_CHARS = 99;

LPCSTR lpOpenHeading = "";
char szOpenPattern[100];
BOOL fOpenForItem;
// The file last picked in the list and the box's text that showed it: Ok
// with that text still in the box takes the file as the list named it, so
// that a name holding "*" or "?" is that file and not a pattern.
char szPicked[100];
char szPickedShown[100];

BOOL HasWildcard(LPCSTR lp) { return std::strpbrk(lp, "*?") != nullptr; }

// szOpenPath = the current directory, a "\" (none when it already ends in
// one: the root) and lpTail. Where that does not fit, lpTail alone: it
// names the same place, relative to the current directory.
void ListingPath(LPCSTR lpTail) {
    char szDir[MAX_HOST_DIR + 4];
    CurrentDosDir(szDir, sizeof szDir);
    const int cchDir = lstrlen(szDir);
    const BOOL fSlash = cchDir && szDir[cchDir - 1] != '\\';
    if (cchDir + (fSlash ? 1 : 0) + lstrlen(lpTail) > PATH_MAX_CHARS) {
        lstrcpyn(szOpenPath, lpTail, sizeof szOpenPath);
        return;
    }
    wsprintf(szOpenPath, fSlash ? "%s\\%s" : "%s%s", static_cast<LPCSTR>(szDir), lpTail);
}

BOOL ListCurrent(HWND hDlg) {
    szPicked[0] = 0;
    ListingPath(szOpenPattern);
    return DlgDirList(hDlg, szOpenPath, IDC_OFLIST, IDC_OFPATH, DIR_ATTRS);
}

void InitDialog(HWND hDlg) {
    szPicked[0] = 0;
    SetDlgItemText(hDlg, IDC_OFHEADING, lpOpenHeading);
    if (!fOpenForItem) ShowWindow(GetDlgItem(hDlg, IDC_OFNONE), SW_HIDE);
    SendDlgItemMessage(hDlg, IDC_OFNAME, EM_LIMITTEXT, PATH_MAX_CHARS, 0);
    BOOL fWild = TRUE;
    if (szOpenPattern[0]) fWild = HasWildcard(szOpenPattern);
    else lstrcpy(szOpenPattern, "*.*");
    // A plain name stands ready in the box while all files are listed.
    ListingPath(fWild ? szOpenPattern : "*.*");
    char szListing[100];
    lstrcpy(szListing, szOpenPath);
    if (!DlgDirList(hDlg, szOpenPath, IDC_OFLIST, IDC_OFPATH, DIR_ATTRS)) {
        LaunchMessage(IDS_COULDNTOPEN, szListing, MB_OK | MB_ICONHAND);
        lstrcpy(szOpenPattern, "*.*");
        ListCurrent(hDlg);
    }
    SetDlgItemText(hDlg, IDC_OFNAME, szOpenPattern);
}

// A list entry chosen: its text into the box, with the pattern after a
// directory or drive. An entry too long for the buffer changes nothing
// rather than offering a cut name.
void ListSelection(HWND hDlg) {
    szPicked[0] = 0;
    char szEntry[sizeof szOpenPath];
    const BOOL fDir = DlgDirSelectEx(hDlg, szEntry, sizeof szEntry, IDC_OFLIST);
    if (!szEntry[0]) return;
    lstrcpy(szOpenPath, szEntry);
    if (fDir) {
        const int cch = lstrlen(szOpenPath);
        lstrcpyn(szOpenPath + cch, szOpenPattern, sizeof szOpenPath - cch);
    }
    SetDlgItemText(hDlg, IDC_OFNAME, szOpenPath);
    if (!fDir) {
        lstrcpy(szPicked, szEntry);
        GetDlgItemText(hDlg, IDC_OFNAME, szPickedShown, sizeof szPickedShown);
    }
}

// The name in szOpenPath is the answer.
void AcceptName(HWND hDlg) {
    LPCSTR lpBase = szOpenPath;
    for (LPCSTR p = szOpenPath; *p; ++p)
        if (*p == '\\') lpBase = p + 1;
    if (!std::strchr(lpBase, '.') && !fOpenForItem) {
        char szExt[8];
        LoadString(hInst, IDS_CFGEXT, szExt, sizeof szExt);
        const int cch = lstrlen(szOpenPath);
        lstrcpyn(szOpenPath + cch, szExt, sizeof szOpenPath - cch);
    }
    SetDlgItemText(hDlg, IDC_OFNAME, szOpenPath);
    szChosenFile[0] = ' ';
    lstrcpyn(szChosenFile + 1, szOpenPath, sizeof szChosenFile - 1);
    EndDialog(hDlg, 1);
}

void Ok(HWND hDlg) {
    GetDlgItemText(hDlg, IDC_OFNAME, szOpenPath, PATH_MAX_CHARS + 1);
    if (szPicked[0] && lstrcmp(szOpenPath, szPickedShown) == 0) {
        lstrcpy(szOpenPath, szPicked);
        AcceptName(hDlg);
        return;
    }
    char szOldDir[MAX_HOST_DIR + 4];
    CurrentDosDir(szOldDir, sizeof szOldDir);
    char chNewDrive = 0;
    const int cch = lstrlen(szOpenPath);

    if (HasWildcard(szOpenPath)) {
        // A new pattern, perhaps with a drive and a directory in front.
        if (szOpenPath[1] == ':') {
            chNewDrive = qel::ansi::ToUpper(szOpenPath[0]);
            SelectDrive(chNewDrive);
        }
        LPSTR lpSlash = std::strrchr(szOpenPath, '\\');
        if (lpSlash) {
            lstrcpyn(szOpenPattern, lpSlash + 1, sizeof szOpenPattern);
            char szDir[100];
            lstrcpyn(szDir, szOpenPath, static_cast<int>(lpSlash - szOpenPath) + 1);
            // "\*.TXT" and "C:\*.TXT" name the root.
            const int cchDir = lstrlen(szDir);
            if (cchDir == 0 || szDir[cchDir - 1] == ':') lstrcat(szDir, "\\");
            DosChangeDir(szDir);  // a directory that is not there leaves the current one
        } else {
            lstrcpyn(szOpenPattern, szOpenPath[1] == ':' ? szOpenPath + 2 : szOpenPath,
                     sizeof szOpenPattern);
        }
        ListCurrent(hDlg);
    } else if (cch == 2 && szOpenPath[1] == ':') {
        chNewDrive = qel::ansi::ToUpper(szOpenPath[0]);
        SelectDrive(chNewDrive);
        ListCurrent(hDlg);
    } else if (cch == 0 || DosChangeDir(szOpenPath) != 0) {
        AcceptName(hDlg);
        return;
    } else {
        if (szOpenPath[1] == ':') {
            chNewDrive = qel::ansi::ToUpper(szOpenPath[0]);
            SelectDrive(chNewDrive);
            // DosChangeDir has made it that drive's directory already; a
            // relative "D:WORK" must not be entered a second time.
            if (szOpenPath[2] == '\\') DosChangeDir(szOpenPath + 2);
        }
        ListCurrent(hDlg);
    }

    if (chNewDrive) {
        // A drive that cannot be listed (no disk) leaves the list as it was:
        // go back to where the dialog was.
        char szShown[100] = "";
        GetDlgItemText(hDlg, IDC_OFPATH, szShown, sizeof szShown);
        if (szShown[0] != chNewDrive) {
            SelectDrive(szOldDir[0]);
            DosChangeDir(szOldDir);
        }
    } else {
        SetDlgItemText(hDlg, IDC_OFNAME, szOpenPattern);
    }
}

}  // namespace

BOOL DLGOPENFILE(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(hDlg);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_OFLIST:
            if (HIWORD(static_cast<DWORD>(lParam)) == LBN_SELCHANGE) ListSelection(hDlg);
            else if (HIWORD(static_cast<DWORD>(lParam)) == LBN_DBLCLK) Ok(hDlg);
            return TRUE;
        case IDC_OFNONE:
            szChosenFile[0] = 0;
            EndDialog(hDlg, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 0);
            return TRUE;
        case IDOK:
            Ok(hDlg);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

int OpenFileDialog(HWND hwndOwner, LPCSTR lpHeading, LPCSTR lpPattern, BOOL fForItem) {
    lpOpenHeading = lpHeading ? lpHeading : "";
    lstrcpyn(szOpenPattern, lpPattern ? lpPattern : "", sizeof szOpenPattern);
    fOpenForItem = fForItem;
    const int nResult = DialogBox(hInst, MAKEINTRESOURCE(DLG_OPENFILE), hwndOwner, DLGOPENFILE);
    return nResult == 1 ? 1 : 0;
}
