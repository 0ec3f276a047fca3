// Menus on the screen: the menu bar in a window's non-client area, popup
// menus as top-level windows, and the modal tracking by mouse and keyboard.
#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/draw.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/hooks.h"
#include "platform/user/menu/menu.h"
#include "platform/user/menu/menu_internal.h"
#include "platform/user/user.h"

namespace qel::menus {
namespace {

// Lays out, paints and tracks a window's menu bar and its popups. InstallMenuHooks registers the
// popup window class and hands the window manager its entry points, so it must run before a popup
// can open. TrackBar, TrackSystem and TrackPopupMenu each set up a Tracker, make the opening move,
// let Run pump messages until a choice or a cancel, and pass the result to Finish, which posts the
// command. BarLayout and PopupLayout supply the rectangles for both painting and hit testing.
// BarHot, Views and g_open hold the state shared between tracking, painting and the query
// functions.
constexpr const char* kPopupClass = "#32768";

// One memory DC, made on the first call and kept with the system font selected, so text can be
// measured when no window DC is at hand.
HDC MeasureDC() {
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(0);
        SelectObject(d, GetStockObject(SYSTEM_FONT));
        return d;
    }();
    return dc;
}

int TextWidth(const std::string& s) {
    // The mnemonic marker is not drawn as a character, so it must not count in the width.
    std::string t = controls::StripMnemonic(s);
    return LOWORD(GetTextExtent(MeasureDC(), t.c_str(), static_cast<int>(t.size())));
}

int BarRowHeight() {
    int h = GetSystemMetrics(SM_CYMENU);
    return h > 0 ? h : controls::SysCharHeight() + 4;
}

// ---- The bar -----------------------------------------------------------------

// Item rectangles relative to the bar's top-left corner, wrapping into rows.
std::vector<RECT> BarLayout(HMENU hMenu, int width, int* height) {
    std::vector<RECT> out;
    Menu* m = Find(hMenu);
    int row = BarRowHeight();
    int cx = controls::SysCharWidth();
    int x = 0, y = 0;
    if (m) {
        for (const Item& it : m->items) {
            // One character width of padding on each side of the label. A separator has no text
            // and takes only the padding. The part after the tab is not shown on a bar.
            int w = (it.IsSeparator() ? 0 : TextWidth(LabelPart(it.text))) + 2 * cx;
            // Testing x > 0 keeps an item wider than the whole bar in the row it starts, and makes
            // a break flag on the first item harmless. With width 200 and items 90, 80 and 60
            // wide, the first two end at 170 and the third, which would end at 230, starts the
            // next row at x 0.
            if (x > 0 && (x + w > width || (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)))) {
                x = 0;
                y += row;
            }
            // The rectangle stops one pixel short of the row, so a highlight in the last row
            // leaves the dividing line at the bottom of the bar intact.
            out.push_back(MakeRect(x, y, x + w, y + row - 1));
            x += w;
        }
    }
    // Counts the row in progress, so an empty menu still gets a bar one row high.
    if (height) *height = y + row;
    return out;
}

// The lit bar item of each window, by position. Both -1 and a missing entry mean none.
std::unordered_map<HWND, int>& BarHot() {
    static std::unordered_map<HWND, int> m;
    return m;
}

// Zero when the window has no valid menu. Otherwise the bar is laid out across the window width
// less both frame edges, and wrapping decides the height.
int MenuBarHeight(HWND hwnd, int windowWidth) {
    HMENU h = GetMenu(hwnd);
    if (!h || !Find(h)) return 0;
    int height = 0;
    BarLayout(h, std::max(1, windowWidth - 2 * GetSystemMetrics(SM_CXFRAME)), &height);
    return height;
}

void PaintBar(HWND hwnd, HDC hdc, const RECT& bar) {
    HMENU h = GetMenu(hwnd);
    Menu* m = Find(h);
    controls::FillRectColor(hdc, bar, GetSysColor(COLOR_MENU));
    // The line that parts the bar from the client area.
    controls::FillRectColor(hdc, MakeRect(bar.left, bar.bottom - 1, bar.right, bar.bottom), RGB(0, 0, 0));
    if (!m) return;
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    std::vector<RECT> rects = BarLayout(h, bar.right - bar.left, nullptr);
    // Checks for an entry first, because indexing a missing key would insert 0 and light the first
    // item.
    int hot = BarHot().count(hwnd) ? BarHot()[hwnd] : -1;
    int cx = controls::SysCharWidth();
    int th = controls::SysCharHeight();
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        RECT r = rects[i];
        OffsetRect(&r, bar.left, bar.top);
        bool sel = static_cast<int>(i) == hot;
        if (sel) controls::FillRectColor(hdc, r, GetSysColor(COLOR_MENUTEXT));
        // Gray wins over the highlight, so a grayed item keeps gray text even while lit.
        COLORREF ink = (it.flags & MF_GRAYED) ? controls::GrayColor()
                                              : (sel ? GetSysColor(COLOR_MENU) : GetSysColor(COLOR_MENUTEXT));
        SetTextColor(hdc, ink);
        controls::DrawMnemonicText(hdc, r.left + cx, r.top + (r.bottom - r.top - th) / 2, LabelPart(it.text));
    }
    // The DC belongs to the caller, so its font is put back.
    SelectObject(hdc, oldFont);
}

