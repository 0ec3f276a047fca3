// SETUP, the installer.
#include "platform/entry/entry.h"
#include "setup/setup.h"

// Runs start-up, message loop and clean-up in that order; the loop's result becomes the exit
// status.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    if (!SetupStart(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return 0;
    const int nResult = SetupRun();
    SetupEnd();
    return nResult;
}
