// The editor's start-up, message loop and shut-down, in the order WinMain
// runs them. TessmarStart answers FALSE when the program is to end at once
// (a second copy, or no window could be made).
#pragma once

#include "platform/types.h"

BOOL TessmarStart(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
int TessmarRun();  // the wParam of the quit message
void TessmarEnd();