void SetBarHot(HWND hwnd, int index) {
    // No entry yet means nothing is lit (not item 0).
    auto [it, added] = BarHot().try_emplace(hwnd, -1);
    // Repainting only on a real change avoids flicker while the mouse moves within one item.
    if (it->second == index) return;
    it->second = index;
    qel::RedrawNonClient(hwnd);
}

// The bar's top-left corner on the screen.
POINT BarOrigin(HWND hwnd, int* height) {
    // The bar lies directly above the client area, so its corner is the client origin raised by
    // the bar's height.
    POINT p{0, 0};
    ClientToScreen(hwnd, &p);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int h = MenuBarHeight(hwnd, wr.right - wr.left);
    if (height) *height = h;
    p.y = static_cast<std::int16_t>(p.y - h);
    return p;
}

// Position of the bar item under a screen point, or -1. The layout is computed afresh on each
// call, so changes to the menu take effect at once.
int BarItemAt(HWND hwnd, POINT screen) {
    HMENU h = GetMenu(hwnd);
    if (!h) return -1;
    int height = 0;
    POINT o = BarOrigin(hwnd, &height);
    RECT cr;
    GetClientRect(hwnd, &cr);
    std::vector<RECT> rects = BarLayout(h, cr.right, nullptr);
    POINT rel{static_cast<std::int16_t>(screen.x - o.x), static_cast<std::int16_t>(screen.y - o.y)};
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], rel)) return static_cast<int>(i);
    return -1;
}

}  // namespace

RECT BarItemScreenRect(HWND hwnd, int index) {
    HMENU h = GetMenu(hwnd);
    POINT o = BarOrigin(hwnd, nullptr);
    RECT cr;
    GetClientRect(hwnd, &cr);
    std::vector<RECT> rects = BarLayout(h, cr.right, nullptr);
    // A bad index gives an empty rectangle, which is still moved to the bar's origin, so callers
    // should test for emptiness and not for zeros.
    RECT r = index >= 0 && index < static_cast<int>(rects.size()) ? rects[index] : RECT{};
    OffsetRect(&r, o.x, o.y);
    return r;
}

