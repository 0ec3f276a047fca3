// Moving about the list: its layout below the titles, scrolling, and the
// shell's keys and clicks.
#include "itemlist/itemlist.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/scroll.h"
#include "platform/user/window.h"
#include "store/folderlock.h"
#include "store/store.h"

namespace {

// Keeps wTopRow, the first row shown, in step with the scroll bar, and turns keys and clicks into
// scrolling or a SelectItem call. LayoutList derives the scroll range from the window's height,
// and ScrollItems reads that range back as its limit, so nothing scrolls until a layout has found
// more rows than fit. Keys that neither scroll nor go up a level are looked up among the items'
// selection keys; clicks are matched against the rows last painted.
int Pitch() { return wRowHeight + wRowGap; }

}  // namespace

void LayoutList(HWND hwnd) {
    if (!hwndMain) return;
    if (IsIconic(hwndMain)) {
        MoveWindow(hwnd, 0, 0, 0, 0, TRUE);
        return;
    }
    RECT rc;
    GetClientRect(hwndMain, &rc);
    const int top = ListTopFor(rc.top, tmNormal.tmHeight, wTitleLevels, wRowGap,
                               (CfgGlobals.dwFlags & GS_DATETIME) != 0);
    const int n = (rc.bottom - top) / Pitch();
    const WORD wCount = CurrentItemCount();
    if (static_cast<WORD>(n) < wCount) {
        // The range ends at the last top row that still fills the window: 14 items with room for
        // 10 give 0 to 4.
        const int max = wCount - n;
        SetScrollRange(hwnd, SB_VERT, 0, max, FALSE);
        // A taller window or a shorter folder can leave wTopRow past the new end. The range must
        // be set first, because ScrollItems takes its bottom from it.
        if (wTopRow > max) ScrollItems(SB_BOTTOM, 0);
    } else {
        wTopRow = 0;
        SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
    }
    const int cy = rc.bottom - top;
    MoveWindow(hwnd, rc.left, top, rc.right - rc.left, cy > 0 ? cy : 0, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

WORD ScrollItems(WORD wCode, int nPos) {
    if (!hwndList) return 0;
    int nMin = 0, nMax = 0;
    GetScrollRange(hwndList, SB_VERT, &nMin, &nMax);
    // A range of 0 means the whole list fits, so 0 tells the caller that nothing can scroll; 1
    // comes back even when the row stays put.
    if (nMax < 1) return 0;
    int top = wTopRow;
    switch (wCode) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= 5; break;
    case SB_PAGEDOWN: top += 5; break;
    // Only this code uses nPos.
    case SB_THUMBPOSITION: top = nPos; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = nMax; break;
    default: break;
    }
    // Clamping lets a page step overshoot: from row 2 with a maximum of 4, page down asks for 7
    // and gets 4.
    if (top > nMax) top = nMax;
    if (top < 0) top = 0;
    if (top == wTopRow) return 1;
    // Needs the old wTopRow, so it runs before the assignment: going from 2 to 4 gives -2 pitches,
    // which moves the picture up. The strip uncovered is repainted later with the new value.
    ScrollWindow(hwndList, 0, (wTopRow - top) * Pitch(), nullptr, nullptr);
    wTopRow = static_cast<WORD>(top);
    SetScrollPos(hwndList, SB_VERT, top, TRUE);
    return 1;
}

// Takes a virtual key code, not a character. Letters are tried in both cases, and the number pad
// counts as the digit row, so VK_NUMPAD7 finds an item keyed '7'. With duplicate keys the lowest
// index wins; -1 means no item.
int ItemForKey(WORD wKey) {
    char chUpper, chLower;
    if (wKey >= 'A' && wKey <= 'Z') {
        chUpper = static_cast<char>(wKey);
        chLower = static_cast<char>(wKey + ('a' - 'A'));
    } else if (wKey >= VK_NUMPAD0 && wKey <= VK_NUMPAD9) {
        chUpper = chLower = static_cast<char>('0' + (wKey - VK_NUMPAD0));
    } else if (wKey >= '0' && wKey <= '9') {
        chUpper = chLower = static_cast<char>(wKey);
    } else {
        return -1;
    }
    int found = -1;
    {
        FolderLock dir(hCurDir);
        if (MenuData* fprM = dir.Menu()) {
            const WORD n = dir.ItemCount(MAX_ITEMS);
            for (WORD i = 0; i < n && found < 0; ++i)
                if (fprM->items[i].chKey == chUpper || fprM->items[i].chKey == chLower) found = i;
        }
    }
    return found;
}

BOOL ItemKeyDown(WORD wKey) {
    RecordModifierKeys();
    switch (wKey) {
    case VK_BACK:
    case VK_ESCAPE: {
        if (wTitleLevels <= 1) return TRUE;
        const BOOL fToTop = fShiftKey;
        // Cleared before GoUp runs, so that code it reaches no longer sees Shift held; the copy
        // carries the state instead.
        fShiftKey = FALSE;
        if (ListBehaviour().GoUp) ListBehaviour().GoUp(fToTop);
        return TRUE;
    }
    case VK_PRIOR: ScrollItems(SB_PAGEUP, 0); return TRUE;
    case VK_NEXT: ScrollItems(SB_PAGEDOWN, 0); return TRUE;
    case VK_END: ScrollItems(SB_BOTTOM, 0); return TRUE;
    case VK_HOME: ScrollItems(SB_TOP, 0); return TRUE;
    case VK_UP: ScrollItems(SB_LINEUP, 0); return TRUE;
    case VK_DOWN: ScrollItems(SB_LINEDOWN, 0); return TRUE;
    default: break;
    }
    const int found = ItemForKey(wKey);
    if (found < 0) return FALSE;
    SelectItem(static_cast<WORD>(found), BY_KEYBOARD);
    return TRUE;
}

BOOL ListKeyDown(HWND, WORD wKey) { return ItemKeyDown(wKey); }

BOOL ChooseItemAt(HWND, WORD, POINT pt) {
    const int i = ItemAt(pt);
    if (i < 0) return FALSE;
    SelectItem(static_cast<WORD>(i), BY_MOUSE);
    return TRUE;
}
