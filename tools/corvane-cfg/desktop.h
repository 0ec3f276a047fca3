// A menu from the freedesktop .desktop entries of application folders.
#pragma once

#include <string>
#include <vector>

#include "tools/corvane-cfg/storeio.h"

namespace cfgtool {

// The application folders of the XDG data directories.
std::vector<std::string> DefaultApplicationDirs();

// One folder per main category; notes tell what was skipped and why.
// false (with a note) when the menu cannot be made at all.
bool ImportDesktop(const std::vector<std::string>& dirs, Json& menu, std::vector<std::string>& notes);

}  // namespace cfgtool
