// Inside the message box: the windowed box that RegisterStandardControls installs.
#pragma once

#include "platform/types.h"

namespace qel::msgbox {

int WindowedMessageBox(HWND hwndOwner, const char* text, const char* caption, WORD type);

// The DOS layer's insert-disk prompt: true when the user says the disk is in.
bool InsertDiskPrompt(char letter);

}  // namespace qel::msgbox
