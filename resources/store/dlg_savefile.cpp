// Dialog 15, the save-as dialog, and the store's resource table.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/store/store_resources.h"

namespace {

// Describes the save-as dialog in constant tables and registers it, with two icons and the store's
// strings, for one program instance. The resource row points at the dialog template and the
// template at its control rows, so the dialog's layout is changed in the tables alone.
const DialogItem kSaveFileItems[] = {
    {"static", 0xFFFF, "Save current menu as:", 6, 6, 92, 10, SS_LEFT},
    {"edit", IDC_SAVENAME, nullptr, 6, 18, 114, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"button", IDOK, "Save", 128, 8, 36, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 128, 30, 36, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"static", IDC_SAVEDIR, nullptr, 6, 36, 116, 10, SS_LEFT},
};

// The icon rows pass 68 bytes; sizeof on their arrays would give 80.
const qel::ResourceDef kResources[] = {
    {"CVicon", "program", abProgramIcon, ICON_RESOURCE_BYTES},
    {"CVicon", "submenu", abSubmenuIcon, ICON_RESOURCE_BYTES},
    {RT_DIALOG, MAKEINTRESOURCE(DLG_SAVEFILE), &dlgSaveFile, sizeof(DialogTemplate)},
};

}  // namespace

// The last value is the number of controls, taken from the array (5 now), so a row added there is
// counted here too.
const DialogTemplate dlgSaveFile = {
    WS_POPUP | WS_DLGFRAME | DS_MODALFRAME, 75, 25, 170, 49, nullptr,
    kSaveFileItems, static_cast<int>(sizeof kSaveFileItems / sizeof kSaveFileItems[0])};

std::span<const qel::ResourceDef> StoreResources() { return kResources; }

void RegisterStoreResources(HINSTANCE hInst) {
    qel::RegisterStrings(hInst, StoreStrings());
    qel::RegisterResources(hInst, StoreResources());
}
