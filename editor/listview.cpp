// How the selection shows in the list: made at the list's creation, shown
// and hidden with the focus, kept across painting, and put back before the
// first item whenever the folder shown changes; and the dispatch of the
// list's other messages.
#include <algorithm>

#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/gdi/gdi.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "store/store.h"

void ShowSelection(HWND hwnd) {
    if (wSelMode == SEL_CARET) {
        MakeCaret(hwnd, wCurrent, TRUE);
        return;
    }
    KillCaret(hwnd);
    if (wAnchor == ANCHOR_DISABLED) return;
    // The painting draws the range while the list has the focus.
    const WORD hi = std::min<WORD>(std::max(wAnchor, wCurrent), MAX_ITEMS - 1);
    for (WORD i = std::min(wAnchor, wCurrent); i <= hi; ++i) InvalidateRect(hwnd, &aItemRows[i].rcHit, FALSE);
    UpdateWindow(hwnd);
}

void HideSelection(HWND hwnd) {
    if (wSelMode == SEL_CARET) {
        // Windows 1 moves the focus before it says so.
        if (wWinVersion >= 2 || GetFocus() == hwnd) KillCaret(hwnd);
        return;
    }
    if (wAnchor == ANCHOR_DISABLED) return;
    const WORD hi = std::min<WORD>(std::max(wAnchor, wCurrent), MAX_ITEMS - 1);
    for (WORD i = std::min(wAnchor, wCurrent); i <= hi; ++i) ToggleRow(i);
}

void EditBeforePaint(HWND hwnd) {
    if (wSelMode == SEL_CARET) KillCaret(hwnd);
}

void EditPaintState(HWND hwnd, HDC hdc, WORD wRows) {
    if (fListFocus && wAnchor != ANCHOR_DISABLED && wRows > 0) {
        const WORD hi = std::min<WORD>(std::max(wAnchor, wCurrent), wRows - 1);
        for (WORD i = std::min(wAnchor, wCurrent); i <= hi; ++i) {
            InvertRect(hdc, &aItemRows[i].rcText);
            InvertRect(hdc, &aItemRows[i].rcIcon);
        }
    }
    if (wSelMode == SEL_CARET) MakeCaret(hwnd, wCurrent, FALSE);
}

void EditFolderShown(HWND hwnd) {
    // Another folder: no range, and a state unlike the caret before the
    // first item, so that the positioning posted here is carried out.
    fExtend = FALSE;
    wSelMode = SEL_CARET;
    wAnchor = ANCHOR_DISABLED;
    wCurrent = 1;
    PostMessage(hwnd, WM_SETLISTPOS, 0, LISTPOS_CARET);
}

void EditTitleFolderShown() {
    if (hwndList) EditFolderShown(hwndList);
}

BOOL EditListMessage(HWND hwnd, WORD message, WORD wParam, LONG lParam, LONG* plResult) {
    *plResult = 0;
    switch (message) {
    case WM_CREATE:
        // The list has taken the focus already.
        wSelMode = SEL_CARET;
        wAnchor = ANCHOR_DISABLED;
        wCurrent = 0;
        fDragging = FALSE;
        fForceSet = TRUE;
        PostMessage(hwnd, WM_SETLISTPOS, 0, LISTPOS_CARET);
        return FALSE;
    case WM_SETFOCUS:
        fListFocus = TRUE;
        ShowSelection(hwnd);
        return TRUE;
    case WM_KILLFOCUS:
        HideSelection(hwnd);
        fListFocus = FALSE;
        return TRUE;
    case WM_MOUSEMOVE:
    case WM_DRAGSTEP:
        return EditMouseMove(hwnd, lParam);
    case WM_LBUTTONUP:
        EditButtonUp();
        return TRUE;
    case WM_CANCELMODE:
        // The capture is taken away (the window lost the activation).
        EndDrag();
        return FALSE;
    default:
        return FALSE;
    }
}
