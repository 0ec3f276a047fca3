// The DOS-mode programs: what runs when CORVANE, TESSMAR or SETUP is
// started at the DOS prompt. The starters start the window system with
// their program (WIN.COM) or explain that it is needed; SETUP's installer
// first tries the window system's SETUP too, then installs in text mode:
// on the hard disk, or a program floppy in drive B:, and formats floppies
// with the DOS disk's FORMAT.COM. They use the DOS layer, the video and
// keyboard BIOS and the speaker (platform/console/bios.h) only.
#pragma once

#include "platform/types.h"

// ---- Program starter (starter.cpp) -----------------------------------------

// The DOS face of CORVANE and TESSMAR: "Loading, please wait....", WIN.COM
// with the program's own full path (its module name under DOS 2) and its
// first argument; when the window system could not be started, the six
// lines of the message. szModule is "CORVANE" or "TESSMAR", szProduct
// "Corvane" or "Tessmar". Answers 1 after the message (when the window
// system started, this program has ended with WIN.COM's exit status).
int RunProgramStarter(int argc, char** argv, LPCSTR szModule, LPCSTR szProduct);

// ---- The installer ---------------------------------------------------------

// Exit codes: set up, not set up (the user quit), stopped by an error (a
// DOS error during a disk check, or no memory).
constexpr int DOSSETUP_DONE = 0;
constexpr int DOSSETUP_QUIT = 1;
constexpr int DOSSETUP_ERROR = 2;

// SETUP's DOS face, from start to finish; answers the exit code.
int DosSetupMain(int argc, char** argv);

constexpr int INSTALLDIR_LIMIT = 64;
extern char szInstallDir[INSTALLDIR_LIMIT + 1];  // proposed "C:\WINDOWS\CORVANE"
extern const char* const aszDosSetupFiles[];    // the six names, then nullptr
constexpr WORD DOS_COPY_BUFFER = 65530;
// The critical error: whether one happened since the last check, its code.
extern BOOL fCriticalError;
extern WORD wCriticalCode;
// In the Setup Menu: a program floppy was completed.
extern BOOL fDiskMade;

// The key tables: rows of a choice, its key and (in the Setup Menu) the
// lines below it; the default taken by Enter.
struct KeyRow {
    LPCSTR szChoice;
    char chKey;
    LPCSTR szLine1, szLine2;
};
struct KeyTable {
    const KeyRow* aRows;
    int nRows;
    char chDefault;
    BOOL fMenu;  // the Setup Menu's: wider, without "When you're ready:"
};
extern const KeyTable ktDiskType, ktContinueQuit, ktContinueMenu, ktSetupMenu;

// ---- Screens (screens.cpp) --------------------------------------------------

// The position marker of a screen text: where the cursor goes (the default
// choice), not shown.
constexpr char chMarker = '\x05';
// Clears rows 0 to 42 (the screen's rows) with attribute 7 and puts the
// cursor at the top left.
void ClearScreen();
// ClearScreen, the text, then the cursor at the marker (row 255, column
// 255 without one).
void ShowScreen(LPCSTR szText);
// The text of a key table, appended to szText (of cbText bytes), with the
// marker at its default key.
void AppendKeyTable(LPSTR szText, int cbText, const KeyTable& table);
// Rows 22 to 24 cleared, the text at row 22, column 5.
void StatusLine(LPCSTR szText);
// A key of szKeys (upper case): Enter gives chDefault, a lower-case letter
// counts as upper case, any other key beeps.
char KeyChoice(LPCSTR szKeys, char chDefault);
// The disk prompt: the drive's picture, the text, the centred title and
// subtitle, the table. TRUE for C, FALSE for Q or M.
BOOL DiskPrompt(LPCSTR szText, LPCSTR szTitle, LPCSTR szSubtitle, const KeyTable& table);
// A beep, the message on the status line, "Press any key to continue...",
// a key.
void Report(LPCSTR szMessage);
// The critical-error handler (DosSetCriticalHandler) and the check: TRUE
// when an error was remembered, which is then reported and forgotten.
void CriticalHandler(WORD wCode, WORD wDrive);
BOOL ReportCriticalError();

// ---- Copying (copy.cpp) -----------------------------------------------------

enum DosCopyResult {
    DOSCOPY_DONE,     // every file copied or kept
    DOSCOPY_FAILED,   // a file failed (told)
    DOSCOPY_REFUSED,  // the disk prompt answered with Q or M
    DOSCOPY_ERROR,    // a DOS error at the disk check, or no memory: finish with 2
};
// The six files from A:\ into szTargetDir, the disk asked for with table.
DosCopyResult CopyDosFiles(LPCSTR szTargetDir, const KeyTable& table);
// Whether a file exists (find first); a drive error is remembered.
BOOL DosFileExists(LPCSTR szPath);

// ---- The target directory (dirfield.cpp) -----------------------------------

// The input field on row 15 with szInstallDir in it: FALSE for Escape or
// Ctrl+C, else TRUE with szInstallDir the name typed.
BOOL InputInstallDir();
// Makes szInstallDir; TRUE when made or there as a directory already.
BOOL MakeInstallDir();

// ---- Texts (texts.cpp) ------------------------------------------------------

extern const char szLoading[], szIntro[], szDiskTypeText[], szDirectoryText[], szNoDirectoryText[];
extern const char szReadDiskText[], szReadDiskTitle[], szReadDiskSubtitle[], szNotProgramDisk[];
extern const char szFormatText[], szFormatTitle[], szFormatSubtitle[], szNotDosDisk[];
extern const char szBlankDiskText[], szBlankDiskTitle[], szBlankDiskSubtitle[], szDiskReady[];
extern const char szSetupMenuTitle[], szSetupMenuNote[];
extern const char szNoMemory[], szCopyingTo[], szExists[], szSkipping[], szCopying[];
extern const char szCantOpen[], szCantCreate[], szCantWrite[], szCantRead[], szCantRun[];
extern const char szPressAnyKey[], szDosError[];
extern const char* const aszCriticalErrors[13];
extern const char szSetUp[], szHardDiskDone[], szFloppyDone[], szInstalledIn[], szNotSetUp[];