namespace {

// ---- Popups ------------------------------------------------------------------

struct PopupView {
    HMENU menu = 0;
    // Position of the highlighted item, -1 for none.
    int sel = -1;
    std::vector<RECT> rects;  // items, client coordinates
};

// View state by popup window. OpenPopup adds the entry after creating the window and WM_NCDESTROY
// removes it, so code that runs outside that span must cope with a missing entry.
std::unordered_map<HWND, PopupView>& Views() {
    static std::unordered_map<HWND, PopupView> v;
    return v;
}

int ItemHeight() { return controls::SysCharHeight() + 2; }

// Works in two passes: the widest label and widest key text set the width, then the items are
// stacked downwards. Each item gets a rectangle, separators included, so positions in the result
// match positions in the menu.
std::vector<RECT> PopupLayout(HMENU hMenu, int* width, int* height) {
    std::vector<RECT> out;
    Menu* m = Find(hMenu);
    int cx = controls::SysCharWidth();
    int labelW = 0, keyW = 0;
    if (m) {
        for (const Item& it : m->items) {
            if (it.IsSeparator()) continue;
            labelW = std::max(labelW, TextWidth(LabelPart(it.text)));
            keyW = std::max(keyW, TextWidth(KeyPart(it.text)));
        }
    }
    // Two character widths on the left hold the check mark, one on the right holds the arrow, and
    // 2 pixels are for the border. The key column and its gap of three widths are added only if
    // some item has key text. With cx 8, label 60 and key 40 the width is 16 + 60 + 24 + 40 + 8 +
    // 2 = 150; without keys it is 86.
    int w = 2 * cx + labelW + (keyW ? 3 * cx + keyW : 0) + cx + 2;
    // Starts below the one-pixel top border; the matching bottom pixel is added to the height at
    // the end.
    int y = 1;
    if (m) {
        for (const Item& it : m->items) {
            int h = it.IsSeparator() ? ItemHeight() / 2 : ItemHeight();
            out.push_back(MakeRect(1, y, w - 1, y + h));
            y += h;
        }
    }
    if (width) *width = w;
    if (height) *height = y + 1;
    return out;
}

void PaintPopup(HWND hwnd, HDC hdc) {
    auto it = Views().find(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    controls::FillRectColor(hdc, rc, GetSysColor(COLOR_MENU));
    controls::FrameRectColor(hdc, rc, RGB(0, 0, 0));
    // The background and frame are already drawn, so a window without a view still shows an empty
    // box.
    if (it == Views().end()) return;
    PopupView& v = it->second;
    Menu* m = Find(v.menu);
    if (!m) return;
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    int cx = controls::SysCharWidth();
    int th = controls::SysCharHeight();
    // The rectangles date from when the popup opened, while the menu may have gained or lost items
    // since, so both sizes bound the loop.
    for (size_t i = 0; i < m->items.size() && i < v.rects.size(); ++i) {
        const Item& item = m->items[i];
        RECT r = v.rects[i];
        if (item.IsSeparator()) {
            int y = (r.top + r.bottom) / 2;
            controls::FillRectColor(hdc, MakeRect(r.left, y, r.right, y + 1), RGB(0, 0, 0));
            continue;
        }
        bool sel = static_cast<int>(i) == v.sel;
        if (sel) controls::FillRectColor(hdc, r, GetSysColor(COLOR_MENUTEXT));
        COLORREF ink = (item.flags & MF_GRAYED) ? controls::GrayColor()
                                                : (sel ? GetSysColor(COLOR_MENU) : GetSysColor(COLOR_MENUTEXT));
        SetTextColor(hdc, ink);
        int ty = r.top + (r.bottom - r.top - th) / 2;
        if (item.flags & MF_CHECKED) {
            // A check mark in the left margin.
            HPEN pen = CreatePen(PS_SOLID, 1, ink);
            HGDIOBJ op = SelectObject(hdc, pen);
            int x0 = r.left + cx / 4, ym = ty + th / 2;
            MoveTo(hdc, x0, ym);
            LineTo(hdc, x0 + cx / 2, ym + cx / 2);
            LineTo(hdc, x0 + cx + cx / 2, ym - cx / 2 - 1);
            // The same stroke one pixel lower makes the mark two pixels thick.
            MoveTo(hdc, x0, ym + 1);
            LineTo(hdc, x0 + cx / 2, ym + cx / 2 + 1);
            LineTo(hdc, x0 + cx + cx / 2, ym - cx / 2);
            // The pen must be out of the DC before it can be deleted.
            SelectObject(hdc, op);
            DeleteObject(pen);
        }
        controls::DrawMnemonicText(hdc, r.left + 2 * cx, ty, LabelPart(item.text));
        std::string key = KeyPart(item.text);
        if (!key.empty()) {
            int kw = TextWidth(key);
            // Key text is aligned to the right, leaving one character width for the popup arrow.
            TextOut(hdc, r.right - cx - kw, ty, key.c_str(), static_cast<int>(key.size()));
        }
        if (item.IsPopup()) controls::DrawArrow(hdc, MakeRect(r.right - cx, r.top, r.right, r.bottom), 3, ink);
    }
}

LONG PopupWndProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        PaintPopup(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, because painting fills the whole client area itself.
        return 1;
    case WM_MOUSEACTIVATE:
        // Clicking in a popup must not take the activation away from the owner window.
        return MA_NOACTIVATE;
    case WM_NCDESTROY:
        Views().erase(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

std::vector<HWND> g_open;  // popups of the tracking in progress

}  // namespace

std::vector<HWND> OpenPopups() { return g_open; }

// Empty when the window is not an open popup or the index is out of range.
RECT PopupItemRect(HWND popup, int index) {
    auto it = Views().find(popup);
    if (it == Views().end() || index < 0 || index >= static_cast<int>(it->second.rects.size())) return RECT{};
    return it->second.rects[index];
}

namespace {

// ---- Tracking ----------------------------------------------------------------

struct Level {
    HMENU menu = 0;
    HWND wnd = 0;
};

// Modal state of one menu session. levels_ is the stack of open popups, outermost first, and
// barSel_ is the current bar item. Handlers only set done_ and perhaps a command; Run notices
// this, cleans up and returns, and the caller then reads the result.
class Tracker {
public:
    Tracker(HWND owner, HMENU bar, bool system) : owner_(owner), bar_(bar), system_(system) {}

    void Run();
    // Opening moves, before Run.
    void StartOnBar(int index, bool openPopup, bool selectFirst) {
        barSel_ = index;
        SetBarHot(owner_, index);
        if (openPopup) OpenBarPopup(selectFirst);
    }
    void StartPopup(HMENU menu, POINT at, bool selectFirst) { OpenPopup(menu, at, selectFirst); }
    void SetMouseDown(bool down) { mouseDown_ = down; }
    bool Done() const { return done_; }
    bool Chose() const { return haveCmd_; }
    WORD Command() const { return cmd_; }
    bool CommandIsSystem() const { return cmdSystem_; }

    // Only records the choice and ends the loop. The message goes out later, through Finish, once
    // the popups are closed.
    void Choose(WORD cmd, bool system) {
        cmd_ = cmd;
        cmdSystem_ = system;
        haveCmd_ = true;
        done_ = true;
    }
    void Cancel() { done_ = true; }

private:
    void OpenBarPopup(bool selectFirst);
    void OpenPopup(HMENU menu, POINT at, bool selectFirst);
    void CloseFrom(size_t level);
    void Select(size_t level, int index);
    int Sel(size_t level) const;
    void Key(WORD vk);
    void Char(char ch);
    void Mouse(const MSG& msg);
    void ChooseItem(size_t level, int index, bool byMouse);
    bool IsSystemMenu(HMENU h) const {
        Menu* m = Find(h);
        return m && m->system;
    }

    HWND owner_;
    // Zero when tracking a popup or the system menu alone; the keyboard and mouse handlers then
    // skip the bar's behaviour.
    HMENU bar_;
    bool system_;
    int barSel_ = -1;
    std::vector<Level> levels_;
    // True while a button pressed for the menu is held. It lets a drag along the bar switch items
    // and a release outside the menus cancel.
    bool mouseDown_ = false;
    bool done_ = false;
    // Kept apart from cmd_, so a command id of 0 can still be told from no choice.
    bool haveCmd_ = false;
    WORD cmd_ = 0;
    bool cmdSystem_ = false;
};

// Highlighted position at a level, -1 for none or if the level or its window is gone. The value
// lives in Views, where painting finds it too.
int Tracker::Sel(size_t level) const {
    if (level >= levels_.size()) return -1;
    auto it = Views().find(levels_[level].wnd);
    return it == Views().end() ? -1 : it->second.sel;
}

void Tracker::Select(size_t level, int index) {
    if (level >= levels_.size()) return;
    auto it = Views().find(levels_[level].wnd);
    // Selecting the current item again neither repaints nor repeats WM_MENUSELECT.
    if (it == Views().end() || it->second.sel == index) return;
    it->second.sel = index;
    InvalidateRect(levels_[level].wnd, nullptr, FALSE);
    // Paints at once, so the highlight is on the screen before the owner handles the message.
    UpdateWindow(levels_[level].wnd);
    Menu* m = Find(levels_[level].menu);
    // Clearing the highlight with -1 sends no message.
    if (m && index >= 0 && index < static_cast<int>(m->items.size())) {
        const Item& item = m->items[index];
        SendMessage(owner_, WM_MENUSELECT, item.id,
                    MAKELONG(static_cast<WORD>(item.flags | (IsSystemMenu(levels_[level].menu) ? MF_SYSMENU : 0)),
                             levels_[level].menu));
    }
}

void Tracker::OpenPopup(HMENU menu, POINT at, bool selectFirst) {
    Menu* m = Find(menu);
    if (!m) return;
    int index = 0;
    // The position reported with WM_INITMENUPOPUP is that of the parent item: the selection in the
    // innermost open popup, else the bar item, else 0. Callers therefore set the selection before
    // opening.
    if (!levels_.empty()) index = std::max(0, Sel(levels_.size() - 1));
    else if (barSel_ >= 0) index = barSel_;
    SendMessage(owner_, WM_INITMENUPOPUP, menu, MAKELONG(static_cast<WORD>(index), m->system ? 1 : 0));
    // The owner may change or destroy the menu while handling the message, so it is looked up
    // again, and the layout comes after so that it includes those changes.
    m = Find(menu);
    if (!m) return;
    int w = 0, h = 0;
    std::vector<RECT> rects = PopupLayout(menu, &w, &h);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Shifts the popup to stay on the screen: at x 600 with width 150 on a screen 640 wide it
    // opens at 490. The inner max keeps the upper bound from going below 0 when the popup is
    // larger than the screen, which std::clamp requires.
    int x = std::clamp<int>(at.x, 0, std::max(0, sw - w));
    int y = std::clamp<int>(at.y, 0, std::max(0, sh - h));
    HINSTANCE inst = static_cast<HINSTANCE>(GetWindowWord(owner_, GWW_HINSTANCE));
    HWND wnd = CreateWindow(kPopupClass, "", WS_POPUP, x, y, w, h, owner_, 0, inst, nullptr);
    if (!wnd) return;
    // The view must be filled before the window is shown, or the first paint would find no items.
    PopupView& v = Views()[wnd];
    v.menu = menu;
    v.rects = std::move(rects);
    v.sel = -1;
    levels_.push_back(Level{menu, wnd});
    g_open.push_back(wnd);
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    UpdateWindow(wnd);
    if (selectFirst) {
        // Takes the first item that is not a separator, even a grayed one, so the keyboard has a
        // starting point.
        for (size_t i = 0; i < m->items.size(); ++i)
            if (!m->items[i].IsSeparator()) {
                Select(levels_.size() - 1, static_cast<int>(i));
                break;
            }
    }
}

void Tracker::OpenBarPopup(bool selectFirst) {
    CloseFrom(0);
    Menu* bar = Find(bar_);
    if (!bar || barSel_ < 0 || barSel_ >= static_cast<int>(bar->items.size())) return;
    const Item& it = bar->items[barSel_];
    // Sent for each bar item reached this way, including those that open nothing.
    SendMessage(owner_, WM_MENUSELECT, it.id, MAKELONG(it.flags, bar_));
    if (!it.IsPopup() || (it.flags & (MF_GRAYED | MF_DISABLED))) return;
    RECT r = BarItemScreenRect(owner_, barSel_);
    // Item rectangles are one pixel shorter than the row, so bottom + 1 is where the next row or
    // the client area begins.
    OpenPopup(it.id, POINT{r.left, static_cast<std::int16_t>(r.bottom + 1)}, selectFirst);
}

// Destroys popups from the innermost outwards until the given number remain; 0 closes them all.
void Tracker::CloseFrom(size_t level) {
    while (levels_.size() > level) {
        HWND w = levels_.back().wnd;
        // The level leaves both lists before its window is destroyed, so code run by the
        // destruction no longer sees it as open.
        levels_.pop_back();
        g_open.erase(std::remove(g_open.begin(), g_open.end(), w), g_open.end());
        // The window may already be gone, for instance destroyed along with its owner.
        if (IsWindow(w)) DestroyWindow(w);
    }
}

// Acts on an item as Enter, a mnemonic or a mouse release would: opens its popup or records its
// command. The level must exist; a bad index or a separator is ignored.
void Tracker::ChooseItem(size_t level, int index, bool byMouse) {
    Menu* m = Find(levels_[level].menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
    const Item& it = m->items[index];
    if (it.IsSeparator()) return;
    if (it.flags & (MF_GRAYED | MF_DISABLED)) {
        if (byMouse) Cancel();  // a release on a grayed item closes the menu and chooses nothing
        return;
    }
    // Deeper popups close first, then the new one opens at the item's top right corner. Only the
    // keyboard route highlights its first item.
    if (it.IsPopup()) {
        CloseFrom(level + 1);
        RECT r = Views()[levels_[level].wnd].rects[index];
        POINT p{r.right, r.top};
        ClientToScreen(levels_[level].wnd, &p);
        OpenPopup(it.id, p, !byMouse);
        return;
    }
    // A popup nested in the system menu need not carry the system flag itself, so a session
    // started on the system menu also counts. The result selects WM_SYSCOMMAND over WM_COMMAND.
    Choose(it.id, IsSystemMenu(levels_[level].menu) || (system_ && !bar_));
}

void Tracker::Key(WORD vk) {
    size_t depth = levels_.size();
    switch (vk) {
    case VK_ESCAPE:
        // Escape steps back one level. It ends the session when no popup is open, or when the last
        // one closes and there is no bar to return to.
        if (depth > 1 || (depth == 1 && !bar_)) {
            CloseFrom(depth - 1);
            if (levels_.empty()) Cancel();
        } else if (depth == 1) {
            CloseFrom(0);  // back to the bar with the item still marked
        } else {
            Cancel();
        }
        return;
    case VK_MENU:
    case VK_F10:
        Cancel();
        return;
    case VK_UP:
    case VK_DOWN: {
        if (depth == 0) {
            if (bar_) OpenBarPopup(true);
            return;
        }
        Menu* m = Find(levels_[depth - 1].menu);
        if (!m || m->items.empty()) return;
        int n = static_cast<int>(m->items.size());
        int cur = Sel(depth - 1);
        for (int k = 1; k <= n; ++k) {
            // Steps round the list, skipping separators. With 5 items, Down from 4 gives 5 % 5 =
            // 0, and Up from 0 gives (-1 + 5) % 5 = 4; adding n is needed because % keeps the
            // minus sign. With nothing selected, Down starts at 0 and Up at 4.
            int i = cur < 0 ? (vk == VK_DOWN ? k - 1 : n - k) : ((cur + (vk == VK_DOWN ? k : -k)) % n + n) % n;
            if (!m->items[i].IsSeparator()) {
                Select(depth - 1, i);
                break;
            }
        }
        return;
    }
    case VK_RIGHT:
        if (depth > 0) {
            Menu* m = Find(levels_[depth - 1].menu);
            int cur = Sel(depth - 1);
            // Right enters the selected item's popup if it can be opened; otherwise it moves along
            // the bar like Left does.
            if (m && cur >= 0 && m->items[cur].IsPopup() && !(m->items[cur].flags & (MF_GRAYED | MF_DISABLED))) {
                ChooseItem(depth - 1, cur, false);
                return;
            }
        }
        [[fallthrough]];
    case VK_LEFT: {
        if (vk == VK_LEFT && depth > 1) {
            CloseFrom(depth - 1);
            return;
        }
        Menu* bar = Find(bar_);
        if (!bar || bar->items.empty()) return;
        int n = static_cast<int>(bar->items.size());
        // Adding n keeps the step to the left from going negative: with 4 items, Left from 0 gives
        // (0 - 1 + 4) % 4 = 3.
        int next = ((barSel_ < 0 ? 0 : barSel_) + (vk == VK_RIGHT ? 1 : -1) + n) % n;
        // A popup that was open is replaced by the neighbour's; if only the bar was lit, only the
        // highlight moves.
        bool reopen = depth > 0;
        barSel_ = next;
        SetBarHot(owner_, next);
        if (reopen) OpenBarPopup(true);
        else CloseFrom(0);
        return;
    }
    case VK_RETURN:
        if (depth == 0) {
            Menu* bar = Find(bar_);
            if (!bar || barSel_ < 0) return;
            const Item& it = bar->items[barSel_];
            if (it.IsPopup()) OpenBarPopup(true);
            else if (!(it.flags & (MF_GRAYED | MF_DISABLED))) Choose(it.id, false);
            return;
        }
        // With nothing selected the index is -1, which ChooseItem ignores.
        ChooseItem(depth - 1, Sel(depth - 1), false);
        return;
    default:
        return;
    }
}

void Tracker::Char(char ch) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    size_t depth = levels_.size();
    // Letters apply to the innermost open popup, or to the bar when none is open.
    Menu* m = Find(depth ? levels_[depth - 1].menu : bar_);
    if (!m) return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        if (it.IsSeparator() || Mnemonic(it.text) != ch) continue;
        if (depth == 0) {
            barSel_ = static_cast<int>(i);
            SetBarHot(owner_, barSel_);
            if (it.IsPopup()) OpenBarPopup(true);
            else if (!(it.flags & (MF_GRAYED | MF_DISABLED))) Choose(it.id, false);
        } else {
            // The selection comes first because OpenPopup reads it to report the parent item's
            // position.
            Select(depth - 1, static_cast<int>(i));
            ChooseItem(depth - 1, static_cast<int>(i), false);
        }
        return;
    }
    // No item matched: the menu stays open.
    MessageBeep(0);
}

void Tracker::Mouse(const MSG& msg) {
    POINT pt = msg.pt;
    bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
                msg.message == WM_LBUTTONDBLCLK || msg.message == WM_NCLBUTTONDBLCLK ||
                msg.message == WM_RBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
    bool up = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP || msg.message == WM_RBUTTONUP ||
              msg.message == WM_NCRBUTTONUP;
    bool move = msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE;
    if (down) mouseDown_ = true;

    // Over an open popup, innermost first.
    for (size_t l = levels_.size(); l-- > 0;) {
        HWND w = levels_[l].wnd;
        RECT wr;
        GetWindowRect(w, &wr);
        // Testing from the innermost level means that where popups overlap, the deeper one gets
        // the mouse.
        if (!PtInRect(&wr, pt)) continue;
        POINT c = pt;
        ScreenToClient(w, &c);
        PopupView& v = Views()[w];
        int hit = -1;
        for (size_t i = 0; i < v.rects.size(); ++i)
            if (PtInRect(&v.rects[i], c)) hit = static_cast<int>(i);
        Menu* m = Find(levels_[l].menu);
        if (move || down) {
            // Acts only when the item under the mouse changes, so resting on an item leaves its
            // open popup alone. The border belongs to no item, so there the hit is -1 and the
            // highlight is cleared.
            if (hit != Sel(l)) {
                CloseFrom(l + 1);
                Select(l, hit);
                if (m && hit >= 0 && m->items[hit].IsPopup() && !(m->items[hit].flags & (MF_GRAYED | MF_DISABLED)))
                    ChooseItem(l, hit, true);
            }
        } else if (up) {
            if (hit >= 0) ChooseItem(l, hit, true);
            mouseDown_ = false;
        }
        return;
    }
    // Over the bar.
    int barHit = bar_ ? BarItemAt(owner_, pt) : -1;
    if (barHit >= 0) {
        if (down && barHit == barSel_ && !levels_.empty()) {
            // A second press on the open item closes the menu.
            Cancel();
            return;
        }
        // Moving over the bar switches items only while a button is held or a popup is open. A
        // press always counts.
        if ((move && (mouseDown_ || !levels_.empty())) || down) {
            if (barHit != barSel_ || (levels_.empty() && down)) {
                barSel_ = barHit;
                SetBarHot(owner_, barHit);
                OpenBarPopup(false);
            }
        }
        if (up) {
            // A release chooses a plain bar item. On an item with a popup it does nothing, so the
            // popup stays open after a click.
            Menu* bar = Find(bar_);
            if (bar && !bar->items[barHit].IsPopup() && !(bar->items[barHit].flags & (MF_GRAYED | MF_DISABLED)))
                Choose(bar->items[barHit].id, false);
            mouseDown_ = false;
        }
        return;
    }
    // Anywhere else.
    if (down) Cancel();
    else if (up && mouseDown_) {
        mouseDown_ = false;
        // Released away from every menu after dragging: nothing chosen.
        if (!levels_.empty() && Sel(levels_.size() - 1) >= 0) Cancel();
    } else if (move && !levels_.empty()) {
        // When the mouse leaves the menus the innermost highlight goes out, unless it marks an
        // item that has a popup.
        size_t last = levels_.size() - 1;
        Menu* m = Find(levels_[last].menu);
        int cur = Sel(last);
        if (!(m && cur >= 0 && m->items[cur].IsPopup())) Select(last, -1);
    }
}

void Tracker::Run() {
    HWND oldCapture = GetCapture();
    // With the capture, mouse messages arrive here even when the pointer is outside the owner,
    // which is how a press elsewhere can close the menu.
    SetCapture(owner_);
    MSG msg;
    bool idleSent = false;
    while (!done_) {
        if (!IsWindow(owner_)) break;
        // When the queue runs empty the owner gets one WM_ENTERIDLE. The flag then lets the loop
        // block in GetMessage and is reset by the next message, so an idle menu does not spin.
        if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && !idleSent) {
            idleSent = true;
            SendMessage(owner_, WM_ENTERIDLE, MSGF_MENU, levels_.empty() ? 0 : levels_.back().wnd);
            continue;
        }
        if (!GetMessage(&msg, 0, 0, 0)) {
            // WM_QUIT was taken from the queue by this inner loop, so it is posted again for the
            // program's own loop to end on.
            PostQuitMessage(msg.wParam);
            break;
        }
        idleSent = false;
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (msg.wParam == VK_MENU || msg.wParam == VK_F10) {
                Key(msg.wParam);
                break;
            }
            Key(msg.wParam);
            // Translation produces the WM_CHAR that mnemonics need. Once the menu is done it is
            // skipped, or the character would land in the program afterwards.
            if (!done_) TranslateMessage(&msg);
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            // Control characters and the space are dropped; Enter and Escape were already handled
            // as keys.
            if (static_cast<unsigned char>(msg.wParam) > ' ') Char(static_cast<char>(msg.wParam));
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            break;
        case WM_CANCELMODE:
            // The program lost the activation: the menu closes, choosing nothing.
            if (msg.hwnd == owner_) Cancel();
            else DispatchMessage(&msg);
            break;
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONUP:
            // Mouse messages are consumed here and not dispatched, so the windows below do not
            // react to them.
            Mouse(msg);
            break;
        default:
            // Everything else, such as painting and timers, still reaches its window while the
            // menu is open.
            DispatchMessage(&msg);
            break;
        }
    }
    CloseFrom(0);
    if (IsWindow(owner_)) {
        SetBarHot(owner_, -1);
        // Flags of 0xFFFF with a zero menu tell the owner that the menu has closed.
        SendMessage(owner_, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
    }
    // Released only if still held by the owner, since a message handler may have moved the capture
    // meanwhile.
    if (GetCapture() == owner_) ReleaseCapture();
    if (oldCapture && IsWindow(oldCapture)) SetCapture(oldCapture);
}

void Finish(HWND hwnd, const Tracker& t) {
    if (!t.Chose() || !IsWindow(hwnd)) return;
    // Posted rather than sent, so the command runs from the program's own loop after tracking has
    // returned.
    PostMessage(hwnd, t.CommandIsSystem() ? WM_SYSCOMMAND : WM_COMMAND, t.Command(), 0);
}

// Entry for a bar session. arg is a screen point for the mouse and a character in the low byte for
// a mnemonic; any other mode just lights the first item and waits.
void TrackBar(HWND hwnd, int how, LONG arg) {
    HMENU bar = GetMenu(hwnd);
    Menu* m = Find(bar);
    if (!m) return;
    if (how == qel::MENU_TRACK_MNEMONIC) {
        // A letter no bar item has: a beep and no menu.
        char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(arg & 0xFF)));
        bool found = false;
        for (const Item& it : m->items) found = found || (!it.IsSeparator() && Mnemonic(it.text) == ch);
        if (!found) {
            MessageBeep(0);
            return;
        }
    }
    SendMessage(hwnd, WM_INITMENU, bar, 0);
    // The WM_INITMENU handler may have destroyed the menu or the window.
    if (!Find(bar) || !IsWindow(hwnd)) return;
    Tracker t(hwnd, bar, false);
    switch (how) {
    case qel::MENU_TRACK_MOUSE: {
        POINT pt = MAKEPOINT(arg);
        int hit = BarItemAt(hwnd, pt);
        if (hit < 0) return;
        // The press that started the session was consumed before Run, so it is recorded here for
        // the drag to work.
        t.SetMouseDown(true);
        t.StartOnBar(hit, true, false);
        break;
    }
    case qel::MENU_TRACK_MNEMONIC: {
        char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(arg & 0xFF)));
        // Searched again, because the owner may have changed the items in WM_INITMENU.
        Menu* bm = Find(bar);
        for (size_t i = 0; bm && i < bm->items.size(); ++i) {
            const Item& it = bm->items[i];
            if (it.IsSeparator() || Mnemonic(it.text) != ch) continue;
            if (it.IsPopup()) {
                t.StartOnBar(static_cast<int>(i), true, true);
            } else {
                // A plain command needs no modal loop: it is posted directly, and a grayed or
                // disabled one does nothing.
                if (!(it.flags & (MF_GRAYED | MF_DISABLED))) PostMessage(hwnd, WM_COMMAND, it.id, 0);
                return;
            }
            break;
        }
        break;
    }
    default:
        t.StartOnBar(0, false, false);
        break;
    }
    t.Run();
    Finish(hwnd, t);
}

