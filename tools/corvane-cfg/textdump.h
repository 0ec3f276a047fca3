// The readable dump: settings, then each folder indented with its items.
#pragma once

#include <string>

#include "tools/corvane-cfg/storeio.h"

namespace cfgtool {

std::string TextDump(const Json& menu);

}  // namespace cfgtool
