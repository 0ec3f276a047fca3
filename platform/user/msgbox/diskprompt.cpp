// OpenFile's insert-disk prompt (OF_PROMPT on a removable drive) as a
// message box. Cancel is the default, so that a program without a display
// gives up instead of asking again and again.
#include "platform/user/msgbox/msgbox_internal.h"

#include <cstdio>

#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"

namespace qel::msgbox {

bool InsertDiskPrompt(char letter) {
    char text[80];
    std::snprintf(text, sizeof text, "Insert the disk into drive %c:, then choose OK.", letter);
    return MessageBox(GetActiveWindow(), text, "Insert Disk", MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) ==
           IDOK;
}

}  // namespace qel::msgbox
