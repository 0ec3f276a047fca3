// Inside the menu module: the menu records shared by the API, the menu bar,
// the popups and the accelerators.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace qel::menus {

struct Item {
    WORD flags = 0;     // MF_ state and kind bits (no operation bits)
    WORD id = 0;        // command id; for MF_POPUP the popup's handle
    std::string text;   // with "&" and "\t"
    HBITMAP bitmap = 0; // MF_BITMAP
    RECT rect{};        // last layout: bar items in window coordinates, popup items in the popup's client
    bool IsPopup() const;
    bool IsSeparator() const;
};

struct Menu {
    HMENU handle = 0;
    bool popup = false;     // made by CreatePopupMenu or as a popup of a resource
    bool system = false;    // a window's system menu
    HWND sysOwner = 0;      // for a system menu: its window
    std::vector<Item> items;
};

Menu* Find(HMENU hMenu);
HMENU NewMenu(bool popup);
void Destroy(HMENU hMenu);

// The item of a command anywhere below hMenu (popups searched depth first),
// or the item at a position of hMenu itself; owner gets the menu that holds it.
Item* Locate(HMENU hMenu, WORD nPosition, WORD wFlags, Menu** owner = nullptr, int* index = nullptr);

// The standard system menu of a window, made on first use.
HMENU SystemMenuOf(HWND hwnd);
// Brings the system menu's items up to date with the window's state.
void UpdateSystemMenu(HWND hwnd, HMENU hSys);

// Text helpers: the mnemonic character (lower case, 0 none) and the parts
// before and after "\t".
char Mnemonic(const std::string& text);
std::string LabelPart(const std::string& text);
std::string KeyPart(const std::string& text);

// Screen rectangle of a menu bar item (tests and the automation).
RECT BarItemScreenRect(HWND hwnd, int index);
// The popup windows open while a menu is tracked, outermost first.
std::vector<HWND> OpenPopups();
// An item's rectangle in an open popup window, client coordinates.
RECT PopupItemRect(HWND popup, int index);

// Installed into the window manager's hooks by RegisterStandardControls.
void InstallMenuHooks();

}  // namespace qel::menus
