// The clipboard: one text (CF_TEXT) or other data block per format, held
// in global memory blocks that the clipboard owns once they are set.
#pragma once

#include "platform/types.h"

constexpr WORD CF_TEXT = 1;
constexpr WORD CF_BITMAP = 2;
constexpr WORD CF_OEMTEXT = 7;

BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// hMem: a global block (GlobalAlloc, GMEM_MOVEABLE), owned by the clipboard afterwards.
HANDLE SetClipboardData(WORD wFormat, HANDLE hMem);
// The clipboard's own block: read it between GlobalLock and GlobalUnlock, do not free it.
HANDLE GetClipboardData(WORD wFormat);
BOOL IsClipboardFormatAvailable(WORD wFormat);
int CountClipboardFormats();
HWND GetClipboardOwner();
