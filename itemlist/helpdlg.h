// The help table (dialog 3) and the item information dialog (dialog 11):
// two read-only dialogs, the second opened by a Ctrl+Shift choice.
#pragma once

#include "platform/types.h"
#include "platform/user/message.h"

// ---- Help table -----------------------------------------------------------------

constexpr WORD HELP_FIRSTROW = 306;  // string of the first row's "To" cell
constexpr WORD HELP_LASTROW = 318;   // the bottom position: rows 318, 321 and the note
constexpr WORD HELP_LASTSTRING = 324;
constexpr int HELP_STRING_BYTES = 120;
extern WORD wFirstRow;

// Opens the help table, owned by hwndOwner.
void ShowHelp(HWND hwndOwner);
BOOL DLGHELP(HWND hDlg, WORD message, WORD wParam, LONG lParam);
// The first row after a scroll code of the table's scroll bar.
WORD HelpScrollRow(WORD wRow, WORD wCode, int nPos);

// ---- Item information -------------------------------------------------------------

constexpr int HELP_LINE_CHARS = 51;
constexpr int HELP_LINE_MAX = 56;      // a line's buffer: 51 characters, a carriage return, the zero
constexpr int HELP_FOCUS_LINES = 8;    // from this many lines the list takes the focus

// Shows szText in dialog 11 with szCaption (the item's name) as its title.
// The text is not changed.
void ShowItemInfo(HWND hwndOwner, LPCSTR szCaption, LPCSTR szText);
BOOL DLGLONGHELP(HWND hDlg, WORD message, WORD wParam, LONG lParam);
LONG LISTBOXSUBCLASS(HWND hwnd, WORD message, WORD wParam, LONG lParam);

// Soft line breaks (CR CR LF) become hard ones (CR LF), in place.
void NormalizeHelpText(LPSTR lpText);
// Copies the line that starts at nStart of the normalized text (nLen
// characters) into szLine (HELP_LINE_MAX bytes); answers where the next
// line starts. The text is done when the answer reaches nLen.
int NextHelpLine(LPCSTR lpText, int nLen, int nStart, LPSTR szLine);
