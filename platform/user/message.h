// Messages and the constants that travel with them, and the message queue:
// posting, sending, retrieving, translating and dispatching, timers, key state.
#pragma once

#include <cstdint>

#include "platform/types.h"

// ---- Window messages -------------------------------------------------------
constexpr WORD WM_NULL = 0x0000;
constexpr WORD WM_CREATE = 0x0001;
constexpr WORD WM_DESTROY = 0x0002;
constexpr WORD WM_MOVE = 0x0003;
constexpr WORD WM_SIZE = 0x0005;
constexpr WORD WM_ACTIVATE = 0x0006;
constexpr WORD WM_SETFOCUS = 0x0007;
constexpr WORD WM_KILLFOCUS = 0x0008;
constexpr WORD WM_ENABLE = 0x000A;
constexpr WORD WM_SETREDRAW = 0x000B;
constexpr WORD WM_SETTEXT = 0x000C;
constexpr WORD WM_GETTEXT = 0x000D;
constexpr WORD WM_GETTEXTLENGTH = 0x000E;
// Paint messages are not stored in the queue. One is made when nothing posted, no quit and no
// input matches the filter and a window still needs painting. Taking it does not mark the window
// as painted, so it comes back until the update area is cleared.
constexpr WORD WM_PAINT = 0x000F;
constexpr WORD WM_CLOSE = 0x0010;
constexpr WORD WM_QUERYENDSESSION = 0x0011;
// PostQuitMessage sets a flag, and the queue makes this message from it after matching posted
// messages and before input. The window filter is not applied to it, but the message range is: a
// wait for 0x0100 to 0x0108 leaves the quit pending.
constexpr WORD WM_QUIT = 0x0012;
constexpr WORD WM_QUERYOPEN = 0x0013;
constexpr WORD WM_ERASEBKGND = 0x0014;
constexpr WORD WM_SYSCOLORCHANGE = 0x0015;
constexpr WORD WM_ENDSESSION = 0x0016;
constexpr WORD WM_SHOWWINDOW = 0x0018;
constexpr WORD WM_CTLCOLOR = 0x0019;
constexpr WORD WM_WININICHANGE = 0x001A;
constexpr WORD WM_DEVMODECHANGE = 0x001B;
constexpr WORD WM_ACTIVATEAPP = 0x001C;
constexpr WORD WM_FONTCHANGE = 0x001D;
constexpr WORD WM_TIMECHANGE = 0x001E;
constexpr WORD WM_CANCELMODE = 0x001F;
constexpr WORD WM_SETCURSOR = 0x0020;
constexpr WORD WM_MOUSEACTIVATE = 0x0021;
constexpr WORD WM_CHILDACTIVATE = 0x0022;
constexpr WORD WM_GETMINMAXINFO = 0x0024;
constexpr WORD WM_PAINTICON = 0x0026;
constexpr WORD WM_ICONERASEBKGND = 0x0027;
constexpr WORD WM_NEXTDLGCTL = 0x0028;
constexpr WORD WM_DRAWITEM = 0x002B;
constexpr WORD WM_MEASUREITEM = 0x002C;
constexpr WORD WM_DELETEITEM = 0x002D;
constexpr WORD WM_VKEYTOITEM = 0x002E;
constexpr WORD WM_CHARTOITEM = 0x002F;
constexpr WORD WM_SETFONT = 0x0030;
constexpr WORD WM_GETFONT = 0x0031;
constexpr WORD WM_QUERYDRAGICON = 0x0037;
constexpr WORD WM_NCCREATE = 0x0081;
constexpr WORD WM_NCDESTROY = 0x0082;
constexpr WORD WM_NCCALCSIZE = 0x0083;
constexpr WORD WM_NCHITTEST = 0x0084;
constexpr WORD WM_NCPAINT = 0x0085;
constexpr WORD WM_NCACTIVATE = 0x0086;
constexpr WORD WM_GETDLGCODE = 0x0087;
// From here to WM_NCMBUTTONDBLCLK is the second mouse block. A filtered wait handles a display
// mouse event at once if its range meets this block or WM_MOUSEFIRST to WM_MOUSELAST. A wait for
// WM_TIMER alone meets neither, so the event is kept for a later unfiltered call.
constexpr WORD WM_NCMOUSEMOVE = 0x00A0;
constexpr WORD WM_NCLBUTTONDOWN = 0x00A1;
constexpr WORD WM_NCLBUTTONUP = 0x00A2;
constexpr WORD WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr WORD WM_NCRBUTTONDOWN = 0x00A4;
constexpr WORD WM_NCRBUTTONUP = 0x00A5;
constexpr WORD WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr WORD WM_NCMBUTTONDOWN = 0x00A7;
constexpr WORD WM_NCMBUTTONUP = 0x00A8;
constexpr WORD WM_NCMBUTTONDBLCLK = 0x00A9;
// A bound for filters, not a message of its own; it equals WM_KEYDOWN, so the two cannot both be
// case labels in one switch.
constexpr WORD WM_KEYFIRST = 0x0100;
constexpr WORD WM_KEYDOWN = 0x0100;
constexpr WORD WM_KEYUP = 0x0101;
constexpr WORD WM_CHAR = 0x0102;
constexpr WORD WM_DEADCHAR = 0x0103;
constexpr WORD WM_SYSKEYDOWN = 0x0104;
constexpr WORD WM_SYSKEYUP = 0x0105;
constexpr WORD WM_SYSCHAR = 0x0106;
constexpr WORD WM_SYSDEADCHAR = 0x0107;
constexpr WORD WM_KEYLAST = 0x0108;
constexpr WORD WM_INITDIALOG = 0x0110;
constexpr WORD WM_COMMAND = 0x0111;
constexpr WORD WM_SYSCOMMAND = 0x0112;
// Made on demand like WM_PAINT, and after it, from the timer that is longest overdue. wParam holds
// the timer id and lParam its procedure, or 0 if it has none.
constexpr WORD WM_TIMER = 0x0113;
constexpr WORD WM_HSCROLL = 0x0114;
constexpr WORD WM_VSCROLL = 0x0115;
constexpr WORD WM_INITMENU = 0x0116;
constexpr WORD WM_INITMENUPOPUP = 0x0117;
constexpr WORD WM_MENUSELECT = 0x011F;
constexpr WORD WM_MENUCHAR = 0x0120;
constexpr WORD WM_ENTERIDLE = 0x0121;
constexpr WORD WM_MOUSEFIRST = 0x0200;
constexpr WORD WM_MOUSEMOVE = 0x0200;
constexpr WORD WM_LBUTTONDOWN = 0x0201;
constexpr WORD WM_LBUTTONUP = 0x0202;
constexpr WORD WM_LBUTTONDBLCLK = 0x0203;
constexpr WORD WM_RBUTTONDOWN = 0x0204;
constexpr WORD WM_RBUTTONUP = 0x0205;
constexpr WORD WM_RBUTTONDBLCLK = 0x0206;
constexpr WORD WM_MBUTTONDOWN = 0x0207;
constexpr WORD WM_MBUTTONUP = 0x0208;
constexpr WORD WM_MBUTTONDBLCLK = 0x0209;
constexpr WORD WM_MOUSELAST = 0x0209;
constexpr WORD WM_PARENTNOTIFY = 0x0210;
constexpr WORD WM_CUT = 0x0300;
constexpr WORD WM_COPY = 0x0301;
constexpr WORD WM_PASTE = 0x0302;
constexpr WORD WM_CLEAR = 0x0303;
constexpr WORD WM_UNDO = 0x0304;
// Values from here up are for a program's own messages; the system's messages above all stay below
// it.
constexpr WORD WM_USER = 0x0400;

