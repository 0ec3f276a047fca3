// Menu "corvane", accelerator table "MyAcc" and the shell's resource table.
#include "platform/user/menu/menu.h"
#include "platform/user/window.h"
#include "resources/corvane/corvane_resources.h"

namespace {

// Holds the shell's menu, from the bar down to its two pop-ups, and its accelerator table, and
// registers both with the shell's strings under one instance handle.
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

// The counts include the separators: 3 commands and 1 separator make 4, 4 and 1 make 5.
const MenuItemTemplate kMenuBar[] = {
    {MF_POPUP, 0, "&File", kFileMenu, 4},
    {MF_POPUP, 0, "&Special", kSpecialMenu, 5},
};

// The "\tF1" in the Help item is only text; this entry ties the key to the same command.
const AccelEntry kAccel[] = {
    {FVIRTKEY, VK_F1, IDM_HELP},
};

}  // namespace

const MenuTemplate menuCorvane = {kMenuBar, 2};
const AccelTable accMyAcc = {kAccel, 1};

std::span<const qel::ResourceDef> CorvaneResources() {
    static const qel::ResourceDef kResources[] = {
        {RT_MENU, kCorvaneMenu, &menuCorvane, sizeof menuCorvane},
        {RT_ACCELERATOR, "MyAcc", &accMyAcc, sizeof accMyAcc},
    };
    return kResources;
}

void RegisterCorvaneResources(HINSTANCE hInst) {
    qel::RegisterStrings(hInst, CorvaneStrings());
    qel::RegisterResources(hInst, CorvaneResources());
}
