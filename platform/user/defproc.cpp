// DefWindowProc: hit-testing, the non-client mouse, system commands, the
// modal move and size loop, text, erasing and the keyboard's menu keys.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/user/hooks.h"
#include "platform/user/wm_internal.h"

namespace qel::user {
namespace {

// Gives windows their default behaviour for messages they do not handle themselves. A press on the
// frame arrives with a hit code from HitTest, and for moving, sizing, the boxes and the menu bar
// it is sent on as WM_SYSCOMMAND to DoSysCommand; the Alt and F10 menu keys take the same route.
// Box tracking and the move and size loop pump messages themselves, so a window can vanish while
// they run. Code that goes on afterwards must look it up again by handle instead of trusting an
// earlier Window pointer.
HBRUSH SysBrush(int index) {
    static std::map<std::pair<int, COLORREF>, HBRUSH> cache;
    COLORREF c = GetSysColor(index);
    // The colour is part of the key, so after a system colour changes the next call makes a new
    // brush instead of returning the old shade.
    auto key = std::make_pair(index, c);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    HBRUSH b = CreateSolidBrush(c);
    cache[key] = b;
    return b;
}

// Brushes given as COLOR_x + 1 are system colours.
HBRUSH ClassBrush(HBRUSH b) {
    // The value 1 means system colour 0, since 0 itself must stay free for "no brush". Zero and
    // real brush handles pass through unchanged.
    if (b >= 1 && b <= COLOR_COUNT) return SysBrush(b - 1);
    return b;
}

// Tracks a press on a caption box until the release; true if released inside.
bool TrackBox(Window* w, int hit) {
    // The loop below may outlive w, so it works from the handle.
    HWND h = w->hwnd;
    // Capture keeps the mouse messages coming when the pointer leaves the window, which is how
    // dragging off the box can cancel the press.
    SetCapture(h);
    MSG m;
    bool inside = true;
    for (;;) {
        if (!GetMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST)) {
            // WM_QUIT gets past the mouse filter and ends this loop. It is posted again so that
            // the program's main loop sees it too.
            PostQuitMessage(m.wParam);
            break;
        }
        if (!Find(h)) return false;
        POINT p = MAKEPOINT(m.lParam);
        if (m.hwnd != h) {
            DispatchMessage(&m);
            continue;
        }
        // lParam is relative to the client area, while HitTest expects screen coordinates.
        ClientToScreen(h, &p);
        inside = HitTest(Find(h), p) == hit;
        // Tested after inside is updated, so the point of release decides the result.
        if (m.message == WM_LBUTTONUP) break;
    }
    ReleaseCapture();
    return inside;
}

// Moving (edge 0) or sizing (edge 1..8: left, right, top, topleft, topright,
// bottom, bottomleft, bottomright) with the mouse held, or with the keyboard.
void MoveSizeLoop(Window* w, int edge, POINT start, bool byMouse) {
    // Runs its own message loop until the button is released, Enter or Escape is pressed, a click
    // ends keyboard mode, or the window disappears. The window is resized live at each step, not
    // just at the end.
    HWND h = w->hwnd;
    RECT orig = w->rect;
    RECT cur = orig;
    int minW = GetSystemMetrics(SM_CXMINTRACK), minH = GetSystemMetrics(SM_CYMINTRACK);
    bool left = edge == 1 || edge == 4 || edge == 7, right = edge == 2 || edge == 5 || edge == 8;
    bool top = edge == 3 || edge == 4 || edge == 5, bottom = edge == 6 || edge == 7 || edge == 8;
    // dx and dy are totals since the start and are applied to orig, not to the last rectangle, so
    // rounding or clamping in one step never carries into the next.
    auto apply = [&](int dx, int dy) {
        RECT r = orig;
        if (edge == 0) {
            r = RectOffset(orig, dx, dy);
        } else {
            // Only the dragged side moves, and it stops at the minimum size. With left 100, right
            // 300 and a minimum width of 100, dx = 150 asks for 250 but gives 200.
            if (left) r.left = static_cast<std::int16_t>(std::min<int>(orig.left + dx, orig.right - minW));
            if (right) r.right = static_cast<std::int16_t>(std::max<int>(orig.right + dx, orig.left + minW));
            if (top) r.top = static_cast<std::int16_t>(std::min<int>(orig.top + dy, orig.bottom - minH));
            if (bottom) r.bottom = static_cast<std::int16_t>(std::max<int>(orig.bottom + dy, orig.top + minH));
        }
        // Skips the move and repaint when clamping or a repeated position leaves the rectangle
        // unchanged.
        if (r.left == cur.left && r.top == cur.top && r.right == cur.right && r.bottom == cur.bottom) return;
        cur = r;
        Window* ww = Find(h);
        if (!ww) return;
        POINT o{0, 0};
        if (!IsTop(ww)) {
            Window* p = Find(ww->parent);
            if (p) o = ClientOrigin(p);
        }
        MoveWindow(h, r.left - (IsTop(ww) ? 0 : 0), r.top, r.right - r.left, r.bottom - r.top, TRUE);
        (void)o;
        // Paints at once, so the contents keep up with the drag.
        UpdateWindow(h);
    };
    SetCapture(h);
    MSG m;
    int kx = 0, ky = 0;
    for (;;) {
        if (!GetMessage(&m, 0, 0, 0)) {
            PostQuitMessage(m.wParam);
            break;
        }
        if (!Find(h)) return;
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            POINT p = MAKEPOINT(m.lParam);
            if (Window* mw = Find(m.hwnd)) {
                // Mouse points are relative to a client area that may itself be moving. Converting
                // them to screen coordinates keeps the difference from start correct.
                POINT co = ClientOrigin(mw);
                p.x = static_cast<std::int16_t>(p.x + co.x);
                p.y = static_cast<std::int16_t>(p.y + co.y);
            }
            // A mouse drag also applies the position carried by the button release. In keyboard
            // mode only actual movement counts, so a click ends the loop without shifting the
            // window.
            if (byMouse || m.message == WM_MOUSEMOVE) apply(p.x - start.x, p.y - start.y);
            if (m.message == WM_LBUTTONUP || (!byMouse && m.message == WM_LBUTTONDOWN)) break;
            continue;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            int step = 8;
            if (m.wParam == VK_ESCAPE) {
                apply(0, 0);
                MoveWindow(h, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top, TRUE);
                break;
            }
            if (m.wParam == VK_RETURN) break;
            // Arrow presses add up: two to the right and one down give kx = 16 and ky = 8,
            // measured from the original rectangle.
            if (m.wParam == VK_LEFT) kx -= step;
            else if (m.wParam == VK_RIGHT) kx += step;
            else if (m.wParam == VK_UP) ky -= step;
            else if (m.wParam == VK_DOWN) ky += step;
            else continue;
            // Arrow keys are ignored while an edge is being dragged with the mouse.
            if (edge == 0 || !byMouse) {
                if (edge == 0) apply(kx, ky);
                else {
                    // Keyboard sizing moves the bottom-right corner.
                    edge = 8;
                    right = bottom = true;
                    apply(kx, ky);
                }
            }
            continue;
        }
        // The releases and characters that belong to the keys handled here are swallowed, so the
        // window does not receive them as input.
        if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_SYSCHAR)
            continue;
        // Everything else, such as painting and timers, is still delivered while the loop holds
        // control.
        DispatchMessage(&m);
    }
    ReleaseCapture();
}

