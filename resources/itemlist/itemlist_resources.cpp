// The item list's resource table.
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"

namespace {

const qel::ResourceDef kResources[] = {
    {RT_DIALOG, MAKEINTRESOURCE(DLG_HELP), &dlgHelp, sizeof(DialogTemplate)},
    {RT_DIALOG, MAKEINTRESOURCE(DLG_LONGHELP), &dlgLongHelp, sizeof(DialogTemplate)},
};

}  // namespace

std::span<const qel::ResourceDef> ItemListResources() { return kResources; }

void RegisterItemListResources(HINSTANCE hInst) { qel::RegisterResources(hInst, ItemListResources()); }
