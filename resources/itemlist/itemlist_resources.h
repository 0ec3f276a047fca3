// Resources of the item list's help dialogs, shared by the shell and the
// editor: dialog 3 (the help table) and dialog 11 (an item's information).
// Their texts (303-324, 475) belong to each program's string table.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/dialog/template.h"

constexpr WORD DLG_HELP = 3;
constexpr WORD DLG_LONGHELP = 11;
constexpr WORD IDC_HELPSCROLL = 22;  // dialog 3's scroll bar
constexpr WORD IDC_HELPLIST = 23;    // dialog 11's list box

extern const DialogTemplate dlgHelp;
extern const DialogTemplate dlgLongHelp;
std::span<const qel::ResourceDef> ItemListResources();

// Registers dialogs 3 and 11 for hInst.
void RegisterItemListResources(HINSTANCE hInst);
