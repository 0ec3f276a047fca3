// Resources of the menu store, shared by the shell and the editor: its
// strings, the built-in "CVicon" icons and dialog 15 (the save-as dialog).
// The programs add these tables to their own at start.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/dialog/template.h"

// String numbers of the store.
constexpr WORD IDS_SAVECHANGES = 451;
constexpr WORD IDS_CHOOSECFG = 452;
constexpr WORD IDS_CFGPATTERN = 453;
constexpr WORD IDS_CANTOPENCFG = 454;
constexpr WORD IDS_INVALIDCFG = 455;
constexpr WORD IDS_MAINMENU = 467;
constexpr WORD IDS_CANTRENAMETEMP = 469;
constexpr WORD IDS_CANTSAVESPECIFIED = 470;
constexpr WORD IDS_CANTSAVE = 471;
constexpr WORD IDS_TOOMUCHTEXT = 472;
constexpr WORD IDS_OUTOFMEMORY = 473;
constexpr WORD IDS_CFGEXT = 482;
constexpr WORD IDS_REPLACECFG = 486;
constexpr WORD IDS_DISKFULL = 507;

// Dialog 15 and its controls.
constexpr WORD DLG_SAVEFILE = 15;
constexpr WORD IDC_SAVENAME = 23;
constexpr WORD IDC_SAVEDIR = 20;

std::span<const qel::StringDef> StoreStrings();
std::span<const qel::ResourceDef> StoreResources();  // the icons and dialog 15
extern const DialogTemplate dlgSaveFile;
extern const BYTE abProgramIcon[80];
extern const BYTE abSubmenuIcon[80];
constexpr std::size_t ICON_RESOURCE_BYTES = 68;  // what is read; the resource rounds up to 80

// Registers both tables for hInst (what a program's start-up does).
void RegisterStoreResources(HINSTANCE hInst);
