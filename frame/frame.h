// The shell frame: the start-up both programs share, the message loop, the
// main window with its clock line and title stack (painting and clicks),
// the fonts and text sizes, row spacing and the wait cursor. Shared by the
// shell and the editor; a program tells the frame what is its own through
// a FrameProgram table at start-up.
//
// The frame knows the item list only as a child window (hwndList) and the
// messages it sends it; the item list builds on the frame, never the other
// way round.
#pragma once

#include "platform/types.h"
#include "resources/frame/frame_resources.h"

// ---- State owned by the frame ---------------------------------------------------
// Other subsystems read these; they change them only through the frame's
// calls below (SetWindowState, LeaveZoom, SetFolderChanged...).

extern HINSTANCE hInst;
extern HWND hwndMain;
extern HWND hwndList;
extern WORD wWinVersion;    // 1 or 2
extern WORD wWindowState;   // 0 normal, 1 iconic, 2 zoomed
extern BOOL fStarting;
extern BOOL fSaverOn;
extern BOOL fMinimizeOnRun;

// Input gate: clicks count only when both windows painted since the last
// change of folder. The frame's paint sets fFramePainted, the list's paint
// calls ListPainted(); a change of folder calls FolderChanged().
extern BOOL fReady;
extern BOOL fFramePainted;
extern BOOL fListPainted;
void ListPainted();
void FolderChanged();

// Weekday names (strings 400..406) and month names (420..431).
extern char aszWeekday[7][50];
extern char aszMonth[12][50];

// [intl] settings, read once at start.
struct IntlSettings {
    int iDate = 0;
    int iTime = 0;
    char s1159[50] = "AM";
    char s2359[50] = "PM";
    char sTime[50] = ":";
};
extern IntlSettings intl;

extern WORD wDateWidth;

// Built-in icons (68-byte blocks).
extern BYTE abProgramIconBlock[68];
extern BYTE abFolderIconBlock[68];

// The saver's picture, aspect-corrected at start.
extern HBITMAP hbmSaver;
extern int cxSaver, cySaver;
// The accelerator table of the loop.
extern HACCEL hAccel;

constexpr WORD IDM_ABOUT = 301;
constexpr WORD IDM_SYSSEPARATOR = 999;

// Timers of the main window.
constexpr int TIMER_CLOCK = 5;
constexpr int TIMER_CENSUS = 6;
constexpr int TIMER_IDLE = 7;
constexpr int TIMER_SAVER = 8;
constexpr WORD IDLE_PERIOD = 65535;
constexpr WORD SAVER_PERIOD = 3000;

// The frame's private message to its item list.
constexpr WORD WM_LAYOUTLIST = 0x0401;  // WM_USER + 1: lay the rows out again

// ---- What a program tells the frame -----------------------------------------------
// Every member may be null: the frame then does nothing for it.

struct FrameHooks {
    // WM_COMMAND from a menu, or from an accelerator while not iconic.
    WORD (*Command)(HWND hwnd, WORD wCmd) = nullptr;
    // WM_INITMENU.
    void (*InitMenu)(HMENU hMenu) = nullptr;
    // "About..." of the system menu.
    void (*AboutBox)(HWND hwnd) = nullptr;
    // WM_SIZE to normal from an icon: TRUE when the program zoomed the
    // window instead (the layout then follows that size).
    BOOL (*OpenedFromIcon)(HWND hwnd) = nullptr;
    // Timer 6.
    void (*CensusTimer)() = nullptr;
    // The folder shown changed through the title stack (after a title click).
    void (*FolderShown)() = nullptr;
    // WM_CLOSE and WM_QUERYENDSESSION: null for the default handling.
    LONG (*Close)(HWND hwnd) = nullptr;
    LONG (*QueryEndSession)(HWND hwnd) = nullptr;
    // WM_MOUSEMOVE in the main window, before the default handling.
    void (*MouseMove)(HWND hwnd) = nullptr;
};

struct FrameProgram {
    BOOL fEditor;
    LPCSTR szProduct;      // "Corvane", "Tessmar": captions of messages
    LPCSTR szMainClass;    // "Corvane:Main"
    LPCSTR szListClass;    // "Corvane:Child"
    LPCSTR szMenu;         // the classes' menu resource
    BOOL fClassCursor;     // the classes carry the arrow cursor
    WNDPROC lpfnList;      // the item list's window procedure
    void (*RegisterResources)(HINSTANCE hInst);  // the program's own tables
    FrameHooks hooks;
};

