// The shell's start-up, its message loop and its shut-down.
#include "corvane/shell.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "launch/launch.h"
#include "platform/dos/cmdline.h"
#include "platform/dos/file.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/cursor.h"
#include "platform/user/menu/accel.h"
#include "platform/user/menu/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/corvane/corvane_resources.h"
#include "resources/itemlist/itemlist_resources.h"
#include "resources/launch/launch_resources.h"
#include "resources/store/store_resources.h"
#include "store/store.h"

#include <cstring>

namespace {

constexpr char kMainClass[] = "Corvane:Main";
constexpr char kChildClass[] = "Corvane:Child";

HWND MainWindow() { return hwndMain; }
HWND ListWindow() { return hwndList; }
void StoreSetTextSize(WORD w) { SetTextSize(w); }
void StoreRecalcSpacing() { RecalcSpacing(); }
void StoreBeginWait() { BeginWait(); }
void StoreEndWait() { EndWait(); }

BOOL InitApplication(HINSTANCE hInstance) {
    wWinVersion = LOBYTE(GetVersion());

    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = MYWNDPROC;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, "corvane");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = "corvane";
    wc.lpszClassName = kMainClass;
    if (!RegisterClass(&wc)) return FALSE;
    wc.lpfnWndProc = MYCHILDWNDPROC;
    wc.lpszClassName = kChildClass;
    if (!RegisterClass(&wc)) return FALSE;

    hcurWait = LoadCursor(0, IDC_WAIT);
    SetTextSize(TEXT_MEDIUM);
    KeepHelpFont();
    hAccel = LoadAccelerators(hInstance, "MyAcc");
    LoadClockNames(hInstance);  // the out-of-memory text came with StoreStartup
    ReadIntlSettings(hInstance);
    if (wWinVersion >= 2) fMinimizeOnRun = ReadMinimizeSetting();
    return TRUE;
}

void StartupError(WORD wString) {
    char sz[100];
    LoadString(hInst, wString, sz, sizeof sz);
    MessageBox(0, sz, "Corvane", MB_ICONHAND);
}

void CopyBuiltinIcon(LPCSTR szName, BYTE* abIcon) {
    std::memset(abIcon, 0, 68);
    HRSRC hRes = FindResource(hInst, szName, "CVicon");
    HANDLE hData = hRes ? LoadResource(hInst, hRes) : 0;
    LPSTR lp = hData ? LockResource(hData) : nullptr;
    if (!lp) {
        char szCaption[80];
        GetWindowText(hwndMain, szCaption, sizeof szCaption);
        MessageBox(hwndMain, "Cannot Find Resource in Winmain", szCaption, MB_OK);
        return;
    }
    std::memcpy(abIcon, lp, 68);
    UnlockResource(hData);
    FreeResource(hData);
}

int TextWidth(HDC hdc, LPCSTR s) { return LOWORD(GetTextExtent(hdc, s, lstrlen(s))); }

}  // namespace

