// Choosing an item: the wait for the end of the gesture, the item's help
// screen, its password, and opening a folder or handing a program item to
// the program's launch.
#include <string>

#include "itemlist/helpdlg.h"
#include "itemlist/itemlist.h"
#include "itemlist/itemlist_internal.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"
#include "store/folderlock.h"
#include "store/store.h"

void ListInternalError(LPCSTR szText) {
    char szCaption[80];
    if (!hwndMain || !GetWindowText(hwndMain, szCaption, sizeof szCaption))
        lstrcpyn(szCaption, szProduct, sizeof szCaption);
    MessageBox(hwndMain, szText, szCaption, MB_OK);
}

namespace {

// The sub-folder of item i of the folder shown, loaded the first time; 0
// when it cannot be had (reported).
HANDLE SubFolder(WORD i, DWORD dwSubDirPos) {
    const HANDLE hOld = hCurDir;
    HANDLE hSub = 0;
    {
        FolderLock dir(hOld);
        if (!dir) {
            ListInternalError("SelectItem -- can't lock fprDir");
            return 0;
        }
        if (i >= dir->wItemCount) return 0;
        hSub = dir->entries[i].hSubDir;
    }
    if (hSub) return hSub;
    // Unlocked meanwhile: a failing load shows its message box, and nothing
    // may stay locked while one runs.
    hSub = LoadMenu(hOld, dwSubDirPos);
    if (!hSub) return 0;
    FolderLock dir(hOld);
    if (!dir) {
        ListInternalError("SelectItem -- can't lock fprDir");
        return 0;
    }
    dir->entries[i].hSubDir = hSub;
    return hSub;
}

// Opens the folder of item i of the folder shown; FALSE when it stays.
BOOL OpenFolder(WORD i, DWORD dwSubDirPos) {
    const HANDLE hSub = SubFolder(i, dwSubDirPos);
    if (!hSub) return FALSE;
    RECT rcOldTitle{};
    if (auto* cur = reinterpret_cast<TitleNode*>(LocalLock(hTitleCur))) {
        rcOldTitle = cur->rcTitle;
        LocalUnlock(hTitleCur);
    }
    {
        FolderLock sub(hSub);
        if (!sub) {
            ListInternalError("SelectItem -- fprDir2 lock failed");
            return FALSE;
        }
        if (!sub.MenuAndStrings()) return FALSE;
        if (!EnterFolder(hSub, sub.String(sub.Menu()->wTitle))) return FALSE;
    }
    RECT rcArea;
    GetClientRect(hwndMain, &rcArea);
    rcArea.top = static_cast<std::int16_t>(rcOldTitle.bottom - 8);
    if (CfgGlobals.dwFlags & GS_SHOWICONS) ZoomRect(hwndList, &aItemRows[i].rcIcon, nullptr);
    RecalcSpacing();
    InvalidateRect(hwndMain, &rcArea, TRUE);
    PostMessage(hwndList, WM_VSCROLL, SB_TOP, 0);
    FolderChanged();
    if (ListBehaviour().FolderShown) ListBehaviour().FolderShown(hwndList);
    return TRUE;
}

}  // namespace

BOOL WaitForGestureEnd(HWND hwnd, BOOL fByMouse) {
    MSG msg;
    if (fByMouse) {
        SetCapture(hwnd);
        BOOL fOk = TRUE;
        for (;;) {
            if (!GetMessage(&msg, hwnd, WM_LBUTTONUP, WM_LBUTTONUP)) {
                PostQuitMessage(msg.wParam);
                fOk = FALSE;
                break;
            }
            if (msg.message == WM_LBUTTONUP) break;
        }
        ReleaseCapture();
        return fOk;
    }
    for (;;) {
        if (!GetMessage(&msg, hwnd, WM_KEYDOWN, WM_KEYUP)) {
            PostQuitMessage(msg.wParam);
            return FALSE;
        }
        if (msg.message != WM_KEYDOWN) return TRUE;
    }
}

void SelectItem(WORD wIndex, BOOL fByMouse) {
    if (!hwndList || wIndex >= MAX_ITEMS) return;
    const ItemListBehaviour& b = ListBehaviour();
    const BOOL fShow = b.fShowChoice;
    HiliteItem(wIndex);
    if (fShow) InvertItem(wIndex, 0);
    const BOOL fShift = GetKeyState(VK_SHIFT) < 0;
    const BOOL fCtrl = GetKeyState(VK_CONTROL) < 0;
    if (!WaitForGestureEnd(hwndList, fByMouse)) {
        fHilite = FALSE;
        return;
    }
    // What the choice needs is copied out, so that nothing stays locked
    // while a dialog runs.
    ItemSnapshot s;
    BOOL fHave = FALSE;
    {
        FolderLock dir(hCurDir);
        if (!dir) {
            ListInternalError("SelectItem -- can't lock fprDir");
            UnhiliteItem(wIndex, TRUE);
            return;
        }
        fHave = dir.Snapshot(wIndex, &s);
    }

    BOOL fRepaint = fShow;
    if (fHave && fShift && fCtrl) {
        std::string strHelp = s.text[F_HELP];
        if (strHelp.empty()) {
            char szNoInfo[100];
            LoadString(hInst, IDS_NOMOREINFO, szNoInfo, sizeof szNoInfo);
            strHelp = szNoInfo;
        }
        ShowItemInfo(hwndMain, s.Name().c_str(), strHelp.c_str());
        UnhiliteItem(wIndex, TRUE);
        fRepaint = FALSE;
    } else if (fHave) {
        BOOL fGo = TRUE;
        if ((s.item.dwFlags & ITEM_PASSWORD) && b.fItemPasswords) {
            fGo = PasswordPrompt(hwndMain, s.Name().c_str(), s.abPassword) == 1;
            UnhiliteItem(wIndex, TRUE);
            fRepaint = FALSE;
        }
        if (fGo) {
            if (s.item.dwFlags & ITEM_FOLDER) {
                // A folder that did not open leaves its row to be shown plain again.
                if (OpenFolder(wIndex, s.item.dwSubDirPos)) fRepaint = FALSE;
            } else if (b.RunProgram) {
                b.RunProgram(wIndex, fShift, fCtrl);
            }
        }
    }
    fHilite = FALSE;
    if (fRepaint) RepaintItemRow(wIndex, TRUE);
}
