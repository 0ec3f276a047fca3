// The "listbox" class: a list of strings, sorted or in insertion order, with
// one selection (or several with LBS_MULTIPLESEL), a vertical scroll bar,
// keyboard and mouse selection, and the directory listing LB_DIR.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/control_internal.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/dialog/dialog_internal.h"
#include "platform/user/user.h"

namespace qel::controls {
namespace {

// Keeps one record per window, made at WM_NCCREATE and erased at WM_NCDESTROY, and turns window
// messages into changes of that record. A change runs in a fixed order: alter the items, the
// selection or the top row, let UpdateScroll bring the top row back into range, then Redraw, and
// last notify the parent. Input from mouse and keyboard goes through SetCur, which can notify; the
// LB_ messages change the record directly and send no notification. Painting only reads the record
// and places rows by the top index and the item height.
struct Entry {
    std::string text;
    // Counts only with LBS_MULTIPLESEL; a single-selection list keeps its selection in cur and
    // leaves this false.
    bool selected = false;
};

struct ListBox {
    HWND hwnd = 0;
    // A copy of the creation style, not read again later. WM_SETREDRAW switches the LBS_NOREDRAW
    // bit in this copy.
    DWORD style = 0;
    HFONT font = 0;
    std::vector<Entry> items;
    int cur = -1;       // the selection (single) or the focus item (multiple)
    // Index of the first row shown. UpdateScroll holds it between 0 and the item count less the
    // visible rows.
    int top = 0;
    int itemHeight = 16;
    bool focus = false;
    // True from button down to button up in a single-selection list, while the selection follows
    // the mouse.
    bool tracking = false;
    bool Multi() const { return (style & LBS_MULTIPLESEL) != 0; }
    bool Notifies() const { return (style & LBS_NOTIFY) != 0; }
};

StateMap<ListBox>& Lists() {
    static StateMap<ListBox> m;
    return m;
}

// Orders by upper-cased bytes; when one text is the beginning of the other, the shorter comes
// first, so "AB" sorts before "abc". The casts to unsigned char are needed because toupper is
// undefined for negative values other than EOF.
int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::toupper(static_cast<unsigned char>(a[i]));
        int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// An empty prefix matches every text, so a search for it ends at the first item tried.
bool PrefixNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    return CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// Counts whole rows only: a client height of 100 with rows of 16 gives 6. The result is at least
// 1, so page steps and scroll limits still work in a window lower than one row.
int Visible(const ListBox& lb) {
    RECT rc;
    GetClientRect(lb.hwnd, &rc);
    return std::max(1, rc.bottom / std::max(1, lb.itemHeight));
}

int Count(const ListBox& lb) { return static_cast<int>(lb.items.size()); }

// Must follow each change of the item count, the row height or the window size. With 10 items and
// 6 visible rows the last allowed top is 4, which puts the last item on the bottom row. The clamp
// also applies to lists without a scroll bar.
void UpdateScroll(ListBox& lb) {
    int max = std::max(0, Count(lb) - Visible(lb));
    lb.top = std::clamp(lb.top, 0, max);
    if (!(lb.style & WS_VSCROLL)) return;
    // The range is set without a repaint, since the position set right after it repaints the bar.
    SetScrollRange(lb.hwnd, SB_VERT, 0, max, FALSE);
    SetScrollPos(lb.hwnd, SB_VERT, lb.top, TRUE);
}

// Paints at once rather than at the next WM_PAINT. No erase is asked for because Paint fills the
// whole client area. While LBS_NOREDRAW is set nothing is invalidated, and WM_SETREDRAW makes up
// for it when drawing is turned on again.
void Redraw(ListBox& lb) {
    if (lb.style & LBS_NOREDRAW) return;
    InvalidateRect(lb.hwnd, nullptr, FALSE);
    UpdateWindow(lb.hwnd);
}

// Scrolls by the least amount that shows the row: with 6 visible rows and top 0, item 8 gives top
// 3 and lands on the bottom row.
void EnsureVisible(ListBox& lb, int i) {
    if (i < 0) return;
    int vis = Visible(lb);
    if (i < lb.top) lb.top = i;
    else if (i >= lb.top + vis) lb.top = i - vis + 1;
    UpdateScroll(lb);
}

// The selection path for user input. Choosing the current item again does nothing in a
// single-selection list, so the parent gets no repeated LBN_SELCHANGE. With multiple selection
// only the focus item moves and the selected flags stay as they are. The notification comes last
// because the parent may destroy the list in answer, and lb must not be used after that.
void SetCur(ListBox& lb, int i, bool notify) {
    int n = Count(lb);
    if (n == 0) return;
    i = std::clamp(i, 0, n - 1);
    if (i == lb.cur && !lb.Multi()) return;
    lb.cur = i;
    EnsureVisible(lb, i);
    Redraw(lb);
    if (notify && lb.Notifies()) Notify(lb.hwnd, LBN_SELCHANGE);
}

int Insert(ListBox& lb, int at, const std::string& text, bool sorted) {
    if (sorted) {
        // Goes past equal strings too, so items that differ only in case keep the order in which
        // they were added. The position passed in is ignored here.
        at = 0;
        while (at < Count(lb) && CompareNoCase(lb.items[at].text, text) <= 0) ++at;
    } else if (at < 0 || at > Count(lb)) {
        at = Count(lb);
    }
    lb.items.insert(lb.items.begin() + at, Entry{text, false});
    // Keeps the selection on the same item: with cur 2, an insertion at 2 moves it to 3. No
    // selection, -1, stays -1 because at is never negative here.
    if (lb.cur >= at) ++lb.cur;
    UpdateScroll(lb);
    Redraw(lb);
    return at;
}

// Searches from the item after start and wraps around, so start itself is tried last. With 5 items
// and start 3 the order is 4, 0, 1, 2, 3. A start outside the list, such as -1, begins at item 0.
int Find(const ListBox& lb, int start, const std::string& prefix) {
    int n = Count(lb);
    if (n == 0) return static_cast<int>(LB_ERR);
    int from = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        if (PrefixNoCase(lb.items[i].text, prefix)) return i;
    }
    return static_cast<int>(LB_ERR);
}

// The directory listing: files of the pattern with the asked attributes,
// then the directories as [NAME] and the drives as [-A-].
int AddDir(ListBox& lb, WORD attrs, const std::string& pattern) {
    // Index of the latest insertion. It is exact even in a sorted list, as nothing is inserted
    // after the last one, and it stays LB_ERR when nothing was added.
    int last = static_cast<int>(LB_ERR);
    bool sorted = (lb.style & LBS_SORT) != 0;
    DOSDTA dta{};
    // DosFindFirst and DosFindNext report through the current transfer area, so a local one is set
    // for both searches and the caller's is put back after them.
    DOSDTA* old = DosGetDTA();
    DosSetDTA(&dta);
    WORD special = attrs & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE);
    bool exclusive = (attrs & DDL_EXCLUSIVE) != 0;
    // Skips the files when DDL_EXCLUSIVE comes with directories or drives but with no file
    // attribute: DDL_EXCLUSIVE with DDL_DRIVES lists drives alone.
    if (!(exclusive && special == 0 && (attrs & (DDL_DIRECTORY | DDL_DRIVES)))) {
        // Only hidden and system files have to be asked for in a DOS search; read-only and archive
        // files are found anyway and are sorted out below.
        WORD search = attrs & (DDL_HIDDEN | DDL_SYSTEM);
        for (WORD e = DosFindFirst(pattern.c_str(), search); e == 0; e = DosFindNext()) {
            if (dta.attrib & (FA_DIREC | FA_LABEL)) continue;
            // The archive bit is left out, so a file whose only attribute is archive still counts
            // as ordinary.
            bool ordinary = !(dta.attrib & (FA_RDONLY | FA_HIDDEN | FA_SYSTEM));
            bool wanted = (dta.attrib & special) != 0;
            // With DDL_HIDDEN alone, ordinary and hidden files pass; with DDL_EXCLUSIVE added,
            // only the hidden ones do.
            if (exclusive ? !wanted : !(ordinary || wanted)) continue;
            last = Insert(lb, -1, dta.name, sorted);
        }
    }
    if (attrs & DDL_DIRECTORY) {
        // Directories are searched with "*.*" whatever the pattern, so a listing of "*.TXT" still
        // offers them all. The search also returns plain files, which the test below drops. "." is
        // left out, but ".." stays and shows as [..].
        for (WORD e = DosFindFirst("*.*", FA_DIREC | (attrs & (DDL_HIDDEN | DDL_SYSTEM))); e == 0;
             e = DosFindNext()) {
            if (!(dta.attrib & FA_DIREC) || std::strcmp(dta.name, ".") == 0) continue;
            last = Insert(lb, -1, std::string("[") + dta.name + "]", sorted);
        }
    }
    DosSetDTA(old);
    if (attrs & DDL_DRIVES) {
        for (char d = 'A'; d <= 'Z'; ++d) {
            auto drive = qel::dos::GetDrive(d);
            if (!drive || !drive->assigned) continue;
            last = Insert(lb, -1, std::string("[-") + d + "-]", sorted);
        }
    }
    return last;
}

