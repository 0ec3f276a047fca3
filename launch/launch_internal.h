// What the launch's own files share.
#pragma once

#include "platform/types.h"

// The main window's caption, or the product word while there is none.
void MainCaption(LPSTR lpOut, int cbOut);
// String wString formatted with lpArg in a message box owned by the focus
// window, with the main window's caption.
void LaunchMessage(WORD wString, LPCSTR lpArg, WORD wStyle);
// An internal error: a failed lock of a block that must exist.
void LaunchLockError(LPCSTR lpText);
