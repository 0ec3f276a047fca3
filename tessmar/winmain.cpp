// TESSMAR, the menu editor.
#include "platform/entry/entry.h"
#include "tessmar/tessmar.h"

// Runs the editor from start to exit code; a failed start returns 0, skipping TessmarEnd.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    if (!TessmarStart(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return 0;
    const int nResult = TessmarRun();
    TessmarEnd();
    return nResult;
}
