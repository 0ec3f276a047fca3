// The MS-DOS Executive started by the entry where a display has none.
#pragma once

#include <string>

namespace qel {
class Backend;
}

// On a display that other programs share: unless one runs already (its
// lock, or a window titled "MS-DOS Executive"), starts the Executive as an
// icon and waits a little for its window. WIN.INI [Qel] Executive= names
// another program to start, or, empty, turns this off. The Executive itself
// starts none.
void StartExecutiveIfNone(const std::string& prog, const std::string& displayId, qel::Backend& backend);
