// The editing selection: its state, positioning (WM_SETLISTPOS), range
// extension, and the two marks it draws straight onto the list, the
// highlight of a row and the insertion caret.
#include <algorithm>

#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/user/caret.h"
#include "platform/user/window.h"
#include "store/folderlock.h"
#include "store/store.h"

short nExtendDir;
BOOL fExtend;
BOOL fCtrlDown;
BOOL fDragging;
BOOL fForceSet = TRUE;
BOOL fListFocus;

namespace {

constexpr int CARET_X = 24;
constexpr int CARET_WIDTH = 64;

// The range's rows, lowest first (the list has no rows beyond its 30).
WORD RangeLow() { return std::min(wAnchor, wCurrent); }
WORD RangeHigh() { return std::min<WORD>(std::max(wAnchor, wCurrent), MAX_ITEMS - 1); }

BOOL InRange(WORD i, WORD a, WORD c) { return i >= std::min(a, c) && i <= std::max(a, c); }

}  // namespace

WORD SelItemCount() { return CurrentItemCount(); }

BOOL IsFolderItem(WORD i) {
    FolderLock dir(hCurDir);
    MenuData* fprM = dir ? dir.Menu() : nullptr;
    return fprM && i < dir.ItemCount() && (fprM->items[i].dwFlags & ITEM_FOLDER) != 0;
}

void ToggleRow(WORD i) {
    if (fListFocus && i < MAX_ITEMS) InvertItem(i, 0);
}

int CaretTop(WORD k, BOOL fFocusGain) {
    const int third = wRowGap / 3;
    if (k > 0 && k <= MAX_ITEMS) return aItemRows[k - 1].rcHit.bottom + third;
    if (fFocusGain) return third - (wRowHeight + wRowGap) * wTopRow;
    return wTopRow == 0 ? third : -1;
}

void MakeCaret(HWND hwnd, WORD k, BOOL fFocusGain) {
    if (!fListFocus) return;
    CreateCaret(hwnd, 0, CARET_WIDTH, 1);
    SetCaretPos(CARET_X, CaretTop(k, fFocusGain));
    ShowCaret(hwnd);
}

void KillCaret(HWND hwnd) {
    if (!fListFocus) return;
    HideCaret(hwnd);
    DestroyCaret();
}

void SetListPosition(HWND hwnd, WORD wType, WORD k) {
    // A request posted before the folder changed may name a place that is
    // gone: it is held to the folder as it is now.
    const WORD n = SelItemCount();
    if (wType == LISTPOS_ITEM) {
        if (n == 0) return;
        k = std::min<WORD>(k, n - 1);
    } else {
        wType = LISTPOS_CARET;
        k = std::min(k, n);
    }
    if (wType == wSelMode && k == wCurrent && !fForceSet) return;

    const BOOL fSameCaret = wType == LISTPOS_CARET && wSelMode == SEL_CARET && k == wCurrent;
    if (!fSameCaret && (fExtend || (fDragging && !fForceSet && wType == LISTPOS_ITEM))) {
        if (wAnchor == ANCHOR_DISABLED || nExtendDir == 0) nExtendDir = k < wCurrent ? -1 : 1;
        // A caret below the current end takes in the items above it.
        ExtendSelection(wType == LISTPOS_CARET && k > wCurrent ? k - 1 : k);
        return;
    }

    if (wAnchor == ANCHOR_DISABLED) {
        if (wSelMode == SEL_CARET) KillCaret(hwnd);
    } else {
        if (wSelMode == SEL_CARET) KillCaret(hwnd);  // a new item's edit left an anchor
        const WORD lo = RangeLow(), hi = RangeHigh();
        for (WORD i = lo; i <= hi; ++i) {
            if (wType == LISTPOS_ITEM && i == k) wAnchor = k;  // keeps its highlight
            else ToggleRow(i);
        }
    }
    if (wType == LISTPOS_CARET) {
        MakeCaret(hwnd, k, FALSE);
        wAnchor = ANCHOR_DISABLED;
    } else {
        wSelMode = SEL_ITEMS;
        if (k != wAnchor) ToggleRow(k);
        wAnchor = k;
    }
    nExtendDir = 0;
    wSelMode = wType;
    wCurrent = k;
}

void ExtendSelection(WORD k) {
    const WORD n = SelItemCount();
    if (n == 0) return;
    k = std::min<WORD>(k, n - 1);
    if (wSelMode == SEL_CARET) {
        KillCaret(hwndList);
        wSelMode = SEL_ITEMS;
        // The item beside the caret on the side of the move.
        const WORD j = nExtendDir < 0 ? (wCurrent > 0 ? wCurrent - 1 : 0) : std::min<WORD>(wCurrent, n - 1);
        ToggleRow(j);
        wAnchor = wCurrent = j;
    }
    // Only the rows whose state changes are inverted; the anchor keeps its own.
    const WORD lo = std::min({wAnchor, wCurrent, k});
    const WORD hi = std::min<WORD>(std::max({wAnchor, wCurrent, k}), MAX_ITEMS - 1);
    for (WORD i = lo; i <= hi; ++i)
        if (InRange(i, wAnchor, wCurrent) != InRange(i, wAnchor, k)) ToggleRow(i);
    // The side of the anchor the moving end is on now.
    if (k < wAnchor) nExtendDir = -1;
    else if (k > wAnchor) nExtendDir = 1;
    else if (wCurrent != wAnchor && (wCurrent > wAnchor ? 1 : -1) == nExtendDir) nExtendDir = -nExtendDir;
    wCurrent = k;
}
