// The shell's menu commands.
#include "corvane/program.h"
#include "itemlist/helpdlg.h"
#include "resources/corvane/corvane_resources.h"

WORD ShellCommand(HWND hwnd, WORD wCmd) {
    switch (wCmd) {
    case IDM_HELP:
        ShowHelp(hwnd);
        break;
    case IDM_PREFERENCES: Preferences(hwnd); break;
    default:
        break;
    }
    return 1;
}
