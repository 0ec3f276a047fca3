// SETUP under the window system: a full-screen logo window, then the
// introduction (dialog 3), the directory (dialog 2) and the copy of the
// distribution files from drive A: with its status dialog (dialog 4).
// WinMain's work is SetupStart, SetupRun and SetupEnd, so that tests start
// the program in their own process as setupprog/winmain.cpp does.
#pragma once

#include "platform/types.h"

// Timers of the main window and what they wait for.
constexpr int TIMER_LOGOWAIT = 1;  // one-shot, the logo screen's pauses
constexpr WORD LOGO_WAIT = 500;
constexpr int TIMER_SEQUENCE = 2;  // starts the dialogs
constexpr WORD SEQUENCE_DELAY = 6000;

// The system menu's entries.
constexpr WORD IDM_SETUPABOUT = 1;
constexpr WORD IDM_SETUPSEPARATOR = 999;

constexpr int TARGETDIR_SIZE = 80;
constexpr int TARGETDIR_LIMIT = 64;  // what the edit takes
constexpr int TARGETDIR_READ = 78;   // what OK reads of it
constexpr WORD COPY_BUFFER_SIZE = 65530;

// The exit code: the installation complete; not done, as the user chose
// (Quit, Cancel); or failed (a directory, the memory, a file).
constexpr int SETUP_INSTALLED = 0;
constexpr int SETUP_NOTINSTALLED = 1;
constexpr int SETUP_FAILED = 2;

extern const char szInitialTargetDir[];  // "C:\WINDOWS\CORVANE"
extern char szTargetDir[TARGETDIR_SIZE];
extern const char* const aszSetupFiles[];  // the six names, then ""
extern BOOL fFirstPaint;
extern BOOL fCopyCancelled;
extern HINSTANCE hSetupInst;
extern HWND hwndSetup;    // the main window
extern HWND hDlgStatus;   // dialog 4 while the copy runs
extern int nSetupResult;  // what SETUP ends with

// Window and dialog procedures.
LONG MYWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam);
BOOL DLGHELP(HWND hDlg, WORD message, WORD wParam, LONG lParam);
BOOL DLGCOPY(HWND hDlg, WORD message, WORD wParam, LONG lParam);
BOOL DLGSTATUS(HWND hDlg, WORD message, WORD wParam, LONG lParam);

// Copies the distribution files from A:\ into szTargetDir, with the status
// dialog owned by hwndOwner; every outcome is told to the user. Answers
// the exit code it leads to.
int CopyFiles(HWND hwndOwner);

// The logo screen (logo.cpp): its bitmaps loaded and prepared, painted
// (animated the first time), deleted.
BOOL LoadLogoBitmaps(HINSTANCE hInstance);
void PaintLogoScreen(HWND hwnd);
void DeleteLogoBitmaps();

// The window procedure's own state back to its start (SetupStart).
void ResetMainWindowState();

// WinMain's three steps: FALSE from SetupStart ends the program at once
// (with 0); SetupRun answers the exit code.
BOOL SetupStart(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
int SetupRun();
void SetupEnd();

// ---- Rules (setup_rules: no window system) ------------------------------------------

// Where the logo screen's three bitmaps go in a client area of cxClient x
// cyClient whose left edge lies at screen x xScreen: QelLogo, Presents and
// NameLogo, in that order.
struct LogoPlaces {
    int x[3];
    int y[3];
};
LogoPlaces LogoLayout(int cxClient, int cyClient, const int acx[3], const int acy[3], int xScreen);

// The target file: the directory, a backslash unless it ends with one, the
// name. FALSE when it does not fit the buffer.
BOOL MakeTargetName(LPCSTR szDir, LPCSTR szName, LPSTR szOut, int cbOut);
// 'a'..'z' to upper case, nothing else.
void UpperCaseAscii(LPSTR sz);
// A directory as the directory services take it: without a closing
// backslash, unless it is a root ("C:\\", "\\").
void StripClosingBackslash(LPSTR szDir);
