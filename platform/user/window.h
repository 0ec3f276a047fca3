// Window classes and windows: creation, destruction, geometry, state, text,
// window and class words, focus, activation, capture, enumeration, and the
// system metrics and colours.
#pragma once

#include "platform/types.h"
#include "platform/user/message.h"

// ---- Window styles -------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The overlapped style is zero, so no mask can find it. A window is overlapped when neither
// WS_POPUP nor WS_CHILD is set.
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits make a caption. Test it with (style & WS_CAPTION) == WS_CAPTION, because a window with
// WS_BORDER alone already gives a non-zero result from the mask.
constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The bit means a box on a
// framed top-level window and dialog navigation on a child control, so look at WS_CHILD before
// reading it.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Adds up to 0x00CF0000. The visible bit is not in it, so a window created with this alone stays
// hidden until it is shown.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW;
// Holds only the WS_BORDER half of WS_CAPTION. A pop-up that is to show its system menu must add
// WS_CAPTION as well.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
// The dialog style bit that asks for a dialog frame on a pop-up.
constexpr DWORD DS_MODALFRAME_BIT = 0x00000080;

// ---- Class styles --------------------------------------------------------------
constexpr WORD CS_VREDRAW = 0x0001;
constexpr WORD CS_HREDRAW = 0x0002;
constexpr WORD CS_KEYCVTWINDOW = 0x0004;
constexpr WORD CS_DBLCLKS = 0x0008;
constexpr WORD CS_OWNDC = 0x0020;
constexpr WORD CS_CLASSDC = 0x0040;
constexpr WORD CS_PARENTDC = 0x0080;
constexpr WORD CS_NOKEYCVT = 0x0100;
constexpr WORD CS_NOCLOSE = 0x0200;
constexpr WORD CS_SAVEBITS = 0x0800;
constexpr WORD CS_BYTEALIGNCLIENT = 0x1000;
constexpr WORD CS_BYTEALIGNWINDOW = 0x2000;
constexpr WORD CS_GLOBALCLASS = 0x4000;

// ---- ShowWindow ------------------------------------------------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
// Some SW_ values have two names: 1 is also SW_SHOWNORMAL, and 3 is both SW_SHOWMAXIMIZED and
// SW_MAXIMIZE. A switch can carry only one label of such a pair, or it will not compile.
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
// Unlike SW_SHOWMINIMIZED, which leaves the icon active, this passes activation to another window
// if the minimised one had it and there is one to take it.
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
// Differs from SW_SHOWNORMAL for an icon that was zoomed before: this brings it back zoomed, while
// SW_SHOWNORMAL gives it its normal rectangle.
constexpr int SW_RESTORE = 9;
// These five names have the same values as SW_HIDE to SW_SHOWNOACTIVATE, so ShowWindow takes them
// without cases of their own.
constexpr int HIDE_WINDOW = 0;
constexpr int SHOW_OPENWINDOW = 1;
constexpr int SHOW_ICONWINDOW = 2;
constexpr int SHOW_FULLSCREEN = 3;
constexpr int SHOW_OPENNOACTIVATE = 4;

// ---- SetWindowPos ----------------------------------------------------------------
constexpr WORD SWP_NOSIZE = 0x0001;
// The SWP_NO bits switch parts of the call off. With flags of 0, SetWindowPos moves, sizes and
// restacks, and it activates a visible top-level window too.
constexpr WORD SWP_NOMOVE = 0x0002;
constexpr WORD SWP_NOZORDER = 0x0004;
constexpr WORD SWP_NOREDRAW = 0x0008;
constexpr WORD SWP_NOACTIVATE = 0x0010;
constexpr WORD SWP_DRAWFRAME = 0x0020;
constexpr WORD SWP_SHOWWINDOW = 0x0040;
constexpr WORD SWP_HIDEWINDOW = 0x0080;
constexpr WORD SWP_NOCOPYBITS = 0x0100;
constexpr WORD SWP_NOREPOSITION = 0x0200;
// Both values are compared before any handle is looked up. A zero insert-after handle therefore
// means the top, and a window whose handle was 1 could not be named as the one to go below.
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;

