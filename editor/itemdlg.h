// The state of the item dialog that its icon preview, the icon editor and
// the help screen editor share while it is open (globals of the editor).
#pragma once

#include <cstdint>

#include "platform/types.h"

extern HANDLE hOldIcon;     // the item's icon when the dialog opened (0: none); kept for Cancel
extern HANDLE hWorkIcon;    // the icon the item gets on Ok: a private copy, a built-in copy, 0
extern HANDLE hSavedIcon;   // the working icon put aside while "Default" is checked
extern std::int16_t wRed, wGreen, wBlue;  // colour components, 0..255
extern COLORREF rgbIcon;    // the nearest colour the preview shows to the components
extern COLORREF rgbShown;   // the colour the preview last showed
extern HANDLE hLong;        // the help text written by the help screen editor, 0 if not edited
extern LPCSTR lpszStoredHelp;  // the item's stored help text, for the help screen editor
extern HANDLE hEditIcon;    // the icon handed to the icon editor and back
extern HANDLE hTempEditIcon;  // the icon editor's working copy

// The built-in icon block of wEditKind's kind.
const BYTE* BuiltinIcon();
// A new 68-byte block holding a copy of lpIcon: 0 after the memory message
// (code 0) or the lock diagnostic szLockError.
HANDLE CopyIconBlock(const BYTE* lpIcon, LPCSTR szLockError);
