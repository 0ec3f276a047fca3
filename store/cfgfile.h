// The configuration file: the settings block, the folder blocks with their
// items, the icon blocks and the stored form of passwords. In memory every
// record is kept byte for byte as in the file: little-endian, packed.
#pragma once

#include "platform/types.h"

constexpr WORD CFG_MAGIC = 0xBC80;
constexpr WORD CFG_VERSION = 2;

// Settings flags (dwFlags of CFGGLOBALS).
constexpr DWORD GS_POPUP = 0x0020;
constexpr DWORD GS_AUTOZOOM = 0x0040;
constexpr DWORD GS_INITIALZOOM = 0x0080;
constexpr DWORD GS_DATETIME = 0x0100;
constexpr DWORD GS_SCREENSAVER = 0x0200;
constexpr DWORD GS_SHOWICONS = 0x0400;

// Item flags (dwFlags of MenuItem).
constexpr DWORD ITEM_FOLDER = 0x01;
constexpr DWORD ITEM_PROGRAM = 0x02;
constexpr DWORD ITEM_PASSWORD = 0x04;
constexpr DWORD ITEM_ASKFILE = 0x10;

constexpr WORD MAX_ITEMS = 30;
constexpr WORD CAPTION_MAX = 40;
constexpr WORD PASSWORD_MAX = 14;
constexpr WORD PASSWORD_FIELD = 16;  // 15 scrambled bytes and a zero
constexpr WORD ICON_SIZE = 68;

#pragma pack(push, 1)

// The settings block at offset 0. The one record of each program is the
// global CfgGlobals (store/store.h).
struct CFGGLOBALS {
    WORD wMagic;
    WORD wVersion;
    DWORD dwTopDir;
    DWORD dwFlags;
    char szCaption[41];
    BYTE abShellPassword[PASSWORD_FIELD];
    BYTE abEditorPassword[PASSWORD_FIELD];
    std::int16_t xPopup;
    std::int16_t yPopup;
    std::int16_t cxPopup;
    std::int16_t cyPopup;
    WORD wTextSize;  // 0 Medium, 1 Large, 2 Small
    BYTE abReserved[62];
};

// One item. The first four bytes are dwSubDirPos for a folder item and
// wProgram, wParams for a program item.
struct MenuItem {
    union {
        DWORD dwSubDirPos;
        struct {
            WORD wProgram;
            WORD wParams;
        };
    };
    DWORD dwFlags;
    DWORD dwIconPos;
    WORD wName;
    WORD wDescription;
    WORD wHelp;
    WORD wPrompt;
    WORD wFiles;
    WORD wDirectory;
    char chKey;
    WORD wPassword;
    BYTE abReserved[16];
};

// A folder block: the header and wItemCount items.
struct MenuData {
    DWORD dwReserved;
    DWORD dwSSPos;
    WORD wSSSize;
    WORD wItemCount;
    WORD wTitle;
    MenuItem items[1];  // wItemCount of them; the header alone is 14 bytes
};

// An icon: colour (red, green, blue, 0) and 16 rows of 32 pixels, a 1 bit
// the background.
struct ICONBLOCK {
    COLORREF rgbColour;
    BYTE abBits[64];
};

// The in-memory folder record (never in the file).
struct DirEntry {
    HANDLE hIcon;
    DWORD dwIconPos;
    HANDLE hSubDir;
};

struct DirRec {
    HANDLE hOwner;
    HANDLE hMenuData;
    DWORD dwMenuDataPos;
    HANDLE hSS;
    DWORD dwSSPos;
    WORD wSSSize;
    WORD wItemCount;
    DirEntry entries[1];  // wItemCount of them; the record alone is 18 bytes
};

#pragma pack(pop)

constexpr DWORD MENUDATA_HEADER = 14;
constexpr DWORD MENUITEM_SIZE = 43;
constexpr DWORD DIRREC_HEADER = 18;
constexpr DWORD DIRENTRY_SIZE = 8;

static_assert(sizeof(CFGGLOBALS) == 157);
static_assert(sizeof(MenuItem) == 43);
static_assert(sizeof(MenuData) == 14 + 43);
static_assert(offsetof(MenuData, items) == 14);
static_assert(sizeof(ICONBLOCK) == 68);
static_assert(sizeof(DirEntry) == 8);
static_assert(offsetof(DirRec, entries) == 18);
static_assert(offsetof(CFGGLOBALS, szCaption) == 12 && offsetof(CFGGLOBALS, abShellPassword) == 53 &&
              offsetof(CFGGLOBALS, abEditorPassword) == 69 && offsetof(CFGGLOBALS, xPopup) == 85 &&
              offsetof(CFGGLOBALS, wTextSize) == 93 && offsetof(CFGGLOBALS, abReserved) == 95);
static_assert(offsetof(MenuItem, dwFlags) == 4 && offsetof(MenuItem, dwIconPos) == 8 &&
              offsetof(MenuItem, wName) == 12 && offsetof(MenuItem, wDirectory) == 22 &&
              offsetof(MenuItem, chKey) == 24 && offsetof(MenuItem, wPassword) == 25 &&
              offsetof(MenuItem, abReserved) == 27);

constexpr DWORD MenuDataSize(DWORD n) { return MENUDATA_HEADER + MENUITEM_SIZE * n; }
constexpr DWORD DirRecSize(DWORD n) { return DIRREC_HEADER + DIRENTRY_SIZE * n; }

// The running byte of the password scrambling starts here, in both programs.
// Its high bit is set: XOR-ing 7-bit characters never clears it, so the
// scrambled form of an ASCII password has no zero byte (a zero first byte
// would read as "no password", a zero later one would cut the comparison).
constexpr BYTE PASSWORD_SEED = 0xA5;

// 15 plain bytes (text padded with zeros) to 15 scrambled bytes, and back.
void ScramblePassword(const BYTE* lpPlain, BYTE* lpScrambled);
void UnscramblePassword(const BYTE* lpScrambled, BYTE* lpPlain);
// Text (at most 14 characters) to a 16-byte stored field, and back to text
// (szPlain of at least 16 bytes).
void StorePassword(LPCSTR szPlain, BYTE* abField);
void ShowPassword(const BYTE* abField, LPSTR szPlain);
// FALSE when the stored form of szPlain would hold a zero byte within the
// text: some characters of code page 1252 scramble to one, and a stored
// password ends there (a settings field starting with it is no password at
// all). Such a password is refused rather than stored.
BOOL PasswordStoresWhole(LPCSTR szPlain);
