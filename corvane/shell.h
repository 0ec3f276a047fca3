// The shell's start-up, message loop and shut-down, in the order WinMain
// runs them. ShellStart answers FALSE when the program is to end at once
// (it has said why, where there is something to say).
#pragma once

#include "platform/types.h"

BOOL ShellStart(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// After ShellStart answered FALSE: the program's exit status, 1 for a
// start that failed, 0 when the user cancelled the menu file's password.
int ShellStartStatus();
int ShellRun();  // the wParam of the quit message
void ShellEnd();