// The program running on the frame (set by FrameStartup).
const FrameProgram& CurrentProgram();
// Replaces the program's hooks (tests, and a program that installs a
// subsystem's hooks after start-up).
void SetFrameHooks(const FrameHooks& hooks);

// ---- Start-up and the end ------------------------------------------------------------

// What both programs do before they open a file: keep hInst, register the
// store's, the frame's and the program's resources, start the store, and
// InitApplication (classes, wait cursor, first fonts, accelerators, clock
// names, [intl]). FALSE when a class cannot be registered.
BOOL FrameStartup(HINSTANCE hInstance, const FrameProgram& prog);
// "About..." below a separator in the main window's system menu.
void AddAboutToSystemMenu();
// After the main window exists and shows: the widest date, the saver's
// picture, the item list, the first layout; fStarting ends.
BOOL CreateFrameWindows();
// The clock's timer when the clock is on, the clock's first snapshot, the
// built-in icons and the idle timer.
void StartFrameTimers();
// The message loop; answers the quit message's wParam.
int FrameRun();
// Closes the file and frees the menu and the title stack.
void FrameShutdown();

// Room for a configuration file's name or the program's own path while the
// name is worked out: a host path may be longer than the names DOS knew.
constexpr int CFGNAME_MAX = 260;

// The configuration file name of a command line (first word, ".CFG" added
// when it has no extension), or, for an empty line, szDefaultName beside the
// program file szModule. szOut holds cchOut bytes; a name that would not fit
// comes back empty (it opens nothing) rather than cut. Answers TRUE when the
// name came from the command line.
BOOL CfgNameFromCmdLine(LPCSTR lpCmdLine, LPCSTR szModule, LPCSTR szDefaultName, LPSTR szOut,
                        int cchOut);
// The same for the running program: its command line, its own path and
// string 464; a name from the command line that exists comes back in full.
// Empty when nothing can be opened. TRUE when the line named the file.
BOOL ProgramCfgName(LPCSTR lpCmdLine, LPSTR szName, int cchName);

// Loads the weekday and month names and reads the [intl] keys (strings from
// hInstance's table).
void LoadClockNames(HINSTANCE hInstance);
void ReadIntlSettings(HINSTANCE hInstance);
// [Corvane] Minimize: only the exact text "yes" turns it on.
BOOL ReadMinimizeSetting();
void WriteMinimizeSetting(BOOL fOn);

// The message loop's input filter: TRUE for the messages that count as input.
BOOL IsInputMessage(WORD message);
// What the loop does with one message before translating it: FALSE when it
// is discarded. Re-arms the idle timer and ends the saver as input requires.
BOOL FilterLoopMessage(const MSG* lpMsg);

// ---- Screen saver -----------------------------------------------------------------------
// Both programs have it; it starts on the idle timer while GS_SCREENSAVER is
// on and the main window is active, and ends on the next input.

// Timers 7 (the idle time-out: the saver starts) and 8 (its next frame).
void SaverTimer(WORD wId);
// The first input while the saver shows: the windows come back.
void EndSaver();
// Where the picture was last drawn, in screen coordinates.
extern RECT rcSaverPicture;
// The saver's generator: 1 when the program starts, never seeded again.
extern DWORD dwSaverRandom;
// The next number of the generator, 0 to 32767.
WORD SaverRandom();
// A picture's left (or top) edge from a random number: always wholly on
// a screen wider than the picture.
int SaverPlace(WORD wRandom, int cxScreen, int cxPicture);

// ---- Preferences ------------------------------------------------------------------------
// Dialog 5: the clock, the saver, the icons and the text size, for the
// running program only (the configuration file is never written).

BOOL DLGPREF(HWND hDlg, WORD message, WORD wParam, LONG lParam);
// Runs dialog 5, owned by hwndOwner; answers its end code (1 Ok, 0 Cancel).
int Preferences(HWND hwndOwner);

// ---- Window state ---------------------------------------------------------------------

// Follows a WM_SIZE or the show command at start.
void SetWindowState(WORD wState);
// A zoomed main window goes back to normal size (before a program starts
// beside it).
void LeaveZoom();

// ---- Clock --------------------------------------------------------------------

struct ClockTime {
    WORD wMonth;      // 1..12
    WORD wDay;        // 1..31
    WORD wDayOfWeek;  // 0 Sunday
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
};
extern ClockTime ctNow;
extern ClockTime ctPainted;
extern RECT rcSeconds, rcTime, rcLine;

