// Dialogs 40, 41 and 42: one line for the commands to load or run. Check
// box 130 is plain: DLGRUNLOADFILE sets its mark.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/launch/runload_resources.h"

namespace {

// Ids as the dialog procedure knows them (launch/runload.h).
constexpr WORD kLabel = 3, kText = 23, kMinimize = 130;
// Defines the one-line command dialogs for Load and the two forms of Run, then registers them with
// their strings. All three share the label and edit ids 3 and 23 and this edit style, so code that
// reads the command line can use the same ids in each. The item arrays feed the templates, the
// templates feed the resource table, and RegisterRunLoadResources passes that table on.
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

const DialogItem kLoadItems[] = {
    {"static", kLabel, "Load:", 3, 7, 21, 10, SS_LEFT},
    {"edit", kText, nullptr, 26, 4, 154, 12, kEdit},
    {"button", IDOK, "Ok", 38, 21, 41, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 109, 21, 41, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// Matches the Load layout except for the label, which ends at 5 + 17 = 22, still short of the edit
// box at 26.
const DialogItem kRunOneItems[] = {
    {"static", kLabel, "Run:", 5, 7, 17, 10, SS_LEFT},
    {"edit", kText, nullptr, 26, 4, 154, 12, kEdit},
    {"button", IDOK, "Ok", 38, 21, 41, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 109, 21, 41, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The check box takes the row from 19 to 31, so the buttons move down from 21 to 36 and end at 50;
// the template's height grows from 39 to 53 to hold them.
const DialogItem kRunTwoItems[] = {
    {"static", kLabel, "Run:", 5, 6, 17, 8, SS_LEFT},
    {"edit", kText, nullptr, 26, 4, 154, 12, kEdit},
    {"button", kMinimize, " Minimize Corvane", 26, 19, 99, 12, BS_CHECKBOX | WS_TABSTOP},
    {"button", IDOK, "Ok", 43, 36, 41, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 105, 36, 41, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// Deduces the length from the array's type, giving 4 for kLoadItems and 5 for kRunTwoItems. A
// plain pointer does not compile, so a wrong count cannot slip in that way.
template <std::size_t N>
constexpr int Count(const DialogItem (&)[N]) {
    return static_cast<int>(N);
}

const qel::ResourceDef kResources[] = {
    {RT_DIALOG, MAKEINTRESOURCE(40), &dlgLoad, sizeof(DialogTemplate)},
    {RT_DIALOG, MAKEINTRESOURCE(41), &dlgRunOne, sizeof(DialogTemplate)},
    {RT_DIALOG, MAKEINTRESOURCE(42), &dlgRunTwo, sizeof(DialogTemplate)},
};

}  // namespace

const DialogTemplate dlgLoad = {WS_POPUP | WS_DLGFRAME, 68, 27, 184, 39, nullptr, kLoadItems, Count(kLoadItems)};
const DialogTemplate dlgRunOne = {WS_POPUP | WS_DLGFRAME, 68, 25, 184, 39, nullptr, kRunOneItems,
                                  Count(kRunOneItems)};
const DialogTemplate dlgRunTwo = {WS_POPUP | WS_DLGFRAME, 68, 25, 184, 53, nullptr, kRunTwoItems,
                                  Count(kRunTwoItems)};

std::span<const qel::ResourceDef> RunLoadResources() { return kResources; }

void RegisterRunLoadResources(HINSTANCE hInst) {
    qel::RegisterStrings(hInst, RunLoadStrings());
    qel::RegisterResources(hInst, RunLoadResources());
}
