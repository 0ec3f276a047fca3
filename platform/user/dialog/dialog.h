// The dialog manager: modal and modeless dialogs made from templates, the
// dialog keyboard interface and the helpers that reach a dialog's controls.
#pragma once

#include "platform/types.h"
#include "platform/user/dialog/template.h"
#include "platform/user/msgbox/msgbox.h"  // IDOK .. IDNO
#include "platform/user/window.h"         // GetDlgItem, GetDlgCtrlID

// Dialog styles (low bits of the template's style).
constexpr DWORD DS_ABSALIGN = 0x0001L;
constexpr DWORD DS_SYSMODAL = 0x0002L;
constexpr DWORD DS_LOCALEDIT = 0x0020L;
constexpr DWORD DS_SETFONT = 0x0040L;
constexpr DWORD DS_MODALFRAME = 0x0080L;
constexpr DWORD DS_NOIDLEMSG = 0x0100L;

// Dialog messages.
constexpr WORD DM_GETDEFID = WM_USER + 0;
constexpr WORD DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;  // high word of DM_GETDEFID's answer

// WM_GETDLGCODE answers.
constexpr LONG DLGC_WANTARROWS = 0x0001;
constexpr LONG DLGC_WANTTAB = 0x0002;
constexpr LONG DLGC_WANTALLKEYS = 0x0004;
constexpr LONG DLGC_WANTMESSAGE = 0x0004;
constexpr LONG DLGC_HASSETSEL = 0x0008;
constexpr LONG DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LONG DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LONG DLGC_RADIOBUTTON = 0x0040;
constexpr LONG DLGC_WANTCHARS = 0x0080;
constexpr LONG DLGC_STATIC = 0x0100;
constexpr LONG DLGC_BUTTON = 0x2000;

// Window words of the dialog class (GetWindowLong / SetWindowLong).
constexpr int DWL_MSGRESULT = 0;  // what DefDlgProc answers when the procedure returns TRUE
constexpr int DWL_DLGPROC = 4;
constexpr int DWL_USER = 8;
constexpr int DLGWINDOWEXTRA = 30;

// DlgDirList file types.
constexpr WORD DDL_READWRITE = 0x0000;
constexpr WORD DDL_READONLY = 0x0001;
constexpr WORD DDL_HIDDEN = 0x0002;
constexpr WORD DDL_SYSTEM = 0x0004;
constexpr WORD DDL_DIRECTORY = 0x0010;
constexpr WORD DDL_ARCHIVE = 0x0020;
constexpr WORD DDL_POSTMSGS = 0x2000;
constexpr WORD DDL_DRIVES = 0x4000;
constexpr WORD DDL_EXCLUSIVE = 0x8000;

// WM_ENTERIDLE wParam: the owner's modal dialog or menu waits for input.
constexpr WORD MSGF_DIALOGBOX = 0;
constexpr WORD MSGF_MENU = 2;

// The class name of dialog windows.
#define WC_DIALOG "#32770"

// Modal: disables the owner, runs a nested loop until EndDialog and answers
// its value (-1 when the dialog could not be made).
int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent, DLGPROC lpDialogFunc);
int DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent,
                   DLGPROC lpDialogFunc, LONG dwInitParam);
// The same from a template table rather than a resource.
int DialogBoxIndirect(HINSTANCE hInstance, const DialogTemplate* lpTemplate, HWND hwndParent,
                      DLGPROC lpDialogFunc);
int DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate* lpTemplate,
                           HWND hwndParent, DLGPROC lpDialogFunc, LONG dwInitParam);

// Modeless: the program's loop must pass messages through IsDialogMessage.
HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent, DLGPROC lpDialogFunc);
HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hwndParent,
                       DLGPROC lpDialogFunc, LONG dwInitParam);
HWND CreateDialogIndirect(HINSTANCE hInstance, const DialogTemplate* lpTemplate, HWND hwndParent,
                          DLGPROC lpDialogFunc);
HWND CreateDialogIndirectParam(HINSTANCE hInstance, const DialogTemplate* lpTemplate,
                               HWND hwndParent, DLGPROC lpDialogFunc, LONG dwInitParam);

// Ends a modal dialog with nResult (the loop ends when the procedure returns);
// for a modeless one the program calls DestroyWindow.
void EndDialog(HWND hDlg, int nResult);
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg);
LONG DefDlgProc(HWND hDlg, WORD msg, WORD wParam, LONG lParam);

void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount);
void SetDlgItemInt(HWND hDlg, int nIDDlgItem, WORD wValue, BOOL bSigned);
// Leading and trailing blanks allowed; lpTranslated (may be nullptr) tells
// whether the text was a number in range.
WORD GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
void CheckDlgButton(HWND hDlg, int nIDButton, WORD wCheck);
WORD IsDlgButtonChecked(HWND hDlg, int nIDButton);
void CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
LONG SendDlgItemMessage(HWND hDlg, int nIDDlgItem, WORD msg, WORD wParam, LONG lParam);

// The next (or previous) enabled, visible WS_TABSTOP control, wrapping round.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// The next (or previous) enabled, visible control of hCtl's WS_GROUP, wrapping.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// Dialog units of the dialog's font to pixels, in place.
void MapDialogRect(HWND hDlg, LPRECT lpRect);
// The system font's base units: width in the low word, height in the high.
LONG GetDialogBaseUnits();

// Fills list box nIDListBox with the files matching lpPathSpec (a drive,
// directory and pattern; "*.*" when only a directory is given), then the
// directories as "[NAME]" and the drives as "[-A-]" as wFileType asks, and
// shows the current directory in static nIDStaticPath (0: none). Changes the
// current drive and directory to the path's and leaves only the pattern in
// lpPathSpec. Answers FALSE, changing nothing, for a bad path.
int DlgDirList(HWND hDlg, LPSTR lpPathSpec, int nIDListBox, int nIDStaticPath, WORD wFileType);
// Copies the list box's selection to lpString, which holds nCount bytes: a
// file name, a directory as "NAME\" or a drive as "A:"; answers TRUE for a
// directory or drive. A name that does not fit is never cut (a cut name
// would be some other file): lpString is then empty and the answer FALSE.
BOOL DlgDirSelectEx(HWND hDlg, LPSTR lpString, int nCount, int nIDListBox);
// DlgDirSelectEx into a buffer of 80 bytes, the size the classic call
// assumed.
BOOL DlgDirSelect(HWND hDlg, LPSTR lpString, int nIDListBox);
