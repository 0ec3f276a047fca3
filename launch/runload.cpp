// Run... and Load...: the one-line dialog that takes the commands, the
// command block it hands over once every program has been found, and the
// start of the commands, Load's as icons.
#include "frame/frame.h"
#include "launch/launch.h"
#include "launch/launch_internal.h"
#include "launch/runload.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"
#include "resources/launch/runload_resources.h"
#include "store/store.h"

namespace {

// The command block: wCmdCount CmdEntry records in the local heap, from a
// successful Ok until RunLoadFile has started them.
HANDLE hCmdList;
WORD wCmdCount;

// Ok: the text becomes the command block, or the dialog stays open.
BOOL AcceptCommands(HWND hDlg) {
    char szText[RL_TEXTREAD + 1] = "";
    GetDlgItemText(hDlg, IDC_RLTEXT, szText, sizeof szText);
    int n = 1;
    for (LPCSTR p = szText; *p; ++p)
        if (*p == ',') ++n;
    if (n > MAX_COMMANDS) {
        char sz[64];
        LoadString(hInst, IDS_TOOMANYCOMMANDS, sz, sizeof sz);
        MessageBox(hDlg, sz, szProduct, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const WORD cb = static_cast<WORD>(n * sizeof(CmdEntry));
    hCmdList = LocalAlloc(LHND, cb);
    if (!hCmdList) {
        MemoryError(0, cb);
        return FALSE;
    }
    auto* lpEntries = reinterpret_cast<CmdEntry*>(LocalLock(hCmdList));
    if (!lpEntries) {
        LocalFree(hCmdList);
        hCmdList = 0;
        LaunchLockError("DLGRUNLOADFILE -- Lock failed!");
        return FALSE;
    }
    ParseCommands(szText, lpEntries, n);
    const WORD wFound = FindCommands(lpEntries, n);
    LocalUnlock(hCmdList);
    if (!wFound) {
        // Its message has been shown; the user corrects the text.
        LocalFree(hCmdList);
        hCmdList = 0;
        return FALSE;
    }
    wCmdCount = static_cast<WORD>(n);
    return TRUE;
}

// One command started; what the screen does not say goes to standard error.
void StartCommand(LPCSTR lpCommand, const CmdEntry& e, WORD wShow) {
    if (StartProgram(e.szProgram, e.szParams, wShow)) ReportCommandNotStarted(lpCommand, e.szProgram);
}

}  // namespace

BOOL DLGRUNLOADFILE(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(hDlg, IDC_RLTEXT, "");
        SendDlgItemMessage(hDlg, IDC_RLTEXT, EM_LIMITTEXT, RL_TEXTLIMIT, 0);
        if (wMenuCommand == CMD_RUN && wWinVersion >= 2) CheckDlgButton(hDlg, IDC_RLMINIMIZE, fMinimizeOnRun != 0);
        SetFocus(GetDlgItem(hDlg, IDC_RLTEXT));
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
            if (AcceptCommands(hDlg)) EndDialog(hDlg, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 0);
            return TRUE;
        case IDC_RLMINIMIZE:
            if (HIWORD(static_cast<DWORD>(lParam)) != BN_CLICKED) return FALSE;
            fMinimizeOnRun = !fMinimizeOnRun;
            CheckDlgButton(hDlg, IDC_RLMINIMIZE, fMinimizeOnRun != 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

void RunLoadFile(HWND hwndOwner) {
    const BOOL fLoad = wMenuCommand == CMD_LOAD;
    const WORD wDialog = fLoad ? DLG_LOAD : wWinVersion < 2 ? DLG_RUNONE : DLG_RUNTWO;
    hCmdList = 0;
    wCmdCount = 0;
    if (DialogBox(hInst, MAKEINTRESOURCE(wDialog), hwndOwner, DLGRUNLOADFILE) != 1 || !hCmdList) return;

    BeginWait();
    if (const auto* lpEntries = reinterpret_cast<const CmdEntry*>(LocalLock(hCmdList))) {
        if (fLoad) {
            for (WORD i = 0; i < wCmdCount; ++i) StartCommand("Load...", lpEntries[i], SW_SHOWMINIMIZED);
        } else {
            if (wWinVersion >= 2 && fMinimizeOnRun) ShowWindow(hwndMain, SW_MINIMIZE);
            // Under Windows 1 the first program takes the shell's place.
            const WORD wFirst = wWinVersion == 1 && !(CfgGlobals.dwFlags & GS_POPUP) ? hwndMain : SW_SHOWNORMAL;
            StartCommand("Run...", lpEntries[0], wFirst);
            for (WORD i = 1; i < wCmdCount; ++i) StartCommand("Run...", lpEntries[i], SW_SHOWNORMAL);
        }
        LocalUnlock(hCmdList);
    } else {
        LaunchLockError("RunLoadFile -- Lock failed!");
    }
    LocalFree(hCmdList);
    hCmdList = 0;
    wCmdCount = 0;
    EndWait();
}

void RunLoadStartup(HINSTANCE hInstance) { RegisterRunLoadResources(hInstance); }
