// Resources of the menu editor: its menu "tessmar" and accelerator table
// "MyAcc", the strings only it uses (450, 479, 487-492, 501-503, 508;
// 451-453 and 472 are the store's), its dialogs (16-20, 22, 23) and the
// cursor "tmcursor" of the item list's gaps. RegisterEditorResources
// registers them.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/template.h"
#include "platform/user/menu/template.h"
#include "resources/frame/frame_resources.h"

// Menu commands.
constexpr WORD IDM_CUT = 1025;
constexpr WORD IDM_COPY = 1026;
constexpr WORD IDM_PASTE = 1027;
constexpr WORD IDM_CLEAR = 1028;
constexpr WORD IDM_EDITITEM = 1029;
constexpr WORD IDM_NEWITEM = 1030;
constexpr WORD IDM_SETTINGS = 1031;
constexpr WORD IDM_NEW = 1280;
constexpr WORD IDM_OPEN = 1281;
constexpr WORD IDM_SAVE = 1282;

// Strings of the editor beyond the shared subsystems'.
constexpr WORD IDS_TOOMANYITEMS = 450;
constexpr WORD IDS_EDITITEM = 501;
constexpr WORD IDS_EDITPROGRAM = 502;
constexpr WORD IDS_EDITFOLDER = 503;
constexpr WORD IDS_TOOMUCHFORITEM = 479;
constexpr WORD IDS_SAVEHELP = 487;
constexpr WORD IDS_HELPEDITOR = 488;
constexpr WORD IDS_SAVEICON = 489;
constexpr WORD IDS_ICONEDITOR = 490;
constexpr WORD IDS_SAVESIZE = 491;
constexpr WORD IDS_CORVANESIZE = 492;
constexpr WORD IDS_PASSWORDZERO = 508;  // a password whose stored form would end early

// Dialog 22, the item type, and its controls.
constexpr WORD DLG_ITEMTYPE = 22;
constexpr WORD IDC_TYPEGROUP = 67;
constexpr WORD IDC_TYPEPROGRAM = 68;
constexpr WORD IDC_TYPEFOLDER = 69;

// Dialogs 16 and 19, a program item and a folder item, and their controls.
constexpr WORD DLG_EDITPROGRAM = 16;
constexpr WORD DLG_EDITFOLDER = 19;
constexpr WORD IDC_ITEMNAME = 25;
constexpr WORD IDC_ITEMDESC = 32;
constexpr WORD IDC_ITEMKEY = 33;
constexpr WORD IDC_ITEMPASSWORD = 34;
constexpr WORD IDC_ITEMPROGRAM = 68;
constexpr WORD IDC_ITEMPARAMS = 37;
constexpr WORD IDC_ITEMDIR = 35;
constexpr WORD IDC_ASKFILE = 38;
constexpr WORD IDC_ITEMFILES = 40;
constexpr WORD IDC_ITEMPROMPT = 21;
constexpr WORD IDC_MENUTITLE = 57;
constexpr WORD IDC_HELPSCREEN = 52;
constexpr WORD IDC_RED = 41;
constexpr WORD IDC_GREEN = 48;
constexpr WORD IDC_BLUE = 49;
constexpr WORD IDC_PREVIEW = 53;  // also in dialog 18
constexpr WORD IDC_EDITICON = 51;
constexpr WORD IDC_DEFAULTICON = 50;

// Dialog 17, the help screen editor.
constexpr WORD DLG_HELPEDIT = 17;
constexpr WORD IDC_HELPTEXT = 23;
constexpr WORD IDC_HELPOK = 82;
constexpr WORD IDC_CLEAR = 55;  // also in dialog 18

// Dialog 18, the icon editor.
constexpr WORD DLG_ICONEDIT = 18;
constexpr WORD IDC_ICONGRID = 56;
constexpr WORD IDC_RESET = 81;  // also in dialog 23

// Dialog 20, the menu settings, and 23, the pop-up window's rectangle.
// "Date and Time" (16), "Show Icons" (18) and the text sizes (110 + the
// size) have the ids of the shell's Preferences (frame_resources.h).
constexpr WORD DLG_GLOBALS = 20;
constexpr WORD IDC_SAVER = 59;
constexpr WORD IDC_INITIALZOOM = 63;
constexpr WORD IDC_AUTOZOOM = 64;
constexpr WORD IDC_POPUP = 61;
constexpr WORD IDC_POPUPSIZE = 62;
constexpr WORD IDC_SHELLPWLABEL = 31;
constexpr WORD IDC_SHELLPW = 72;
constexpr WORD IDC_EDITORPW = 73;
constexpr WORD IDC_CAPTION = 67;
constexpr WORD IDC_TOPTITLE = 80;
constexpr WORD DLG_POPUPSIZE = 23;

// The icon controls' classes, registered by the editor at start-up.
inline constexpr char kIconDrawClass[] = "CVicondraw";
inline constexpr char kIconEditClass[] = "CViconedit";

std::span<const qel::StringDef> EditorStrings();
std::span<const qel::ResourceDef> EditorResources();
extern const MenuTemplate menuTessmar;
extern const AccelTable accTessmar;
extern const DialogTemplate dlgItemType;
extern const DialogTemplate dlgEditProgram;
extern const DialogTemplate dlgEditFolder;
extern const DialogTemplate dlgHelpEdit;
extern const DialogTemplate dlgIconEdit;
extern const DialogTemplate dlgGlobals;
extern const DialogTemplate dlgPopupSize;
extern const CursorResource cursorTm;

// The menu resource the editor's main window class names, and the cursor.
inline constexpr char kTessmarMenu[] = "tessmar";
inline constexpr char kTmCursor[] = "tmcursor";

void RegisterEditorResources(HINSTANCE hInst);
