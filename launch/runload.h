// The shell's Run... and Load... commands and the program lookup behind
// them: what the user types (commands separated by commas, each a program
// or a document with parameters) becomes a list of complete program names
// with their parameter texts, found along the current directory and the
// PATH, documents through WIN.INI [extensions]. The editor has none of it.
#pragma once

#include "platform/types.h"

// ---- Program lookup --------------------------------------------------------------

constexpr int CMD_FIELD = 100;     // each field of a command, with its zero
constexpr int MAX_COMMANDS = 10;   // commands one line may hold

#pragma pack(push, 1)
struct CmdEntry {
    char szProgram[CMD_FIELD];  // file name or path of the program
    char szParams[CMD_FIELD];   // the text handed to it
};
#pragma pack(pop)
static_assert(sizeof(CmdEntry) == 200);

// Fills n entries from the text, one command between commas each: the first
// word (in capitals) the program, the rest up to the comma its parameters;
// a first word whose extension WIN.INI [extensions] knows is a document,
// replaced by its program, the document its parameters. Always 1.
WORD ParseCommands(LPCSTR lpText, CmdEntry* lpEntries, int n);
// Completes every entry's program: as typed (relative to the current
// directory), then, for a name without a path, along the PATH; a name
// without extension through FindProgramExt. 1 when all are found; 0 after
// message 500 has named the first that is not, as it was typed.
WORD FindCommands(CmdEntry* lpEntries, int n);
// FindCommands along lpPath (directories separated by ";") rather than the
// environment's PATH.
WORD FindCommandsOnPath(CmdEntry* lpEntries, int n, LPCSTR lpPath);
// lpName (a CMD_FIELD buffer) without extension completed in place with the
// kind of program found: PIF before COM before EXE before BAT, and last an
// executable file of the bare name (most programs of this host have no
// extension). 1 when one is found; 0 else (the name then ends in ".*",
// unless it left no room for an extension in the field).
WORD FindProgramExt(LPSTR lpName);
// Nonzero (-1) when an ordinary file of that name exists. A name holding
// "*" or "?" names no one file and is never found.
BOOL FileExists(LPCSTR lpName);

// ---- Run... and Load... -------------------------------------------------------------

constexpr WORD CMD_RUN = 257;   // the shell's File menu commands
constexpr WORD CMD_LOAD = 258;

constexpr WORD DLG_LOAD = 40;
constexpr WORD DLG_RUNONE = 41;  // Run... under Windows 1
constexpr WORD DLG_RUNTWO = 42;  // Run... under Windows 2 and later
constexpr WORD IDC_RLTEXT = 23;
constexpr WORD IDC_RLMINIMIZE = 130;
constexpr WORD RL_TEXTLIMIT = 126;  // what the edit control takes
constexpr int RL_TEXTREAD = 99;     // what Ok reads of it

// Dialogs 40, 41 and 42. Ends with 1 when the command block holds the
// commands, all found; 0 when cancelled (no block).
BOOL DLGRUNLOADFILE(HWND hDlg, WORD message, WORD wParam, LONG lParam);
// Commands 257 and 258 (wMenuCommand says which): the dialog owned by
// hwndOwner, then the start of every command, Load's as icons.
void RunLoadFile(HWND hwndOwner);

// Registers dialogs 40 to 42 and strings 500 and 506 (the shell's start-up).
void RunLoadStartup(HINSTANCE hInstance);