void Paint(ListBox& lb, HDC hdc) {
    RECT rc;
    GetClientRect(lb.hwnd, &rc);
    HBRUSH bg = PrepareControlDC(lb.hwnd, hdc, CTLCOLOR_LISTBOX);
    if (lb.font) SelectObject(hdc, lb.font);
    // Read after PrepareControlDC so that the colours it leaves in the DC are the ones used. A
    // selected row swaps the two, and in a disabled list its bar is grey because ink is replaced
    // below.
    COLORREF back = GetBkColor(hdc), ink = GetTextColor(hdc);
    if (!IsWindowEnabled(lb.hwnd)) ink = GrayColor();
    if (bg) FillRect(hdc, &rc, bg);
    else FillRectColor(hdc, rc, back);
    // One row more than Visible counts, for the row cut off at the bottom edge.
    int vis = Visible(lb) + 1;
    for (int i = lb.top; i < std::min(Count(lb), lb.top + vis); ++i) {
        int y = (i - lb.top) * lb.itemHeight;
        RECT r{0, static_cast<std::int16_t>(y), rc.right, static_cast<std::int16_t>(y + lb.itemHeight)};
        bool sel = lb.Multi() ? lb.items[i].selected : i == lb.cur;
        if (sel) FillRectColor(hdc, r, ink);
        SetTextColor(hdc, sel ? back : ink);
        SetBkMode(hdc, TRANSPARENT);
        const std::string& t = lb.items[i].text;
        TextOut(hdc, 2, y, t.c_str(), static_cast<int>(t.size()));
        // Only a multiple-selection list needs the frame, since its focus item may be unselected.
        if (lb.focus && i == lb.cur && lb.Multi()) DrawFocusFrame(hdc, r);
    }
}

