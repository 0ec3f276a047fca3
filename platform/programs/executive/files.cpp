// The list of the current directory: files, then directories, then drives,
// as the dialog manager's directory listing gives them; a double click (or
// Enter) enters a directory or drive, or starts a program through DOS.
#include "platform/programs/executive/executive_internal.h"

#include "platform/dos/dos.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"

void ListFiles(LPCSTR szPath) {
    char sz[128];
    lstrcpyn(sz, szPath, sizeof sz);
    if (!DlgDirList(hwndExec, sz, ID_FILES, ID_PATH, DDL_DIRECTORY | DDL_DRIVES)) {
        char szText[200];
        wsprintf(szText, "Cannot read %s.", static_cast<LPCSTR>(szPath));
        ExecMessage(szText, MB_OK | MB_ICONEXCLAMATION);
    }
}

void StartFailed(LPCSTR szName, WORD wError) {
    char szText[200];
    switch (wError) {
    case DOSERR_FILE_NOT_FOUND:
    case DOSERR_PATH_NOT_FOUND: wsprintf(szText, "Cannot find %s.", szName); break;
    case DOSERR_ACCESS_DENIED: wsprintf(szText, "%s is not a program.", szName); break;
    default: wsprintf(szText, "Cannot start %s (error %d).", szName, wError); break;
    }
    ExecMessage(szText, MB_OK | MB_ICONEXCLAMATION);
}

void OpenChosenFile() {
    char sz[128];
    if (SendMessage(hwndFiles, LB_GETCURSEL, 0, 0) < 0) return;
    if (DlgDirSelect(hwndExec, sz, ID_FILES)) {
        // "NAME\" or "A:": into it.
        lstrcat(sz, "*.*");
        ListFiles(sz);
        return;
    }
    if (WORD wError = DosExec(sz, "", SW_SHOWNORMAL)) StartFailed(sz, wError);
}
