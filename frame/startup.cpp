// The start-up and the end that the shell and the editor share, and the
// state of the running program.
#include <cstring>

#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "frame/bitmap.h"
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
#include "resources/store/store_resources.h"
#include "store/store.h"

// Holds the state the frame's code shares and brings the program up in stages. FrameStartup comes
// first: it stores the program's description, connects the store to the frame and registers both
// window classes. CreateFrameWindows needs those classes and an existing hwndMain, because it
// measures text on that window and makes the list its child. StartFrameTimers also works on
// hwndMain, and FrameShutdown closes what is still open at the end.
HINSTANCE hInst;
HWND hwndMain;
HWND hwndList;
WORD wWinVersion = 2;
WORD wWindowState;
BOOL fStarting;
BOOL fSaverOn;
BOOL fMinimizeOnRun;
WORD wDateWidth;
BYTE abProgramIconBlock[68];
BYTE abFolderIconBlock[68];
HBITMAP hbmSaver;
int cxSaver, cySaver;
HACCEL hAccel;
WORD wMenuCommand;

namespace {

// A copy of the caller's description. The reference Hooks() gives points into it, so SetFrameHooks
// also changes what a holder of that reference sees.
FrameProgram progCurrent{};

// The store reaches the frame through these forwarders. They read the handles at the time of the
// call, so they can be installed before any window exists.
HWND MainWindow() { return hwndMain; }
HWND ListWindow() { return hwndList; }
void StoreSetTextSize(WORD w) { SetTextSize(w); }
void StoreRecalcSpacing() { RecalcSpacing(); }
void StoreBeginWait() { BeginWait(); }
void StoreEndWait() { EndWait(); }

BOOL InitApplication(HINSTANCE hInstance) {
    // The low byte of GetVersion is the major version: 0x0A03 gives 3.
    wWinVersion = LOBYTE(GetVersion());

    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = MYWNDPROC;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, "corvane");
    // Without a class cursor Windows sets none when the pointer moves over the window, so the
    // window's own code has to.
    wc.hCursor = progCurrent.fClassCursor ? LoadCursor(0, IDC_ARROW) : 0;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = progCurrent.szMenu;
    wc.lpszClassName = progCurrent.szMainClass;
    if (!RegisterClass(&wc)) return FALSE;
    // The list's class takes everything but its procedure and name from the main window's, so a
    // change to wc above reaches both.
    wc.lpfnWndProc = progCurrent.lpfnList;
    wc.lpszClassName = progCurrent.szListClass;
    if (!RegisterClass(&wc)) return FALSE;

    hcurWait = LoadCursor(0, IDC_WAIT);
    SetTextSize(TEXT_MEDIUM);
    KeepHelpFont();
    hAccel = LoadAccelerators(hInstance, "MyAcc");
    LoadClockNames(hInstance);  // the out-of-memory text came with StoreStartup
    ReadIntlSettings(hInstance);
    return TRUE;
}

// Fills abIcon, which must have room for 68 bytes. The block is zeroed first, so a missing
// resource leaves zeros after the message box and start-up goes on.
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

// GetTextExtent packs the height into the high word and the width into the low word.
int TextWidth(HDC hdc, LPCSTR s) { return LOWORD(GetTextExtent(hdc, s, lstrlen(s))); }

}  // namespace

const FrameProgram& CurrentProgram() { return progCurrent; }
const FrameHooks& Hooks() { return progCurrent.hooks; }
void SetFrameHooks(const FrameHooks& hooks) { progCurrent.hooks = hooks; }

BOOL FrameStartup(HINSTANCE hInstance, const FrameProgram& prog) {
    hInst = hInstance;
    progCurrent = prog;
    RegisterStoreResources(hInstance);
    RegisterFrameResources(hInstance);
    if (prog.RegisterResources) prog.RegisterResources(hInstance);
    StoreStartup(hInstance, prog.fEditor);
    // The present hooks are read, changed and written back, so that members set by others, such as
    // the item list's password prompt, survive.
    StoreHooks hooks = GetStoreHooks();
    hooks.MainWindow = MainWindow;
    hooks.ListWindow = ListWindow;
    hooks.SetTextSize = StoreSetTextSize;
    hooks.RecalcSpacing = StoreRecalcSpacing;
    hooks.BeginWait = StoreBeginWait;
    hooks.EndWait = StoreEndWait;
    SetStoreHooks(hooks);
    return InitApplication(hInstance);
}

