// Menu "corvane", accelerator table "MyAcc", dialog 12 and the shell's
// resource table.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/menu/menu.h"
#include "platform/user/window.h"
#include "resources/corvane/corvane_resources.h"
#include "resources/store/store_resources.h"

#include <cstring>

namespace {

const MenuItemTemplate kFileMenu[] = {
    {MF_STRING, IDM_RUN, "&Run..."},
    {MF_STRING, IDM_LOAD, "&Load..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_HELP, "&Help...\tF1"},
};

const MenuItemTemplate kSpecialMenu[] = {
    {MF_STRING, IDM_ENDSESSION, "&End Session"},
    {MF_STRING, IDM_FORMAT, "&Format Data Disk..."},
    {MF_STRING, IDM_SYSDISK, "&Make System Disk..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_PREFERENCES, "&Preferences..."},
};

const MenuItemTemplate kMenuBar[] = {
    {MF_POPUP, 0, "&File", kFileMenu, 4},
    {MF_POPUP, 0, "&Special", kSpecialMenu, 5},
};

const AccelEntry kAccel[] = {
    {FVIRTKEY, VK_F1, IDM_HELP},
};

const DialogItem kPasswordItems[] = {
    {"static", IDC_PWLABEL, "Enter Password:", 4, 10, 64, 8, SS_RIGHT},
    {"edit", IDC_PASSWORD, nullptr, 70, 8, 78, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"button", IDOK, "Ok", 22, 29, 40, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 90, 29, 40, 16, BS_PUSHBUTTON | WS_TABSTOP},
};

}  // namespace

const MenuTemplate menuCorvane = {kMenuBar, 2};
const AccelTable accMyAcc = {kAccel, 1};
const DialogTemplate dlgPassword = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, 82, 26, 156, 50, "",
    kPasswordItems, static_cast<int>(sizeof kPasswordItems / sizeof kPasswordItems[0])};

std::span<const qel::ResourceDef> CorvaneResources() {
    // Built on first use: the bitmap's text lies in another unit.
    static const qel::ResourceDef kResources[] = {
        {RT_MENU, "corvane", &menuCorvane, sizeof menuCorvane},
        {RT_ACCELERATOR, "MyAcc", &accMyAcc, sizeof accMyAcc},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_PASSWORD), &dlgPassword, sizeof dlgPassword},
        {RT_ICON, "corvane", &iconCorvane, sizeof iconCorvane},
        {RT_BITMAP, "ScrnSave", szScrnSaveXbm, std::strlen(szScrnSaveXbm)},
    };
    return kResources;
}

void RegisterCorvaneResources(HINSTANCE hInst) {
    RegisterStoreResources(hInst);
    qel::RegisterStrings(hInst, CorvaneStrings());
    qel::RegisterResources(hInst, CorvaneResources());
}