// Cycles through the visible, enabled top-level windows that have no owner, and does nothing with
// fewer than two. With A, B and C in the list, going forward activates B and puts A at the bottom;
// going back activates C.
void ActivateNext(Window* w, bool previous) {
    std::vector<HWND> list;
    for (HWND t : WmState().topLevels)
        if (Window* o = Find(t); o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->owner)
            list.push_back(t);
    if (list.size() < 2) return;
    if (previous) {
        ActivateInternal(list.back(), WA_ACTIVE);
    } else {
        // Send the active one to the back.
        HWND cur = list.front();
        ActivateInternal(list[1], WA_ACTIVE);
        // SWP_NOACTIVATE keeps this reordering from disturbing the activation just made.
        SetWindowPos(cur, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    (void)w;
}

// True from the first press of Alt until another key message intervenes. It is shared by all
// windows and decides whether releasing Alt opens the menu.
bool altAlone = false;

}  // namespace

// Classifies a screen point from the outside in: outside the window, minimised, client area,
// frame, caption, menu bar, scroll bars. The order matters, since each later test relies on the
// earlier ones having excluded their areas.
int HitTest(Window* w, POINT pt) {
    if (!w) return HTNOWHERE;
    POINT o = WindowOrigin(w);
    int x = pt.x - o.x, y = pt.y - o.y;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    if (x < 0 || y < 0 || x >= width || y >= height) return HTNOWHERE;
    if (IsTop(w) && (w->style & WS_MINIMIZE)) return HTCAPTION;
    if (RectContains(w->client, x, y)) return HTCLIENT;
    FrameMetrics f = FrameOf(w);
    int fr = f.frame;
    if (x < fr || y < fr || x >= width - fr || y >= height - fr) {
        // Only a thick frame on a window that is not maximised offers sizing edges.
        if (!f.thick || (w->style & WS_MAXIMIZE)) return HTBORDER;
        // Corners reach past the frame by a caption's height to make them easier to grab. With a
        // caption of 20 and a frame of 4, c is 24, so the point (2, 10) is top left although it
        // lies on the left edge.
        int c = GetSystemMetrics(SM_CYCAPTION) + fr;
        bool l = x < c, r = x >= width - c, t = y < c, b = y >= height - c;
        if (x < fr) return t ? HTTOPLEFT : b ? HTBOTTOMLEFT : HTLEFT;
        if (x >= width - fr) return t ? HTTOPRIGHT : b ? HTBOTTOMRIGHT : HTRIGHT;
        if (y < fr) return l ? HTTOPLEFT : r ? HTTOPRIGHT : HTTOP;
        return l ? HTBOTTOMLEFT : r ? HTBOTTOMRIGHT : HTBOTTOM;
    }
    int inner = f.border ? 0 : fr;
    int captionBottom = inner;
    if (f.caption) {
        // With a caption of 20, a bordered window gets a bottom of 20, and a frame of 4 without
        // border gets 23. The box size below comes to 18 in both cases.
        captionBottom = inner + GetSystemMetrics(SM_CYCAPTION) - (f.border ? 0 : 1);
        if (y < captionBottom) {
            int box = captionBottom - 1 - inner - (f.border ? 1 : 0);
            int l = inner + (f.border ? 1 : 0), r = width - inner - (f.border ? 1 : 0);
            if (f.sysBox && x < l + box + 1) return HTSYSMENU;
            if (f.maxBox) {
                if (x >= r - box) return HTZOOM;
                // Makes room for the maximise box just tested. At width 200 with that frame of 4,
                // HTZOOM starts at x = 178 and HTREDUCE covers 159 to 177. Without a maximise box,
                // the minimise box takes the rightmost place.
                r -= box + 1;
            }
            if (f.minBox && x >= r - box) return HTREDUCE;
            return HTCAPTION;
        }
    }
    if (f.menu > 0 && y < captionBottom + f.menu) return HTMENU;
    // A scroll bar with an empty range does not count as hit. The corner where both bars meet
    // belongs to neither and ends as HTNOWHERE.
    if ((w->style & WS_VSCROLL) && w->vscroll.max > w->vscroll.min && x >= w->client.right && y < w->client.bottom)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && w->hscroll.max > w->hscroll.min && y >= w->client.bottom && x < w->client.right)
        return HTHSCROLL;
    return HTNOWHERE;
}

