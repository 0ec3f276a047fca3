// Shared by the item list's own sources.
#pragma once

#include "platform/types.h"

void FreeIconCache();
// The internal error of a failed lock, captioned with the main window's title.
void ListInternalError(LPCSTR szText);
