// Accelerator tables: keys that become menu commands.
#pragma once

#include "platform/types.h"
#include "platform/user/menu/template.h"

HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName);
HACCEL LoadAcceleratorsIndirect(const AccelTable* lpTable);

// For a WM_KEYDOWN / WM_SYSKEYDOWN (virtual keys) or WM_CHAR / WM_SYSCHAR
// (characters) that matches an entry, sends WM_COMMAND (WM_SYSCOMMAND for a
// system-menu command) to hwnd with wParam the command and 1 in the high word
// of lParam, and answers TRUE. A command whose menu item is grayed or
// disabled is not sent, but the key still counts as translated.
int TranslateAccelerator(HWND hwnd, HACCEL hAccTable, LPMSG lpMsg);
