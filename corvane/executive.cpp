// The MS-DOS Executive as the shell sees it: found again each time a menu
// opens, which enables or grays the commands that need it, and the Special
// menu's commands handed to it.
#include "corvane/program.h"
#include "platform/kernel/strings.h"
#include "platform/programs/executive/executive.h"
#include "platform/user/menu/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "resources/corvane/corvane_resources.h"

HWND hwndExecutive;

namespace {

// The five commands that need the Executive, with their texts (459..463).
constexpr WORD kExecutiveCommands[] = {IDM_RUN, IDM_LOAD, IDM_ENDSESSION, IDM_FORMAT, IDM_SYSDISK};

}  // namespace

void FindExecutive(HMENU hMenu) {
    hwndExecutive = FindWindow(nullptr, kExecutiveTitle);
    if (!hwndExecutive) hwndExecutive = FindWindow(nullptr, "MS-DOS");
    if (!hwndExecutive) {
        char szTitle[64];
        if (LoadString(hInst, IDS_EXECUTIVE, szTitle, sizeof szTitle)) hwndExecutive = FindWindow(nullptr, szTitle);
    }
    // Each command's own text, with its mnemonic under Windows 2; the
    // Executive's menu is not read (its items say the same, and another
    // program's menu is not ours to read here).
    for (WORD i = 0; i < 5; ++i) {
        char szText[64] = "&";
        const int nPrefix = wWinVersion >= 2 ? 1 : 0;
        if (!LoadString(hInst, static_cast<WORD>(IDS_MENURUN + i), szText + nPrefix, sizeof szText - 1)) continue;
        ModifyMenu(hMenu, kExecutiveCommands[i], MF_BYCOMMAND | MF_STRING, kExecutiveCommands[i], szText);
    }
    const WORD wEnable = hwndExecutive ? MF_ENABLED : MF_GRAYED;
    for (WORD wCmd : kExecutiveCommands) EnableMenuItem(hMenu, wCmd, MF_BYCOMMAND | wEnable);
}

void ForwardToExecutive(HWND hwnd, WORD wCmd) {
    WORD wExecCmd = 0;
    switch (wCmd) {
    case IDM_ENDSESSION: wExecCmd = EXEC_ENDSESSION; break;
    case IDM_FORMAT: wExecCmd = EXEC_FORMAT; break;
    case IDM_SYSDISK: wExecCmd = EXEC_SYSDISK; break;
    default: return;
    }
    // Sent: the Executive has handled it when SendMessage comes back (or
    // the platform gave up on it).
    SendMessage(hwndExecutive, WM_COMMAND, wExecCmd, 0);
    SetFocus(hwnd);
}
