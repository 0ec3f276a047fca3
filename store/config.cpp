// Opening a configuration file, loading its top folder, and the title stack;
// the editor's File New and File Open on top of them.
#include <cstring>

#include "platform/dos/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/store/store_resources.h"
#include "store/folderlock.h"
#include "store/hostfile.h"
#include "store/store.h"
#include "store/store_internal.h"

// Keeps one configuration file current, together with its folder tree and title stack. OpenConfig
// checks a file and records it in CfgGlobals, szCfgName and ofCfg; LoadConfig then builds the tree
// from CfgGlobals.dwTopDir, so it has to come second. The titles are a doubly linked list of
// movable local blocks from hTitleRoot down to hTitleCur, counted by wTitleLevels, and a node is
// locked only while it is read or written.
HANDLE hTitleRoot = 0;
HANDLE hTitleCur = 0;
WORD wTitleLevels = 0;


// An id found neither in the resources nor in the table leaves an empty string, so cbBuf must be
// at least 1.
void LoadStoreString(WORD wString, LPSTR lpBuf, int cbBuf) {
    if (LoadString(hStoreInst, wString, lpBuf, cbBuf) > 0) return;
    // The programs register the table; without it the store still speaks.
    lpBuf[0] = 0;
    for (const auto& s : StoreStrings())
        if (s.id == wString) lstrcpyn(lpBuf, s.text, cbBuf);
}

// Both wait hooks are optional. LoadConfig pairs the two calls on each of its ways out.
void BeginStoreWait() {
    if (storeHooks.BeginWait) storeHooks.BeginWait();
}
void EndStoreWait() {
    if (storeHooks.EndWait) storeHooks.EndWait();
}

// Returns 0 when szName is now current, 1 when it cannot be opened, 2 for a wrong magic or
// version, 3 when the password is refused or cannot be asked for. The current file's globals
// change only after the last check, so a refusal leaves the previous file in place.
WORD OpenConfig(LPCSTR szName) {
    // The name has to fit szCfgName with its final zero, because the lstrcpy below checks no
    // length.
    if (!szName || lstrlen(szName) >= static_cast<int>(sizeof szCfgName)) {
        ReportConfigProblem(szName, "the name is too long");
        return 1;
    }
    OFSTRUCT of{};
    HFILE h = OpenCfgFile(szName, &of, 0);
    if (h == HFILE_ERROR) {
        ReportConfigProblem(szName, ConfigOpenFailure(szName, of.nErrCode));
        return 1;
    }

    CFGGLOBALS cfg{};
    _llseek(h, 0, 0);
    auto* lp = reinterpret_cast<LPSTR>(&cfg);
    WORD got = 0;
    // A read may bring fewer bytes than asked for, so this goes on until the whole block is in,
    // the file ends (0) or a read fails (0xFFFF). What was not read stays zero: an empty file has
    // wMagic 0 and is refused below.
    while (got < sizeof cfg) {
        WORD n = _lread(h, lp + got, static_cast<WORD>(sizeof cfg - got));
        if (n == 0 || n == 0xFFFF) break;
        got = static_cast<WORD>(got + n);
    }
    if (cfg.wMagic != CFG_MAGIC || cfg.wVersion != CFG_VERSION) {
        _lclose(h);
        ReportConfigProblem(szName, cfg.wMagic != CFG_MAGIC ? "not a menu file" : "a menu file of another version");
        return 2;
    }

    // Text fields end inside their fields, whatever the file holds.
    cfg.szCaption[CAPTION_MAX] = 0;
    cfg.abShellPassword[PASSWORD_FIELD - 1] = 0;
    cfg.abEditorPassword[PASSWORD_FIELD - 1] = 0;

    // The editor and the shell have separate passwords in the same file; a zero first byte means
    // that none is set.
    const BYTE* abPassword = fEditor ? cfg.abEditorPassword : cfg.abShellPassword;
    if (abPassword[0] != 0) {
        HWND hwndOwner = storeHooks.MainWindow ? storeHooks.MainWindow() : 0;
        // Without a prompt a protected file stays shut.
        if (!storeHooks.PasswordPrompt || !storeHooks.PasswordPrompt(hwndOwner, abPassword)) {
            _lclose(h);
            return 3;
        }
    }

    if (hCfgFile) _lclose(hCfgFile);
    hCfgFile = h;
    wOpenCount = 0;
    CfgGlobals = cfg;
    lstrcpy(szCfgName, szName);
    ofCfg = of;

    // On a removable drive the handle is closed at once and hCfgFile stays 0, while szCfgName and
    // ofCfg go on naming the current file.
    fRemovable = IsRemovableDrive(ofCfg.szPathName[0]);
    if (fRemovable) {
        _lclose(hCfgFile);
        hCfgFile = 0;
    }
    return 0;
}

