// The menu store: the open configuration file, the menu tree in memory with
// its lazy loading, saving, and the editor's item range operations.
//
// One set of this state exists in each program. Which program runs is told
// once at start-up by StoreStartup: the shell's data blocks are discardable
// and come back through LockOrLoad; the editor keeps everything.
#pragma once

#include "platform/dos/file.h"
#include "platform/types.h"
#include "store/cfgfile.h"

// ---- Program and frame ----------------------------------------------------------

extern BOOL fEditor;        // TRUE in the editor, FALSE in the shell
extern char szProduct[16];  // "Tessmar" or "Corvane": the caption of every message

// What the store needs from the program around it: the frame fills in the
// window members at start-up, the item list its own. Every member may stay
// null (tests, the command-line tool, start-up before the windows).
struct StoreHooks {
    HWND (*MainWindow)() = nullptr;  // 0 while there is none
    HWND (*ListWindow)() = nullptr;
    void (*SetTextSize)(WORD wSize) = nullptr;
    void (*RecalcSpacing)() = nullptr;
    void (*BeginWait)() = nullptr;
    void (*EndWait)() = nullptr;
    // Moves the list's editing position: the caret (type 1) or an item
    // (type 2) at wIndex, posted or at once.
    void (*ListPosition)(WORD wIndex, WORD wType, BOOL fPost) = nullptr;
    // The prompt for a protected file: 1 accepted, 0 cancelled. Without
    // one a protected file counts as a cancelled prompt.
    int (*PasswordPrompt)(HWND hwndOwner, const BYTE abScrambled[16]) = nullptr;
    // The save-as dialog SaveConfig asks: 1 a name accepted (szSaveName,
    // ofSave and fSameFile set), 0 cancelled. Null: dialog 15.
    int (*SaveAsDialog)() = nullptr;
};
void SetStoreHooks(const StoreHooks& hooks);
const StoreHooks& GetStoreHooks();

// Called once before anything else: tells the program, keeps hInst for the
// string table and loads the out-of-memory text while memory is plentiful.
void StoreStartup(HINSTANCE hInst, BOOL fEditorProgram);

// ---- Global state ---------------------------------------------------------------------

extern CFGGLOBALS CfgGlobals;  // the settings block of the open file
extern HANDLE hRootDir;        // top folder's DirRec; 0 without a menu
extern HANDLE hCurDir;         // the folder shown
extern char szCfgName[100];    // the file's name as given; empty for a new menu
extern OFSTRUCT ofCfg;         // its full path
extern HFILE hCfgFile;         // 0 while closed
extern BOOL fRemovable;
extern WORD wOpenCount;

// Title stack: one TitleNode per open folder level, in the local heap.
#pragma pack(push, 1)
struct TitleNode {
    HANDLE hDeeper;  // next inner level, 0 for the deepest
    HANDLE hParent;  // next outer level, 0 for the top
    HANDLE hDir;     // the level's DirRec
    RECT rcTitle;    // title box as last painted, main-window client coordinates
    char szTitle[1];
};
#pragma pack(pop)
static_assert(sizeof(TitleNode) == 15);
extern HANDLE hTitleRoot;
extern HANDLE hTitleCur;
extern WORD wTitleLevels;

// ---- Open file and blocks ------------------------------------------------------------

WORD OpenMenuFile();   // the nesting count before the call
void CloseMenuFile();
BOOL IsRemovableDrive(char chDrive);
// A block filled from the open file: h reallocated (0: a new block). Reads
// past the end of the file leave zeros. 0 after MemoryError (120, size).
HANDLE ReadBlock(HANDLE h, DWORD dwPos, DWORD dwSize);
// The only way to lock a folder's blocks: reads an absent or discarded block
// first. Null after its failure has been reported.
LPSTR LockOrLoad(HANDLE& h, DWORD dwPos, DWORD dwSize);

// The same for a locked folder record, with its own positions and sizes.
// Blocks read from a file are checked on the way in so that no string, item
// or offset of a damaged file reaches outside its block.
MenuData* LockDirMenu(DirRec* fprDir);
LPSTR LockDirStrings(DirRec* fprDir);
ICONBLOCK* LockDirIcon(DirRec* fprDir, WORD i);  // only for entries with an hIcon
void UnlockDirMenu(DirRec* fprDir);
void UnlockDirStrings(DirRec* fprDir);
void UnlockDirIcon(DirRec* fprDir, WORD i);

// The string at wOffset of a string space of wSize bytes; "" for offset 0 or
// an offset outside the block. Every string space in memory ends in a zero.
LPCSTR SSString(LPCSTR lpSS, WORD wSize, WORD wOffset);

