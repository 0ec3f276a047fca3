// Resources of the shell: its string table, menu "corvane", accelerator
// table "MyAcc", icon "corvane", bitmap "ScrnSave" and the password dialog 12.
// The built-in "CVicon" icons "program" and "submenu" come with the store's
// table, which RegisterCorvaneResources registers as well.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/template.h"
#include "platform/user/menu/template.h"

// Menu commands.
constexpr WORD IDM_RUN = 257;
constexpr WORD IDM_LOAD = 258;
constexpr WORD IDM_HELP = 259;
constexpr WORD IDM_ENDSESSION = 513;
constexpr WORD IDM_FORMAT = 514;
constexpr WORD IDM_SYSDISK = 515;
constexpr WORD IDM_PREFERENCES = 516;

// Dialog 12, the password prompt, and its controls.
constexpr WORD DLG_PASSWORD = 12;
constexpr WORD IDC_PWLABEL = 3;
constexpr WORD IDC_PASSWORD = 23;

// Strings of the shell beyond the frame's and the store's.
constexpr WORD IDS_HELPTO = 303;
constexpr WORD IDS_EXECUTIVE = 457;
constexpr WORD IDS_MENURUN = 459;
constexpr WORD IDS_NOMOREINFO = 475;
constexpr WORD IDS_BADPASSWORD = 481;

std::span<const qel::StringDef> CorvaneStrings();
std::span<const qel::ResourceDef> CorvaneResources();
extern const MenuTemplate menuCorvane;
extern const AccelTable accMyAcc;
extern const DialogTemplate dlgPassword;
extern const char szScrnSaveXbm[];
extern const IconResource iconCorvane;

// Registers the store's table and then the shell's for hInst.
void RegisterCorvaneResources(HINSTANCE hInst);