// Titles longer than this are cut in the title stack (the settings dialog
// allows 79 characters).
constexpr int MAX_TITLE = 255;

// Copies cch characters, so szTitle needs no zero at that place. Zeroed memory leaves hParent and
// hDeeper 0 until the caller links the node. A title of 300 characters is cut to 255, in a block
// of 270 bytes.
static HANDLE NewTitleNode(HANDLE hDir, LPCSTR szTitle, int cch) {
    if (cch > MAX_TITLE) cch = MAX_TITLE;
    HANDLE h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, static_cast<WORD>(cch + 15));
    if (!h) return 0;
    auto* node = reinterpret_cast<TitleNode*>(LocalLock(h));
    if (!node) {
        LocalFree(h);
        return 0;
    }
    node->hDir = hDir;
    std::memcpy(node->szTitle, szTitle, static_cast<std::size_t>(cch));
    node->szTitle[cch] = 0;
    LocalUnlock(h);
    return h;
}

// The one node of a freshly loaded or created menu.
static BOOL StartTitleStack(HANDLE hDir, LPCSTR szTitle, int cch) {
    HANDLE h = NewTitleNode(hDir, szTitle, cch);
    if (!h) {
        MemoryError(0, 0);
        return FALSE;
    }
    // The old handles are overwritten, not freed, so an earlier stack must be gone before this
    // runs.
    hTitleRoot = hTitleCur = h;
    wTitleLevels = 1;
    return TRUE;
}

// Hangs a new node below hTitleCur with links both ways: FreeTitleStack climbs by hParent,
// ReturnToTitle descends by hDeeper. On an empty stack the new node is the root as well. If the
// node cannot be made, the stack is unchanged.
BOOL PushTitle(HANDLE hDir, LPCSTR szTitle) {
    HANDLE h = NewTitleNode(hDir, szTitle, lstrlen(szTitle));
    if (!h) {
        MemoryError(0, 0);
        return FALSE;
    }
    auto* node = reinterpret_cast<TitleNode*>(LocalLock(h));
    node->hParent = hTitleCur;
    LocalUnlock(h);
    if (hTitleCur) {
        auto* cur = reinterpret_cast<TitleNode*>(LocalLock(hTitleCur));
        if (cur) {
            cur->hDeeper = h;
            LocalUnlock(hTitleCur);
        }
    } else {
        hTitleRoot = h;
    }
    hTitleCur = h;
    ++wTitleLevels;
    return TRUE;
}