BOOL ShellStart(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    // 1. One copy only; a second ends without a word.
    hInst = hInstance;
    if (hPrevInstance) return FALSE;
    RegisterCorvaneResources(hInstance);
    RegisterLaunchResources(hInstance);
    RegisterItemListResources(hInstance);
    StoreStartup(hInstance, FALSE);
    storeFrame.MainWindow = MainWindow;
    storeFrame.ListWindow = ListWindow;
    storeFrame.SetTextSize = StoreSetTextSize;
    storeFrame.RecalcSpacing = StoreRecalcSpacing;
    storeFrame.BeginWait = StoreBeginWait;
    storeFrame.EndWait = StoreEndWait;
    SetPasswordPrompt(ConfigPasswordPrompt);
    SetRunItem(RunItem);

    // 2, 3.
    if (!InitApplication(hInstance)) return FALSE;

    // 4. The configuration file's name.
    // The program's path in full: a cut path would put the default file in
    // one of its parent directories.
    char szModule[CFGNAME_MAX] = "";
    char szDefault[20];
    char szName[CFGNAME_MAX];
    if (GetModuleFileName(hInstance, szModule, sizeof szModule) >= CFGNAME_MAX - 1) szModule[0] = 0;
    LoadString(hInstance, IDS_DEFAULTCFG, szDefault, sizeof szDefault);
    if (CfgNameFromCmdLine(lpCmdLine, szModule, szDefault, szName, sizeof szName)) {
        OFSTRUCT of{};
        if (szName[0] && OpenFile(szName, &of, OF_EXIST) != HFILE_ERROR)
            lstrcpyn(szName, of.szPathName, sizeof szName);
    } else if (!szModule[0]) {
        szName[0] = 0;
    }

    // 5. A name too long to be held opens nothing: "Can't open".
    switch (szName[0] ? OpenConfig(szName) : 1) {
    case 0: break;
    case 1: StartupError(IDS_CANTOPENCFG); return FALSE;
    case 2: StartupError(IDS_INVALIDCFG); return FALSE;
    default: return FALSE;
    }

    // 6. The main window.
    const BOOL fPopup = (CfgGlobals.dwFlags & GS_POPUP) && wWinVersion == 1;
    if (fPopup) {
        CfgGlobals.dwFlags &= ~(GS_SCREENSAVER | GS_INITIALZOOM | GS_AUTOZOOM);
        hwndMain = CreateWindow(kMainClass, "Corvane", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                CfgGlobals.xPopup, CfgGlobals.yPopup, CfgGlobals.cxPopup,
                                CfgGlobals.cyPopup, 0, 0, hInstance, nullptr);
    } else {
        hwndMain = CreateWindow(kMainClass, "Corvane",
                                WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 0,
                                0, 0, hInstance, nullptr);
    }
    if (!hwndMain) return FALSE;

    // 7.
    fSaverOn = FALSE;
    if (!LoadConfig()) return FALSE;

    // 8. "About..." in the system menu.
    HMENU hSys = GetSystemMenu(hwndMain, FALSE);
    char szAbout[40];
    LoadString(hInstance, IDS_ABOUT, szAbout, sizeof szAbout);
    AppendMenu(hSys, MF_SEPARATOR, IDM_SYSSEPARATOR, nullptr);
    AppendMenu(hSys, MF_STRING, IDM_ABOUT, szAbout);

    // 9, 10, 11.
    fStarting = TRUE;
    wWindowState = nCmdShow == SW_SHOWMINIMIZED ? 1 : nCmdShow == SW_SHOWMAXIMIZED ? 2 : 0;
    if (fPopup) {
        ShowWindow(hwndMain, SW_SHOWNORMAL);
        wWindowState = 0;
    } else {
        ShowWindow(hwndMain, nCmdShow);
        if ((CfgGlobals.dwFlags & GS_INITIALZOOM) && wWindowState == 0) {
            SendMessage(hwndMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            wWindowState = 2;
        }
    }

    // 13. The widest date the clock can show.
    {
        HDC hdc = GetDC(hwndMain);
        HGDIOBJ old = SelectObject(hdc, hfontNormal);
        int cxDay = 0, cxMonth = 0;
        for (auto& s : aszWeekday)
            if (TextWidth(hdc, s) > cxDay) cxDay = TextWidth(hdc, s);
        for (auto& s : aszMonth)
            if (TextWidth(hdc, s) > cxMonth) cxMonth = TextWidth(hdc, s);
        wDateWidth = static_cast<WORD>(cxDay + cxMonth + TextWidth(hdc, ",  23"));
        SelectObject(hdc, old);
        ReleaseDC(hwndMain, hdc);
    }

    // 14. The saver's picture.
    if (HBITMAP hbm = LoadBitmap(hInstance, "ScrnSave")) {
        hbmSaver = FitAspect(hbm, 2);
        BITMAP bm{};
        GetObject(hbmSaver, sizeof bm, &bm);
        cxSaver = bm.bmWidth;
        cySaver = bm.bmHeight;
    }

    // 15, 16, 17. The item list.
    hwndList = CreateWindow(kChildClass, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 0, 0,
                            hwndMain, 0, hInstance, nullptr);
    RecalcRowHeight();
    RecalcSpacing();
    fStarting = FALSE;
    InvalidateRect(hwndMain, nullptr, TRUE);

    // 18, 19.
    if (CfgGlobals.dwFlags & GS_AUTOZOOM) SetTimer(hwndMain, TIMER_CENSUS, 500, nullptr);
    if (CfgGlobals.dwFlags & GS_DATETIME) SetTimer(hwndMain, TIMER_CLOCK, 1000, nullptr);
    ResetClock();

    // 20, 21.
    CopyBuiltinIcon("program", abProgramIconBlock);
    CopyBuiltinIcon("submenu", abFolderIconBlock);
    SetTimer(hwndMain, TIMER_IDLE, IDLE_PERIOD, nullptr);

    return TRUE;
}

int ShellRun() {
    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        if (!FilterLoopMessage(&msg)) continue;
        if (!TranslateAccelerator(hwndMain, hAccel, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return msg.wParam;
}

void ShellEnd() {
    if (hCfgFile) {
        _lclose(hCfgFile);
        hCfgFile = 0;
    }
    if (hRootDir) {
        CleanupGlobalMemory(hRootDir);
        hRootDir = hCurDir = 0;
    }
    FreeTitleStack();
    if (wWinVersion >= 2) WriteMinimizeSetting(fMinimizeOnRun);
    FreeIconCache();
}
