// The editor's start-up, its message loop and its shut-down.
#include "editor/editor.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "launch/launch.h"
#include "platform/user/window.h"
#include "store/store.h"
#include "tessmar/program.h"
#include "tessmar/tessmar.h"

BOOL TessmarStart(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    // One copy only; a second ends without a word.
    if (hPrevInstance) return FALSE;
    if (!FrameStartup(hInstance, kEditorFrame)) return FALSE;
    ItemListStartup(hInstance, kEditorList);
    LaunchStartup(hInstance);
    if (!EditorStartup(hInstance)) return FALSE;
    SetEditorDialogs(kEditorDialogs);

    // The window comes first: a file that cannot be had leaves a new menu
    // in it, never an end.
    hwndMain = CreateWindow(kEditorFrame.szMainClass, "Tessmar",
                            WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 0, 0, 0,
                            hInstance, nullptr);
    if (!hwndMain) return FALSE;
    OpenStartFile(lpCmdLine);
    if (!hRootDir) {
        // Not even an empty menu fitted in memory (reported).
        DestroyWindow(hwndMain);
        return FALSE;
    }

    fSaverOn = FALSE;
    AddAboutToSystemMenu();
    fStarting = TRUE;
    SetWindowState(nCmdShow == SW_SHOWMINIMIZED ? 1 : nCmdShow == SW_SHOWMAXIMIZED ? 2 : 0);
    ShowWindow(hwndMain, nCmdShow);
    CreateFrameWindows();
    StartFrameTimers();
    return TRUE;
}

int TessmarRun() { return FrameRun(); }

void TessmarEnd() {
    FrameShutdown();
    ItemListShutdown();
}
