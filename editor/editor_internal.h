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
// A dialog closed from its system menu asks string wText (caption
// wCaption): Yes acts as its command wOk, No as its Cancel, Cancel keeps it
// open. FALSE for any other message.
BOOL AnswerClose(HWND hDlg, WORD message, WORD wParam, WORD wText, WORD wCaption, WORD wOk);
// Pointer movement and drag steps (lParam the point), the button's release.
BOOL EditMouseMove(HWND hwnd, LONG lParam);
void EditButtonUp();
// The File menu's commands: New, Open... and Save...
void FileNew();
void FileOpen(HWND hwnd);
void FileSave();
// The classes of the icon preview and the pixel editor.
BOOL RegisterIconClasses(HINSTANCE hInstance);
