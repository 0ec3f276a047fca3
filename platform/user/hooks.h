// Seams between the window manager and the modules built on top of it: the
// menu module's hooks and the system-menu handle kept per window, the
// caret's owner for the automation's dump, and repainting a window's frame.
// Every hook defaults to nothing, so the window manager runs without menus.
#pragma once

#include <string>

#include "platform/types.h"

namespace qel {

// trackMenuBar's `how`.
constexpr int MENU_TRACK_MOUSE = 0;     // arg: MAKELONG(screen x, screen y) of the press
constexpr int MENU_TRACK_KEYBOARD = 1;  // Alt or F10 pressed and released; arg 0
constexpr int MENU_TRACK_MNEMONIC = 2;  // Alt+character; arg: the character

// The menu module plugs in here. The window manager keeps each window's HMENU
// (GetMenu/SetMenu) and its system menu handle; the menu module owns their
// contents. Any member may be null.
struct MenuHooks {
    // Height of the menu bar of hwnd for a window this wide (0: no bar).
    int (*menuBarHeight)(HWND hwnd, int windowWidth) = nullptr;
    // Paint the bar into the window DC; barRect in window coordinates.
    void (*paintMenuBar)(HWND hwnd, HDC windowDC, const RECT& barRect) = nullptr;
    // Run the menu bar's modal tracking (see MENU_TRACK_*).
    void (*trackMenuBar)(HWND hwnd, int how, LONG arg) = nullptr;
    // Pop the system menu up below the system-menu box at screenPt.
    void (*trackSystemMenu)(HWND hwnd, POINT screenPt, bool byKeyboard) = nullptr;
    // The window is being destroyed: free its menu and system menu.
    void (*destroyWindowMenus)(HWND hwnd) = nullptr;
    // For the automation dump: append the bar's items, e.g.
    // `menu: "&File" [ "&Open..." "Save" grayed ] ...` (one line, no newline).
    void (*describeMenuBar)(HWND hwnd, std::string& out) = nullptr;
    // Loads a class's menu resource for CreateWindow (LoadMenu).
    HMENU (*loadMenu)(HINSTANCE hInstance, LPCSTR lpMenuName) = nullptr;
};
void SetMenuHooks(const MenuHooks& hooks);
const MenuHooks& GetMenuHooks();

// The system menu handle of a window (0 until the menu module makes one).
HMENU GetWindowSysMenu(HWND hwnd);
void SetWindowSysMenu(HWND hwnd, HMENU hMenu);

// The window that owns the caret (0: none); GetCaretPos gives its position.
HWND CaretOwner();

// Paints the non-client area of hwnd now (after SetMenu, caption changes...).
void RedrawNonClient(HWND hwnd);

}  // namespace qel
