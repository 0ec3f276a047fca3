// The Executive's main window: the current drive and directory over the
// list of its files, the menu's commands, and closing, which ends the
// session as End Session does.
#include "platform/programs/executive/executive_internal.h"

#include "platform/gdi/gdi.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

void LayOut(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int cyLine = HIWORD(GetDialogBaseUnits()) + 4;
    MoveWindow(hwndPath, 4, 2, rc.right - 8, cyLine - 2, TRUE);
    MoveWindow(hwndFiles, 0, cyLine + 2, rc.right, rc.bottom - cyLine - 2, TRUE);
}

}  // namespace

LONG EXECWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_SIZE:
        if (wParam != SIZEICONIC && hwndFiles) LayOut(hwnd);
        break;
    case WM_SETFOCUS:
        if (hwndFiles) SetFocus(hwndFiles);
        return 0;
    case WM_COMMAND:
        if (wParam == ID_FILES) {
            if (HIWORD(static_cast<DWORD>(lParam)) == LBN_DBLCLK) OpenChosenFile();
            return 0;
        }
        switch (wParam) {
        case EXEC_RUN: RunCommandLine(SW_SHOWNORMAL); break;
        case EXEC_LOAD: RunCommandLine(SW_SHOWMINIMIZED); break;
        case EXEC_ENDSESSION: EndSession(); break;
        case EXEC_FORMAT:
        case EXEC_SYSDISK: DiskCommand(wParam); break;
        default: break;
        }
        return 0;
    case WM_CLOSE:
        // Closing the Executive ends the session.
        EndSession();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
