// Registration of the standard controls, the dialog class, the menu hooks
// and the windowed message box.
#include "platform/user/controls/register.h"

#include "platform/dos/drives.h"
#include "platform/user/controls/control_internal.h"
#include "platform/user/dialog/dialog_internal.h"
#include "platform/user/menu/menu_internal.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/msgbox/msgbox_internal.h"

namespace qel {

void RegisterStandardControls() {
    // Registering again is harmless: a class already there stays (tests start
    // the window manager over between cases and call this each time).
    controls::RegisterButtonClass();
    controls::RegisterStaticClass();
    controls::RegisterEditClass();
    controls::RegisterListBoxClass();
    controls::RegisterScrollBarClass();
    dialogs::RegisterDialogClass();
    menus::InstallMenuHooks();
    SetWindowedMessageBox(msgbox::WindowedMessageBox);
    dos::SetInsertDiskPrompt(msgbox::InsertDiskPrompt);
}

}  // namespace qel
