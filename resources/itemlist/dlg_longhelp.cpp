// Dialog 11, an item's information: its lines in a list box; the caption is
// the item's name, set when the dialog opens.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"

namespace {

// No LBS_NOTIFY: any command ends the dialog.
const DialogItem kLongHelpItems[] = {
    {"button", IDOK, "Ok", 93, 89, 36, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"listbox", IDC_HELPLIST, nullptr, 5, 3, 214, 81, WS_VSCROLL | WS_BORDER | WS_TABSTOP},
};

}  // namespace

const DialogTemplate dlgLongHelp = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 49, 26, 222, 107, "",
    kLongHelpItems, static_cast<int>(sizeof kLongHelpItems / sizeof kLongHelpItems[0])};