// Carries out a system command. The low four bits are masked off for the choice because SC_MOVE
// and SC_SIZE use them to carry where the mouse took hold.
void DoSysCommand(Window* w, WORD cmd, LONG lParam) {
    HWND h = w->hwnd;
    const auto& hooks = qel::GetMenuHooks();
    switch (cmd & 0xFFF0) {
    case SC_MINIMIZE:
        // The command works as a toggle: minimising a window that is already minimised shows it
        // normally again. SC_MAXIMIZE does likewise.
        ShowWindow(h, (w->style & WS_MINIMIZE) ? SW_SHOWNORMAL : SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(h, (w->style & WS_MAXIMIZE) ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED);
        break;
    case SC_RESTORE:
        ShowWindow(h, SW_RESTORE);
        break;
    case SC_CLOSE:
        if (w->cls && (w->cls->style & CS_NOCLOSE)) break;
        // WM_CLOSE only asks; the window procedure may refuse, and the default handling destroys
        // the window.
        SendMessage(h, WM_CLOSE, 0, 0);
        break;
    case SC_MOVE:
    case SC_SIZE: {
        if (w->style & (WS_MAXIMIZE)) break;
        if ((cmd & 0xFFF0) == SC_MOVE && (w->style & WS_MINIMIZE)) break;
        // From the mouse the low bits carry the hit (move) or the edge (size).
        bool byMouse = (cmd & 0x0F) != 0;
        bool sizing = (cmd & 0xFFF0) == SC_SIZE;
        int edge = sizing ? (byMouse ? (cmd & 0x0F) : 8) : 0;
        POINT pt = MAKEPOINT(lParam);
        if (byMouse && IsTop(w) && w->bw) {
            // Turns the edge number back into a hit code: edge 1 is HTLEFT, edge 4 HTTOPLEFT and
            // edge 8 HTBOTTOMRIGHT.
            int hit = edge ? edge + HTLEFT - 1 : HTCAPTION;
            // The backend may take over the whole drag. If it declines, the loop below does the
            // work.
            if (CurrentBackend()->BeginMoveResize(w->bw, hit, pt)) break;
        }
        // A keyboard command carries no mouse point, so the current pointer position serves as the
        // origin for later movement.
        if (!byMouse) GetCursorPos(&pt);
        MoveSizeLoop(w, edge, pt, byMouse);
        break;
    }
    case SC_KEYMENU: {
        std::uint8_t ch = static_cast<std::uint8_t>(LOWORD(static_cast<DWORD>(lParam)));
        Window* top = TopLevelOf(w);
        if (!top) break;
        // Alt+Space opens the system menu, and so does Alt alone when the window has no menu bar.
        if (ch == ' ' || (ch == 0 && !top->menu)) {
            if (hooks.trackSystemMenu && (top->style & WS_SYSMENU)) {
                POINT p = WindowOrigin(top);
                FrameMetrics f = FrameOf(top);
                p.y = static_cast<std::int16_t>(p.y + f.frame + GetSystemMetrics(SM_CYCAPTION) - 1);
                p.x = static_cast<std::int16_t>(p.x + f.frame);
                hooks.trackSystemMenu(top->hwnd, p, true);
            }
        } else if (top->menu && hooks.trackMenuBar) {
            if (ch == 0) hooks.trackMenuBar(top->hwnd, qel::MENU_TRACK_KEYBOARD, 0);
            else hooks.trackMenuBar(top->hwnd, qel::MENU_TRACK_MNEMONIC, ch);
        } else if (ch) {
            // A letter with no menu bar to search only beeps.
            MessageBeep(0);
        }
        break;
    }
    case SC_MOUSEMENU:
        if (w->menu && hooks.trackMenuBar) hooks.trackMenuBar(h, qel::MENU_TRACK_MOUSE, lParam);
        break;
    case SC_NEXTWINDOW: ActivateNext(w, false); break;
    case SC_PREVWINDOW: ActivateNext(w, true); break;
    default: break;
    }
}

}  // namespace qel::user