void TrackSystem(HWND hwnd, POINT screenPt, bool byKeyboard) {
    HMENU sys = SystemMenuOf(hwnd);
    // Brought up to date before WM_INITMENU, so the owner's own adjustments come last and are
    // kept.
    UpdateSystemMenu(hwnd, sys);
    SendMessage(hwnd, WM_INITMENU, sys, 0);
    if (!IsWindow(hwnd) || !Find(sys)) return;
    // No bar, and marked as system, so choices go out as WM_SYSCOMMAND.
    Tracker t(hwnd, 0, true);
    t.SetMouseDown(!byKeyboard);
    t.StartPopup(sys, screenPt, byKeyboard);
    t.Run();
    Finish(hwnd, t);
}

void DestroyMenusOf(HWND hwnd) {
    if (HMENU m = GetMenu(hwnd)) Destroy(m);
    if (HMENU s = qel::GetWindowSysMenu(hwnd)) Destroy(s);
    // Drops the highlight with the window, so a later window given the same handle does not
    // inherit it.
    BarHot().erase(hwnd);
}

// Appends the menu as one line of text, with popups nested in brackets by recursion. A File popup
// holding Open, a separator and a grayed Save reads "File" [ "Open" - "Save" grayed ].
void Describe(const Menu* m, std::string& out) {
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        if (i) out += ' ';
        if (it.IsSeparator()) {
            out += '-';
            continue;
        }
        out += '"';
        for (char c : it.text) {
            // Tabs, quotes and backslashes are escaped so that the quoted text has an unambiguous
            // end.
            if (c == '\t') out += "\\t";
            else if (c == '"' || c == '\\') (out += '\\') += c;
            else out += c;
        }
        out += '"';
        if (it.flags & MF_GRAYED) out += " grayed";
        else if (it.flags & MF_DISABLED) out += " disabled";
        if (it.flags & MF_CHECKED) out += " checked";
        if (it.IsPopup()) {
            if (const Menu* sub = Find(it.id)) {
                out += " [ ";
                Describe(sub, out);
                out += " ]";
            }
        }
    }
}