// ---- GetWindow -------------------------------------------------------------------
constexpr WORD GW_HWNDFIRST = 0;
constexpr WORD GW_HWNDLAST = 1;
constexpr WORD GW_HWNDNEXT = 2;
constexpr WORD GW_HWNDPREV = 3;
constexpr WORD GW_OWNER = 4;
constexpr WORD GW_CHILD = 5;

// ---- Window and class words ------------------------------------------------------
constexpr int GWL_WNDPROC = -4;
// Negative indices reach the window manager's own fields, while indices from 0 up address the
// extra bytes asked for in cbWndExtra. GWW_ names go with the Word calls and GWL_ names with the
// Long calls.
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
// Class indices reuse the numbers of window indices: -8 is GCL_MENUNAME here but GWW_HWNDPARENT
// above, and -12, -16 and -20 clash likewise. The compiler cannot catch a mix-up, so keep GCW_ and
// GCL_ names to the class calls.
constexpr int GCL_MENUNAME = -8;
constexpr int GCW_HBRBACKGROUND = -10;
constexpr int GCW_HCURSOR = -12;
constexpr int GCW_HICON = -14;
constexpr int GCW_HMODULE = -16;
constexpr int GCW_CBWNDEXTRA = -18;
constexpr int GCW_CBCLSEXTRA = -20;
constexpr int GCL_WNDPROC = -24;
constexpr int GCW_STYLE = -26;

// CreateWindow's "place it where you like".
constexpr int CW_USEDEFAULT = -32768;  // (int)0x8000 on a 16-bit int

// ---- System colours (Windows 2 default values) ----------------------------------
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
// One more than the highest index, 19, so it can size a table with one entry per colour. Raise it
// when a colour is added.
constexpr int COLOR_COUNT = 20;

// ---- System metrics ------------------------------------------------------------
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYKANJIWINDOW = 18;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
// Indices 24 to 27 have no name here, so a loop from 0 to SM_CMETRICS passes through numbers
// without a meaning in this header.
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
// A zoomed window reaches this far beyond the screen on each side, so a change here also changes
// the zoomed rectangle.
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CMETRICS = 36;

// ---- Records -------------------------------------------------------------------
struct WNDCLASS {
    WORD style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Extra bytes for each window of the class, whereas cbClsExtra is one block shared by the
    // whole class.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // The added 1 keeps COLOR_SCROLLBAR, which is 0, apart from having no brush. COLOR_WINDOW is
    // 5, so it is written here as 6.
    HBRUSH hbrBackground;  // a brush, or COLOR_x + 1
    LPCSTR lpszMenuName;   // name or MAKEINTRESOURCE
    LPCSTR lpszClassName;
};
using LPWNDCLASS = WNDCLASS*;

// lParam of WM_CREATE and WM_NCCREATE (through FarPtr).
struct CREATESTRUCT {
    // The lpParam given to CreateWindow, which is how a creator hands its own data to the new
    // window's procedure.
    LPSTR lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, the reverse of CreateWindow's arguments. Fill the
    // record by field name, since a swapped pair would compile without complaint.
    int cy;
    int cx;
    int y;
    int x;
    // Signed, although styles are DWORDs: WS_POPUP is the top bit and makes the value negative.
    // Test it with masks and not by comparing sizes.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// ---- Classes -------------------------------------------------------------------
BOOL RegisterClass(const WNDCLASS* lpWndClass);
BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASS lpWndClass);
int GetClassName(HWND hwnd, LPSTR lpClassName, int nMaxCount);
WORD GetClassWord(HWND hwnd, int nIndex);
// Changes the class itself, so the effect reaches the other windows of that class and not just
// hwnd.
WORD SetClassWord(HWND hwnd, int nIndex, WORD wNewWord);
LONG GetClassLong(HWND hwnd, int nIndex);
LONG SetClassLong(HWND hwnd, int nIndex, LONG lNewLong);

