// Dialog templates as plain C++ tables: what a dialog resource holds.
// Positions and sizes are in dialog units (x * cx / 4, y * cy / 8 of the
// system font's average character width cx and height cy).
#pragma once

#include "platform/types.h"

struct DialogItem {
    LPCSTR className;  // "button", "edit", "static", "listbox", "scrollbar" or a program's class
    WORD id;
    LPCSTR text;       // nullptr: no text
    int x, y, cx, cy;
    DWORD style;       // WS_CHILD and WS_VISIBLE are added by the dialog manager
};

struct DialogTemplate {
    DWORD style;             // WS_ and DS_ bits of the dialog window
    int x, y, cx, cy;        // relative to the owner's client area (screen with DS_ABSALIGN or no owner)
    LPCSTR caption;          // nullptr: none
    const DialogItem* items;
    int count;
    LPCSTR className = nullptr;  // nullptr: the standard dialog class
    LPCSTR menuName = nullptr;   // nullptr: no menu
};