using namespace qel::user;
using qel::CurrentBackend;

LONG DefWindowProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    const auto& hooks = qel::GetMenuHooks();
    switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_NCCALCSIZE: return 0;
    case WM_NCHITTEST: return HitTest(w, MAKEPOINT(lParam));
    case WM_NCPAINT: PaintNonClient(w); return 0;
    case WM_NCACTIVATE:
        // Remembered even while the window is hidden, so its next frame painting shows the right
        // state.
        w->ncActive = wParam != 0;
        if (ReallyVisible(w)) PaintNonClient(w);
        return TRUE;
    case WM_ACTIVATE:
        // A nonzero high word means the window is minimised, and it then gets no focus.
        if (wParam != WA_INACTIVE && !HIWORD(static_cast<DWORD>(lParam))) SetFocus(hwnd);
        return 0;
    case WM_SETTEXT: {
        const char* t = NearPtr<const char>(lParam);
        w->text = t ? t : "";
        if (IsTop(w) && w->bw) CurrentBackend()->SetTitle(w->bw, w->text);
        if (IsTop(w) && (w->style & WS_MINIMIZE)) InvalidateWholeWindow(w);
        else if (ReallyVisible(w)) PaintNonClient(w);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = NearPtr<char>(lParam);
        if (!buf || wParam == 0) return 0;
        // One byte is kept for the terminator: wParam = 5 with the text "Window" copies "Wind" and
        // returns 4.
        int n = std::min<int>(static_cast<int>(w->text.size()), wParam - 1);
        std::memcpy(buf, w->text.data(), static_cast<std::size_t>(n));
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LONG>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair marks the area as painted; otherwise WM_PAINT would keep coming back.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
        HBRUSH b = msg == WM_ICONERASEBKGND ? SysBrush(COLOR_BACKGROUND) : (w->cls ? ClassBrush(w->cls->background) : 0);
        // Returning 0 reports that the background has not been erased.
        if (!b) return 0;
        HDC hdc = static_cast<HDC>(wParam);
        RECT r;
        GetClipBox(hdc, &r);
        // Resets the brush origin, so a patterned brush lines up with the window's current
        // position.
        UnrealizeObject(b);
        FillRect(hdc, &r, b);
        return 1;
    }
    case WM_CTLCOLOR: {
        HDC hdc = static_cast<HDC>(wParam);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        return SysBrush(HIWORD(static_cast<DWORD>(lParam)) == 6 /* CTLCOLOR_SCROLLBAR */ ? COLOR_SCROLLBAR
                                                                                             : COLOR_WINDOW);
    }
    case WM_SETCURSOR: {
        int hit = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        if (!IsTop(w) && w->parent) {
            // Parents are asked first, and a TRUE from one of them settles the cursor for the
            // child.
            if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        }
        if (hit == HTERROR) {
            if (HIWORD(static_cast<DWORD>(lParam)) == WM_LBUTTONDOWN) MessageBeep(0);
            return FALSE;
        }
        HCURSOR c = 0;
        switch (hit) {
        case HTCLIENT:
            // When a child passes its message up, wParam names the child. Returning FALSE lets the
            // child go on to use its own class cursor.
            if (static_cast<HWND>(wParam) != hwnd) return FALSE;
            c = w->cls ? w->cls->cursor : 0;
            if (!c) return FALSE;
            break;
        case HTLEFT:
        case HTRIGHT: c = LoadCursor(0, IDC_SIZEWE); break;
        case HTTOP:
        case HTBOTTOM: c = LoadCursor(0, IDC_SIZENS); break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: c = LoadCursor(0, IDC_SIZENWSE); break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: c = LoadCursor(0, IDC_SIZENESW); break;
        default: c = LoadCursor(0, IDC_ARROW); break;
        }
        SetCursor(c);
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
        if (!IsTop(w) && w->parent) {
            LONG r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            // A nonzero answer from the parent overrides the default of activating.
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_NCLBUTTONDOWN: {
        int hit = static_cast<std::int16_t>(wParam);
        POINT pt = MAKEPOINT(lParam);
        Window* top = TopLevelOf(w);
        if (top && top->hwnd != GetActiveWindow() && IsTop(w)) ActivateInternal(top->hwnd, WA_CLICKACTIVE);
        // Activation sends messages that may destroy the window, so it is looked up again before
        // use.
        if (!(w = Find(hwnd))) return 0;
        switch (hit) {
        case HTCAPTION:
            // The 2 is HTCAPTION; nonzero low bits tell DoSysCommand that the move comes from the
            // mouse.
            if (!(w->style & WS_MINIMIZE)) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + 2, lParam);
            break;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
            // Packs the edge into the low bits: HTLEFT (10) gives SC_SIZE + 1 and HTBOTTOMRIGHT
            // (17) gives SC_SIZE + 8.
            SendMessage(hwnd, WM_SYSCOMMAND, static_cast<WORD>(SC_SIZE + hit - HTLEFT + 1), lParam);
            break;
        case HTSYSMENU:
            if (hooks.trackSystemMenu) {
                POINT p = WindowOrigin(w);
                FrameMetrics f = FrameOf(w);
                p.y = static_cast<std::int16_t>(p.y + f.frame + GetSystemMetrics(SM_CYCAPTION) - 1);
                p.x = static_cast<std::int16_t>(p.x + f.frame);
                hooks.trackSystemMenu(hwnd, p, false);
            }
            break;
        case HTREDUCE:
            if (TrackBox(w, hit) && Find(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
            break;
        case HTZOOM:
            // The tracking loop may have destroyed the window, so w is fetched afresh before its
            // style is read.
            if (TrackBox(w, hit) && (w = Find(hwnd)))
                SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            break;
        case HTMENU:
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
            break;
        case HTVSCROLL:
        case HTHSCROLL:
            TrackScrollBar(w, hit, pt);
            break;
        default: break;
        }
        return 0;
    }
    case WM_NCLBUTTONDBLCLK: {
        int hit = static_cast<std::int16_t>(wParam);
        if (IsTop(w) && (w->style & WS_MINIMIZE)) SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
        else if (hit == HTSYSMENU) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (hit != HTCAPTION) return DefWindowProc(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);  // a quick second press
        return 0;
    }
    case WM_SYSCOMMAND: DoSysCommand(w, wParam, lParam); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_MENU) {
            // Bit 30 is set when the key was already down, so auto-repeat does not arm the flag
            // again.
            if (!(lParam & (1L << 30))) altAlone = true;
            return 0;
        }
        altAlone = false;
        if (wParam == VK_F4 && (lParam & (1L << 29))) {
            // Posted instead of sent, so closing starts only after this key message has been dealt
            // with.
            if (Window* top = TopLevelOf(w)) PostMessage(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_KEYDOWN:
        altAlone = false;
        return 0;
    case WM_SYSKEYUP:
        // F10 opens the menu whatever the flag says; Alt does so only if no other key came in
        // between.
        if ((wParam == VK_MENU && altAlone) || wParam == VK_F10) {
            altAlone = false;
            if (Window* top = TopLevelOf(w)) SendMessage(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        altAlone = false;
        if (wParam == VK_ESCAPE || wParam == '\r') return 0;
        if (Window* top = TopLevelOf(w)) {
            WORD ch = wParam;
            // Mnemonics are passed on in lower case: 'F' (70) becomes 'f' (102).
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<WORD>(ch + 32);
            SendMessage(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, ch);
        }
        return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_VKEYTOITEM:
    // The value -1 tells the list box to carry out its own default action for the key.
    case WM_CHARTOITEM: return -1;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    default: return 0;
    }
}

LONG CallWindowProc(WNDPROC proc, HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (!proc) return 0;
    // Counts how deeply window procedures are nested, so each increment needs its matching
    // decrement after the call. A null procedure returns before the count is touched.
    ++WmState().sendDepth;
    LONG r = proc(hwnd, msg, wParam, lParam);
    --WmState().sendDepth;
    return r;
}
