// WinMain's work: the class "Setup", the main window at 640 x 320 and then
// maximized, its bitmaps and system menu, timer 2; the message loop; and
// the bitmaps deleted at the end.
#include "platform/dos/dos.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/cursor.h"
#include "platform/user/menu/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "resources/setup/setup_resources.h"
#include "setup/files.h"
#include "setup/setup.h"

const char szInitialTargetDir[] = "C:\\WINDOWS\\CORVANE";
char szTargetDir[TARGETDIR_SIZE];
const char* const aszSetupFiles[] = {"CORVANE.EXE", "CORVANE.CFG",  "TESSMAR.EXE",
                                     "SAMPLE.TXT",  "CONGRATS.TXT", "-README-.WRI", ""};
BOOL fFirstPaint;
BOOL fCopyCancelled;
HINSTANCE hSetupInst;
HWND hwndSetup;
HWND hDlgStatus;
int nSetupResult;

BOOL SetupStart(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    hSetupInst = hInstance;
    lstrcpy(szTargetDir, szInitialTargetDir);
    fFirstPaint = TRUE;
    fCopyCancelled = FALSE;
    hDlgStatus = 0;
    nSetupResult = SETUP_NOTINSTALLED;
    ResetMainWindowState();
    RegisterSetupResources(hInstance);
    UseProgramDirectoryAsDriveA();
    // The proposed target lies in the Windows directory, which is there
    // once asked for.
    char szWindows[TARGETDIR_SIZE];
    GetWindowsDirectory(szWindows, sizeof szWindows);

    // Every copy of a program has a class table of its own here, so a
    // further copy registers the class just as the first did.
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MYWNDPROC;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, "AppIcon");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "Setup";
    if (!RegisterClass(&wc)) return FALSE;

    char szTitle[32];
    LoadString(hInstance, IDS_SETUPTITLE, szTitle, sizeof szTitle);
    hwndSetup = CreateWindow("Setup", szTitle, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 640, 320, 0, 0,
                             hInstance, nullptr);
    if (!hwndSetup) return FALSE;
    LoadLogoBitmaps(hInstance);
    const HMENU hSysMenu = GetSystemMenu(hwndSetup, FALSE);
    char szAbout[32];
    LoadString(hInstance, IDS_SETUPABOUT, szAbout, sizeof szAbout);
    AppendMenu(hSysMenu, MF_SEPARATOR, IDM_SETUPSEPARATOR, nullptr);
    AppendMenu(hSysMenu, MF_STRING, IDM_SETUPABOUT, szAbout);
    ShowWindow(hwndSetup, nCmdShow);
    ShowWindow(hwndSetup, SW_SHOWMAXIMIZED);
    SetTimer(hwndSetup, TIMER_SEQUENCE, SEQUENCE_DELAY, nullptr);
    return TRUE;
}

int SetupRun() {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void SetupEnd() {
    DeleteLogoBitmaps();
    hwndSetup = 0;
}
