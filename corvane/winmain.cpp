// CORVANE, the shell.
#include "corvane/shell.h"
#include "platform/entry/entry.h"

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    // A shell that could not start has said why; its exit status says so
    // too, to whoever started it.
    if (!ShellStart(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return ShellStartStatus();
    const int nResult = ShellRun();
    ShellEnd();
    return nResult;
}