// Key and button flags of mouse messages (wParam).
constexpr WORD MK_LBUTTON = 0x0001;
// These are bits that combine: the left button held with Shift gives 0x0001 | 0x0004 = 0x0005, so
// test with & and not with ==.
constexpr WORD MK_RBUTTON = 0x0002;
constexpr WORD MK_SHIFT = 0x0004;
constexpr WORD MK_CONTROL = 0x0008;
constexpr WORD MK_MBUTTON = 0x0010;

// WM_ACTIVATE wParam.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE answers.
constexpr LONG MA_ACTIVATE = 1;
constexpr LONG MA_ACTIVATEANDEAT = 2;
constexpr LONG MA_NOACTIVATE = 3;

// WM_SIZE wParam.
constexpr WORD SIZENORMAL = 0;
constexpr WORD SIZEICONIC = 1;
constexpr WORD SIZEFULLSCREEN = 2;
constexpr WORD SIZEZOOMSHOW = 3;
constexpr WORD SIZEZOOMHIDE = 4;

// WM_SYSCOMMAND wParam.
constexpr WORD SC_SIZE = 0xF000;
// The SC_ values leave the low four bits clear. Mask wParam with 0xFFF0 before comparing, as those
// bits may be in use: 0xF012 & 0xFFF0 gives SC_MOVE.
constexpr WORD SC_MOVE = 0xF010;
constexpr WORD SC_MINIMIZE = 0xF020;
constexpr WORD SC_MAXIMIZE = 0xF030;
constexpr WORD SC_NEXTWINDOW = 0xF040;
constexpr WORD SC_PREVWINDOW = 0xF050;
constexpr WORD SC_CLOSE = 0xF060;
constexpr WORD SC_VSCROLL = 0xF070;
constexpr WORD SC_HSCROLL = 0xF080;
constexpr WORD SC_MOUSEMENU = 0xF090;
constexpr WORD SC_KEYMENU = 0xF100;
constexpr WORD SC_ARRANGE = 0xF110;
constexpr WORD SC_RESTORE = 0xF120;
constexpr WORD SC_TASKLIST = 0xF130;
constexpr WORD SC_ICON = SC_MINIMIZE;
constexpr WORD SC_ZOOM = SC_MAXIMIZE;