// Renames the root node, cutting the title at MAX_TITLE. It returns FALSE with the old title kept
// when there is no stack or the block cannot be locked or enlarged.
BOOL SetTopTitle(LPCSTR szTitle) {
    if (!hTitleRoot) return FALSE;
    int cch = lstrlen(szTitle);
    if (cch > MAX_TITLE) cch = MAX_TITLE;
    auto* node = reinterpret_cast<TitleNode*>(LocalLock(hTitleRoot));
    if (!node) return FALSE;
    const int cchOld = lstrlen(node->szTitle);
    // Taken while the node is locked, since LocalReAlloc may move the block and make the pointer
    // stale.
    const HANDLE hDeeper = node->hDeeper;
    LocalUnlock(hTitleRoot);
    // The comparison is with the present text, not the block's size. Going from 9 to 20 characters
    // makes the block 35 bytes; a title of 5 then leaves it so, and one of 12 resizes it to 27,
    // which still has room.
    if (cch > cchOld) {
        HANDLE h = LocalReAlloc(hTitleRoot, static_cast<WORD>(cch + 15), LMEM_MOVEABLE | LMEM_ZEROINIT);
        if (!h) {
            MemoryError(0, 0);
            return FALSE;
        }
        // The next level's parent link follows the node, should it move.
        if (h != hTitleRoot) {
            // With a single level hTitleCur names this same node and has to follow it too.
            if (hTitleCur == hTitleRoot) hTitleCur = h;
            if (auto* next = hDeeper ? reinterpret_cast<TitleNode*>(LocalLock(hDeeper)) : nullptr) {
                next->hParent = h;
                LocalUnlock(hDeeper);
            }
            hTitleRoot = h;
        }
    }
    node = reinterpret_cast<TitleNode*>(LocalLock(hTitleRoot));
    if (!node) return FALSE;
    std::memcpy(node->szTitle, szTitle, static_cast<std::size_t>(cch));
    node->szTitle[cch] = 0;
    LocalUnlock(hTitleRoot);
    return TRUE;
}

// hCurDir changes only after the push has succeeded, so the current folder and the deepest title
// stay a pair.
BOOL EnterFolder(HANDLE hDir, LPCSTR szTitle) {
    if (!PushTitle(hDir, szTitle)) return FALSE;
    hCurDir = hDir;
    return TRUE;
}

// Goes back to the folder of hNode, a node of the stack, and frees the title nodes below it. From
// four levels, returning to the second frees two nodes and leaves wTitleLevels at 2. The folders
// themselves are not freed here.
void ReturnToTitle(HANDLE hNode) {
    auto* node = reinterpret_cast<TitleNode*>(LocalLock(hNode));
    if (!node) return;
    hCurDir = node->hDir;
    HANDLE hDeeper = node->hDeeper;
    node->hDeeper = 0;
    LocalUnlock(hNode);
    while (hDeeper) {
        HANDLE hNext = 0;
        if (auto* d = reinterpret_cast<TitleNode*>(LocalLock(hDeeper))) {
            hNext = d->hDeeper;
            LocalUnlock(hDeeper);
        }
        LocalFree(hDeeper);
        --wTitleLevels;
        hDeeper = hNext;
    }
    hTitleCur = hNode;
}

// Both folder handles are zeroed with the tree so that neither names freed memory. The
// configuration file stays current.
void CloseMenuTree() {
    if (hRootDir) {
        CleanupGlobalMemory(hRootDir);
        hRootDir = hCurDir = 0;
    }
    FreeTitleStack();
}

// Works upwards from the deepest node, reading each parent link before the node holding it is
// freed. On an empty stack it only zeroes the globals.
void FreeTitleStack() {
    while (wTitleLevels > 0 && hTitleCur) {
        HANDLE hParent = 0;
        if (auto* node = reinterpret_cast<TitleNode*>(LocalLock(hTitleCur))) {
            hParent = node->hParent;
            LocalUnlock(hTitleCur);
        }
        LocalFree(hTitleCur);
        hTitleCur = hParent;
        --wTitleLevels;
    }
    hTitleRoot = hTitleCur = 0;
    wTitleLevels = 0;
}

