// How windows stand to each other: parents, owners and children, siblings in
// stacking order, children by id, the window under a point, and the
// enumeration of children.
#include <algorithm>

#include "platform/user/wm_internal.h"

namespace qel::user {

// Gives the list that holds w's own handle, topmost window first. For a child the parent must
// still be in the handle table, because the result of the lookup is used directly.
std::vector<HWND>& SiblingList(Window* w) {
    if (IsTop(w)) return WmState().topLevels;
    return Find(w->parent)->children;
}

// Climbs from h towards the top and counts root itself as a match, unlike IsChild. The climb ends
// at a top-level window, so owned windows are not part of their owner's subtree.
bool InSubtree(HWND root, HWND h) {
    for (Window* w = Find(h); w; w = IsTop(w) ? nullptr : Find(w->parent))
        if (w->hwnd == root) return true;
    return false;
}

namespace {

// The point stays in screen coordinates through the whole descent; each level subtracts its own
// client origin before comparing, because child rectangles are relative to the parent's client
// area.
HWND DeepestAt(Window* w, POINT pt, bool skipDisabled) {
    // A minimised window answers for itself, without a search of its children.
    if (w->style & WS_MINIMIZE) return w->hwnd;
    POINT co = ClientOrigin(w);
    RECT cr = ClientRectOf(w);
    // A point on the frame, the caption or a scroll bar lies outside the client area and belongs
    // to w itself.
    if (!RectContains(cr, pt.x - co.x, pt.y - co.y)) return w->hwnd;
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        if (skipDisabled && (cw->style & WS_DISABLED)) continue;
        // Children are held front to back, so the first hit is the topmost one and the search
        // never returns to the siblings below it.
        if (RectContains(cw->rect, pt.x - co.x, pt.y - co.y)) return DeepestAt(cw, pt, skipDisabled);
    }
    return w->hwnd;
}

}  // namespace

// The window the mouse is over, disabled children passed through to their parent.
HWND MouseWindowAt(POINT pt) {
    for (HWND h : WmState().topLevels) {
        Window* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (RectContains(w->rect, pt.x, pt.y)) return DeepestAt(w, pt, true);
    }
    return 0;
}

}  // namespace qel::user

using namespace qel::user;

HWND WindowFromPoint(POINT pt) { return MouseWindowAt(pt); }

// Takes client coordinates and looks at direct children only. Hidden and disabled children count
// too, unlike in WindowFromPoint.
HWND ChildWindowFromPoint(HWND hwndParent, POINT pt) {
    Window* w = Find(hwndParent);
    if (!w) return 0;
    RECT cr = ClientRectOf(w);
    if (!qel::RectContains(cr, pt.x, pt.y)) return 0;
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (cw && qel::RectContains(cw->rect, pt.x, pt.y)) return c;
    }
    // Inside the client area but over no child, the parent itself is the answer; 0 means outside
    // or no such window.
    return hwndParent;
}

// Starts with the parent of hwnd, so a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && !IsTop(w)) {
        if (w->parent == parent) return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    // For a top-level window this is the owner, which is 0 when it has none.
    return IsTop(w) ? w->owner : w->parent;
}

// Moves a child only; a top-level window or an unknown new parent gives 0 and changes nothing.
HWND SetParent(HWND child, HWND newParent) {
    Window* w = Find(child);
    Window* p = Find(newParent);
    if (!w || IsTop(w) || !p) return 0;
    HWND old = w->parent;
    if (Window* op = Find(old)) {
        RemoveHandle(op->children, child);
        RECT r = w->rect;
        // The area the child covered in its old parent has to be repainted, and w->rect still
        // describes it there. The rectangle keeps its numbers under the new parent.
        InvalidateInternal(op, &r, true, false);
    }
    w->parent = newParent;
    // The front of the list is the top of the stacking order, so the moved child lands above its
    // new siblings.
    p->children.insert(p->children.begin(), child);
    InvalidateWholeWindow(w);
    return old;
}

HWND GetWindow(HWND hwnd, WORD cmd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (cmd == GW_OWNER) return IsTop(w) ? w->owner : 0;
    // Foreign windows are kept in a list of their own, so they are never siblings of the windows
    // made here.
    std::vector<HWND>* sib = w->foreignId ? &WmState().foreign : &SiblingList(w);
    if (sib->empty()) return 0;
    switch (cmd) {
    case GW_HWNDFIRST: return sib->front();
    case GW_HWNDLAST: return sib->back();
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        auto it = std::find(sib->begin(), sib->end(), hwnd);
        // A handle absent from its list has no neighbours; this test also keeps the iterator steps
        // below within bounds.
        if (it == sib->end()) return 0;
        if (cmd == GW_HWNDNEXT) return (it + 1) == sib->end() ? 0 : *(it + 1);
        return it == sib->begin() ? 0 : *(it - 1);
    }
    }
    return 0;
}

HWND GetTopWindow(HWND hwnd) {
    // A null handle stands for the desktop, whose children are the top-level windows.
    if (!hwnd) return WmState().topLevels.empty() ? 0 : WmState().topLevels.front();
    return GetWindow(hwnd, GW_CHILD);
}
HWND GetNextWindow(HWND hwnd, WORD flag) { return GetWindow(hwnd, flag); }

HWND GetDlgItem(HWND hDlg, int id) {
    Window* w = Find(hDlg);
    if (!w) return 0;
    // Only direct children are searched, front to back, so of two with the same id the upper one
    // is found.
    for (HWND c : w->children)
        if (Window* cw = Find(c); cw && cw->id == static_cast<WORD>(id)) return c;
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Find(hwnd);
    // Top-level windows have no id, so they answer 0 like an unknown handle.
    return w && !IsTop(w) ? w->id : 0;
}

namespace {
// Visits each child before that child's own children, and returns false only when the callback
// asked to stop, which ends every level at once.
bool EnumChildRec(HWND parent, WNDENUMPROC fn, LONG lParam) {
    Window* w = Find(parent);
    if (!w) return true;
    // The callback may create, destroy or restack windows, so the walk uses a copy of the list and
    // skips handles that have died since.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        if (!Find(c)) continue;
        if (!fn(c, lParam)) return false;
        // If the callback destroyed c, this call finds no window and returns true, and the walk
        // goes on.
        if (!EnumChildRec(c, fn, lParam)) return false;
    }
    return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LONG lParam) {
    if (!fn) return FALSE;
    // An unknown parent has nothing to visit and so still gives TRUE.
    return EnumChildRec(parent, fn, lParam) ? TRUE : FALSE;
}
