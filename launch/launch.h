// Program launching: running a program item (its directory, the file the
// user chooses for it, the command tail and the show value), the one routine
// that starts programs, and the file chooser. The shell and the editor both
// contain it.
#pragma once

#include "platform/types.h"

// ---- Starting a program item ---------------------------------------------------

// The program branch of SelectItem: item wIndex of the folder shown, chosen
// with Shift and Ctrl as given. Locks the folder's items and strings itself.
void RunItem(WORD wIndex, BOOL fShift, BOOL fCtrl);

// Starts program (a DOS name or path, used as it stands) with the parameter
// text tail and the show value; does not wait for it. Always answers 1: a
// program that cannot be started is not reported.
WORD RunProgram(LPCSTR lpProgram, LPCSTR lpTail, WORD wShow);

// Makes the drive with capital letter chDrive the current DOS drive.
void SelectDrive(char chDrive);

// The show value of the last launch.
extern WORD LaunchShow;
constexpr WORD SHOW_BESIDE = 0xFF7E;  // beside the shell (Ctrl)

// The show value for a choice: Shift an icon, Ctrl beside the shell, the
// pop-up window under Windows 1 a normal window, else the main window's
// handle. fPopupRule is FALSE in the editor.
WORD ShowValueFor(BOOL fShift, BOOL fCtrl, BOOL fPopupRule, DWORD dwCfgFlags, WORD wWinVer,
                  HWND hwndShell);

// The command tail of an item: the parameters with their first "%f" replaced
// by the chosen file (szChosen without its leading blanks; without "%f" the
// file follows the parameters directly), cut at 99 characters. lpOut holds
// 100 bytes.
void BuildCommandTail(LPCSTR lpParams, LPCSTR lpChosen, LPSTR lpOut);

// The chosen file (szChosenFile: a DOS name, relative to the current
// directory) as it goes into the tail: the host's name for it when it
// exists (exact case, so that "%f.BAK" gives "letter.txt.BAK"), and in
// double quotes when it holds a blank, unless the parameters already put
// "%f" inside quotes; so the program gets it as one argument. lpOut holds
// 100 bytes; empty for no file.
void ChosenFileForTail(LPCSTR lpParams, LPCSTR lpChosen, LPSTR lpOut);

// The file chooser's heading for an item without a prompt: string 476 with
// the name written over its last character. lpOut holds 100 bytes.
void DefaultHeading(LPCSTR lpName, LPSTR lpOut);

// ---- The DOS load-and-execute call ----------------------------------------------

#pragma pack(push, 1)
// The parameter block of function 4Bh as Windows expects it.
struct EXECPARAMBLOCK {
    WORD wEnvSeg;      // 0: the program inherits the shell's environment
    DWORD lpCmdTail;   // far pointer: length byte, text, carriage return
    DWORD lpShowBlock; // far pointer: two words, 2 and the show value
    DWORD dwReserved;
};
struct EXECSHOWBLOCK {
    WORD wTwo;
    WORD wShow;
};
#pragma pack(pop)
static_assert(sizeof(EXECPARAMBLOCK) == 14);
static_assert(sizeof(EXECSHOWBLOCK) == 4);

// Function 4Bh, subfunction 00h, with that block: 0 or the DOS error.
WORD DosLoadExec(LPCSTR lpProgram, const EXECPARAMBLOCK* lpBlock);

// ---- The file chooser, dialog 13 ---------------------------------------------------

constexpr WORD DLG_OPENFILE = 13;
constexpr WORD IDC_OFHEADING = 21;
constexpr WORD IDC_OFNAME = 23;
constexpr WORD IDC_OFLIST = 19;
constexpr WORD IDC_OFPATH = 20;
constexpr WORD IDC_OFNONE = 70;

// The result for a program item: a blank and the chosen name, or empty for
// None; cleared before every launch.
extern char szChosenFile[100];
// The accepted name (also what is listed while browsing).
extern char szOpenPath[100];

BOOL DLGOPENFILE(HWND hDlg, WORD message, WORD wParam, LONG lParam);
// Runs dialog 13 owned by hwndOwner with the heading and pattern (empty: all
// files). fForItem FALSE is the configuration-file mode: "None" hidden and
// ".CFG" added to a name without extension. 1 a name or None, 0 Cancel.
int OpenFileDialog(HWND hwndOwner, LPCSTR lpHeading, LPCSTR lpPattern, BOOL fForItem);

// The current drive and directory as "C:\" or "C:\DOS", cut to lpOut's
// cbOut bytes.
void CurrentDosDir(LPSTR lpOut, int cbOut);
// Room for a directory as the host may hold it (deeper than DOS's 64).
constexpr int MAX_HOST_DIR = 260;

// Registers the launch's strings and dialog 13 (the programs' start-up).
void LaunchStartup(HINSTANCE hInstance);
