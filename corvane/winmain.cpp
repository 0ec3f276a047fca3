// CORVANE, the shell.
#include "corvane/shell.h"
#include "platform/entry/entry.h"

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    if (!ShellStart(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return 0;
    const int nResult = ShellRun();
    ShellEnd();
    return nResult;
}
