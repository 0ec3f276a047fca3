// Dialog 17, the help screen editor: one multi-line edit as wide as the
// shell's help-screen list, and no default button, so that Enter reaches
// the dialog as command 1 and becomes a new line.
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"

namespace {

const DialogItem kHelpEditItems[] = {
    {"edit", IDC_HELPTEXT, nullptr, 4, 4, 214, 81,
     ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP},
    {"button", IDC_HELPOK, "Ok", 24, 88, 36, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDCANCEL, "Cancel", 92, 88, 36, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDC_CLEAR, "Clear", 160, 88, 36, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
};

}  // namespace

const DialogTemplate dlgHelpEdit = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 28, 54, 222, 104, "Help Screen Editor",
    kHelpEditItems, static_cast<int>(sizeof kHelpEditItems / sizeof kHelpEditItems[0])};
