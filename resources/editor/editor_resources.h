// Resources of the menu editor: its menu "tessmar" and accelerator table
// "MyAcc", the strings only it uses (450, 501-503; 451-453 are the store's),
// the item type dialog (22) and the cursor "tmcursor" of the item list's
// gaps. RegisterEditorResources registers them.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/template.h"
#include "platform/user/menu/template.h"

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

// Dialog 22, the item type, and its controls.
constexpr WORD DLG_ITEMTYPE = 22;
constexpr WORD IDC_TYPEGROUP = 67;
constexpr WORD IDC_TYPEPROGRAM = 68;
constexpr WORD IDC_TYPEFOLDER = 69;

std::span<const qel::StringDef> EditorStrings();
std::span<const qel::ResourceDef> EditorResources();
extern const MenuTemplate menuTessmar;
extern const AccelTable accTessmar;
extern const DialogTemplate dlgItemType;
extern const CursorResource cursorTm;

// The menu resource the editor's main window class names, and the cursor.
inline constexpr char kTessmarMenu[] = "tessmar";
inline constexpr char kTmCursor[] = "tmcursor";

void RegisterEditorResources(HINSTANCE hInst);
