// Menus: menu bars drawn in a window's non-client area, popup menus, the
// system menu, and the functions that build and change them. GetMenu, SetMenu
// and DrawMenuBar are the window manager's (platform/user/window.h).
#pragma once

#include "platform/types.h"
#include "platform/user/menu/template.h"
#include "platform/user/window.h"

constexpr WORD MF_INSERT = 0x0000;
constexpr WORD MF_CHANGE = 0x0080;
constexpr WORD MF_APPEND = 0x0100;
constexpr WORD MF_DELETE = 0x0200;
constexpr WORD MF_REMOVE = 0x1000;

constexpr WORD MF_BYCOMMAND = 0x0000;
constexpr WORD MF_BYPOSITION = 0x0400;

constexpr WORD MF_SEPARATOR = 0x0800;

constexpr WORD MF_ENABLED = 0x0000;
constexpr WORD MF_GRAYED = 0x0001;
constexpr WORD MF_DISABLED = 0x0002;

constexpr WORD MF_UNCHECKED = 0x0000;
constexpr WORD MF_CHECKED = 0x0008;

constexpr WORD MF_STRING = 0x0000;
constexpr WORD MF_BITMAP = 0x0004;

constexpr WORD MF_POPUP = 0x0010;
constexpr WORD MF_MENUBARBREAK = 0x0020;
constexpr WORD MF_MENUBREAK = 0x0040;

constexpr WORD MF_UNHILITE = 0x0000;
constexpr WORD MF_HILITE = 0x0080;

constexpr WORD MF_SYSMENU = 0x2000;
constexpr WORD MF_HELP = 0x4000;
constexpr WORD MF_MOUSESELECT = 0x8000;

// TrackPopupMenu flags.
constexpr WORD TPM_LEFTALIGN = 0x0000;
constexpr WORD TPM_CENTERALIGN = 0x0004;
constexpr WORD TPM_RIGHTALIGN = 0x0008;

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName);
HMENU LoadMenuIndirect(const MenuTemplate* lpMenuTemplate);
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Frees the menu and its popups.
BOOL DestroyMenu(HMENU hMenu);

// The period's all-in-one call: MF_INSERT (before wIDChangeItem), MF_APPEND,
// MF_CHANGE (replace wIDChangeItem), MF_DELETE, MF_REMOVE (keeps the popup).
BOOL ChangeMenu(HMENU hMenu, WORD wIDChangeItem, LPCSTR lpszNewItem, WORD wIDNewItem, WORD wFlags);
BOOL AppendMenu(HMENU hMenu, WORD wFlags, WORD wIDNewItem, LPCSTR lpNewItem);
BOOL InsertMenu(HMENU hMenu, WORD nPosition, WORD wFlags, WORD wIDNewItem, LPCSTR lpNewItem);
// Replaces an item's text, flags and id (with MF_POPUP, wIDNewItem is the popup's handle).
BOOL ModifyMenu(HMENU hMenu, WORD nPosition, WORD wFlags, WORD wIDNewItem, LPCSTR lpNewItem);
BOOL DeleteMenu(HMENU hMenu, WORD nPosition, WORD wFlags);  // destroys a popup item's popup
BOOL RemoveMenu(HMENU hMenu, WORD nPosition, WORD wFlags);  // keeps it

// Both answer the item's previous state (MF_ bits), -1 when there is no such item.
BOOL EnableMenuItem(HMENU hMenu, WORD wIDEnableItem, WORD wEnable);
BOOL CheckMenuItem(HMENU hMenu, WORD wIDCheckItem, WORD wCheck);
BOOL HiliteMenuItem(HWND hwnd, HMENU hMenu, WORD wIDHiliteItem, WORD wHilite);

int GetMenuString(HMENU hMenu, WORD wIDItem, LPSTR lpString, int nMaxCount, WORD wFlag);
WORD GetMenuItemID(HMENU hMenu, int nPos);   // 0xFFFF for a popup or no item
int GetMenuItemCount(HMENU hMenu);           // -1 for a bad handle
WORD GetMenuState(HMENU hMenu, WORD wId, WORD wFlags);  // 0xFFFF for no item; popups: count in the high byte
HMENU GetSubMenu(HMENU hMenu, int nPos);

// The window's system menu; bRevert TRUE puts the standard one back.
// Items a program appends send WM_SYSCOMMAND with their id.
HMENU GetSystemMenu(HWND hwnd, BOOL bRevert);

// A popup menu at a screen point, tracked until a choice (WM_COMMAND to hwnd) or Escape.
BOOL TrackPopupMenu(HMENU hMenu, WORD wFlags, int x, int y, int nReserved, HWND hwnd,
                    const RECT* lpReserved);
