// The installer's screens: each one cleared and written from the top left,
// the cursor on the default choice; the key tables, the status line, the
// disk prompt with its drive, the reports and the DOS errors.
#include <initializer_list>

#include "platform/console/bios.h"
#include "platform/kernel/strings.h"
#include "setup/dos/dossetup.h"

BOOL fCriticalError;
WORD wCriticalCode;

namespace {

constexpr BYTE ATTR_NORMAL = 7;     // light grey on black
constexpr BYTE SCREEN_LAST_ROW = 42;  // the rows the installer clears
constexpr BYTE STATUS_ROW = 22;
constexpr BYTE NOWHERE = 255;       // the cursor off the screen

// Code page 437's double lines.
constexpr char DBL_TOPLEFT = '\xC9', DBL_TOPRIGHT = '\xBB', DBL_BOTTOMLEFT = '\xC8', DBL_BOTTOMRIGHT = '\xBC';
constexpr char DBL_HORZ = '\xCD', DBL_VERT = '\xBA', DBL_TEETOP = '\xCB', DBL_TEEBOTTOM = '\xCA';
constexpr char DBL_TEELEFT = '\xCC', DBL_TEERIGHT = '\xB9', DBL_CROSS = '\xCE';

// Where a table stands: beside "When you're" / "ready:", or the Setup
// Menu's, wider and further left.
constexpr int TABLE_LEFT = 25, TABLE_WIDTH = 30;
constexpr int MENU_LEFT = 8, MENU_WIDTH = 50;
constexpr int PRESS_WIDTH = 7;
constexpr int WORDS_LEFT = 10;  // "When you're"

// The drive: a single-line frame 18 wide and 5 high, a double-line slot,
// two full blocks in the middle row.
constexpr BYTE DRIVE_TOP = 5, DRIVE_LEFT = 31;
const char* const aszDrive[5] = {
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3 \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB \xB3",
    "\xB3 \xBA     \xDB\xDB     \xBA \xB3",
    "\xB3 \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};
constexpr BYTE TITLE_ROW = 11, SUBTITLE_ROW = 12, PROMPT_TEXT_ROW = 2, PROMPT_TABLE_ROW = 14;
constexpr int TITLE_CENTRE = 39;

char szScreen[4096];  // the screen being written

void AppendText(LPSTR sz, int cb, LPCSTR szMore) {
    const int cch = lstrlen(sz);
    if (cch < cb - 1) lstrcpyn(sz + cch, szMore, cb - cch);
}

void AppendChars(LPSTR sz, int cb, char ch, int n) {
    int cch = lstrlen(sz);
    while (n-- > 0 && cch < cb - 1) sz[cch++] = ch;
    sz[cch] = 0;
}

// Text padded with blanks to a width.
void AppendPadded(LPSTR sz, int cb, LPCSTR szText, int cchWidth) {
    AppendText(sz, cb, szText);
    AppendChars(sz, cb, ' ', cchWidth - lstrlen(szText));
}

// A rule of the frame: left end, the TO column, the joint, the PRESS
// column, right end.
void AppendRule(LPSTR sz, int cb, LPCSTR szLead, int cchLead, int cchWidth, char chLeft, char chJoint, char chRight) {
    AppendPadded(sz, cb, szLead, cchLead);
    AppendChars(sz, cb, chLeft, 1);
    AppendChars(sz, cb, DBL_HORZ, cchWidth);
    AppendChars(sz, cb, chJoint, 1);
    AppendChars(sz, cb, DBL_HORZ, PRESS_WIDTH);
    AppendChars(sz, cb, chRight, 1);
    AppendText(sz, cb, "\n");
}

// A row of the frame: the choice (or a line below it) and its key.
void AppendRow(LPSTR sz, int cb, LPCSTR szLead, int cchLead, int cchWidth, LPCSTR szText, char chKey, BOOL fDefault) {
    AppendPadded(sz, cb, szLead, cchLead);
    AppendChars(sz, cb, DBL_VERT, 1);
    AppendText(sz, cb, " ");
    AppendPadded(sz, cb, szText, cchWidth - 1);
    AppendChars(sz, cb, DBL_VERT, 1);
    AppendText(sz, cb, "   ");
    if (fDefault) AppendChars(sz, cb, chMarker, 1);
    AppendChars(sz, cb, chKey ? chKey : ' ', 1);
    AppendText(sz, cb, "   ");
    AppendChars(sz, cb, DBL_VERT, 1);
    AppendText(sz, cb, "\n");
}

// Writes a text at the cursor, then puts the cursor where its marker was,
// or off the screen.
void WriteMarked(LPCSTR szText) {
    int iMarker = -1;
    for (int i = 0; szText[i]; ++i)
        if (szText[i] == chMarker) {
            iMarker = i;
            break;
        }
    if (iMarker < 0) {
        DosWriteString(szText);
        BiosSetCursor(NOWHERE, NOWHERE);
        return;
    }
    lstrcpyn(szScreen, szText, iMarker + 1);
    DosWriteString(szScreen);
    BYTE bRow = 0, bCol = 0;
    BiosGetCursor(&bRow, &bCol);
    DosWriteString(szText + iMarker + 1);
    BiosSetCursor(bRow, bCol);
}

void KeysOf(const KeyTable& table, LPSTR szKeys) {
    int n = 0;
    for (int i = 0; i < table.nRows; ++i) szKeys[n++] = table.aRows[i].chKey;
    szKeys[n] = 0;
}

BYTE CentredColumn(LPCSTR sz) {
    const int col = TITLE_CENTRE - lstrlen(sz) / 2;
    return static_cast<BYTE>(col < 0 ? 0 : col);
}

}  // namespace

void ClearScreen() {
    BiosScrollUp(0, ATTR_NORMAL, 0, 0, SCREEN_LAST_ROW, 79);
    BiosSetCursor(0, 0);
}

void ShowScreen(LPCSTR szText) {
    ClearScreen();
    WriteMarked(szText);
}

void AppendKeyTable(LPSTR szText, int cbText, const KeyTable& table) {
    const int cchLead = table.fMenu ? MENU_LEFT : TABLE_LEFT;
    const int cchWidth = table.fMenu ? MENU_WIDTH : TABLE_WIDTH;
    char szWhen[32] = "", szReady[32] = "";
    if (!table.fMenu) {
        AppendChars(szWhen, sizeof szWhen, ' ', WORDS_LEFT);
        AppendText(szWhen, sizeof szWhen, "When you're");
        AppendChars(szReady, sizeof szReady, ' ', WORDS_LEFT);
        AppendText(szReady, sizeof szReady, "ready:");
    }
    AppendRule(szText, cbText, "", cchLead, cchWidth, DBL_TOPLEFT, DBL_TEETOP, DBL_TOPRIGHT);
    AppendPadded(szText, cbText, szWhen, cchLead);
    AppendChars(szText, cbText, DBL_VERT, 1);
    AppendPadded(szText, cbText, " TO", cchWidth);
    AppendChars(szText, cbText, DBL_VERT, 1);
    AppendText(szText, cbText, " PRESS ");
    AppendChars(szText, cbText, DBL_VERT, 1);
    AppendText(szText, cbText, "\n");
    AppendRule(szText, cbText, szReady, cchLead, cchWidth, DBL_TEELEFT, DBL_CROSS, DBL_TEERIGHT);
    for (int i = 0; i < table.nRows; ++i) {
        const KeyRow& row = table.aRows[i];
        if (table.fMenu && i > 0) AppendRow(szText, cbText, "", cchLead, cchWidth, "", 0, FALSE);
        AppendRow(szText, cbText, "", cchLead, cchWidth, row.szChoice, row.chKey, row.chKey == table.chDefault);
        for (LPCSTR szLine : {row.szLine1, row.szLine2}) {
            if (!szLine) continue;
            char szIndented[80] = "   ";
            AppendText(szIndented, sizeof szIndented, szLine);
            AppendRow(szText, cbText, "", cchLead, cchWidth, szIndented, 0, FALSE);
        }
    }
    AppendRule(szText, cbText, "", cchLead, cchWidth, DBL_BOTTOMLEFT, DBL_TEEBOTTOM, DBL_BOTTOMRIGHT);
}

void StatusLine(LPCSTR szText) {
    BiosScrollUp(0, ATTR_NORMAL, STATUS_ROW, 0, STATUS_ROW + 2, 79);
    BiosSetCursor(STATUS_ROW, 5);
    DosWriteString(szText);
}

char KeyChoice(LPCSTR szKeys, char chDefault) {
    for (;;) {
        const WORD wKey = BiosReadKey();
        if (wKey == KEY_ENTER) return chDefault;
        if (wKey > 0 && wKey < 0x100) {
            char ch = static_cast<char>(wKey);
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            for (LPCSTR p = szKeys; *p; ++p)
                if (*p == ch) return ch;
        }
        SpeakerBeep();
    }
}

BOOL DiskPrompt(LPCSTR szText, LPCSTR szTitle, LPCSTR szSubtitle, const KeyTable& table) {
    ClearScreen();
    for (BYTE i = 0; i < 5; ++i) {
        BiosSetCursor(static_cast<BYTE>(DRIVE_TOP + i), DRIVE_LEFT);
        DosWriteString(aszDrive[i]);
    }
    BiosSetCursor(PROMPT_TEXT_ROW, 0);
    DosWriteString(szText);
    BiosSetCursor(TITLE_ROW, CentredColumn(szTitle));
    DosWriteString(szTitle);
    BiosSetCursor(SUBTITLE_ROW, CentredColumn(szSubtitle));
    DosWriteString(szSubtitle);
    static char szTable[1024];
    szTable[0] = 0;
    AppendKeyTable(szTable, sizeof szTable, table);
    BiosSetCursor(PROMPT_TABLE_ROW, 0);
    WriteMarked(szTable);
    char szKeys[8];
    KeysOf(table, szKeys);
    return KeyChoice(szKeys, table.chDefault) == 'C';
}

void Report(LPCSTR szMessage) {
    SpeakerBeep();
    StatusLine(szMessage);
    DosWriteString(szPressAnyKey);
    BiosReadKey();
}

void CriticalHandler(WORD wCode, WORD) {
    fCriticalError = TRUE;
    wCriticalCode = wCode;
}

BOOL ReportCriticalError() {
    if (!fCriticalError) return FALSE;
    fCriticalError = FALSE;
    const WORD wCode = wCriticalCode < 13 ? wCriticalCode : 12;
    char szText[128];
    wsprintf(szText, szDosError, static_cast<LPCSTR>(aszCriticalErrors[wCode]));
    Report(szText);
    return TRUE;
}
