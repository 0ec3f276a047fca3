// The shell frame: start-up pieces, the main window with its clock line and
// title stack, the fonts and text sizes, row spacing and the wait cursor.
// Shared by the shell and the editor.
#pragma once

#include "platform/types.h"

// ---- Process-wide state -------------------------------------------------------

extern HINSTANCE hInst;
extern HWND hwndMain;
extern HWND hwndList;
extern WORD wWinVersion;    // 1 or 2
extern WORD wWindowState;   // 0 normal, 1 iconic, 2 zoomed
extern BOOL fStarting;
extern BOOL fSaverOn;
extern BOOL fMinimizeOnRun;

// Input gate: clicks count only when both windows painted since the last
// change of folder.
extern BOOL fReady;
extern BOOL fFramePainted;
extern BOOL fListPainted;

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

// ---- Strings of the frame -----------------------------------------------------

constexpr WORD IDS_ABOUT = 301;
constexpr WORD IDS_FACENAME = 380;
constexpr WORD IDS_SUNDAY = 400;
constexpr WORD IDS_JANUARY = 420;
constexpr WORD IDS_DEFAULTCFG = 464;
constexpr WORD IDS_INTL = 493;
constexpr WORD IDS_IDATE = 494;
constexpr WORD IDS_ITIME = 495;
constexpr WORD IDS_S1159 = 496;
constexpr WORD IDS_S2359 = 497;
constexpr WORD IDS_STIME = 499;

constexpr WORD IDM_ABOUT = 301;
constexpr WORD IDM_SYSSEPARATOR = 999;

// Timers of the main window.
constexpr int TIMER_CLOCK = 5;
constexpr int TIMER_CENSUS = 6;
constexpr int TIMER_IDLE = 7;
constexpr int TIMER_SAVER = 8;
constexpr WORD IDLE_PERIOD = 65535;

// ---- Start-up -----------------------------------------------------------------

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
// The saver's end, called by the loop when input arrives while it shows.
extern void (*pfnEndSaver)();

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

// Menu commands of the main window (lParam 0 or an accelerator). The shell's
// command handler is installed by the program; it answers 1.
extern WORD (*pfnShellCommand)(HWND hwnd, WORD wCmd);
extern void (*pfnFindExecutive)(HMENU hMenu);
extern void (*pfnSaverTimer)(WORD wId);  // timers 7 and 8
extern void (*pfnCensusTimer)();          // timer 6

// ---- Bitmaps ------------------------------------------------------------------

// New height of a bitmap drawn for a 38:48 pixel aspect.
int FitAspectHeight(int cy, int aspectX, int aspectY);
HBITMAP FitAspect(HBITMAP hbm, int nStretchMode);
WORD DrawBitmap(HDC hdc, HBITMAP hbm, int x, int y);

// Hooks of later parts: the About box of the system menu, and the census on
// opening from an icon (TRUE when it zoomed the window instead).
extern void (*pfnAboutBox)(HWND hwnd);
extern BOOL (*pfnOpenedFromIcon)(HWND hwnd);

// The saver's picture, aspect-corrected at start.
extern HBITMAP hbmSaver;
extern int cxSaver, cySaver;
// The accelerator table of the loop.
extern HACCEL hAccel;