// WM_NCHITTEST answers.
constexpr int HTERROR = -2;
// Negative, so keep hit-test answers signed: stored in a WORD this becomes 0xFFFF and no longer
// equals the constant.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTGROWBOX = 4;
constexpr int HTSIZE = 4;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTREDUCE = 8;
constexpr int HTMINBUTTON = 8;
constexpr int HTZOOM = 9;
constexpr int HTMAXBUTTON = 9;
// The eight sizing edges and corners run without a gap from 10 to 17, so a range test finds them;
// HTBORDER, at 18, lies outside.
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;

// WM_VSCROLL / WM_HSCROLL codes and scroll bar kinds.
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_ENDSCROLL = 8;
// The bar kinds are numbered apart from the scroll codes and overlap them: SB_HORZ and SB_LINEUP
// are both 0. They are not bits either, since SB_HORZ | SB_VERT is 1 and not SB_BOTH.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

// PeekMessage flags.
constexpr WORD PM_NOREMOVE = 0x0000;
// PeekMessage tests this bit alone, so 0x0003 removes the message just as 0x0001 does.
constexpr WORD PM_REMOVE = 0x0001;
constexpr WORD PM_NOYIELD = 0x0002;

// ---- Virtual keys ------------------------------------------------------------
constexpr WORD VK_LBUTTON = 0x01;
constexpr WORD VK_RBUTTON = 0x02;
constexpr WORD VK_CANCEL = 0x03;
constexpr WORD VK_MBUTTON = 0x04;
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_CLEAR = 0x0C;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_SELECT = 0x29;
constexpr WORD VK_PRINT = 0x2A;
constexpr WORD VK_EXECUTE = 0x2B;
constexpr WORD VK_SNAPSHOT = 0x2C;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr WORD VK_NUMPAD0 = 0x60;
// The digits are consecutive, so digit n is VK_NUMPAD0 + n. These codes overlap lower-case ASCII
// (0x61 is also 'a'), so a key code and a character must not be compared; an accelerator tells
// them apart by FVIRTKEY.
constexpr WORD VK_NUMPAD1 = 0x61;
constexpr WORD VK_NUMPAD2 = 0x62;
constexpr WORD VK_NUMPAD3 = 0x63;
constexpr WORD VK_NUMPAD4 = 0x64;
constexpr WORD VK_NUMPAD5 = 0x65;
constexpr WORD VK_NUMPAD6 = 0x66;
constexpr WORD VK_NUMPAD7 = 0x67;
constexpr WORD VK_NUMPAD8 = 0x68;
constexpr WORD VK_NUMPAD9 = 0x69;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SEPARATOR = 0x6C;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F2 = 0x71;
constexpr WORD VK_F3 = 0x72;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F5 = 0x74;
constexpr WORD VK_F6 = 0x75;
constexpr WORD VK_F7 = 0x76;
constexpr WORD VK_F8 = 0x77;
constexpr WORD VK_F9 = 0x78;
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_F11 = 0x7A;
constexpr WORD VK_F12 = 0x7B;
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_SCROLL = 0x91;

