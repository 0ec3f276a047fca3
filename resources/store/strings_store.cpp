// The store's part of the string table.
#include "resources/store/store_resources.h"

namespace {

// Pairs the store's string numbers with their texts; StoreStrings hands the table out and
// RegisterStoreResources registers it for a program's instance.
const qel::StringDef kStrings[] = {
    {IDS_SAVECHANGES, "Save changes to configuration file?"},
    {IDS_CHOOSECFG, "Choose a configuration file:"},
    {IDS_CFGPATTERN, "*.CFG"},
    {IDS_CANTOPENCFG, "Can't open configuration file."},
    {IDS_INVALIDCFG, "Invalid configuration file."},
    {IDS_MAINMENU, "Main Menu"},
    {IDS_CANTRENAMETEMP, "Can't rename temporary file."},
    {IDS_CANTSAVESPECIFIED, "Can't save configuration file specified."},
    {IDS_CANTSAVE, "Can't save configuration file."},
    {IDS_TOOMUCHTEXT, "Too much text for menu."},
    {IDS_OUTOFMEMORY, "Insufficient memory.  Close other applications and try again."},
    {IDS_CFGEXT, ".CFG"},
    {IDS_REPLACECFG, "Replace existing configuration file?"},
    {IDS_DISKFULL, "Insufficient disk space"},
};

}  // namespace

// The span views the static table without copying it, so it stays valid after the return, and its
// length (14 now) follows the rows.
std::span<const qel::StringDef> StoreStrings() { return kStrings; }
