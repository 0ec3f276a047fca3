// The set-up program's resource table and its registration.
#include "platform/user/window.h"
#include "resources/about/about_resources.h"
#include "resources/setup/setup_resources.h"

// Lists the set-up dialogs 2 to 4 and registers everything the set-up program loads: artwork,
// dialogs, strings and the About box.
std::span<const qel::ResourceDef> SetupDialogs() {
    static const qel::ResourceDef kDialogs[] = {
        {RT_DIALOG, MAKEINTRESOURCE(DLG_SETUPCOPY), &dlgSetupCopy, sizeof(DialogTemplate)},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_SETUPHELP), &dlgSetupHelp, sizeof(DialogTemplate)},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_SETUPSTATUS), &dlgSetupStatus, sizeof(DialogTemplate)},
    };
    return kDialogs;
}

// The About box is not in SetupDialogs; it comes from the shared About resources, with kAboutSetup
// selecting the set-up program's variant.
void RegisterSetupResources(HINSTANCE hInst) {
    RegisterSetupArtwork(hInst);
    qel::RegisterResources(hInst, SetupDialogs());
    qel::RegisterStrings(hInst, SetupStrings());
    RegisterAboutResources(hInst, kAboutSetup);
}