// ---- Folders ----------------------------------------------------------------------------

HANDLE LoadMenu(HANDLE hOwner, DWORD dwPos);
BOOL LoadMenuBlocks(HANDLE hDir);
void CleanupGlobalMemory(HANDLE hDir);
HANDLE CreateEmptyMenu(HANDLE hOwner, BOOL fTitle);
// The folder's title becomes szTitle, appended to its string space at its
// present size (the old title stays behind until the strings are packed).
// FALSE, with the folder as it was, when the block cannot grow or the
// string space would pass 65535 bytes; the caller tells the user.
BOOL AppendFolderTitle(HANDLE hDir, LPCSTR szTitle);
void MemoryError(WORD wCode, DWORD dwSize);
// The internal error of a failed lock: "<routine> -- <what>".
void LockError(LPCSTR szWhat);

// ---- Configuration -------------------------------------------------------------------

WORD OpenConfig(LPCSTR szName);  // 0 opened, 1 can't open, 2 invalid, 3 cancelled
BOOL LoadConfig();
void FreeTitleStack();
BOOL PushTitle(HANDLE hDir, LPCSTR szTitle);  // one more level below hTitleCur
// The top node shows szTitle, grown for a longer one; FALSE after the
// memory message, with the node as it was.
BOOL SetTopTitle(LPCSTR szTitle);
// The main window's caption: the product word, and "  -  " and the menu's
// caption when it has one.
void SetMainCaption();
// The folder shown changes only through these: a folder opened below the
// current one (a new title level; FALSE after the memory message, nothing
// changed), and back to the level of title node hNode (the deeper nodes go).
BOOL EnterFolder(HANDLE hDir, LPCSTR szTitle);
void ReturnToTitle(HANDLE hNode);
// Frees the menu tree and the title stack (the end of a program).
void CloseMenuTree();

// Editor: File Open and File New.
BOOL OpenConfigFile(LPCSTR szName);
BOOL NewConfig();

// ---- Saving (editor) -----------------------------------------------------------------

extern char szSaveName[100];
extern OFSTRUCT ofSave;  // filled by the save-as dialog for szSaveName
extern BOOL fSameFile;
extern DWORD dwWritePos;
extern BOOL fWriteError;
extern BOOL fModified;

BOOL SaveConfig();
DWORD WriteMenu(HFILE hFile, HANDLE hOwner, HANDLE& h, DWORD dwPos);
DWORD WriteBlock(HFILE hFile, const void* lpData, DWORD dwSize);
// The question about unsaved changes: IDYES (and saved), IDNO, or IDCANCEL
// (also when the user said Yes and the save failed). Answers IDNO when
// nothing is modified, without asking.
int AskSaveChanges();

// The save-as dialog (dialog 15): 1 a name was accepted, 0 cancelled.
BOOL DLGSAVEFILE(HWND hDlg, WORD message, WORD wParam, LONG lParam);
// Shows it, or the hooks' SaveAsDialog; SaveConfig calls this.
int RunSaveAsDialog();
// The checks of "Save" on a name: completes it, fills ofSave, sets fSameFile.
// 1 accepted, 0 refused (message shown), -1 the user declined to replace.
int AcceptSaveName(HWND hDlg, LPSTR szName);

// ---- Range operations (editor) -------------------------------------------------------

constexpr WORD SEL_CARET = 1;
constexpr WORD SEL_ITEMS = 2;
constexpr WORD ANCHOR_DISABLED = 0xEEEE;

extern WORD wSelMode;
extern WORD wAnchor;
extern WORD wCurrent;
extern HANDLE hClip;  // the item clipboard: a detached DirRec, or 0

BOOL MyCut();
BOOL MyCopy();
BOOL MyEditPaste();
BOOL LoadAllData(HANDLE hDir, WORD a, WORD b);
DWORD ItemRangeSize(HANDLE hDir, WORD a, WORD b);
HANDLE CopyAllData(HANDLE hDir, WORD a, WORD b);
BOOL PasteItems(HANDLE hFrom, HANDLE hTo, WORD wStart);
BOOL InsertItems(HANDLE hDir, WORD wAt, WORD wCount);
BOOL RemoveItems(HANDLE hDir, WORD a, WORD b);
BOOL PackStringSpace(HANDLE hDir);

// Counted size of a global block of s bytes, as the estimates use it.
constexpr DWORD BlockCost(DWORD s) { return static_cast<WORD>(((s - 1) & 0xFFF0) + 32); }

// Frees everything the store holds (the tree, the clipboard, the title stack,
// the open file) and returns to the start-up state. End of program and tests.
void StoreShutdown();
