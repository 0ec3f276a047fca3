// Shared by the editor's own sources.
#pragma once

#include "platform/types.h"

// The items the list shows (at most its 30 rows).
WORD SelItemCount();
// Item i of the folder shown is a folder item.
BOOL IsFolderItem(WORD i);
// Item i's row inverted (its highlight on or off), only while the list has
// the focus: without it the painting shows no range either.
void ToggleRow(WORD i);
// The caret at position k, made and shown, or hidden and destroyed; both
// only while the list has the focus (the caret is then the list's).
void MakeCaret(HWND hwnd, WORD k, BOOL fFocusGain);
void KillCaret(HWND hwnd);
// A drag in progress ends, as the button's release ends it.
void EndDrag();
// Cursors of the list: the arrow over a row, "tmcursor" elsewhere.
extern HCURSOR hcurArrow;
extern HCURSOR hcurTm;
// A message box of the editor (caption "Tessmar", owner the main window).
int EditorMessage(WORD wString, WORD wType);
// The question a dialog asks when closed from its system menu: string
// wText with caption wCaption, owned by the dialog; IDYES, IDNO or IDCANCEL.
int AskOnClose(HWND hDlg, WORD wText, WORD wCaption);
// Pointer movement and drag steps (lParam the point), the button's release.
BOOL EditMouseMove(HWND hwnd, LONG lParam);
void EditButtonUp();
// The File menu's commands: New, Open... and Save...
void FileNew();
void FileOpen(HWND hwnd);
void FileSave();
// The classes of the icon preview and the pixel editor.
BOOL RegisterIconClasses(HINSTANCE hInstance);
