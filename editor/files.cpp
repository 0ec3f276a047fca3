// The editor's file: the one it starts on, the File menu's New, Open... and
// Save..., and the question about unsaved changes when the window closes or
// the session ends.
#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "frame/frame.h"
#include "launch/launch.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"
#include "resources/store/store_resources.h"
#include "store/store.h"

namespace {

void StartMessage(WORD wString) {
    char sz[100];
    LoadString(hInst, wString, sz, sizeof sz);
    MessageBox(0, sz, szProduct, MB_ICONHAND);
}

}  // namespace

void FileNew() {
    if (AskSaveChanges() == IDCANCEL) return;  // also a failed save
    NewConfig();
}

void FileOpen(HWND hwnd) {
    if (AskSaveChanges() == IDCANCEL) return;
    char szPrompt[100], szPattern[100];
    LoadString(hInst, IDS_CHOOSECFG, szPrompt, sizeof szPrompt);
    LoadString(hInst, IDS_CFGPATTERN, szPattern, sizeof szPattern);
    if (OpenFileDialog(hwnd, szPrompt, szPattern, FALSE) != 1 || !szOpenPath[0]) return;
    char szName[sizeof szOpenPath];
    lstrcpyn(szName, szOpenPath, sizeof szName);
    OpenConfigFile(szName);
}

void FileSave() {
    BeginWait();
    SaveConfig();
    EndWait();
}

LONG EditorClose(HWND hwnd) {
    if (AskSaveChanges() != IDCANCEL) DestroyWindow(hwnd);
    return 0;
}

LONG EditorQueryEndSession(HWND) {
    // Yes counts only when the save succeeded.
    return AskSaveChanges() != IDCANCEL;
}

void OpenStartFile(LPCSTR lpCmdLine) {
    char szName[CFGNAME_MAX];
    if (ProgramCfgName(lpCmdLine, szName, sizeof szName)) {
        if (szName[0] && OpenConfigFile(szName)) return;
        // A name too long to be held: it opens nothing, and says so.
        if (!szName[0]) StartMessage(IDS_CANTOPENCFG);
        NewConfig();
        return;
    }
    switch (szName[0] ? OpenConfig(szName) : 1) {
    case 0:
        if (!LoadConfig()) NewConfig();
        break;
    case 2:
        StartMessage(IDS_INVALIDCFG);
        NewConfig();
        break;
    default:  // missing, or its password not given
        NewConfig();
        break;
    }
}
