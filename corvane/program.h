// The shell as a program on the shared subsystems: its tables for the frame
// and the item list, and its command handler.
#pragma once

#include "frame/frame.h"
#include "itemlist/itemlist.h"

extern const FrameProgram kShellFrame;
extern const ItemListBehaviour kShellList;

// The shell's menu commands (WM_COMMAND of the main window).
WORD ShellCommand(HWND hwnd, WORD wCmd);

// The MS-DOS Executive's window found at the last WM_INITMENU, or 0.
extern HWND hwndExecutive;
// WM_INITMENU: finds the Executive and enables or grays Run..., Load...,
// End Session, Format Data Disk... and Make System Disk... for it.
void FindExecutive(HMENU hMenu);
// End Session, Format Data Disk... or Make System Disk... sent to the
// Executive as its own command; the main window (hwnd) has the focus after.
void ForwardToExecutive(HWND hwnd, WORD wCmd);
