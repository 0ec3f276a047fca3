// The MS-DOS Executive: the platform's own file manager, one per display.
// The platform starts it as an icon where none runs; the shell hands it
// the Special menu's commands. `qel-executive PROGRAM ARGS` (WIN.COM's
// session) starts PROGRAM beside it.
#include "platform/programs/executive/executive_internal.h"

#include "platform/entry/entry.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/cursor.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

HINSTANCE hInstExec;
HWND hwndExec;
HWND hwndFiles;
HWND hwndPath;

void ExecMessage(LPCSTR szText, WORD wStyle) {
    MessageBox(IsIconic(hwndExec) ? 0 : hwndExec, szText, kExecutiveTitle, wStyle);
}

namespace {

BOOL InitExecutive(HINSTANCE hInstance, int nCmdShow) {
    hInstExec = hInstance;
    RegisterExecutiveResources(hInstance);
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = EXECWNDPROC;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = kExecMenu;
    wc.lpszClassName = "MSDOS";
    if (!RegisterClass(&wc)) return FALSE;
    hwndExec = CreateWindow("MSDOS", kExecutiveTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, 0,
                            CW_USEDEFAULT, 0, 0, 0, hInstance, nullptr);
    if (!hwndExec) return FALSE;
    hwndPath = CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 0, 0, hwndExec,
                            static_cast<HMENU>(ID_PATH), hInstance, nullptr);
    hwndFiles = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_NOTIFY, 0, 0,
                             0, 0, hwndExec, static_cast<HMENU>(ID_FILES), hInstance, nullptr);
    if (!hwndPath || !hwndFiles) return FALSE;
    RECT rc;
    GetClientRect(hwndExec, &rc);
    SendMessage(hwndExec, WM_SIZE, SIZENORMAL, MAKELONG(rc.right, rc.bottom));
    char szAll[] = "*.*";
    ListFiles(szAll);
    ShowWindow(hwndExec, nCmdShow);
    UpdateWindow(hwndExec);
    return TRUE;
}

}  // namespace

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    // One Executive for each display.
    if (hPrevInstance) return 0;
    if (!InitExecutive(hInstance, nCmdShow)) return 1;
    // A program named on the command line (WIN.COM's session) starts
    // beside it, once it shows.
    if (lpCmdLine && *lpCmdLine) StartCommandLine(lpCmdLine, SW_SHOWNORMAL);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        // Enter in the list opens the chosen entry, as a double click does.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == hwndFiles) {
            OpenChosenFile();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}
