// The shell's menu commands.
#include "corvane/program.h"
#include "itemlist/helpdlg.h"
#include "launch/runload.h"
#include "resources/corvane/corvane_resources.h"

// Routes a menu command to its handler, recording the number in wMenuCommand first, because Run
// and Load share RunLoadFile, which is passed only the window.
static_assert(IDM_RUN == CMD_RUN && IDM_LOAD == CMD_LOAD, "the Run and Load dialog tells them apart by number");

WORD ShellCommand(HWND hwnd, WORD wCmd) {
    wMenuCommand = wCmd;
    switch (wCmd) {
    case IDM_RUN:
    case IDM_LOAD:
        RunLoadFile(hwnd);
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
    // The answer is 1 even when no case matched wCmd.
    return 1;
}
