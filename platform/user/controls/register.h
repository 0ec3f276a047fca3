// Start-up of the modules above the window manager.
#pragma once

namespace qel {

// Registers "button", "static", "edit", "listbox", "scrollbar" and the dialog
// class, installs the menu hooks and the windowed message box. The entry code
// calls it once before WinMain; calling it again is harmless.
void RegisterStandardControls();

}  // namespace qel
