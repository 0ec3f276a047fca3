// The standard control classes: "button", "static", "edit", "listbox" and
// "scrollbar". Each is an ordinary window class with its own window procedure,
// so programs may subclass a control (GWL_WNDPROC and CallWindowProc).
// Notifications reach the parent as WM_COMMAND: wParam the control's id,
// lParam MAKELONG(control's hwnd, notification code).
#pragma once

#include "platform/types.h"
#include "platform/user/message.h"

// WM_CTLCOLOR: wParam the control's DC, lParam MAKELONG(control, CTLCOLOR_ type);
// the parent answers a brush (0: the default colours).
constexpr WORD CTLCOLOR_MSGBOX = 0;
constexpr WORD CTLCOLOR_EDIT = 1;
constexpr WORD CTLCOLOR_LISTBOX = 2;
constexpr WORD CTLCOLOR_BTN = 3;
constexpr WORD CTLCOLOR_DLG = 4;
constexpr WORD CTLCOLOR_SCROLLBAR = 5;
constexpr WORD CTLCOLOR_STATIC = 6;

// ---- Button ------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x00L;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01L;
constexpr DWORD BS_CHECKBOX = 0x02L;
constexpr DWORD BS_AUTOCHECKBOX = 0x03L;
constexpr DWORD BS_RADIOBUTTON = 0x04L;
constexpr DWORD BS_3STATE = 0x05L;
constexpr DWORD BS_AUTO3STATE = 0x06L;
constexpr DWORD BS_GROUPBOX = 0x07L;
constexpr DWORD BS_USERBUTTON = 0x08L;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09L;
constexpr DWORD BS_PUSHBOX = 0x0AL;
constexpr DWORD BS_OWNERDRAW = 0x0BL;
constexpr DWORD BS_TYPEMASK = 0x0FL;
constexpr DWORD BS_LEFTTEXT = 0x20L;

constexpr WORD BM_GETCHECK = WM_USER + 0;
constexpr WORD BM_SETCHECK = WM_USER + 1;
constexpr WORD BM_GETSTATE = WM_USER + 2;  // check state | 0x4 highlighted | 0x8 focused
constexpr WORD BM_SETSTATE = WM_USER + 3;  // wParam: highlight on or off
constexpr WORD BM_SETSTYLE = WM_USER + 4;  // wParam: style; lParam: redraw

constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_PAINT = 1;
constexpr WORD BN_HILITE = 2;
constexpr WORD BN_UNHILITE = 3;
constexpr WORD BN_DISABLE = 4;
constexpr WORD BN_DOUBLECLICKED = 5;

// ---- Static ------------------------------------------------------------------
constexpr DWORD SS_LEFT = 0x00L;
constexpr DWORD SS_CENTER = 0x01L;
constexpr DWORD SS_RIGHT = 0x02L;
constexpr DWORD SS_ICON = 0x03L;
constexpr DWORD SS_BLACKRECT = 0x04L;
constexpr DWORD SS_GRAYRECT = 0x05L;
constexpr DWORD SS_WHITERECT = 0x06L;
constexpr DWORD SS_BLACKFRAME = 0x07L;
constexpr DWORD SS_GRAYFRAME = 0x08L;
constexpr DWORD SS_WHITEFRAME = 0x09L;
constexpr DWORD SS_USERITEM = 0x0AL;
constexpr DWORD SS_SIMPLE = 0x0BL;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0CL;
constexpr DWORD SS_TYPEMASK = 0x0FL;
constexpr DWORD SS_NOPREFIX = 0x80L;  // "&" is shown as it is

// ---- Edit --------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0000L;
constexpr DWORD ES_CENTER = 0x0001L;
constexpr DWORD ES_RIGHT = 0x0002L;
constexpr DWORD ES_MULTILINE = 0x0004L;
constexpr DWORD ES_UPPERCASE = 0x0008L;
constexpr DWORD ES_LOWERCASE = 0x0010L;
constexpr DWORD ES_PASSWORD = 0x0020L;  // shows one mask character per character
constexpr DWORD ES_AUTOVSCROLL = 0x0040L;
constexpr DWORD ES_AUTOHSCROLL = 0x0080L;
constexpr DWORD ES_NOHIDESEL = 0x0100L;
constexpr DWORD ES_OEMCONVERT = 0x0400L;

