// The item list: the child window that paints the items of the open folder,
// scrolls, and acts on a chosen item (opening folders, the item's help
// screen, its password); and the password prompt. Shared by the shell and
// the editor. What a key, a click, a double click and Enter do, and how a
// row's state shows, is the program's: it installs an ItemListBehaviour at
// start-up. The help dialogs are in itemlist/helpdlg.h.
#pragma once

#include "frame/frame.h"
#include "platform/types.h"
#include "store/cfgfile.h"

// Private messages to the item list (WM_LAYOUTLIST comes from the frame).
constexpr WORD WM_SETLISTPOS = 0x0402;  // WM_USER + 2: index in wParam, type in lParam
constexpr WORD WM_DRAGSTEP = 0x0406;    // WM_USER + 6: one step of a drag, the point in lParam
constexpr WORD LISTPOS_CARET = 1;       // WM_SETLISTPOS types
constexpr WORD LISTPOS_ITEM = 2;

// ---- What the program makes of the list -------------------------------------------
// Null members do nothing: the message gets the default handling.

struct ItemListBehaviour {
    // Input. Each answers TRUE when it used the message. Keys and double
    // clicks come only while the main window is not iconic, button presses
    // only while the input gate is open as well.
    BOOL (*KeyDown)(HWND hwnd, WORD wKey) = nullptr;  // every key but Enter
    BOOL (*Enter)(HWND hwnd) = nullptr;
    BOOL (*ButtonDown)(HWND hwnd, WORD wKeys, POINT pt) = nullptr;
    BOOL (*DoubleClick)(HWND hwnd, WORD wKeys, POINT pt) = nullptr;
    // WM_SETLISTPOS.
    void (*SetPosition)(HWND hwnd, WORD wType, WORD wIndex) = nullptr;
    // Any other message (creation after the focus is taken, focus changes,
    // pointer movement, button release, drag steps): TRUE when handled, the
    // window procedure's answer in *plResult.
    BOOL (*Message)(HWND hwnd, WORD message, WORD wParam, LONG lParam, LONG* plResult) = nullptr;

    // Painting: before the rows, and after the first wRows rows were
    // painted (the state of rows: the chosen one, a caret, a range).
    void (*BeforePaint)(HWND hwnd) = nullptr;
    void (*PaintState)(HWND hwnd, HDC hdc, WORD wRows) = nullptr;

    // Choosing an item (SelectItem).
    BOOL fShowChoice = FALSE;     // the chosen row shows inverted until the choice ends
    BOOL fItemPasswords = FALSE;  // an item's password is asked before it opens or runs
    void (*RunProgram)(WORD wIndex, BOOL fShift, BOOL fCtrl) = nullptr;
    // After a folder opened: the list's own state for the new folder.
    void (*FolderShown)(HWND hwnd) = nullptr;
    // Back to the folder above, or to the top (Backspace, Escape).
    void (*GoUp)(BOOL fToTop) = nullptr;
};

// Installs the behaviour, the item list's resources and its part of the
// store's hooks (the password prompt of a protected file).
void ItemListStartup(HINSTANCE hInstance, const ItemListBehaviour& behaviour);
const ItemListBehaviour& ListBehaviour();
// Frees the icon drawing context (end of program, tests).
void ItemListShutdown();

// ---- The shell's handling, for the shell's table -----------------------------------------

// Scroll keys, Backspace and Escape (back up), and the selection keys.
BOOL ItemKeyDown(WORD wKey);
// The first item of the folder shown whose selection key the key types (a
// letter in either case, a digit of the main keys or the keypad), or -1.
int ItemForKey(WORD wKey);
BOOL ListKeyDown(HWND hwnd, WORD wKey);
// A click chooses the row it hits.
BOOL ChooseItemAt(HWND hwnd, WORD wKeys, POINT pt);
// The chosen row (fHilite) shows inverted.
void PaintChosenItem(HWND hwnd, HDC hdc, WORD wRows);

// ---- Rows and the chosen item ------------------------------------------------------

struct ItemRow {
    RECT rcHit;   // the whole row, for clicks
    RECT rcIcon;  // empty without icons
    RECT rcText;  // key, name and description
};
extern ItemRow aItemRows[MAX_ITEMS];
extern WORD wTopRow;
extern BOOL fHilite;
extern WORD wHiliteItem;

// While an item is chosen: the row paints inverted.
void HiliteItem(WORD wIndex);
// The choice ended: the row paints plain again (repainted at once when
// fUpdate, else at the next paint). Nothing when the program does not show
// its choices.
void UnhiliteItem(WORD wIndex, BOOL fUpdate);
// The row is painted again (invalidated, erasing; updated when fUpdate).
void RepaintItemRow(WORD wIndex, BOOL fUpdate);
BOOL ListShowsChoice();

// The item index under pt (client coordinates of the list), or -1.
int ItemAt(POINT pt);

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
// An icon's 64 bitmap bytes at (x, y), 32 x 16 pixels: 0 bits in the colour
// (its nearest; the inverse where that is the window colour, which would
// hide it), 1 bits in the window colour.
void DrawIconBits(HDC hdc, const BYTE* abBits, COLORREF rgbColour, int x, int y);
void PaintItems(HWND hwnd, HDC hdc);
void InvertItem(WORD wIndex, HDC hdc);
WORD ScrollItems(WORD wCode, int nPos);
constexpr BOOL BY_MOUSE = TRUE;
constexpr BOOL BY_KEYBOARD = FALSE;
void SelectItem(WORD wIndex, BOOL fByMouse);
// Waits for the end of the gesture that chose something (the button's
// release, or the key's, repeats swallowed), consuming what it waits for.
// FALSE when the program is ending.
BOOL WaitForGestureEnd(HWND hwnd, BOOL fByMouse);
void ZoomRect(HWND hwnd, const RECT* lprcFrom, const RECT* lprcTo);
// The list's layout on WM_LAYOUTLIST.
void LayoutList(HWND hwnd);
// Where the layout puts the list's top, and how many rows fit below it.
int ListTopFor(int clientTop, int cyTitleFont, WORD wLevels, WORD wGap, BOOL fClock);
// The items of the folder shown, at most MAX_ITEMS (the rows the list has).
WORD CurrentItemCount();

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