void DescribeBar(HWND hwnd, std::string& out) {
    if (const Menu* m = Find(GetMenu(hwnd))) Describe(m, out);
}

}  // namespace

void InstallMenuHooks() {
    WNDCLASS wc{};
    // Global, because OpenPopup creates the windows with the owner's instance rather than the one
    // that registered the class.
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = PopupWndProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    RegisterClass(&wc);

    MenuHooks h;
    h.menuBarHeight = MenuBarHeight;
    h.paintMenuBar = PaintBar;
    h.trackMenuBar = TrackBar;
    h.trackSystemMenu = TrackSystem;
    h.destroyWindowMenus = DestroyMenusOf;
    h.describeMenuBar = DescribeBar;
    h.loadMenu = LoadMenu;
    SetMenuHooks(h);
}

}  // namespace qel::menus

using namespace qel::menus;

// Lights or clears an item of the window's own bar; any other menu is refused.
BOOL HiliteMenuItem(HWND hwnd, HMENU hMenu, WORD wIDHiliteItem, WORD wHilite) {
    if (hMenu != GetMenu(hwnd)) return FALSE;
    Menu* m = Find(hMenu);
    if (!m) return FALSE;
    int index = -1;
    if (wHilite & MF_BYPOSITION) {
        index = wIDHiliteItem < m->items.size() ? wIDHiliteItem : -1;
    } else {
        // Searches the bar's top level only. Popups are skipped because their id is a handle, not
        // a command. If an id occurs twice, the last one wins.
        for (size_t i = 0; i < m->items.size(); ++i)
            if (!m->items[i].IsPopup() && m->items[i].id == wIDHiliteItem) index = static_cast<int>(i);
    }
    if (index < 0) return FALSE;
    // Without MF_HILITE whichever item is lit goes out, not just the one named.
    SetBarHot(hwnd, (wHilite & MF_HILITE) ? index : -1);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, WORD wFlags, int x, int y, int, HWND hwnd, const RECT*) {
    if (!Find(hMenu) || !IsWindow(hwnd)) return FALSE;
    int w = 0;
    PopupLayout(hMenu, &w, nullptr);
    // x is the popup's centre or right edge here. With width 150 and x 300 the left edge becomes
    // 225 when centred and 150 when aligned right.
    if (wFlags & TPM_CENTERALIGN) x -= w / 2;
    else if (wFlags & TPM_RIGHTALIGN) x -= w;
    Tracker t(hwnd, 0, false);
    t.StartPopup(hMenu, POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}, false);
    t.Run();
    Finish(hwnd, t);
    // TRUE means that the menu was tracked, not that something was chosen; a cancelled menu gives
    // the same answer.
    return TRUE;
}