// TRUE when CfgNameFromCmdLine accepts the command line; a file that is found then has its name
// replaced by the full path. On FALSE szName is left as that call made it, or emptied when the
// program's own path is not known.
BOOL ProgramCfgName(LPCSTR lpCmdLine, LPSTR szName, int cchName) {
    // The program's path in full: a cut path would put the default file in
    // one of its parent directories.
    char szModule[CFGNAME_MAX] = "";
    char szDefault[20];
    // A result that fills the buffer may have been cut, so it counts as no path at all.
    if (GetModuleFileName(hInst, szModule, sizeof szModule) >= CFGNAME_MAX - 1) szModule[0] = 0;
    LoadString(hInst, IDS_DEFAULTCFG, szDefault, sizeof szDefault);
    if (CfgNameFromCmdLine(lpCmdLine, szModule, szDefault, szName, cchName)) {
        OFSTRUCT of{};
        // OF_EXIST only tests for the file and leaves no handle open; of.szPathName then holds the
        // full path.
        if (szName[0] && OpenFile(szName, &of, OF_EXIST) != HFILE_ERROR)
            lstrcpyn(szName, of.szPathName, cchName);
        return TRUE;
    }
    // Without the program's path no default name can be relied on, so the caller gets an empty
    // one.
    if (!szModule[0]) szName[0] = 0;
    return FALSE;
}

void AddAboutToSystemMenu() {
    HMENU hSys = GetSystemMenu(hwndMain, FALSE);
    char szAbout[40];
    LoadString(hInst, IDS_ABOUT, szAbout, sizeof szAbout);
    AppendMenu(hSys, MF_SEPARATOR, IDM_SYSSEPARATOR, nullptr);
    AppendMenu(hSys, MF_STRING, IDM_ABOUT, szAbout);
}

BOOL CreateFrameWindows() {
    // The widest date the clock can show.
    {
        HDC hdc = GetDC(hwndMain);
        HGDIOBJ old = SelectObject(hdc, hfontNormal);
        int cxDay = 0, cxMonth = 0;
        for (auto& s : aszWeekday)
            if (TextWidth(hdc, s) > cxDay) cxDay = TextWidth(hdc, s);
        for (auto& s : aszMonth)
            if (TextWidth(hdc, s) > cxMonth) cxMonth = TextWidth(hdc, s);
        // Widest day plus widest month plus a sample of the rest: 60, 70 and 30 pixels give 160,
        // whether or not that day and month ever meet.
        wDateWidth = static_cast<WORD>(cxDay + cxMonth + TextWidth(hdc, ",  23"));
        SelectObject(hdc, old);
        ReleaseDC(hwndMain, hdc);
    }

    // The saver's picture.
    if (HBITMAP hbm = LoadBitmap(hInst, "ScrnSave")) {
        hbmSaver = FitAspect(hbm, 2);
        BITMAP bm{};
        // The size is read from the fitted bitmap, since the saver places and blacks out exactly
        // what it draws. With no picture hbmSaver stays null and the saver shows only black.
        GetObject(hbmSaver, sizeof bm, &bm);
        cxSaver = bm.bmWidth;
        cySaver = bm.bmHeight;
    }

    // The item list places itself inside the main window.
    hwndList = CreateWindow(progCurrent.szListClass, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0,
                            0, 0, 0, hwndMain, 0, hInst, nullptr);
    RecalcRowHeight();
    RecalcSpacing();
    // The saver refuses to start while this is set.
    fStarting = FALSE;
    InvalidateRect(hwndMain, nullptr, TRUE);
    return hwndList != 0;
}

void StartFrameTimers() {
    if (CfgGlobals.dwFlags & GS_DATETIME) SetTimer(hwndMain, TIMER_CLOCK, 1000, nullptr);
    ResetClock();
    CopyBuiltinIcon("program", abProgramIconBlock);
    CopyBuiltinIcon("submenu", abFolderIconBlock);
    // Set whatever the saver flag says: StartSaver tests the flag at each tick, so Preferences can
    // switch the saver on without touching the timer.
    SetTimer(hwndMain, TIMER_IDLE, IDLE_PERIOD, nullptr);
}

void FrameShutdown() {
    if (hCfgFile) {
        _lclose(hCfgFile);
        // Cleared so that a second call does not close the same handle again.
        hCfgFile = 0;
    }
    CloseMenuTree();
}
