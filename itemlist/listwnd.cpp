// The item list window: its procedure, the program's behaviour table, and
// the chosen row's highlight.
#include "itemlist/itemlist.h"
#include "itemlist/itemlist_internal.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"
#include "store/folderlock.h"
#include "store/store.h"

// Holds the list's shared state and routes its window messages to the behaviour table that
// ItemListStartup copies in. A hook that is not set is skipped, and what no hook answers falls
// through to the Message hook and then to DefWindowProc. The store moves the editing position
// through WM_SETLISTPOS, which ends in the SetPosition hook. aItemRows is filled by painting, so
// ItemAt and RepaintItemRow work from the last paint.
ItemRow aItemRows[MAX_ITEMS];
WORD wTopRow;
BOOL fHilite;
// Means something only while fHilite is set; UnhiliteItem leaves the old index here.
WORD wHiliteItem;

namespace {

ItemListBehaviour behaviourCurrent{};
// Above zero while WM_PAINT is being handled, so that an UpdateWindow call or a hook cannot start
// a second paint inside the first.
int nPaintDepth;

// The store's hook: the editing position moves (a new menu, a paste).
void ListPosition(WORD wIndex, WORD wType, BOOL fPost) {
    if (!hwndList) return;
    // A posted message lets the caller go on at once; a sent one returns after the list has
    // handled it.
    if (fPost) PostMessage(hwndList, WM_SETLISTPOS, wIndex, wType);
    else SendMessage(hwndList, WM_SETLISTPOS, wIndex, wType);
}

}  // namespace

void ItemListStartup(HINSTANCE hInstance, const ItemListBehaviour& behaviour) {
    behaviourCurrent = behaviour;
    RegisterItemListResources(hInstance);
    // Starts from the hooks already set and replaces two, so the others survive.
    StoreHooks hooks = GetStoreHooks();
    hooks.PasswordPrompt = ConfigPasswordPrompt;
    hooks.ListPosition = ListPosition;
    SetStoreHooks(hooks);
}

const ItemListBehaviour& ListBehaviour() { return behaviourCurrent; }

void ItemListShutdown() { FreeIconCache(); }

WORD CurrentItemCount() {
    const WORD n = FolderItemCount(hCurDir);
    // The list has rows for MAX_ITEMS; a larger folder shows its first ones.
    return n < MAX_ITEMS ? n : MAX_ITEMS;
}

int ItemAt(POINT pt) {
    const WORD wCount = CurrentItemCount();
    // rcHit spans the full client width, so a point beside the text still finds its row. PtInRect
    // leaves out the right and bottom edges.
    for (WORD i = 0; i < wCount; ++i)
        if (PtInRect(&aItemRows[i].rcHit, pt)) return i;
    return -1;
}

void HiliteItem(WORD wIndex) {
    // Only records the choice; nothing is drawn until a paint or InvertItem.
    fHilite = TRUE;
    wHiliteItem = wIndex;
}

BOOL ListShowsChoice() { return behaviourCurrent.fShowChoice; }

void RepaintItemRow(WORD wIndex, BOOL fUpdate) {
    if (!hwndList || wIndex >= MAX_ITEMS) return;
    InvalidateRect(hwndList, &aItemRows[wIndex].rcHit, TRUE);
    if (fUpdate) {
        if (hwndMain) UpdateWindow(hwndMain);
        UpdateWindow(hwndList);
    }
}

void UnhiliteItem(WORD wIndex, BOOL fUpdate) {
    // Cleared before the repaint, which would otherwise see the row as still chosen.
    fHilite = FALSE;
    if (behaviourCurrent.fShowChoice) RepaintItemRow(wIndex, fUpdate);
}

LONG MYCHILDWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    const ItemListBehaviour& b = behaviourCurrent;
    const BOOL fMainUsable = hwndMain && !IsIconic(hwndMain);
    switch (message) {
    case WM_CREATE:
        SetFocus(hwnd);
        break;
    case WM_PAINT: {
        if (nPaintDepth > 0) return 0;
        ++nPaintDepth;
        if (hwndMain) UpdateWindow(hwndMain);
        if (b.BeforePaint) b.BeforePaint(hwnd);
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        // BeginPaint and EndPaint run even while this is skipped; without them the window would
        // stay invalid and WM_PAINT would keep coming.
        if (!fSaverOn) PaintItems(hwnd, hdc);
        EndPaint(hwnd, &ps);
        --nPaintDepth;
        return 0;
    }
    case WM_KEYDOWN:
        if (fMainUsable) {
            // Enter goes to its own hook and is not offered to KeyDown, even when the Enter hook
            // is missing or declines.
            if (wParam == VK_RETURN ? b.Enter && b.Enter(hwnd) : b.KeyDown && b.KeyDown(hwnd, wParam))
                return 0;
        }
        break;
    case WM_VSCROLL:
        // The thumb position is the low word of lParam, read as a signed 16-bit number.
        ScrollItems(wParam, static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))));
        return 0;
    case WM_LBUTTONDOWN:
        if (fReady && fMainUsable && b.ButtonDown && b.ButtonDown(hwnd, wParam, MAKEPOINT(lParam)))
            return 0;
        break;
    case WM_LBUTTONDBLCLK:
        if (fMainUsable && b.DoubleClick && b.DoubleClick(hwnd, wParam, MAKEPOINT(lParam))) return 0;
        break;
    case WM_LAYOUTLIST:
        LayoutList(hwnd);
        break;
    case WM_SETLISTPOS:
        // ListPosition packs the index in wParam and the type in lParam; the hook takes the type
        // first.
        if (b.SetPosition) b.SetPosition(hwnd, static_cast<WORD>(lParam), wParam);
        return 0;
    default:
        break;
    }
    LONG lResult = 0;
    if (b.Message && b.Message(hwnd, message, wParam, lParam, &lResult)) return lResult;
    return DefWindowProc(hwnd, message, wParam, lParam);
}