// Points outside the window give rows outside the view, which is what scrolls the list during a
// drag: with top 4, a y of -3 gives item 3. A click below the last item yields the last item. An
// empty list yields 0, so callers check the count first.
int ItemAt(ListBox& lb, POINT pt) {
    int i = lb.top + (pt.y < 0 ? -1 : pt.y / std::max(1, lb.itemHeight));
    return std::clamp(i, 0, std::max(0, Count(lb) - 1));
}

void KeyMove(ListBox& lb, WORD vk) {
    int n = Count(lb);
    if (n == 0) return;
    int cur = lb.cur < 0 ? -1 : lb.cur;
    int vis = Visible(lb);
    int target = cur;
    switch (vk) {
    // With no selection yet, up and down both lead to item 0.
    case VK_UP: case VK_LEFT: target = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN: case VK_RIGHT: target = cur + 1; break;
    // A page moves one row less than is visible, so one row of the old page stays in view: 6
    // visible rows move by 5.
    case VK_PRIOR: target = cur - (vis - 1); break;
    case VK_NEXT: target = cur + (vis - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE:
        if (lb.Multi() && cur >= 0) {
            lb.items[cur].selected = !lb.items[cur].selected;
            Redraw(lb);
            if (lb.Notifies()) Notify(lb.hwnd, LBN_SELCHANGE);
        }
        return;
    default: return;
    }
    target = std::clamp(target, 0, n - 1);
    // Stops here at either end of the list. SetCur would not stop by itself in a
    // multiple-selection list and would notify without a move.
    if (target == lb.cur) return;
    SetCur(lb, target, true);
}

LONG ListBoxWndProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (msg == WM_NCCREATE) {
        ListBox& lb = Lists().Get(hwnd);
        lb.hwnd = hwnd;
        if (auto* cs = NearPtr<CREATESTRUCT>(lParam)) lb.style = static_cast<DWORD>(cs->style);
        lb.itemHeight = SysCharHeight();
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Messages can arrive before WM_NCCREATE or after WM_NCDESTROY, when there is no record; they
    // get the default handling.
    ListBox* lp = Lists().Find(hwnd);
    if (!lp) return DefWindowProc(hwnd, msg, wParam, lParam);
    ListBox& lb = *lp;
    auto text = [&](LONG l) { const char* p = NearPtr<const char>(l); return std::string(p ? p : ""); };
    // Sign-extends the 16-bit index, so 0xFFFF becomes -1: append for Insert, start from the top
    // for Find.
    auto index = [&](WORD w) { return static_cast<int>(static_cast<std::int16_t>(w)); };
    switch (msg) {
    case WM_CREATE:
        UpdateScroll(lb);
        return 0;
    case WM_NCDESTROY:
        Lists().Erase(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        UpdateScroll(lb);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        Paint(lb, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFONT:
        lb.font = static_cast<HFONT>(wParam);
        if (lb.font) {
            // A memory DC is enough to measure the font. The row height follows from it, and so
            // does the number of visible rows, hence the UpdateScroll below.
            HDC dc = CreateCompatibleDC(0);
            SelectObject(dc, lb.font);
            TEXTMETRIC tm{};
            GetTextMetrics(dc, &tm);
            DeleteDC(dc);
            lb.itemHeight = std::max(1, tm.tmHeight);
        } else {
            lb.itemHeight = SysCharHeight();
        }
        UpdateScroll(lb);
        if (lParam) Redraw(lb);
        return 0;
    case WM_GETFONT:
        return lb.font;
    case WM_ENABLE:
        Redraw(lb);
        return 0;
    case WM_SETREDRAW:
        // The bit has to be cleared before the call of Redraw, which returns early while it is
        // set.
        if (wParam) lb.style &= ~LBS_NOREDRAW;
        else lb.style |= LBS_NOREDRAW;
        if (wParam) Redraw(lb);
        return 0;
    case WM_SETFOCUS:
        lb.focus = true;
        qel::dialogs::FocusChanged(hwnd);
        Redraw(lb);
        if (lb.Notifies()) Notify(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        lb.focus = false;
        Redraw(lb);
        if (lb.Notifies()) Notify(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // SetFocus runs focus handlers that may destroy this list, so the record is looked up
        // again and lb is not used from here on.
        ListBox* p = Lists().Find(hwnd);
        if (!p || Count(*p) == 0) return 0;
        int i = ItemAt(*p, MAKEPOINT(lParam));
        // A click toggles one item and takes no capture, so dragging changes nothing in a
        // multiple-selection list.
        if (p->Multi()) {
            p->cur = i;
            p->items[i].selected = !p->items[i].selected;
            Redraw(*p);
            if (p->Notifies()) Notify(hwnd, LBN_SELCHANGE);
            return 0;
        }
        p->tracking = true;
        SetCapture(hwnd);
        SetCur(*p, i, true);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (lb.tracking && Count(lb)) {
            POINT pt = MAKEPOINT(lParam);
            int i = ItemAt(lb, pt);
            if (i != lb.cur) SetCur(lb, i, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (lb.tracking) {
            lb.tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    // The second press of a double-click arrives here instead of as WM_LBUTTONDOWN, so it does not
    // toggle a multiple-selection item back.
    case WM_LBUTTONDBLCLK:
        if (Count(lb) && lb.Notifies()) {
            int i = ItemAt(lb, MAKEPOINT(lParam));
            if (i != lb.cur && !lb.Multi()) SetCur(lb, i, true);
            Notify(hwnd, LBN_DBLCLK);
        }
        return 0;
    case WM_KEYDOWN: {
        if (lb.style & LBS_WANTKEYBOARDINPUT) {
            LONG r = SendMessage(GetParent(hwnd), WM_VKEYTOITEM, wParam, MAKELONG(hwnd, static_cast<WORD>(lb.cur)));
            // The parent may have destroyed the list while handling the message. Its answer of -2
            // means it did all the work, 0 or more names the item to select, and other values
            // leave the key to the list.
            if (!Lists().Find(hwnd)) return 0;
            if (r == -2) return 0;
            if (r >= 0) {
                SetCur(lb, static_cast<int>(r), true);
                return 0;
            }
        }
        KeyMove(lb, wParam);
        return 0;
    }
    case WM_CHAR: {
        char ch = static_cast<char>(wParam & 0xFF);
        if (static_cast<unsigned char>(ch) <= ' ') return 0;
        if (lb.style & LBS_WANTKEYBOARDINPUT) {
            LONG r = SendMessage(GetParent(hwnd), WM_CHARTOITEM, wParam, MAKELONG(hwnd, static_cast<WORD>(lb.cur)));
            if (!Lists().Find(hwnd)) return 0;
            if (r == -2) return 0;
            if (r >= 0) {
                SetCur(lb, static_cast<int>(r), true);
                return 0;
            }
        }
        // The next item that starts with the letter.
        int i = Find(lb, lb.cur, std::string(1, ch));
        // Find tries the current item last, so repeated presses of a letter go round the items
        // that start with it, and a sole match that is already current changes nothing.
        if (i != LB_ERR && i != lb.cur) SetCur(lb, i, true);
        return 0;
    }
    case WM_VSCROLL: {
        int max = std::max(0, Count(lb) - Visible(lb));
        int top = lb.top;
        int pos = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        switch (wParam) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= std::max(1, Visible(lb) - 1); break;
        case SB_PAGEDOWN: top += std::max(1, Visible(lb) - 1); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = pos; break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = max; break;
        default: return 0;
        }
        // Clamped before the comparison, so scrolling past either end neither moves nor repaints
        // the list.
        top = std::clamp(top, 0, max);
        if (top != lb.top) {
            lb.top = top;
            UpdateScroll(lb);
            Redraw(lb);
        }
        return 0;
    }
    case LB_ADDSTRING:
        return Insert(lb, -1, text(lParam), (lb.style & LBS_SORT) != 0);
    // Places the item as told even with LBS_SORT. A later sorted insertion stops at the first
    // greater item, so its place is then only as good as the order it finds.
    case LB_INSERTSTRING:
        return Insert(lb, index(wParam), text(lParam), false);
    case LB_DELETESTRING: {
        int i = index(wParam);
        if (i < 0 || i >= Count(lb)) return LB_ERR;
        lb.items.erase(lb.items.begin() + i);
        // Deleting the selected item leaves no selection; it does not pass to a neighbour.
        if (lb.cur == i) lb.cur = -1;
        else if (lb.cur > i) --lb.cur;
        UpdateScroll(lb);
        Redraw(lb);
        return Count(lb);
    }
    case LB_RESETCONTENT:
        lb.items.clear();
        lb.cur = -1;
        lb.top = 0;
        UpdateScroll(lb);
        Redraw(lb);
        return 0;
    // Here wParam is the new state and lParam the index, with -1 for all items. The focus item
    // does not move.
    case LB_SETSEL: {
        if (!lb.Multi()) return LB_ERR;
        int i = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        if (i == -1) {
            for (Entry& e : lb.items) e.selected = wParam != 0;
        } else {
            if (i < 0 || i >= Count(lb)) return LB_ERR;
            lb.items[i].selected = wParam != 0;
        }
        Redraw(lb);
        return 0;
    }
    case LB_SETCURSEL: {
        int i = index(wParam);
        // An index of -1 is the way to clear the selection, and it too answers LB_ERR.
        if (i < 0 || i >= Count(lb)) {
            lb.cur = -1;
            Redraw(lb);
            return LB_ERR;
        }
        lb.cur = i;
        EnsureVisible(lb, i);
        Redraw(lb);
        return i;
    }
    case LB_GETSEL: {
        int i = index(wParam);
        if (i < 0 || i >= Count(lb)) return LB_ERR;
        return lb.Multi() ? (lb.items[i].selected ? 1 : 0) : (i == lb.cur ? 1 : 0);
    }
    case LB_GETCURSEL:
        return lb.cur;
    // The buffer must hold the text and its closing zero, which is the LB_GETTEXTLEN result plus
    // 1.
    case LB_GETTEXT: {
        int i = index(wParam);
        char* buf = NearPtr<char>(lParam);
        if (i < 0 || i >= Count(lb) || !buf) return LB_ERR;
        const std::string& t = lb.items[i].text;
        std::memcpy(buf, t.c_str(), t.size() + 1);
        return static_cast<LONG>(t.size());
    }
    case LB_GETTEXTLEN: {
        int i = index(wParam);
        if (i < 0 || i >= Count(lb)) return LB_ERR;
        return static_cast<LONG>(lb.items[i].text.size());
    }
    case LB_GETCOUNT:
        return Count(lb);
    case LB_FINDSTRING:
        return Find(lb, index(wParam), text(lParam));
    case LB_SELECTSTRING: {
        int i = Find(lb, index(wParam), text(lParam));
        if (i == LB_ERR) return LB_ERR;
        // Adds to the items already selected rather than replacing them.
        if (lb.Multi()) lb.items[i].selected = true;
        lb.cur = i;
        EnsureVisible(lb, i);
        Redraw(lb);
        return i;
    }
    case LB_GETSELCOUNT: {
        if (!lb.Multi()) return LB_ERR;
        return static_cast<LONG>(std::count_if(lb.items.begin(), lb.items.end(), [](const Entry& e) { return e.selected; }));
    }
    case LB_DIR:
        return AddDir(lb, wParam, text(lParam));
    case LB_GETTOPINDEX:
        return lb.top;
    case LB_SETTOPINDEX: {
        int i = index(wParam);
        // Index 0 is accepted for an empty list. UpdateScroll may lower the result: with 10 items
        // and 6 visible rows, a request for 8 ends at 4.
        if (i < 0 || i >= std::max(1, Count(lb))) return LB_ERR;
        lb.top = i;
        UpdateScroll(lb);
        Redraw(lb);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterListBoxClass() {
    WNDCLASS wc{};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all; CS_GLOBALCLASS lets other
    // modules create the control.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = ListBoxWndProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "listbox";
    RegisterClass(&wc);
}

}  // namespace qel::controls
