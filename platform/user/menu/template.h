// Menu and accelerator resources as plain C++ tables.
#pragma once

#include "platform/types.h"

// One item of a menu: a command (id), a separator (MF_SEPARATOR) or a popup
// (MF_POPUP with its own items). Text may hold "&" before the mnemonic and
// "\t" before the right-aligned key text.
struct MenuItemTemplate {
    WORD flags;  // MF_ flags: MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_MENUBREAK...
    WORD id;
    LPCSTR text;
    const MenuItemTemplate* popup = nullptr;  // the popup's items, for MF_POPUP
    int popupCount = 0;
};

struct MenuTemplate {
    const MenuItemTemplate* items;
    int count;
};

// fVirt bits of an accelerator.
constexpr BYTE FVIRTKEY = 0x01;  // key is a virtual key; otherwise a character
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct AccelEntry {
    BYTE fVirt;
    WORD key;  // virtual key with FVIRTKEY, else the character (e.g. 'a', or 1 for Ctrl+A)
    WORD cmd;
};

struct AccelTable {
    const AccelEntry* entries;
    int count;
};