// ---- The queue ---------------------------------------------------------------
// GetMessage answers FALSE for WM_QUIT. Filters: hwnd 0 takes every window of
// the program; wMsgFilterMin = wMsgFilterMax = 0 takes every message.
BOOL GetMessage(LPMSG lpMsg, HWND hwnd, WORD wMsgFilterMin, WORD wMsgFilterMax);
// Does not wait for a message: it looks, presents drawing, reads at most 256 display events, and
// answers FALSE if nothing matches. Unlike GetMessage it answers TRUE for WM_QUIT, so the caller
// must check for that message itself.
BOOL PeekMessage(LPMSG lpMsg, HWND hwnd, WORD wMsgFilterMin, WORD wMsgFilterMax, WORD wRemoveMsg);
// Returns once some message is available and leaves it to be taken by the next GetMessage or
// PeekMessage.
void WaitMessage();
BOOL TranslateMessage(const MSG* lpMsg);
// A WM_TIMER with a nonzero lParam goes straight to that procedure, with the current time, and the
// window procedure does not see it. Other messages without a window are dropped with result 0, so
// the loop must act on them first.
LONG DispatchMessage(const MSG* lpMsg);
// Queues and returns without running a window procedure, so anything lParam refers to must outlive
// the call. The window 0xFFFF queues one copy for each top-level window; an unknown window gives
// FALSE.
BOOL PostMessage(HWND hwnd, WORD msg, WORD wParam, LONG lParam);
// Ignores hTask and posts with window 0, so the program's own loop has to pick the message up
// before dispatching.
BOOL PostAppMessage(HANDLE hTask, WORD msg, WORD wParam, LONG lParam);
// Bypasses the queue, so a sent message overtakes posted ones. A broadcast to 0xFFFF walks a copy
// of the top-level list, because the procedures it calls may change that list, and returns 0.
LONG SendMessage(HWND hwnd, WORD msg, WORD wParam, LONG lParam);
// A second call before WM_QUIT is taken replaces the exit code. The code travels in a 16-bit
// wParam, so -1 arrives as 0xFFFF.
void PostQuitMessage(int nExitCode);
BOOL InSendMessage();
// Each half is a 16-bit value cut from a signed coordinate: x = -5 is stored as 0xFFFB, so read it
// back as a signed short. A peek without removal updates this point too.
DWORD GetMessagePos();   // screen point of the last message taken (x low, y high)
LONG GetMessageTime();   // its time stamp

// Key state as of the last message taken: high bit down, low bit toggled.
int GetKeyState(int vk);
// Key state now; high bit down.
int GetAsyncKeyState(int vk);

// Timers. hwnd 0 with a procedure makes a timer of its own id.
WORD SetTimer(HWND hwnd, int nIDEvent, WORD wElapse, TIMERPROC lpTimerFunc);
// Both window and id must match. A timer made with window 0 is ended with window 0 and the id
// SetTimer returned.
BOOL KillTimer(HWND hwnd, int nIDEvent);

void MessageBeep(WORD wType);
