// The MS-DOS Executive's menu and dialogs.
#include "platform/programs/executive/executive_internal.h"

#include "platform/kernel/resource.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/dialog/template.h"
#include "platform/user/menu/menu.h"
#include "platform/user/menu/template.h"
#include "platform/user/window.h"

namespace {

// The command numbers are the ones the shell sends (executive.h).
const MenuItemTemplate kFileMenu[] = {
    {MF_STRING, EXEC_RUN, "&Run..."},
    {MF_STRING, EXEC_LOAD, "&Load..."},
};
const MenuItemTemplate kSpecialMenu[] = {
    {MF_STRING, EXEC_ENDSESSION, "&End Session"},
    {MF_STRING, EXEC_FORMAT, "&Format Data Disk..."},
    {MF_STRING, EXEC_SYSDISK, "&Make System Disk..."},
};
const MenuItemTemplate kMenuBar[] = {
    {MF_POPUP, 0, "&File", kFileMenu, 2},
    {MF_POPUP, 0, "&Special", kSpecialMenu, 3},
};
const MenuTemplate menuExecutive = {kMenuBar, 2};

const DialogItem kCommandItems[] = {
    {"static", 0xFFFF, "Command:", 6, 8, 40, 8, SS_LEFT},
    {"edit", ID_COMMAND, nullptr, 48, 6, 142, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"button", IDOK, "Ok", 48, 26, 44, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 108, 26, 44, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate dlgCommand = {
    WS_POPUP | WS_CAPTION | WS_DLGFRAME | DS_MODALFRAME, 40, 30, 196, 46, "Run",
    kCommandItems, static_cast<int>(sizeof kCommandItems / sizeof kCommandItems[0])};

const DialogItem kDriveItems[] = {
    {"static", 0xFFFF, "Disk in drive:", 6, 8, 56, 8, SS_LEFT},
    {"button", ID_DRIVEA, "&A:", 66, 7, 28, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"button", ID_DRIVEB, "&B:", 98, 7, 28, 10, BS_AUTORADIOBUTTON},
    {"button", IDOK, "Ok", 20, 26, 44, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 76, 26, 44, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate dlgDrive = {
    WS_POPUP | WS_CAPTION | WS_DLGFRAME | DS_MODALFRAME, 60, 30, 140, 46, nullptr,
    kDriveItems, static_cast<int>(sizeof kDriveItems / sizeof kDriveItems[0])};

const qel::ResourceDef kResources[] = {
    {RT_MENU, kExecMenu, &menuExecutive, sizeof menuExecutive},
    {RT_DIALOG, MAKEINTRESOURCE(DLG_COMMAND), &dlgCommand, sizeof dlgCommand},
    {RT_DIALOG, MAKEINTRESOURCE(DLG_DRIVE), &dlgDrive, sizeof dlgDrive},
};

}  // namespace

void RegisterExecutiveResources(HINSTANCE hInst) { qel::RegisterResources(hInst, kResources); }
