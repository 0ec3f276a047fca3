// Dialog 13, the file chooser, and the launch resource table.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/launch/launch_resources.h"

namespace {

// Ids as the dialog procedure knows them (launch/launch.h).
constexpr WORD kHeading = 21, kName = 23, kList = 19, kPath = 20, kNone = 70;

// Lays out the file chooser and registers it with the launch strings. The heading, name, list and
// path controls start without text, while the Filename label has the id 0xFFFF instead of one of
// its own. LBS_SORT orders the list by text, so a row's index need not match the order of
// insertion, and LBS_NOTIFY reports clicks and double clicks to the dialog.
const DialogItem kOpenFileItems[] = {
    {"static", kHeading, nullptr, 4, 4, 147, 8, SS_LEFT},
    {"static", 0xFFFF, "Filename:", 0, 20, 40, 8, SS_RIGHT},
    {"edit", kName, nullptr, 44, 18, 100, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"listbox", kList, nullptr, 6, 35, 77, 81, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"static", kPath, nullptr, 84, 42, 64, 8, SS_CENTER},
    {"button", IDOK, "Ok", 96, 58, 44, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 96, 79, 44, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"button", kNone, "None", 96, 100, 44, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The header's extern declaration lets this table take the template's address ahead of its
// definition below.
const qel::ResourceDef kResources[] = {
    {RT_DIALOG, MAKEINTRESOURCE(13), &dlgOpenFile, sizeof(DialogTemplate)},
};

}  // namespace

const DialogTemplate dlgOpenFile = {
    WS_POPUP | WS_DLGFRAME | DS_MODALFRAME, 82, 25, 152, 123, nullptr,
    kOpenFileItems, static_cast<int>(sizeof kOpenFileItems / sizeof kOpenFileItems[0])};

std::span<const qel::ResourceDef> LaunchResources() { return kResources; }

void RegisterLaunchResources(HINSTANCE hInst) {
    qel::RegisterStrings(hInst, LaunchStrings());
    qel::RegisterResources(hInst, LaunchResources());
}
