// The shell's menu commands.
#include "corvane/program.h"
#include "itemlist/helpdlg.h"
#include "resources/corvane/corvane_resources.h"

WORD ShellCommand(HWND hwnd, WORD wCmd) {
    wMenuCommand = wCmd;
    switch (wCmd) {
    case IDM_RUN:
    case IDM_LOAD:
        // The Run and Load dialogs and the start of the commands typed
        // come with program lookup (launch/).
        break;
    case IDM_HELP:
        ShowHelp(hwnd);
        break;
    case IDM_ENDSESSION:
    case IDM_FORMAT:
    case IDM_SYSDISK:
        ForwardToExecutive(hwnd, wCmd);
        break;
    case IDM_PREFERENCES: Preferences(hwnd); break;
    default:
        break;
    }
    return 1;
}
