// The "button" class: push buttons, check boxes, radio buttons, group boxes.
#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/control_internal.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/dialog/dialog_internal.h"
#include "platform/user/user.h"

namespace qel::controls {
namespace {

// Draws the buttons and turns mouse, keyboard and check messages into state changes and
// BN_CLICKED. ButtonWndProc receives the messages and keeps a Button record per window, while the
// kind of button is read from the window style each time. A press by mouse or space sets the
// highlight, and its release ends in Click, which updates the automatic kinds through BM_SETCHECK
// and then notifies the parent. State changes that show go through Redraw, which leads back to
// Paint by WM_PAINT.
struct Button {
    WORD check = 0;
    bool highlight = false;
    bool focus = false;
    bool tracking = false;  // mouse held down on it
    bool spaceDown = false;
};

// Each record sits behind its own pointer, so a Button& stays good while other buttons are added.
// It ends with the Erase at WM_NCDESTROY.
StateMap<Button>& Buttons() {
    static StateMap<Button> m;
    return m;
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
// The kind is the low four bits; flags such as BS_LEFTTEXT stay out of it. 0x23 gives 0x03, an
// automatic check box.
DWORD Type(HWND hwnd) { return Style(hwnd) & BS_TYPEMASK; }

bool IsPush(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON; }
bool IsCheck(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

std::string Text(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    // One character more than the text, for the closing zero that GetWindowText writes; the resize
    // below takes it off again.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

void Paint(HWND hwnd, HDC hdc) {
    Button& b = Buttons().Get(hwnd);
    DWORD type = Type(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = PrepareControlDC(hwnd, hdc, CTLCOLOR_BTN);
    // Read after PrepareControlDC, because the parent may have set other colours in the DC while
    // it handled WM_CTLCOLOR. The text colour below is read late for the same reason.
    COLORREF back = GetBkColor(hdc);
    // A group box leaves what lies inside it alone.
    if (type != BS_GROUPBOX) {
        if (bg) FillRect(hdc, &rc, bg);
        else FillRectColor(hdc, rc, back);
    }
    bool enabled = IsWindowEnabled(hwnd);
    COLORREF ink = enabled ? GetTextColor(hdc) : GrayColor();
    SetBkMode(hdc, TRANSPARENT);
    std::string text = Text(hwnd);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    int tw = MnemonicTextWidth(hdc, text);
    int th = tm.tmHeight;
    COLORREF frame = RGB(0, 0, 0);

    if (IsPush(type)) {
        bool def = type == BS_DEFPUSHBUTTON;
        int w = rc.right, h = rc.bottom;
        int thick = def ? 2 : 1;
        // The black frame with rounded corners: each corner pixel left out.
        // The default button's frame is two pixels thick.
        FillRectColor(hdc, MakeRect(1, 0, w - 1, 1), frame);
        FillRectColor(hdc, MakeRect(1, h - 1, w - 1, h), frame);
        FillRectColor(hdc, MakeRect(0, 1, 1, h - 1), frame);
        FillRectColor(hdc, MakeRect(w - 1, 1, w, h - 1), frame);
        if (def) FrameRectColor(hdc, MakeRect(1, 1, w - 1, h - 1), frame, 1);
        // The face inside the frame: a default button of 60 x 20 gives (2, 2, 58, 18), a plain one
        // (1, 1, 59, 19).
        RECT inner = MakeRect(thick, thick, w - thick, h - thick);
        if (b.highlight) {
            FillRectColor(hdc, inner, RGB(0, 0, 0));
            ink = enabled ? RGB(255, 255, 255) : GrayColor();
        }
        SetTextColor(hdc, ink);
        int tx = (w - tw) / 2, ty = (h - th) / 2;
        DrawMnemonicText(hdc, tx, ty, text);
        if (b.focus) DrawFocusFrame(hdc, MakeRect(tx - 2, ty, tx + tw + 2, ty + th));
        return;
    }
    if (type == BS_GROUPBOX) {
        // The frame's top line runs through the middle of the caption's height, so the caption
        // seems to sit on the line.
        int mid = th / 2;
        FrameRectColor(hdc, MakeRect(0, mid, rc.right, rc.bottom), frame, 1);
        if (!text.empty()) {
            // Clears the line behind the caption with two pixels to spare on each side: a text 40
            // wide is drawn from 8 to 48 and the gap runs from 6 to 50.
            RECT gap = MakeRect(6, 0, 6 + tw + 4, th);
            if (bg) FillRect(hdc, &gap, bg);
            else FillRectColor(hdc, gap, back);
            SetTextColor(hdc, ink);
            DrawMnemonicText(hdc, 8, 0, text);
        }
        return;
    }
    if (IsCheck(type) || IsRadio(type)) {
        // The box is a little lower than the text line but never under 6 pixels. With a line
        // height of 16 and a control height of 20 it is 14 wide and starts at y = 3.
        int box = std::min<int>(th - 2, rc.bottom);
        if (box < 6) box = 6;
        bool leftText = (Style(hwnd) & BS_LEFTTEXT) != 0;
        int by = (rc.bottom - box) / 2;
        int bx = leftText ? rc.right - box : 0;
        RECT br = MakeRect(bx, by, bx + box, by + box);
        if (IsCheck(type)) {
            FillRectColor(hdc, br, RGB(255, 255, 255));
            FrameRectColor(hdc, br, enabled ? frame : GrayColor(), b.highlight ? 2 : 1);
            if (b.check == 2) {
                RECT in = br;
                // Two pixels in on each side, so that the gray of the third state leaves the frame
                // and a white rim visible.
                InflateRect(&in, -2, -2);
                FillRectColor(hdc, in, GrayColor());
            } else if (b.check == 1) {
                HPEN pen = CreatePen(PS_SOLID, 1, enabled ? frame : GrayColor());
                HGDIOBJ op = SelectObject(hdc, pen);
                MoveTo(hdc, br.left + 2, br.top + 2);
                LineTo(hdc, br.right - 2, br.bottom - 2);
                // The ends differ by one from the first stroke because LineTo leaves out its end
                // point. For a box from x = 0 to 14 both strokes cover the columns 2 to 11.
                MoveTo(hdc, br.right - 3, br.top + 2);
                LineTo(hdc, br.left + 1, br.bottom - 2);
                SelectObject(hdc, op);
                DeleteObject(pen);
            }
        } else {
            HPEN pen = CreatePen(PS_SOLID, b.highlight ? 2 : 1, enabled ? frame : GrayColor());
            HGDIOBJ op = SelectObject(hdc, pen);
            HGDIOBJ ob = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
            Ellipse(hdc, br.left, br.top, br.right, br.bottom);
            if (b.check) {
                SelectObject(hdc, GetStockObject(BLACK_BRUSH));
                // The dot's distance from the ring grows with the box: 14 gives 3, and small boxes
                // keep at least 2.
                int in = std::max(2, box / 4);
                Ellipse(hdc, br.left + in, br.top + in, br.right - in, br.bottom - in);
            }
            // The old brush and pen go back into the DC first, as a pen must not be deleted while
            // it is selected.
            SelectObject(hdc, ob);
            SelectObject(hdc, op);
            DeleteObject(pen);
        }
        SetTextColor(hdc, ink);
        // With the text on the left it ends 4 pixels before the box: box at 86 and text 40 wide
        // gives 42. Otherwise it starts 4 pixels after the box.
        int tx = leftText ? bx - 4 - tw : box + 4;
        int ty = (rc.bottom - th) / 2;
        DrawMnemonicText(hdc, tx, ty, text);
        if (b.focus) DrawFocusFrame(hdc, MakeRect(tx - 1, ty, tx + tw + 1, ty + th));
        return;
    }
    // Owner-draw and other kinds: the frame and the text.
    SetTextColor(hdc, ink);
    DrawMnemonicText(hdc, (rc.right - tw) / 2, (rc.bottom - th) / 2, text);
}

// UpdateWindow paints at once instead of waiting for the message loop, so a press shows before the
// click is handled. No erase is asked for, since Paint fills the background itself where it is
// needed.
void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

void SetHighlight(HWND hwnd, bool on) {
    Button& b = Buttons().Get(hwnd);
    // Mouse moves during a press call this again and again; without the test each of them would
    // repaint the button.
    if (b.highlight == on) return;
    b.highlight = on;
    Redraw(hwnd);
}

// What a click does: the automatic kinds change themselves, then the parent hears it.
void Click(HWND hwnd) {
    // BS_CHECKBOX, BS_3STATE and BS_RADIOBUTTON fall to the default case: their check mark stays
    // as it is until someone sends BM_SETCHECK.
    DWORD type = Type(hwnd);
    Button& b = Buttons().Get(hwnd);
    switch (type) {
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, b.check ? 0 : 1, 0);
        break;
    case BS_AUTO3STATE:
        // Steps through 0, 1, 2 and back to 0.
        SendMessage(hwnd, BM_SETCHECK, static_cast<WORD>((b.check + 1) % 3), 0);
        break;
    case BS_AUTORADIOBUTTON: {
        HWND parent = GetParent(hwnd);
        if (parent && qel::dialogs::Find(parent)) {
            // The other automatic radio buttons of its group go off.
            HWND h = hwnd;
            // The walk normally ends when it comes round to this button; the count bounds it
            // should the group never lead back here.
            for (int guard = 0; guard < 256; ++guard) {
                h = GetNextDlgGroupItem(parent, h, FALSE);
                if (!h || h == hwnd) break;
                char cls[16] = {};
                GetClassName(h, cls, sizeof cls);
                if (strcasecmp(cls, "button") == 0 &&
                    (static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessage(h, BM_SETCHECK, 0, 0);
            }
        }
        SendMessage(hwnd, BM_SETCHECK, 1, 0);
        break;
    }
    default:
        break;
    }
    // Comes last, so the parent already reads the new check state when it handles BN_CLICKED. The
    // parent may also destroy the button here, so nothing may touch its record afterwards.
    Notify(hwnd, BN_CLICKED);
}

LONG ButtonWndProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    switch (msg) {
    case WM_CREATE:
        Buttons().Get(hwnd);
        return 0;
    case WM_NCDESTROY:
        Buttons().Erase(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
        // The mouse goes through a group box to what lies inside it.
        if (Type(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: {
        DWORD t = Type(hwnd);
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        // Must be tested before IsPush, which is true for the default button as well.
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (IsPush(t)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        Paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // painted whole in WM_PAINT
    case WM_SETTEXT: {
        LONG r = DefWindowProc(hwnd, msg, wParam, lParam);
        Redraw(hwnd);
        return r;
    }
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        Buttons().Get(hwnd).focus = true;
        qel::dialogs::FocusChanged(hwnd);
        Redraw(hwnd);
        return 0;
    case WM_KILLFOCUS: {
        Button& b = Buttons().Get(hwnd);
        b.focus = false;
        // Losing the focus cancels a press under way: the later release of the space bar or mouse
        // finds its flag cleared and makes no click.
        b.spaceDown = false;
        if (b.tracking) {
            b.tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        // Set directly instead of through SetHighlight, since the Redraw that follows is needed
        // for the focus frame anyway.
        b.highlight = false;
        Redraw(hwnd);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (Type(hwnd) == BS_GROUPBOX) return 0;
        Button& b = Buttons().Get(hwnd);
        b.tracking = true;
        // Capture brings the moves and the release here even when the mouse has left the button;
        // otherwise a release outside would leave tracking on.
        SetCapture(hwnd);
        if (GetFocus() != hwnd) SetFocus(hwnd);
        SetHighlight(hwnd, true);
        return 0;
    }
    case WM_MOUSEMOVE: {
        Button* b = Buttons().Find(hwnd);
        if (!b || !b->tracking) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Dragging off the button takes the highlight away and dragging back restores it, while
        // tracking stays on until the release.
        SetHighlight(hwnd, PtInRect(&rc, MAKEPOINT(lParam)));
        return 0;
    }
    case WM_LBUTTONUP: {
        Button* b = Buttons().Find(hwnd);
        if (!b || !b->tracking) return 0;
        // Cleared before the capture is released and the click is sent, so that messages arriving
        // during those calls find the press already over.
        b->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool inside = PtInRect(&rc, MAKEPOINT(lParam));
        SetHighlight(hwnd, false);
        // Only a release over the button counts, which lets the user back out by dragging away.
        if (inside) Click(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            Button& b = Buttons().Get(hwnd);
            // A held key sends WM_KEYDOWN repeatedly; only the first one starts the press.
            if (!b.spaceDown) {
                b.spaceDown = true;
                SetHighlight(hwnd, true);
            }
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            Button& b = Buttons().Get(hwnd);
            if (b.spaceDown) {
                b.spaceDown = false;
                SetHighlight(hwnd, false);
                Click(hwnd);
            }
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case BM_GETCHECK:
        return Buttons().Get(hwnd).check;
    case BM_SETCHECK: {
        DWORD t = Type(hwnd);
        if (!IsCheck(t) && !IsRadio(t)) return 0;
        WORD v = wParam;
        // Values above 2 count as checked, and 2 itself is kept only by the three-state kinds: a
        // BS_AUTOCHECKBOX sent 2 stores 1.
        if (v > 2) v = 1;
        if (v == 2 && t != BS_3STATE && t != BS_AUTO3STATE) v = 1;
        Button& b = Buttons().Get(hwnd);
        if (b.check != v) {
            b.check = v;
            Redraw(hwnd);
        }
        return 0;
    }
    case BM_GETSTATE: {
        Button& b = Buttons().Get(hwnd);
        // Checked, highlighted and focused together answer 1 + 4 + 8 = 13.
        return b.check | (b.highlight ? 4 : 0) | (b.focus ? 8 : 0);
    }
    case BM_SETSTATE:
        SetHighlight(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = Style(hwnd);
        // Replaces only the four kind bits; visibility, BS_LEFTTEXT and the other style bits
        // survive.
        style = (style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK);
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
        if (lParam) Redraw(hwnd);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void ClickButton(HWND hwnd) { Click(hwnd); }

void RegisterButtonClass() {
    // The instance stays 0, so a program with its own nonzero instance can still register a
    // "button" class, which lookups then find first.
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = ButtonWndProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "button";
    RegisterClass(&wc);
}

}  // namespace qel::controls
