// The mouse in the editor's list: a press selects an item or puts the
// caret in a gap, a drag extends the range row by row, a double click edits,
// opens or starts the item; the cursor tells rows from gaps.
#include "editor/editor.h"
#include "editor/editor_internal.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/store.h"

HCURSOR hcurArrow;
HCURSOR hcurTm;

namespace {

POINT ptDragRef;  // where the drag stands: the press, then each step

// The first row whose height holds y (x is not looked at), or -1.
int RowAtY(int y) {
    const WORD n = SelItemCount();
    for (WORD i = 0; i < n; ++i)
        if (aItemRows[i].rcHit.top <= y && y <= aItemRows[i].rcHit.bottom) return i;
    return -1;
}

// The gap holding y: gap j lies between row j-1 and row j (0 above the
// first row, N below the last).
WORD GapAtY(int y) {
    const WORD n = SelItemCount();
    for (WORD i = 0; i < n; ++i)
        if (y < aItemRows[i].rcHit.top) return i;
    return n;
}

// One point of a drag: the row it reaches is selected or extended to.
void DragTo(HWND hwnd, int y) {
    const int j = RowAtY(y);
    if (j < 0) return;
    // After a press in a gap the first row reached becomes the anchor.
    if (wSelMode == SEL_CARET) fForceSet = TRUE;
    SetListPosition(hwnd, LISTPOS_ITEM, static_cast<WORD>(j));
    fForceSet = FALSE;
}

}  // namespace

void EndDrag() {
    if (!fDragging) return;
    fForceSet = TRUE;
    fDragging = FALSE;
    ReleaseCapture();
}

void EditButtonUp() { EndDrag(); }

BOOL EditButtonDown(HWND hwnd, WORD wKeys, POINT pt) {
    ptDragRef = pt;
    fDragging = TRUE;
    SetCapture(hwnd);
    fCtrlDown = (wKeys & MK_CONTROL) != 0;
    fExtend = (wKeys & MK_SHIFT) != 0;
    const int j = ItemAt(pt);
    if (j >= 0) {
        // Ctrl+click selects the item alone, Shift+click extends to it.
        if (fCtrlDown) fExtend = FALSE;
        fForceSet = TRUE;
        SetListPosition(hwnd, LISTPOS_ITEM, static_cast<WORD>(j));
        fForceSet = FALSE;
    } else {
        SetListPosition(hwnd, LISTPOS_CARET, GapAtY(pt.y));
    }
    return TRUE;
}

BOOL EditMouseMove(HWND hwnd, LONG lParam) {
    POINT pt = MAKEPOINT(lParam);
    // Above the list while it holds the capture.
    if (pt.y < 0) return FALSE;
    if (!fDragging) {
        SetCursor(RowAtY(pt.y) >= 0 ? hcurArrow : hcurTm);
        return TRUE;
    }
    // A pointer far from where the drag stands is followed a row's height at
    // a time, through steps the list posts itself, so that no row is skipped.
    if (pt.y < ptDragRef.y - static_cast<int>(wRowHeight) || pt.y > ptDragRef.y + static_cast<int>(wRowHeight)) {
        const int dy = pt.y < ptDragRef.y ? -static_cast<int>(wRowHeight) : static_cast<int>(wRowHeight);
        ptDragRef = POINT{pt.x, static_cast<std::int16_t>(ptDragRef.y + dy)};
        PostMessage(hwnd, WM_DRAGSTEP, 0, lParam);
        DragTo(hwnd, ptDragRef.y);
        return TRUE;
    }
    DragTo(hwnd, pt.y);
    return TRUE;
}

BOOL EditDoubleClick(HWND hwnd, WORD wKeys, POINT pt) {
    EndDrag();
    if (wAnchor != wCurrent) return TRUE;
    const int i = ItemAt(pt);
    if (i < 0) return TRUE;
    const BOOL fCtrl = (wKeys & MK_CONTROL) != 0;
    const BOOL fShift = (wKeys & MK_SHIFT) != 0;
    if (fCtrl && !fShift) {
        if (!WaitForGestureEnd(hwnd, BY_MOUSE)) return TRUE;
        PostMessage(hwndMain, WM_COMMAND, IDM_EDITITEM, 0);
        return TRUE;
    }
    // Shift starts a program as an icon; a folder has no such way to open.
    if (!fCtrl && fShift && IsFolderItem(wCurrent)) return TRUE;
    SelectItem(static_cast<WORD>(i), BY_MOUSE);
    return TRUE;
}

void EditorMouseMove(HWND) { SetCursor(hcurArrow); }

BOOL EditorStartup(HINSTANCE hInstance) {
    hcurArrow = LoadCursor(0, IDC_ARROW);
    hcurTm = LoadCursor(hInstance, kTmCursor);
    return RegisterIconClasses(hInstance);
}
