// Dialog 22, the kind of a new item: a program or a folder.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"

namespace {

// Lays out the box that offers Program or Folder for a new item; WS_GROUP on Program and again on
// Ok bounds the two radio buttons as one arrow-key group, and since BS_RADIOBUTTON is not
// automatic, a click moves no mark by itself.
const DialogItem kItemTypeItems[] = {
    {"button", IDC_TYPEGROUP, "Item type", 6, 4, 60, 42, BS_GROUPBOX},
    {"button", IDC_TYPEPROGRAM, "Program", 14, 16, 46, 10, BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDC_TYPEFOLDER, "Folder", 14, 30, 46, 10, BS_RADIOBUTTON},
    {"button", IDOK, "Ok", 74, 8, 36, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDCANCEL, "Cancel", 74, 28, 36, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

}  // namespace

// The header's extern declaration gives this const external linkage, which the editor's resource
// table needs to take its address.
const DialogTemplate dlgItemType = {
    WS_POPUP | DS_MODALFRAME, 90, 40, 118, 52, nullptr,
    kItemTypeItems, static_cast<int>(sizeof kItemTypeItems / sizeof kItemTypeItems[0])};
