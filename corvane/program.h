// The shell as a program on the shared subsystems: its tables for the frame
// and the item list, and its command handler.
#pragma once

#include "frame/frame.h"
#include "itemlist/itemlist.h"

extern const FrameProgram kShellFrame;
extern const ItemListBehaviour kShellList;

// The shell's menu commands (WM_COMMAND of the main window).
WORD ShellCommand(HWND hwnd, WORD wCmd);
