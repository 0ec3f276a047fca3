// Dialog 3, the help table: everything but the button and the scroll bar is
// drawn by its dialog procedure.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"

namespace {

const DialogItem kHelpItems[] = {
    {"button", IDOK, "Ok", 115, 141, 48, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"scrollbar", IDC_HELPSCROLL, nullptr, 266, 17, 8, 117, SBS_VERT | WS_TABSTOP},
};

}  // namespace

const DialogTemplate dlgHelp = {
    WS_POPUP | WS_DLGFRAME | DS_MODALFRAME, 22, 25, 276, 157, nullptr,
    kHelpItems, static_cast<int>(sizeof kHelpItems / sizeof kHelpItems[0])};