void SetMainCaption() {
    HWND hwndMain = storeHooks.MainWindow ? storeHooks.MainWindow() : 0;
    if (!hwndMain) return;
    // The separator takes 5 characters, the caption up to 40 and the final zero 1, which leaves 34
    // of the 80 for szProduct.
    char sz[80];
    lstrcpy(sz, szProduct);
    if (CfgGlobals.szCaption[0]) {
        char szCaption[41];
        lstrcpyn(szCaption, CfgGlobals.szCaption, sizeof szCaption);
        lstrcat(sz, "  -  ");
        lstrcat(sz, szCaption);
    }
    SetWindowText(hwndMain, sz);
}

// The old tree and titles are freed before the new folder is read, so a failure leaves hRootDir 0
// and no menu at all. OpenConfigFile relies on that to tell when it needs a fresh one.
BOOL LoadConfig() {
    BeginStoreWait();
    if (hRootDir) {
        CleanupGlobalMemory(hRootDir);
        hRootDir = 0;
        hCurDir = 0;
        FreeTitleStack();
    }
    hRootDir = LoadMenu(0, CfgGlobals.dwTopDir);
    hCurDir = hRootDir;
    if (!hRootDir) {
        EndStoreWait();
        return FALSE;
    }
    if (storeHooks.SetTextSize) storeHooks.SetTextSize(CfgGlobals.wTextSize);
    SetMainCaption();

    BOOL fOk = FALSE;
    if (FolderLock root(hRootDir); !root) {
        LockError("LoadConfig -- Lock failed!");
    } else if (root.MenuAndStrings()) {
        const WORD wTitle = root.Menu()->wTitle;
        fOk = StartTitleStack(hRootDir, root.String(wTitle), SSStringLen(root.Strings(), root->wSSSize, wTitle));
    }
    // The scope of root ended with the if statement above, so the tree is not freed under that
    // lock.
    if (!fOk) {
        CleanupGlobalMemory(hRootDir);
        hRootDir = hCurDir = 0;
        EndStoreWait();
        return FALSE;
    }
    HWND hwndList = storeHooks.ListWindow ? storeHooks.ListWindow() : 0;
    if (hwndList && storeHooks.RecalcSpacing) storeHooks.RecalcSpacing();
    EndStoreWait();
    return TRUE;
}

// ---- The editor's File Open and File New ------------------------------------------

static void ResetSelection() {
    wAnchor = ANCHOR_DISABLED;
    wSelMode = SEL_CARET;
    wCurrent = 1;
}

// When OpenConfig refuses, the old file and menu remain. When LoadConfig fails the old menu is
// lost, so the old file is closed or reopened and NewConfig takes over.
BOOL OpenConfigFile(LPCSTR szName) {
    char szKept[sizeof szCfgName];
    // OpenConfig overwrites szCfgName and ofCfg before LoadConfig can fail, so the way back needs
    // copies.
    lstrcpy(szKept, szCfgName);
    OFSTRUCT ofKept = ofCfg;
    switch (OpenConfig(szName)) {
    case 1:
        StoreMessage(GetFocus(), IDS_CANTOPENCFG, MB_OK);
        return FALSE;
    case 2:
        StoreMessage(GetFocus(), IDS_INVALIDCFG, MB_OK);
        return FALSE;
    case 3:
        return FALSE;
    default:
        break;
    }
    if (LoadConfig()) {
        HWND hwndMain = storeHooks.MainWindow ? storeHooks.MainWindow() : 0;
        HWND hwndList = storeHooks.ListWindow ? storeHooks.ListWindow() : 0;
        if (hwndList && storeHooks.RecalcSpacing) storeHooks.RecalcSpacing();
        ResetSelection();
        if (hwndMain && hwndList) {
            InvalidateRect(hwndMain, nullptr, TRUE);
            InvalidateRect(hwndList, nullptr, TRUE);
            if (storeHooks.ListPosition) storeHooks.ListPosition(0, SEL_CARET, TRUE);
        }
        fModified = FALSE;
        return TRUE;
    }
    // The new file is current but has no menu: go back to the previous file.
    lstrcpy(szCfgName, szKept);
    ofCfg = ofKept;
    if (hCfgFile) _lclose(hCfgFile);
    hCfgFile = 0;
    wOpenCount = 0;
    if (szCfgName[0]) {
        HFILE h = OpenCfgFile(szCfgName, &ofCfg, OF_REOPEN);
        if (h != HFILE_ERROR) {
            hCfgFile = h;
            wOpenCount = 1;
            fRemovable = IsRemovableDrive(ofCfg.szPathName[0]);
        }
    }
    // The previous menu is gone already; show a fresh one rather than none,
    // and with no file current so that no save can put it over the old one.
    if (!hRootDir) NewConfig();
    return FALSE;
}

