// Inside the message box: the windowed box that RegisterStandardControls installs.
#pragma once

#include "platform/types.h"

namespace qel::msgbox {

int WindowedMessageBox(HWND hwndOwner, const char* text, const char* caption, WORD type);

}  // namespace qel::msgbox