constexpr WORD EM_GETSEL = WM_USER + 0;       // answers MAKELONG(start, end)
constexpr WORD EM_SETSEL = WM_USER + 1;       // lParam MAKELONG(start, end); end -1 (0xFFFF): to the end
constexpr WORD EM_GETRECT = WM_USER + 2;
constexpr WORD EM_SETRECT = WM_USER + 3;
constexpr WORD EM_SETRECTNP = WM_USER + 4;
constexpr WORD EM_SCROLL = WM_USER + 5;       // wParam: SB_ code, vertical
constexpr WORD EM_LINESCROLL = WM_USER + 6;   // lParam MAKELONG(lines down, chars right)
constexpr WORD EM_GETMODIFY = WM_USER + 8;
constexpr WORD EM_SETMODIFY = WM_USER + 9;
constexpr WORD EM_GETLINECOUNT = WM_USER + 10;
constexpr WORD EM_LINEINDEX = WM_USER + 11;   // wParam line (-1: the caret's); answers its first char
constexpr WORD EM_SETHANDLE = WM_USER + 12;
constexpr WORD EM_GETHANDLE = WM_USER + 13;
constexpr WORD EM_GETTHUMB = WM_USER + 14;
constexpr WORD EM_LINELENGTH = WM_USER + 17;  // wParam a char index (-1: the selection's lines)
constexpr WORD EM_REPLACESEL = WM_USER + 18;  // lParam FarPtr(text)
constexpr WORD EM_SETFONT = WM_USER + 19;
constexpr WORD EM_GETLINE = WM_USER + 20;     // wParam line; lParam FarPtr(buffer whose first WORD is its size)
constexpr WORD EM_LIMITTEXT = WM_USER + 21;   // wParam max chars, 0: no limit beyond the control's own
constexpr WORD EM_CANUNDO = WM_USER + 22;
constexpr WORD EM_UNDO = WM_USER + 23;
constexpr WORD EM_FMTLINES = WM_USER + 24;    // wParam TRUE: soft breaks become CR CR LF in the text
constexpr WORD EM_LINEFROMCHAR = WM_USER + 25;
constexpr WORD EM_SETWORDBREAK = WM_USER + 26;
constexpr WORD EM_SETTABSTOPS = WM_USER + 27;
constexpr WORD EM_SETPASSWORDCHAR = WM_USER + 28;  // wParam the mask character, 0: none

constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;
constexpr WORD EN_HSCROLL = 0x0601;
constexpr WORD EN_VSCROLL = 0x0602;

// The most text an edit control takes when no EM_LIMITTEXT was given.
constexpr int EDIT_DEFAULT_LIMIT = 30000;

// ---- List box ----------------------------------------------------------------
constexpr DWORD LBS_NOTIFY = 0x0001L;
constexpr DWORD LBS_SORT = 0x0002L;
constexpr DWORD LBS_NOREDRAW = 0x0004L;
constexpr DWORD LBS_MULTIPLESEL = 0x0008L;
constexpr DWORD LBS_HASSTRINGS = 0x0040L;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100L;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400L;
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | 0x00200000L | 0x00800000L;  // | WS_VSCROLL | WS_BORDER

constexpr WORD LB_ADDSTRING = WM_USER + 1;     // lParam FarPtr(text); answers the index
constexpr WORD LB_INSERTSTRING = WM_USER + 2;  // wParam index (-1: at the end)
constexpr WORD LB_DELETESTRING = WM_USER + 3;  // answers the count left
constexpr WORD LB_RESETCONTENT = WM_USER + 5;
constexpr WORD LB_SETSEL = WM_USER + 6;        // multiple selection: wParam on/off, lParam index (-1 all)
constexpr WORD LB_SETCURSEL = WM_USER + 7;     // wParam index (-1: none)
constexpr WORD LB_GETSEL = WM_USER + 8;
constexpr WORD LB_GETCURSEL = WM_USER + 9;     // LB_ERR: none
constexpr WORD LB_GETTEXT = WM_USER + 10;      // wParam index, lParam FarPtr(buffer)
constexpr WORD LB_GETTEXTLEN = WM_USER + 11;
constexpr WORD LB_GETCOUNT = WM_USER + 12;
constexpr WORD LB_SELECTSTRING = WM_USER + 13; // wParam start (-1: from the top), lParam prefix
constexpr WORD LB_DIR = WM_USER + 14;          // wParam DDL_ attributes, lParam FarPtr(pattern)
constexpr WORD LB_GETTOPINDEX = WM_USER + 15;
constexpr WORD LB_FINDSTRING = WM_USER + 16;   // wParam start (-1: from the top), lParam prefix
constexpr WORD LB_GETSELCOUNT = WM_USER + 17;
constexpr WORD LB_SETTOPINDEX = WM_USER + 24;

constexpr LONG LB_OKAY = 0;
constexpr LONG LB_ERR = -1;
constexpr LONG LB_ERRSPACE = -2;

constexpr WORD LBN_ERRSPACE = static_cast<WORD>(-2);
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SELCANCEL = 3;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// ---- Scroll bar --------------------------------------------------------------
// A scroll bar control sends WM_HSCROLL / WM_VSCROLL to its parent with
// wParam the SB_ code and lParam MAKELONG(position for the thumb codes,
// control's hwnd). Its range and position are set and read with
// SetScrollRange / SetScrollPos / GetScrollPos and SB_CTL.
constexpr DWORD SBS_HORZ = 0x0000L;
constexpr DWORD SBS_VERT = 0x0001L;
constexpr DWORD SBS_TOPALIGN = 0x0002L;
constexpr DWORD SBS_LEFTALIGN = 0x0002L;
constexpr DWORD SBS_BOTTOMALIGN = 0x0004L;
constexpr DWORD SBS_RIGHTALIGN = 0x0004L;
constexpr DWORD SBS_SIZEBOX = 0x0008L;