// Starts an empty menu with default settings and no current file. If the menu or its title node
// cannot be made, WM_DESTROY is posted to the main window; the settings are reset all the same and
// the result is FALSE.
BOOL NewConfig() {
    if (hRootDir) {
        CleanupGlobalMemory(hRootDir);
        hRootDir = hCurDir = 0;
    }
    FreeTitleStack();
    HWND hwndMain = storeHooks.MainWindow ? storeHooks.MainWindow() : 0;
    HWND hwndList = storeHooks.ListWindow ? storeHooks.ListWindow() : 0;
    hRootDir = CreateEmptyMenu(0, TRUE);
    hCurDir = hRootDir;
    if (!hRootDir) {
        if (hwndMain) PostMessage(hwndMain, WM_DESTROY, 0, 0);
    } else {
        char szTitle[80];
        LoadStoreString(IDS_MAINMENU, szTitle, sizeof szTitle);
        if (!StartTitleStack(hRootDir, szTitle, lstrlen(szTitle))) {
            CleanupGlobalMemory(hRootDir);
            hRootDir = hCurDir = 0;
            if (hwndMain) PostMessage(hwndMain, WM_DESTROY, 0, 0);
        }
    }

    std::memset(&CfgGlobals, 0, sizeof CfgGlobals);
    CfgGlobals.wMagic = CFG_MAGIC;
    CfgGlobals.wVersion = CFG_VERSION;
    CfgGlobals.dwFlags = GS_DATETIME | GS_SHOWICONS;
    CfgGlobals.xPopup = 20;
    CfgGlobals.yPopup = 20;
    CfgGlobals.cxPopup = 450;
    CfgGlobals.cyPopup = 250;
    if (storeHooks.SetTextSize) storeHooks.SetTextSize(0);
    CfgGlobals.wTextSize = 0;

    if (hwndMain) {
        SetWindowText(hwndMain, szProduct);
        InvalidateRect(hwndMain, nullptr, TRUE);
    }
    if (hwndList) {
        if (storeHooks.RecalcSpacing) storeHooks.RecalcSpacing();
        InvalidateRect(hwndList, nullptr, TRUE);
        if (storeHooks.ListPosition) storeHooks.ListPosition(0, SEL_CARET, TRUE);
    }

    if (hCfgFile) _lclose(hCfgFile);
    hCfgFile = 0;
    wOpenCount = 0;
    // An empty szCfgName is the sign that no file is current; OpenConfigFile and the save dialog
    // test for it.
    szCfgName[0] = 0;
    ofCfg.szPathName[0] = 0;
    fRemovable = FALSE;
    ResetSelection();
    fModified = FALSE;
    return hRootDir != 0;
}

// Each handle is zeroed after its release, so a second call finds nothing left to free.
void StoreShutdown() {
    if (hClip) CleanupGlobalMemory(hClip);
    hClip = 0;
    if (hRootDir) CleanupGlobalMemory(hRootDir);
    hRootDir = hCurDir = 0;
    FreeTitleStack();
    if (hCfgFile) _lclose(hCfgFile);
    hCfgFile = 0;
    wOpenCount = 0;
    szCfgName[0] = 0;
    std::memset(&ofCfg, 0, sizeof ofCfg);
    fRemovable = FALSE;
    fModified = FALSE;
    ResetSelection();
}
