// Shared by the MS-DOS Executive's own files.
#pragma once

#include "platform/programs/executive/executive.h"
#include "platform/types.h"

extern HINSTANCE hInstExec;
extern HWND hwndExec;   // the main window
extern HWND hwndFiles;  // the list of files, directories and drives
extern HWND hwndPath;   // the current drive and directory above it

// Child windows of the main window.
constexpr WORD ID_PATH = 100;
constexpr WORD ID_FILES = 101;

// Resources (resources.cpp).
inline constexpr char kExecMenu[] = "Executive";
constexpr WORD DLG_COMMAND = 1;  // Run... and Load...: a command line
constexpr WORD DLG_DRIVE = 2;    // the drive of Format Data Disk... and Make System Disk...
constexpr WORD ID_COMMAND = 23;  // the command line's edit control
constexpr WORD ID_DRIVEA = 11;
constexpr WORD ID_DRIVEB = 12;
void RegisterExecutiveResources(HINSTANCE hInst);

LONG EXECWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam);

// The list (files.cpp): filled for a path ("*.*", "WORK\\*.*", "A:*.*");
// the chosen entry entered (a directory or drive) or started (a program).
void ListFiles(LPCSTR szPath);
void OpenChosenFile();
// Tells the user why a program did not start (a DOS error).
void StartFailed(LPCSTR szName, WORD wError);

// Run... (show SW_SHOWNORMAL) and Load... (SW_SHOWMINIMIZED) (commands.cpp).
void RunCommandLine(WORD wShow);
// A command line's program (its first word, double quotes holding blanks)
// started with the rest as its tail; a failure told.
void StartCommandLine(LPCSTR lpszLine, WORD wShow);
// Format Data Disk... and Make System Disk...: the drive asked, then the
// host command WIN.INI names for it.
void DiskCommand(WORD wCmd);

// End Session (session.cpp): every program of the platform on this display
// asked, then told; TRUE when the session ended.
BOOL EndSession();

// A message box of the Executive's own (caption "MS-DOS Executive").
void ExecMessage(LPCSTR szText, WORD wStyle);
