// Resources of the item list, shared by the shell and the editor: dialog 3
// (the help table), dialog 11 (an item's information), dialog 12 (the
// password prompt) and their strings.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/dialog/template.h"

constexpr WORD DLG_HELP = 3;
constexpr WORD DLG_LONGHELP = 11;
constexpr WORD DLG_PASSWORD = 12;
constexpr WORD IDC_HELPSCROLL = 22;  // dialog 3's scroll bar
constexpr WORD IDC_HELPLIST = 23;    // dialog 11's list box
constexpr WORD IDC_PWLABEL = 3;      // dialog 12's label and edit box
constexpr WORD IDC_PASSWORD = 23;

constexpr WORD IDS_HELPTO = 303;  // the help table's texts: 303 to 324
constexpr WORD IDS_NOMOREINFO = 475;
constexpr WORD IDS_BADPASSWORD = 481;

extern const DialogTemplate dlgHelp;
extern const DialogTemplate dlgLongHelp;
extern const DialogTemplate dlgPassword;
std::span<const qel::StringDef> ItemListStrings();
std::span<const qel::ResourceDef> ItemListResources();

// Registers the strings and dialogs 3, 11 and 12 for hInst.
void RegisterItemListResources(HINSTANCE hInst);