void GetClockTime(ClockTime* pct);
// The clock line's texts, into buffers of CLOCKTEXT_MAX bytes: [intl]
// strings of 49 characters each make a time of 154.
constexpr int CLOCKTEXT_MAX = 160;
int FormatClockDate(const ClockTime& ct, const IntlSettings& in, LPCSTR szWeekday,
                    LPCSTR szMonth, LPSTR szOut);
int FormatClockTime(const ClockTime& ct, const IntlSettings& in, LPSTR szOut);
// Start-up preparation of the clock: first tick repaints the whole line.
void ResetClock();
// The clock line on or off (GS_DATETIME): a new reading, the main window
// repainted, the rows spaced anew, and timer 5 started or stopped.
void SetClockLine(BOOL fOn);

// ---- Fonts --------------------------------------------------------------------

constexpr WORD TEXT_MEDIUM = 0;
constexpr WORD TEXT_LARGE = 1;
constexpr WORD TEXT_SMALL = 2;

extern HFONT hfontNormal, hfontBold, hfontBoldItalic, hfontSmall, hfontHelp;
struct FontMetrics {  // the TEXTMETRIC fields the layout reads
    int tmHeight;
    int tmAscent;
    int tmAveCharWidth;
    int tmExternalLeading;
};
extern FontMetrics tmNormal, tmBold, tmBoldItalic, tmSmall, tmSystem, tmHelp;
extern WORD wRowHeight;
extern WORD wRowGap;

// Main and small heights for a text size on a screen cyScreen lines high.
void TextSizeHeights(WORD wSize, int cyScreen, int* pMain, int* pSmall);
// The row height rule: the bold italic height, at least 16 with icons.
WORD RowHeightFor(int tmHeightBoldItalic, BOOL fShowIcons);

WORD SetTextSize(WORD wSize);
// After the first SetTextSize: hfontHelp takes the small font of that set.
void KeepHelpFont();
WORD RecalcRowHeight();
// Number of font sets alive besides the start-up set (tests).
int LiveFontSets();

// ---- Main window --------------------------------------------------------------

LONG MYWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam);
void PaintFrame(HWND hwnd, HDC hdc);
void FrameTimer(WORD wId);
WORD RecalcSpacing();
// The gap rule alone: avail and needed as RecalcSpacing computes them.
WORD RowGapFor(int avail, WORD wItems, WORD wRowHeight, int cyFont, WORD wLevels, BOOL fClock);
WORD BeginWait();
WORD EndWait();
extern HCURSOR hcurWait;

// ---- Census and automatic zoom (the shell's) -------------------------------------
// The other applications seen by the census: a list of AppEntry records in
// the local heap (hAppList), the counts of the last census and the counts
// before it. The shell turns the census on through its hooks; the editor
// takes none.

extern HANDLE hAppList;
extern WORD wApps, wIconicApps;
extern WORD wPrevApps, wPrevIconicApps;

// Start-up: the list empty, the counts 0. FreeCensus frees the list.
void ResetCensus();
void FreeCensus();
// 1 when the census found a change. Counts nothing without Automatic Zoom,
// or in the pop-up window under Windows 1.
WORD CountAppWindows();
// The EnumWindows callback of the census: always 1.
BOOL CHECKWINDOWSTATE(HWND hwnd, LONG lParam);
// Timer 6: the census and the zoom it calls for.
void AutoZoom();
// The main window opened from its icon: the census, and the zoom when one
// iconic application is all that is left (TRUE: the zoom is posted).
BOOL CensusOnOpen(HWND hwnd);

// The shell's menu command in progress (ShellCommand records it; the Run and
// Load dialog reads which of the two it is).
extern WORD wMenuCommand;

// ---- Title stack ---------------------------------------------------------------
// The store keeps the nodes (store/store.h); the frame paints them and acts
// on clicks.

// The main window's WM_LBUTTONDOWN: a click on a title box. Answers what
// the window procedure answers.
LONG TitleClick(HWND hwnd, WORD wParam, LONG lParam);
// Back to the folder above (fToTop: to the top folder), as a click on its
// title would; posted, so it happens after the key that asked for it.
void GoBackFolder(BOOL fToTop);
// The key-state records of the list's keyboard handler: taken at each key,
// cleared by a title click.
extern BOOL fShiftKey;
extern BOOL fCtrlKey;
void RecordModifierKeys();
