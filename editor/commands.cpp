// The editor's menu commands: the gate every command passes, and the Edit
// menu's commands on the selection and the item clipboard (the File menu's
// are in files.cpp).
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/kernel/resource.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/folderlock.h"
#include "store/store.h"

BOOL fEditCancelled;
WORD wItemType = IDC_TYPEPROGRAM;
WORD wEditKind;

namespace {

EditorDialogs dialogsCurrent{};

void RepaintList() {
    if (hwndList) InvalidateRect(hwndList, nullptr, TRUE);
}

// After the range left the folder: the caret where the range began. The
// state set differs from the request, so the positioning is carried out
// when it arrives.
void CaretAtRangeStart() {
    const WORD m = std::min(wAnchor, wCurrent);
    if (hwndList) PostMessage(hwndList, WM_SETLISTPOS, m, LISTPOS_CARET);
    wSelMode = SEL_CARET;
    wAnchor = ANCHOR_DISABLED;
    wCurrent = static_cast<WORD>(m + 1);
}

void Cut() {
    if (wAnchor == ANCHOR_DISABLED) return;
    BeginWait();
    MyCut();  // a failure has been reported; the range may be gone in part
    fModified = TRUE;
    RecalcSpacing();
    RepaintList();
    CaretAtRangeStart();
    EndWait();
}

void Copy() {
    if (wAnchor == ANCHOR_DISABLED) return;
    BeginWait();
    MyCopy();
    EndWait();
}

void Paste() {
    if (!hClip) return;
    WORD wHere = 0, wClip = 0;
    LPCSTR szFailed = nullptr;
    {
        FolderLock cur(hCurDir);
        FolderLock clip(hClip);
        if (!cur) szFailed = "Command/Paste -- Problem locking hCurDir";
        else if (!clip) szFailed = "Command/Paste -- Problem locking hClip";
        else {
            wHere = cur->wItemCount;
            wClip = clip->wItemCount;
        }
    }
    if (szFailed) {
        LockError(szFailed);
        return;
    }
    // The selected range makes room for the items pasted over it.
    const int nSelected = wAnchor == ANCHOR_DISABLED ? 0 : std::abs(wCurrent - wAnchor) + 1;
    if (wHere + wClip - nSelected > MAX_ITEMS) {
        EditorMessage(IDS_TOOMANYITEMS, MB_OK);
        return;
    }
    BeginWait();
    if (MyEditPaste()) {
        fModified = TRUE;
        RecalcSpacing();
        RepaintList();
        if (hwndList) PostMessage(hwndList, WM_SETLISTPOS, wCurrent, LISTPOS_CARET);
    }
    EndWait();
}

void Clear() {
    // The menu offers Clear only for a range; the item a New Item takes back
    // is one.
    if (wAnchor == ANCHOR_DISABLED) return;
    BeginWait();
    RemoveItems(hCurDir, wAnchor, wCurrent);
    EndWait();
    PackStringSpace(hCurDir);
    fModified = TRUE;
    RecalcSpacing();
    RepaintList();
    CaretAtRangeStart();
}

int RunItemDialog(HWND hwnd, WORD wKind) {
    return dialogsCurrent.EditItem ? dialogsCurrent.EditItem(hwnd, wKind) : 0;
}

void EditItem(HWND hwnd) {
    // The menu offers Edit Item for one selected item only.
    if (wAnchor != wCurrent) return;
    const WORD i = wAnchor;
    BOOL fProgram = FALSE;
    DWORD dwSubDirPos = 0;
    HANDLE hSub = 0;
    {
        FolderLock dir(hCurDir);
        if (!dir) {
            LockError("MyMenuCommand -- fprDir Lock Error");
            return;
        }
        MenuData* fprM = dir.Menu();
        if (!fprM) {
            dir.Unlock();
            LockError("MyMenuCommand -- fprMenu Lock Error");
            return;
        }
        if (i >= dir.ItemCount()) return;
        fProgram = (fprM->items[i].dwFlags & ITEM_PROGRAM) != 0;
        dwSubDirPos = fprM->items[i].dwSubDirPos;
        hSub = dir->entries[i].hSubDir;
    }
    int nResult = 0;
    if (fProgram) {
        wEditKind = EDIT_PROGRAM;
        nResult = RunItemDialog(hwnd, wEditKind);
    } else {
        // The sub-folder comes in now if it was never opened (a failed load
        // has been reported, and the edit counts as cancelled).
        if (!hSub && (hSub = LoadMenu(hCurDir, dwSubDirPos)) != 0) {
            FolderLock dir(hCurDir);
            if (dir && i < dir->wItemCount) {
                dir->entries[i].hSubDir = hSub;
            } else {
                dir.Unlock();
                CleanupGlobalMemory(hSub);
                hSub = 0;
                LockError("MyMenuCommand -- fprDir Lock Error");
            }
        }
        wEditKind = EDIT_FOLDER;
        if (hSub) nResult = RunItemDialog(hwnd, wEditKind);
    }
    if (nResult) {
        fModified = TRUE;
        PackStringSpace(hCurDir);  // the dialog appended its strings
    }
    fEditCancelled = nResult == 0;
    if (hwndList && wCurrent < MAX_ITEMS) InvalidateRect(hwndList, &aItemRows[wCurrent].rcHit, TRUE);
}

void NewItem(HWND hwnd) {
    // The menu offers New Item only at the caret.
    if (wSelMode != SEL_CARET) return;
    WORD wCount = 0;
    {
        FolderLock dir(hCurDir);
        if (!dir) {
            LockError("Command/New Item -- Problem locking hCurDir");
            return;
        }
        wCount = dir->wItemCount;
    }
    if (wCount + 1 > MAX_ITEMS) {
        EditorMessage(IDS_TOOMANYITEMS, MB_OK);
        return;
    }
    const int nType = DialogBox(hInst, MAKEINTRESOURCE(DLG_ITEMTYPE), hwnd, DLGITEMTYPE);
    if (nType == -1) std::fprintf(stderr, "tessmar: the item type dialog could not be shown\n");
    if (nType != 1) return;
    const WORD k = std::min(wCurrent, wCount);

    // A folder's empty sub-folder is made first: when that fails there is no
    // new item to take back.
    HANDLE hSub = 0;
    if (wItemType == IDC_TYPEFOLDER && (hSub = CreateEmptyMenu(hCurDir, FALSE)) == 0) return;
    if (!InsertItems(hCurDir, k, 1)) {
        if (hSub) CleanupGlobalMemory(hSub);
        return;
    }
    LPCSTR szFailed = nullptr;
    {
        FolderLock dir(hCurDir);
        MenuData* fprM = dir ? dir.Menu() : nullptr;
        if (!dir) szFailed = "MyMenuCommand -- fprDir Lock Error";
        else if (!fprM) szFailed = "MyMenuCommand -- fprMenu Lock Error";
        else {
            dir->entries[k].hSubDir = hSub;
            fprM->items[k].dwFlags = hSub ? ITEM_FOLDER : ITEM_PROGRAM;
        }
    }
    if (szFailed) {
        RemoveItems(hCurDir, k, k);
        if (hSub) CleanupGlobalMemory(hSub);
        LockError(szFailed);
        return;
    }

    wCurrent = k;
    wAnchor = k;
    if (dialogsCurrent.EditItem) {
        // Run directly rather than through WM_COMMAND, so that a Shift or
        // Ctrl held as the item dialog ends cannot skip them and leave an
        // empty item behind.
        const BOOL fWasModified = fModified;
        EditItem(hwnd);
        if (fEditCancelled) {
            Clear();
            fModified = fWasModified;  // the folder is as it was
            return;
        }
    } else {
        // No item dialog to fill it in: the new item stays as made, and the
        // folder is left as a confirmed edit leaves it.
        fModified = TRUE;
        PackStringSpace(hCurDir);
    }
    if (hwndList) PostMessage(hwndList, WM_SETLISTPOS, k + 1, LISTPOS_CARET);
    RecalcSpacing();
    RepaintList();
}

void MenuSettings(HWND hwnd) {
    const DWORD dwOld = CfgGlobals.dwFlags;
    const int nResult = dialogsCurrent.MenuSettings ? dialogsCurrent.MenuSettings(hwnd) : 0;
    if (!nResult) return;
    fModified = TRUE;
    const DWORD dwChanged = dwOld ^ CfgGlobals.dwFlags;
    if (dwChanged & GS_SHOWICONS) RepaintList();
    if (dwChanged & GS_DATETIME) {
        RecalcSpacing();
        if (hwndMain) InvalidateRect(hwndMain, nullptr, TRUE);
    }
}

}  // namespace

