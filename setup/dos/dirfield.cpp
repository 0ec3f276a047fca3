// The target directory of the hard-disk set-up: typed in the field on row
// 15, then made (or found there already).
#include "platform/console/bios.h"
#include "platform/dos/dos.h"
#include "platform/kernel/strings.h"
#include "setup/dos/dossetup.h"
#include "setup/setup.h"

char szInstallDir[INSTALLDIR_LIMIT + 1] = "C:\\WINDOWS\\CORVANE";

namespace {

constexpr BYTE FIELD_ROW = 15, FIELD_COL = 5;
constexpr int FIELD_WIDTH = 62;

}  // namespace

BOOL InputInstallDir() {
    char szField[FIELD_WIDTH + 4] = "[";
    int cch = lstrlen(szInstallDir);
    lstrcpyn(szField + 1, szInstallDir, FIELD_WIDTH + 1);
    for (int i = 1 + lstrlen(szField + 1); i <= FIELD_WIDTH; ++i) szField[i] = ' ';
    szField[FIELD_WIDTH + 1] = ']';
    szField[FIELD_WIDTH + 2] = 0;
    BiosSetCursor(FIELD_ROW, FIELD_COL);
    DosWriteString(szField);
    BiosSetCursor(FIELD_ROW, static_cast<BYTE>(FIELD_COL + 1 + cch));
    for (;;) {
        const WORD wKey = BiosReadKey();
        if (wKey == KEY_ENTER) break;
        if (wKey == KEY_ESCAPE || wKey == KEY_CTRLC) return FALSE;
        if (wKey == KEY_BACKSPACE) {
            // Nothing left to take back: the field's bracket stays.
            if (cch == 0) {
                SpeakerBeep();
                continue;
            }
            szInstallDir[--cch] = 0;
            DosWriteString("\b \b");
            continue;
        }
        if (wKey >= 0x21 && wKey <= 0x7F && cch < INSTALLDIR_LIMIT) {
            char ch = static_cast<char>(wKey);
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            szInstallDir[cch++] = ch;
            szInstallDir[cch] = 0;
            const char szEcho[2] = {ch, 0};
            DosWriteString(szEcho);
            continue;
        }
        SpeakerBeep();
    }
    // The name ends at its first blank or control character.
    for (int i = 0; szInstallDir[i]; ++i)
        if (static_cast<BYTE>(szInstallDir[i]) <= ' ') {
            szInstallDir[i] = 0;
            break;
        }
    return TRUE;
}

BOOL MakeInstallDir() {
    char szDir[INSTALLDIR_LIMIT + 1];
    lstrcpyn(szDir, szInstallDir, sizeof szDir);
    StripClosingBackslash(szDir);
    const WORD wError = DosMakeDir(szDir);
    if (wError == 0) return TRUE;
    // There already: as a directory only (a file of that name is no place
    // to copy into).
    WORD wAttr = 0;
    if (wError == DOSERR_ACCESS_DENIED && DosGetFileAttr(szDir, &wAttr) == 0 && (wAttr & FA_DIREC)) return TRUE;
    // A drive that is not there is what the screen that follows says; it
    // must not stop the copy to the next name as a DOS error.
    fCriticalError = FALSE;
    return FALSE;
}
