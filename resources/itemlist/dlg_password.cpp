// Dialog 12, the password prompt: the caption is the item's name or the
// product word, set when the dialog opens.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"

namespace {

const DialogItem kPasswordItems[] = {
    {"static", IDC_PWLABEL, "Enter Password:", 4, 10, 64, 8, SS_RIGHT},
    {"edit", IDC_PASSWORD, nullptr, 70, 8, 78, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"button", IDOK, "Ok", 22, 29, 40, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"button", IDCANCEL, "Cancel", 90, 29, 40, 16, BS_PUSHBUTTON | WS_TABSTOP},
};

}  // namespace

const DialogTemplate dlgPassword = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME, 82, 26, 156, 50, "",
    kPasswordItems, static_cast<int>(sizeof kPasswordItems / sizeof kPasswordItems[0])};
