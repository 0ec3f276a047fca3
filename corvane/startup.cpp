// The shell's start-up, its message loop and its shut-down.
#include "corvane/program.h"
#include "corvane/shell.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "launch/launch.h"
#include "launch/runload.h"
#include "platform/kernel/diag.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"
#include "resources/store/store_resources.h"
#include "store/hostfile.h"
#include "store/store.h"

namespace {

void StartupError(WORD wString) {
    char sz[100];
    LoadString(hInst, wString, sz, sizeof sz);
    MessageBox(0, sz, "Corvane", MB_ICONHAND);
}

int nStartStatus = 1;

}  // namespace

int ShellStartStatus() { return nStartStatus; }

BOOL ShellStart(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    nStartStatus = 1;
    // One copy only; a second ends without a word on screen.
    if (hPrevInstance) {
        qel::diag::Line("a copy is already running on this display; this one ends");
        return FALSE;
    }
    if (!FrameStartup(hInstance, kShellFrame)) return FALSE;
    ItemListStartup(hInstance, kShellList);
    LaunchStartup(hInstance);
    RunLoadStartup(hInstance);
    if (wWinVersion >= 2) fMinimizeOnRun = ReadMinimizeSetting();

    // The configuration file: a name too long to be held opens nothing,
    // which says "Can't open".
    char szName[CFGNAME_MAX];
    ProgramCfgName(lpCmdLine, szName, sizeof szName);
    if (!szName[0]) ReportConfigProblem(lpCmdLine, "the name is too long to be held");
    switch (szName[0] ? OpenConfig(szName) : 1) {
    case 0: break;
    case 1: StartupError(IDS_CANTOPENCFG); return FALSE;
    case 2: StartupError(IDS_INVALIDCFG); return FALSE;
    default: nStartStatus = 0; return FALSE;  // the password prompt cancelled
    }

    // The main window: a pop-up under Windows 1 when the menu asks for one
    // (without the saver and the zooms), else an overlapped window.
    const BOOL fPopup = (CfgGlobals.dwFlags & GS_POPUP) && wWinVersion == 1;
    if (fPopup) {
        CfgGlobals.dwFlags &= ~(GS_SCREENSAVER | GS_INITIALZOOM | GS_AUTOZOOM);
        hwndMain = CreateWindow(kShellFrame.szMainClass, "Corvane",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, CfgGlobals.xPopup,
                                CfgGlobals.yPopup, CfgGlobals.cxPopup, CfgGlobals.cyPopup, 0, 0,
                                hInstance, nullptr);
    } else {
        hwndMain = CreateWindow(kShellFrame.szMainClass, "Corvane",
                                WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 0,
                                0, 0, hInstance, nullptr);
    }
    if (!hwndMain) return FALSE;

    fSaverOn = FALSE;
    if (!LoadConfig()) return FALSE;
    AddAboutToSystemMenu();

    fStarting = TRUE;
    ResetCensus();
    SetWindowState(nCmdShow == SW_SHOWMINIMIZED ? 1 : nCmdShow == SW_SHOWMAXIMIZED ? 2 : 0);
    if (fPopup) {
        ShowWindow(hwndMain, SW_SHOWNORMAL);
        SetWindowState(0);
    } else {
        ShowWindow(hwndMain, nCmdShow);
        if ((CfgGlobals.dwFlags & GS_INITIALZOOM) && wWindowState == 0) {
            SendMessage(hwndMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            SetWindowState(2);
        }
    }

    CountAppWindows();  // the first census; its answer is not used
    CreateFrameWindows();
    if (CfgGlobals.dwFlags & GS_AUTOZOOM) SetTimer(hwndMain, TIMER_CENSUS, 500, nullptr);
    StartFrameTimers();
    return TRUE;
}

int ShellRun() { return FrameRun(); }

void ShellEnd() {
    FrameShutdown();
    FreeCensus();
    if (wWinVersion >= 2) WriteMinimizeSetting(fMinimizeOnRun);
    ItemListShutdown();
}
