// The menu editor: the editing selection of its item list (an insertion
// caret between items or a range of highlighted items, moved with the
// mouse and the keys), its menu commands, the item type dialog, and what
// its main window does differently (closing, the end of the session, the
// cursor). TESSMAR puts these routines into the frame's and the item
// list's tables.
//
// The selection's position (wSelMode, wAnchor, wCurrent) is the store's,
// since the range operations act on it (store/store.h).
#pragma once

#include "platform/types.h"

// ---- The editing selection -----------------------------------------------------

extern short nExtendDir;  // +1 or -1: the side of wAnchor where wCurrent lies; 0 undecided
extern BOOL fExtend;      // the next positioning extends (Shift was held)
extern BOOL fCtrlDown;    // Ctrl was held at the last key or button press in the list
extern BOOL fDragging;    // the left button is held in the list, which has the capture
extern BOOL fForceSet;    // positioning is carried out even when nothing changes
extern BOOL fListFocus;   // the list has the input focus

// WM_SETLISTPOS: type LISTPOS_CARET puts the caret at position wIndex,
// LISTPOS_ITEM selects item wIndex or extends the selection to it.
void SetListPosition(HWND hwnd, WORD wType, WORD wIndex);
// The moving end of the range goes to item wIndex (from the caret: the
// item next to it on the side of nExtendDir becomes the anchor first).
void ExtendSelection(WORD wIndex);
// Focus gain and loss: the caret made or destroyed, the range shown or not.
void ShowSelection(HWND hwnd);
void HideSelection(HWND hwnd);
// The caret's top in the list for position k; on focus gain position 0
// counts from the scrolled-away rows instead of hiding.
int CaretTop(WORD k, BOOL fFocusGain);

// The item list's table entries.
BOOL EditKeyDown(HWND hwnd, WORD wKey);
BOOL EditEnter(HWND hwnd);
BOOL EditButtonDown(HWND hwnd, WORD wKeys, POINT pt);
BOOL EditDoubleClick(HWND hwnd, WORD wKeys, POINT pt);
// Creation, focus, pointer movement, drag steps, the button's release.
BOOL EditListMessage(HWND hwnd, WORD message, WORD wParam, LONG lParam, LONG* plResult);
void EditBeforePaint(HWND hwnd);
void EditPaintState(HWND hwnd, HDC hdc, WORD wRows);
// The folder shown changed (a folder opened, a title clicked): the caret
// goes before the first item.
void EditFolderShown(HWND hwnd);
void EditTitleFolderShown();

// ---- Commands ---------------------------------------------------------------------

extern BOOL fEditCancelled;  // the last Edit Item ended without a change
extern WORD wItemType;       // the item type dialog's answer: 68 program, 69 folder
extern WORD wEditKind;       // the kind handed to the item dialog: 1 program, 255 folder
constexpr WORD EDIT_PROGRAM = 1;
constexpr WORD EDIT_FOLDER = 255;

// WM_COMMAND from the menu or an accelerator.
WORD MyMenuCommand(HWND hwnd, WORD wCmd);
// WM_INITMENU: the Edit menu's entries follow the selection.
void InitTMMenu(HMENU hMenu);
// Dialog 22.
BOOL DLGITEMTYPE(HWND hDlg, WORD message, WORD wParam, LONG lParam);

// The item dialogs (16 and 19) and the Menu Settings dialog (20): each
// answers nonzero when it changed something. A null member opens nothing;
// the program (or a test) supplies them.
struct EditorDialogs {
    int (*EditItem)(HWND hwndOwner, WORD wKind) = nullptr;
    int (*MenuSettings)(HWND hwndOwner) = nullptr;
};
void SetEditorDialogs(const EditorDialogs& dialogs);
const EditorDialogs& GetEditorDialogs();

// ---- The item dialogs, the icon editor and the menu settings ---------------------

// Dialogs 16 and 19: the item at wCurrent of the folder shown, of kind
// wEditKind (a folder item's sub-folder in memory). 1 when changed.
BOOL DLGEDITITEM(HWND hDlg, WORD message, WORD wParam, LONG lParam);
// Dialog 17, the help screen editor, and the selection keeping of its edit.
BOOL DLGLONGDESCRIPTION(HWND hDlg, WORD message, WORD wParam, LONG lParam);
LONG EDITSELSUBCLASS(HWND hwnd, WORD message, WORD wParam, LONG lParam);
// Dialog 18, the icon editor, on hEditIcon.
BOOL DLGICONEDIT(HWND hDlg, WORD message, WORD wParam, LONG lParam);
// The icon preview (WM_USER: the icon block to show, 0 for the built-in
// one) and the pixel editor (WM_USER+1: clear).
LONG CVICONDRAW(HWND hwnd, WORD message, WORD wParam, LONG lParam);
LONG CVICONEDIT(HWND hwnd, WORD message, WORD wParam, LONG lParam);
// Dialog 20, the menu settings, and 23, the shell's pop-up rectangle.
BOOL DLGGLOBALS(HWND hDlg, WORD message, WORD wParam, LONG lParam);
BOOL DLGSIZE(HWND hDlg, WORD message, WORD wParam, LONG lParam);
// The dialogs as Edit Item and Menu Settings run them (EditorDialogs).
int EditItemDialog(HWND hwndOwner, WORD wKind);
int MenuSettingsDialog(HWND hwndOwner);
inline constexpr EditorDialogs kEditorDialogs = {EditItemDialog, MenuSettingsDialog};

// ---- The main window and the file -----------------------------------------------

// WM_CLOSE and WM_QUERYENDSESSION: unsaved changes are asked about first.
LONG EditorClose(HWND hwnd);
LONG EditorQueryEndSession(HWND hwnd);
// WM_MOUSEMOVE of the main window: its class has no cursor.
void EditorMouseMove(HWND hwnd);

// Loads the list's cursors (after the program's resources are registered)
// and registers the icon controls' classes. FALSE when a class cannot be
// registered.
BOOL EditorStartup(HINSTANCE hInstance);
// The file the editor starts on: the command line's, else the default one
// beside the program; whatever fails, a new menu. Never ends the program.
void OpenStartFile(LPCSTR lpCmdLine);
