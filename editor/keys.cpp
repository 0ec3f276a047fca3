// The keys in the editor's list: the arrows, Home and End move the caret
// or, with Shift, extend the range; Ctrl with them scrolls; selection keys
// select; Enter edits, opens or starts the selected item.
#include <algorithm>

#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/store.h"

namespace {

BOOL KeyHeld(int vk) { return GetKeyState(vk) < 0; }

// What every key press does first.
void TakeKeyState() {
    EndDrag();
    fCtrlDown = KeyHeld(VK_CONTROL);
    fExtend = KeyHeld(VK_SHIFT);
}

// The new place b of a cursor key, from the table of the keys; FALSE for a
// key that only scrolls or is no cursor key.
BOOL CursorTarget(WORD wKey, int n, int& b) {
    const BOOL fCaret = wSelMode == SEL_CARET;
    const int c = wCurrent;
    switch (wKey) {
    case VK_UP:
    case VK_LEFT:
        b = fExtend || fCaret ? c - 1 : c;
        return TRUE;
    case VK_DOWN:
    case VK_RIGHT:
        b = fExtend && fCaret ? c : c + 1;
        return TRUE;
    case VK_HOME:
        b = fExtend && fCaret && c == 0 ? -1 : 0;
        return TRUE;
    case VK_END:
        b = fExtend && !(fCaret && c == n) ? n - 1 : n;
        return TRUE;
    default:
        return FALSE;
    }
}

// Ctrl with a cursor key, and the page keys: the list scrolls, the
// selection stays.
BOOL ScrollKey(WORD wKey) {
    switch (wKey) {
    case VK_PRIOR: ScrollItems(SB_PAGEUP, 0); return TRUE;
    case VK_NEXT: ScrollItems(SB_PAGEDOWN, 0); return TRUE;
    default: break;
    }
    if (!fCtrlDown) return FALSE;
    switch (wKey) {
    case VK_UP:
    case VK_LEFT: ScrollItems(SB_LINEUP, 0); return TRUE;
    case VK_DOWN:
    case VK_RIGHT: ScrollItems(SB_LINEDOWN, 0); return TRUE;
    case VK_HOME: ScrollItems(SB_TOP, 0); return TRUE;
    case VK_END: ScrollItems(SB_BOTTOM, 0); return TRUE;
    default: return FALSE;
    }
}

// A selection key: the item is selected (alone, or the range extended to
// it with Shift), edited with Ctrl, its information shown with Ctrl+Shift.
BOOL SelectionKey(HWND hwnd, WORD wKey) {
    const int i = ItemForKey(wKey);
    if (i < 0) return FALSE;
    const WORD w = static_cast<WORD>(i);
    if (fCtrlDown && fExtend) {
        fExtend = FALSE;
        SendMessage(hwnd, WM_SETLISTPOS, w, LISTPOS_ITEM);
        SelectItem(w, BY_KEYBOARD);
    } else if (fCtrlDown) {
        PostMessage(hwnd, WM_SETLISTPOS, w, LISTPOS_ITEM);
        PostMessage(hwndMain, WM_COMMAND, IDM_EDITITEM, 0);
    } else {
        PostMessage(hwnd, WM_SETLISTPOS, w, LISTPOS_ITEM);
    }
    return TRUE;
}

}  // namespace

BOOL EditKeyDown(HWND hwnd, WORD wKey) {
    TakeKeyState();
    if (wKey == VK_BACK || wKey == VK_ESCAPE) {
        if (wTitleLevels > 1) {
            const BOOL fToTop = fExtend;
            fExtend = FALSE;
            GoBackFolder(fToTop);
        }
        return TRUE;
    }
    if (ScrollKey(wKey)) return TRUE;
    const int n = SelItemCount();
    int b = 0;
    if (!CursorTarget(wKey, n, b)) return SelectionKey(hwnd, wKey);
    // No item lies beyond the caret in that direction.
    if (fExtend && wSelMode == SEL_CARET && (b == -1 || b == n)) return TRUE;
    b = std::max(b, 0);
    if (fExtend) {
        if (n == 0) return TRUE;
        PostMessage(hwnd, WM_SETLISTPOS, static_cast<WORD>(std::min(b, n - 1)), LISTPOS_ITEM);
    } else {
        PostMessage(hwnd, WM_SETLISTPOS, static_cast<WORD>(std::min(b, n)), LISTPOS_CARET);
    }
    return TRUE;
}

BOOL EditEnter(HWND hwnd) {
    TakeKeyState();
    if (wSelMode != SEL_ITEMS || wAnchor != wCurrent) return FALSE;
    if (fCtrlDown && !fExtend) {
        if (WaitForGestureEnd(hwnd, BY_KEYBOARD)) PostMessage(hwndMain, WM_COMMAND, IDM_EDITITEM, 0);
        return TRUE;
    }
    if (fExtend && !fCtrlDown && IsFolderItem(wCurrent)) return TRUE;
    SelectItem(wCurrent, BY_KEYBOARD);
    return TRUE;
}
