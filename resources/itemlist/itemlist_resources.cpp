// The item list's string table and resource table.
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"

namespace {

// Supplies the texts and dialogs of the item list and registers both for one hInst. From 306 to
// 323 the help texts come in threes: an action, how to do it with the mouse, and how to do it with
// the keyboard. Action n, counted from zero, is therefore at 306 + 3n, so n = 2 gives 312, with
// its mouse text at 313 and its keyboard text at 314. A text inserted in the middle would shift
// this pattern.
const qel::StringDef kStrings[] = {
    {IDS_HELPTO, "To"},
    {304, "With the mouse"},
    {305, "With the keyboard"},
    {306, "Open a folder or execute a program"},
    {307, "Click on the name"},
    {308, "Press the character next to the name"},
    {309, "Load a program"},
    {310, "Click on the name, holding down <shift>"},
    {311, "Press the character next to the name, holding down <shift>"},
    {312, "Return to previous menu"},
    {313, "Click on the menu title"},
    {314, "Press <backspace>"},
    {315, "Return to the top menu"},
    {316, "Click on the menu title"},
    {317, "Press <backspace>, holding down <shift>"},
    {318, "Execute a program in an adjacent window"},
    {319, "Click on a program name, holding down <ctrl>"},
    {320, "Press the character next to the name, holding down <ctrl>"},
    {321, "View additional information about a program or a folder"},
    {322, "Click on the name, holding down <ctrl> and <shift>"},
    {323, "Press the character next to the name, holding down <ctrl> and <shift>"},
    {324, "+Note that italic menu items cause programs to execute, and that non-italic menu "
          "items cause folders to open"},
    {IDS_NOMOREINFO, "There is no more information for this item."},
    {IDS_BADPASSWORD, "Password incorrect.  Please try again."},
};

// Only addresses and structure sizes are stored, so the table does not depend on the templates
// being initialised before it.
const qel::ResourceDef kResources[] = {
    {RT_DIALOG, MAKEINTRESOURCE(DLG_HELP), &dlgHelp, sizeof(DialogTemplate)},
    {RT_DIALOG, MAKEINTRESOURCE(DLG_LONGHELP), &dlgLongHelp, sizeof(DialogTemplate)},
    {RT_DIALOG, MAKEINTRESOURCE(DLG_PASSWORD), &dlgPassword, sizeof(DialogTemplate)},
};

}  // namespace

std::span<const qel::StringDef> ItemListStrings() { return kStrings; }
std::span<const qel::ResourceDef> ItemListResources() { return kResources; }

// The strings and the dialogs are separate tables; a program that uses these dialogs gets both
// through this one call.
void RegisterItemListResources(HINSTANCE hInst) {
    qel::RegisterStrings(hInst, ItemListStrings());
    qel::RegisterResources(hInst, ItemListResources());
}
