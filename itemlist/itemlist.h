// The item list: the child window that paints the items of the open folder,
// scrolls, chooses items by mouse or selection key, opens folders and goes
// back up the title stack; and the password prompt. Shared by the shell and
// the editor. The help dialogs are in itemlist/helpdlg.h.
#pragma once

#include "platform/types.h"
#include "store/cfgfile.h"

constexpr WORD WM_LAYOUTLIST = 0x0401;  // WM_USER + 1: lay the rows out again

struct ItemRow {
    RECT rcHit;   // the whole row, for clicks
    RECT rcIcon;  // empty without icons
    RECT rcText;  // key, name and description
};
extern ItemRow aItemRows[MAX_ITEMS];
extern WORD wTopRow;
extern BOOL fHilite;
extern WORD wHiliteItem;

// ---- Row geometry --------------------------------------------------------------

// Metrics of the fonts a row uses: height, ascent and average width of the
// bold italic font, ascent of the bold font and of the small font.
struct RowMetrics {
    int Hb, Ab, Wb, Af, Ad;
};
// Where one row's parts go.
struct RowLayout {
    int yBase;          // baseline
    int xIcon, yIcon;   // icon's top left (with icons)
    int xKey, yKey;     // "K." label
    int xName, yName;
    int xDesc, yDesc;
    ItemRow row;
};
// Row i of a folder, with the name and description widths of that row.
RowLayout LayoutRow(const RowMetrics& m, WORD wGap, WORD wRowHeightIn, WORD wTop, WORD i,
                    BOOL fProgram, BOOL fIcons, int cxName, int cxDesc, int cxClient);

// ---- The list window -----------------------------------------------------------

LONG MYCHILDWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam);
void PaintItems(HWND hwnd, HDC hdc);
void InvertItem(WORD wIndex, HDC hdc);
WORD ScrollItems(WORD wCode, int nPos);
BOOL ItemKeyDown(WORD wKey);
constexpr BOOL BY_MOUSE = TRUE;
constexpr BOOL BY_KEYBOARD = FALSE;
void SelectItem(WORD wIndex, BOOL fByMouse);
void ZoomRect(HWND hwnd, const RECT* lprcFrom, const RECT* lprcTo);
// The list's layout on WM_LAYOUTLIST.
void LayoutList(HWND hwnd);
// Where the layout puts the list's top, and how many rows fit below it.
int ListTopFor(int clientTop, int cyTitleFont, WORD wLevels, WORD wGap, BOOL fClock);

// The main window's WM_LBUTTONDOWN: a click on a title box (part of the
// frame's window procedure). Answers what the window procedure answers.
LONG TitleClick(HWND hwnd, WORD wParam, LONG lParam);

// The key-state records of the list's keyboard handler.
extern BOOL fShiftKey;
extern BOOL fCtrlKey;

// Running a program item; launch/ provides it. fShift and fCtrl are the
// modifier states of the choice, wIndex the item's row.
using RunItemFn = void (*)(WORD wIndex, BOOL fShift, BOOL fCtrl);
void SetRunItem(RunItemFn fn);

// Frees the icon drawing context (end of program, tests).
void FreeIconCache();

// ---- Password prompt -------------------------------------------------------------

constexpr int PASSWORD_CHARS = 14;
extern char PasswordBuf[30];
extern WORD wPwCaret, wPwEnd;

// The hidden text's changes, as the box's selection (start, end) stands
// before the key: what EDITSUBCLASS applies.
void PwTypeChar(char ch, WORD wSelStart, WORD wSelEnd);
void PwBackspace(WORD wSelStart, WORD wSelEnd);
void PwDelete(WORD wSelStart, WORD wSelEnd);
void PwClear();

BOOL DLGPASSWORD(HWND hDlg, WORD message, WORD wParam, LONG lParam);
LONG EDITSUBCLASS(HWND hwnd, WORD message, WORD wParam, LONG lParam);
// Runs dialog 12 owned by hwndOwner: 1 matched, 0 cancelled.
int PasswordPrompt(HWND hwndOwner, LPCSTR szCaption, const BYTE* abScrambled);
// The store's prompt for a protected configuration file.
int ConfigPasswordPrompt(HWND hwndOwner, const BYTE abScrambled[16]);
// The check alone: typed text against a stored scrambled block.
BOOL PasswordMatches(LPCSTR szTyped, const BYTE* abScrambled);