// ---- Windows -------------------------------------------------------------------
// hMenu is the menu of a top-level window or the id of a child window.
HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance,
                  LPVOID lpParam);
BOOL DestroyWindow(HWND hwnd);
LONG DefWindowProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam);
// Used in subclassing to pass a message on to the procedure that was replaced through GWL_WNDPROC.
LONG CallWindowProc(WNDPROC lpPrevWndFunc, HWND hwnd, WORD msg, WORD wParam, LONG lParam);

BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND hwndParent, HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL bEnable);
// Returns whether the window was visible before the call, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int nCmdShow);
void MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
void SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, WORD wFlags);
// A top-level window is activated by this; a child is only moved to the front of its siblings.
void BringWindowToTop(HWND hwnd);
void CloseWindow(HWND hwnd);  // minimises, as in Windows 1 and 2
BOOL OpenIcon(HWND hwnd);

// The left and top come back as 0, so right and bottom are the width and height. An unknown handle
// gives a zeroed rectangle.
void GetClientRect(HWND hwnd, LPRECT lpRect);
void GetWindowRect(HWND hwnd, LPRECT lpRect);
void ClientToScreen(HWND hwnd, LPPOINT lpPoint);
void ScreenToClient(HWND hwnd, LPPOINT lpPoint);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND hwndParent, POINT pt);

void SetWindowText(HWND hwnd, LPCSTR lpString);
int GetWindowText(HWND hwnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hwnd);

WORD GetWindowWord(HWND hwnd, int nIndex);
WORD SetWindowWord(HWND hwnd, int nIndex, WORD wNewWord);
LONG GetWindowLong(HWND hwnd, int nIndex);
LONG SetWindowLong(HWND hwnd, int nIndex, LONG lNewLong);

HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwndChild, HWND hwndNewParent);
HWND GetWindow(HWND hwnd, WORD wCmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, WORD wFlag);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hwnd);
HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LONG lParam);
BOOL EnumChildWindows(HWND hwndParent, WNDENUMPROC lpEnumFunc, LONG lParam);
HANDLE GetWindowTask(HWND hwnd);

// Gives 0 for a child window, whose hMenu at creation was an id and not a menu.
HMENU GetMenu(HWND hwnd);
// Fails for child windows and for those of other programs. The earlier menu handle is simply
// replaced, not destroyed, so a caller that still needs it must fetch it with GetMenu first.
BOOL SetMenu(HWND hwnd, HMENU hMenu);
// Works out the client area again before it paints, because changed items can alter the bar's
// height. If the client area's top moves, the window gets WM_SIZE before its frame is drawn.
void DrawMenuBar(HWND hwnd);

// ---- Focus, activation, capture ----------------------------------------------
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
HWND SetSysModalWindow(HWND hwnd);
HWND GetSysModalWindow();

// ---- System metrics and colours ----------------------------------------------
int GetSystemMetrics(int nIndex);
COLORREF GetSysColor(int nIndex);
// The two arrays run side by side: entry i of the first names the colour that takes entry i of the
// second. Both need nChanges entries.
void SetSysColors(int nChanges, const int* lpSysColor, const COLORREF* lpColorValues);
BOOL SwapMouseButton(BOOL bSwap);
WORD GetDoubleClickTime();
void SetDoubleClickTime(WORD wCount);

// Asks every window whether the session may end, then tells them.
BOOL ExitWindows(DWORD dwReserved, WORD wReturnCode);

namespace qel {
// A window of ours, or of another program on this platform (which takes
// WM_COMMAND, WM_SYSCOMMAND, WM_CLOSE, WM_QUERYENDSESSION and WM_ENDSESSION
// from us); false for other programs' windows, which take no messages.
bool TakesMessages(HWND hwnd);
}  // namespace qel
