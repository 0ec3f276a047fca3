// Dialog 18, the icon editor: the enlarged pixel grid, the preview in the
// item's colour and the buttons.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"

namespace {

// Describes the icon editor as constant data; the list's order is the tab order, from the grid
// through Ok, Cancel and Clear to Reset, past the preview, which has no WS_TABSTOP. The grid's and
// the preview's window classes must be registered before the dialog is created.
const DialogItem kIconEditItems[] = {
    {kIconEditClass, IDC_ICONGRID, nullptr, 43, 11, 129, 65, WS_BORDER | WS_TABSTOP | WS_GROUP},
    {"button", IDOK, "Ok", 180, 12, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDCANCEL, "Cancel", 180, 28, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDC_CLEAR, "Clear", 180, 46, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {kIconDrawClass, IDC_PREVIEW, nullptr, 13, 32, 16, 21, 0},
    {"button", IDC_RESET, "Reset", 180, 62, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
};

}  // namespace

// The count comes from the array, so a new item needs no second change.
const DialogTemplate dlgIconEdit = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 23, 70, 231, 87, "Icon Editor",
    kIconEditItems, static_cast<int>(sizeof kIconEditItems / sizeof kIconEditItems[0])};