void SetEditorDialogs(const EditorDialogs& dialogs) { dialogsCurrent = dialogs; }
const EditorDialogs& GetEditorDialogs() { return dialogsCurrent; }

int EditorMessage(WORD wString, WORD wType) {
    char sz[128];
    LoadString(hInst, wString, sz, sizeof sz);
    return MessageBox(hwndMain, sz, szProduct, wType);
}

BOOL AnswerClose(HWND hDlg, WORD message, WORD wParam, WORD wText, WORD wCaption, WORD wOk) {
    if (message != WM_CLOSE && (message != WM_SYSCOMMAND || (wParam & 0xFFF0) != SC_CLOSE)) return FALSE;
    char szText[128], szCaption[64];
    LoadString(hInst, wText, szText, sizeof szText);
    LoadString(hInst, wCaption, szCaption, sizeof szCaption);
    switch (MessageBox(hDlg, szText, szCaption, MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES: PostMessage(hDlg, WM_COMMAND, wOk, 0); break;
    case IDNO: PostMessage(hDlg, WM_COMMAND, IDCANCEL, 0); break;
    default: break;
    }
    return TRUE;
}

WORD MyMenuCommand(HWND hwnd, WORD wCmd) {
    // The positionings a command posts never extend.
    fExtend = FALSE;
    fCtrlDown = FALSE;
    if (GetKeyState(VK_SHIFT) < 0) return 0;
    if (GetKeyState(VK_CONTROL) < 0 && wCmd != IDM_EDITITEM) return 0;
    switch (wCmd) {
    case IDM_CUT: Cut(); break;
    case IDM_COPY: Copy(); break;
    case IDM_PASTE: Paste(); break;
    case IDM_CLEAR: Clear(); break;
    case IDM_EDITITEM: EditItem(hwnd); break;
    case IDM_NEWITEM: NewItem(hwnd); break;
    case IDM_SETTINGS: MenuSettings(hwnd); break;
    case IDM_NEW: FileNew(); break;
    case IDM_OPEN: FileOpen(hwnd); break;
    case IDM_SAVE: FileSave(); break;
    default: break;
    }
    return 0;
}
