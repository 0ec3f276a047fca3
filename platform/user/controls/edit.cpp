// The "edit" class: single-line and multi-line text editing over EditModel.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls/clipboard.h"
#include "platform/user/controls/control_internal.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/draw.h"
#include "platform/user/controls/edit_model.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/dialog/dialog_internal.h"
#include "platform/user/user.h"

namespace qel::controls {
namespace {

// Runs the edit window class by turning window messages into calls on a per-window EditModel,
// which holds the text, selection and line layout. EditWndProc looks the state up by window handle
// and hands keys, mouse, scrolling and clipboard work to helpers. These end in Changed when the
// text was altered, or in SelectionMoved when only the caret or selection moved; both scroll,
// repaint and place the caret. SetupMeasure must come before Relayout, because line height and
// text widths depend on the font in measureDC. Parent notifications can destroy the control, so
// state must be looked up again after them.
struct Edit {
    HWND hwnd = 0;
    DWORD style = 0;
    // Zero stands for the system font (see FontOf). The destructor deletes only the measuring DC,
    // so a font that was set here is never freed by the control.
    HFONT font = 0;
    HDC measureDC = 0;
    std::unique_ptr<EditModel> model;
    RECT fmt{};            // formatting rectangle, client coordinates
    // Once set, Relayout stops deriving fmt from the client area, so a later WM_SIZE keeps the
    // rectangle the program gave.
    bool fmtSet = false;   // set by EM_SETRECT
    int lineHeight = 16;
    int firstLine = 0;     // top line shown (multi-line)
    int xOffset = 0;       // pixels scrolled to the left
    bool focus = false;
    bool selecting = false;
    bool caretMade = false;

    ~Edit() {
        if (measureDC) DeleteDC(measureDC);
    }
    bool Multi() const { return (style & ES_MULTILINE) != 0; }
    // Counts whole lines only, and answers at least 1, so page moves always advance and the scroll
    // arithmetic never works with an empty view.
    int VisibleLines() const { return std::max(1, (fmt.bottom - fmt.top) / std::max(1, lineHeight)); }
    int Width() const { return std::max(1, fmt.right - fmt.left); }
};

StateMap<Edit>& Edits() {
    static StateMap<Edit> m;
    return m;
}

HFONT FontOf(const Edit& e) { return e.font ? e.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// Creates the DC on first use and selects the current font into it. It must run again after each
// font change, since every width the model asks for is measured in this DC. The line height stays
// at least 1 because CharAtPoint divides by it.
void SetupMeasure(Edit& e) {
    if (!e.measureDC) e.measureDC = CreateCompatibleDC(0);
    SelectObject(e.measureDC, FontOf(e));
    TEXTMETRIC tm{};
    GetTextMetrics(e.measureDC, &tm);
    e.lineHeight = std::max(1, tm.tmHeight);
}

// Derives the formatting rectangle and then passes its limits to the model. For a single line in a
// 100 by 24 client area with a line height of 16, fmt becomes left 2, right 98, top 4, bottom 20.
void Relayout(Edit& e) {
    RECT rc;
    GetClientRect(e.hwnd, &rc);
    if (!e.fmtSet) {
        e.fmt = rc;
        // A little room inside the frame; a single line sits in the middle.
        e.fmt.left = static_cast<std::int16_t>(e.fmt.left + 2);
        e.fmt.right = static_cast<std::int16_t>(std::max<int>(e.fmt.left + 1, e.fmt.right - 2));
        if (!e.Multi()) {
            int top = std::max(0, (rc.bottom - e.lineHeight) / 2);
            e.fmt.top = static_cast<std::int16_t>(top);
            e.fmt.bottom = static_cast<std::int16_t>(top + e.lineHeight);
        } else {
            e.fmt.top = static_cast<std::int16_t>(e.fmt.top + 1);
        }
    }
    EditModel& m = *e.model;
    if (e.Multi()) {
        // Zero switches a limit off. With horizontal scrolling lines run on unwrapped, otherwise
        // they wrap at the width of fmt.
        m.SetWrapWidth((e.style & ES_AUTOHSCROLL) ? 0 : e.Width());
        // Without vertical scrolling the model turns down input that would need more lines than
        // fit in the rectangle.
        m.SetMaxLines((e.style & ES_AUTOVSCROLL) ? 0 : e.VisibleLines());
        m.SetFitWidth(0);
    } else {
        // A single line without ES_AUTOHSCROLL accepts only as much text as fits in the width.
        m.SetFitWidth((e.style & ES_AUTOHSCROLL) ? 0 : e.Width());
    }
}

// The range ends at the last top line that still fills the view: 20 lines with 5 visible give 0 to
// 15.
void UpdateScrollBar(Edit& e) {
    if (!e.Multi() || !(e.style & WS_VSCROLL)) return;
    int max = std::max(0, e.model->LineCount() - e.VisibleLines());
    SetScrollRange(e.hwnd, SB_VERT, 0, std::max(max, 0), FALSE);
    SetScrollPos(e.hwnd, SB_VERT, std::min(e.firstLine, max), TRUE);
}

// Does nothing without the focus, because the caret then belongs to another window. The model's x
// counts from the start of the line, so the left edge is added and the scrolled pixels are taken
// off.
void PlaceCaret(Edit& e) {
    if (!e.focus) return;
    EditModel& m = *e.model;
    int line = m.LineFromChar(m.Caret());
    int x = e.fmt.left + m.XOfChar(m.Caret()) - e.xOffset;
    int y = e.fmt.top + (e.Multi() ? (line - e.firstLine) * e.lineHeight : 0);
    SetCaretPos(x, y);
}

// Scrolls so that the caret can be seen; answers whether anything moved.
bool ScrollToCaret(Edit& e) {
    EditModel& m = *e.model;
    bool moved = false;
    if (e.Multi()) {
        int line = m.LineFromChar(m.Caret());
        int vis = e.VisibleLines();
        int first = e.firstLine;
        if (line < first) first = line;
        if (line >= first + vis) first = line - vis + 1;
        first = std::clamp(first, 0, std::max(0, m.LineCount() - 1));
        if (first != e.firstLine) {
            e.firstLine = first;
            moved = true;
        }
    }
    if ((e.style & ES_AUTOHSCROLL) || !e.Multi()) {
        int x = m.XOfChar(m.Caret());
        int w = e.Width();
        int off = e.xOffset;
        // With a width of 90, a caret at 100 and no offset, the offset becomes 40 and the caret
        // lands at 60. The next characters then fit without another scroll.
        if (x - off >= w) off = x - w * 2 / 3;  // jump by a part of the width, as the period did
        // Going left leaves a third of the width before the caret: a caret at 50 with an offset of
        // 100 and a width of 90 gives an offset of 20.
        if (x - off < 0) off = x - w / 3;
        if (m.XOfChar(m.Length()) < w) off = 0;  // everything fits
        off = std::max(0, off);
        if (off != e.xOffset) {
            e.xOffset = off;
            moved = true;
        }
    }
    return moved;
}

// Invalidates without erasing, since Paint fills the whole background, and paints at once instead
// of waiting for the message queue.
void Redraw(Edit& e) {
    InvalidateRect(e.hwnd, nullptr, FALSE);
    UpdateWindow(e.hwnd);
}

// After a change of the text: scroll, repaint and tell the parent.
void Changed(Edit& e, bool truncated, bool notify = true) {
    HWND hwnd = e.hwnd;
    ScrollToCaret(e);
    if (notify) Notify(hwnd, EN_UPDATE);
    // The parent may have destroyed the control while handling EN_UPDATE, so the reference e is
    // not used past that point. After EN_CHANGE only the handle is used, for the same reason.
    Edit* p = Edits().Find(hwnd);
    if (!p) return;
    UpdateScrollBar(*p);
    Redraw(*p);
    PlaceCaret(*p);
    if (notify) Notify(hwnd, EN_CHANGE);
    // Sent even when notify is false, so input that was turned down completely still reports
    // EN_MAXTEXT without claiming a change.
    if (truncated) {
        Notify(hwnd, EN_MAXTEXT);
        MessageBeep(0);
    }
}

// The counterpart of Changed for moves that leave the text alone: no change notifications are
// sent, and the scroll bar is touched only if the view scrolled.
void SelectionMoved(Edit& e) {
    bool scrolled = ScrollToCaret(e);
    if (scrolled) UpdateScrollBar(e);
    Redraw(e);
    PlaceCaret(e);
}

void Paint(Edit& e, HDC hdc) {
    RECT rc;
    GetClientRect(e.hwnd, &rc);
    HBRUSH bg = PrepareControlDC(e.hwnd, hdc, CTLCOLOR_EDIT);
    // PrepareControlDC selects the system font, so the control's own font has to be selected after
    // it. The colours are also read afterwards, because the parent may have set them in that call.
    SelectObject(hdc, FontOf(e));
    COLORREF back = GetBkColor(hdc), ink = GetTextColor(hdc);
    if (bg) FillRect(hdc, &rc, bg);
    else FillRectColor(hdc, rc, back);
    bool enabled = IsWindowEnabled(e.hwnd);
    if (!enabled) ink = GrayColor();
    // Clipping starts only after the background is filled, so the margins outside fmt are cleared
    // while text stays inside it.
    IntersectClipRect(hdc, e.fmt.left, e.fmt.top, e.fmt.right, e.fmt.bottom);
    EditModel& m = *e.model;
    bool showSel = m.HasSel() && (e.focus || (e.style & ES_NOHIDESEL));
    int s0 = m.SelStart(), s1 = m.SelEnd();
    int first = e.Multi() ? e.firstLine : 0;
    // One line more than fits completely, so that a partly visible line at the bottom is drawn
    // too; the clip cuts it off.
    int count = e.Multi() ? e.VisibleLines() + 1 : 1;
    SetBkMode(hdc, OPAQUE);
    for (int i = first; i < std::min(m.LineCount(), first + count); ++i) {
        const EditModel::Line& l = m.Lines()[i];
        int y = e.fmt.top + (i - first) * e.lineHeight;
        int x0 = e.fmt.left - e.xOffset;
        // Draws characters a up to but not including b, with ink and background swapped for
        // selected text. The OPAQUE mode set above makes the swapped background visible. An empty
        // range draws nothing, so callers need not test for one.
        auto run = [&](int a, int b, bool sel) {
            if (b <= a) return;
            std::string s = m.Display(a, b);
            int x = x0 + m.XOfChar(a);
            SetTextColor(hdc, sel ? back : ink);
            SetBkColor(hdc, sel ? ink : back);
            TextOut(hdc, x, y, s.c_str(), static_cast<int>(s.size()));
        };
        if (!showSel || s1 <= l.start || s0 >= l.end) {
            run(l.start, l.end, false);
        } else {
            // Splits the line into the parts before, inside and after the selection. For a line
            // from 10 to 20 and a selection from 15 to 30, 10 to 15 is plain, 15 to 20 is inverted
            // and the last part is empty.
            int a = std::max<int>(s0, l.start), b = std::min<int>(s1, l.end);
            run(l.start, a, false);
            run(a, b, true);
            run(b, l.end, false);
        }
    }
}

void CopySel(Edit& e) {
    EditModel& m = *e.model;
    if (!m.HasSel() || m.Mask()) return;  // a masked text never leaves the control
    std::string s = m.SelText();
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(s.size() + 1));
    if (!h) return;
    if (char* p = GlobalLock(h)) {
        std::memcpy(p, s.c_str(), s.size() + 1);
        GlobalUnlock(h);
    }
    if (!OpenClipboard(e.hwnd)) {
        // The block still belongs to the control here. After SetClipboardData succeeds it belongs
        // to the clipboard and must not be freed.
        GlobalFree(h);
        return;
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
}

void Paste(Edit& e) {
    if (!OpenClipboard(e.hwnd)) return;
    std::string s;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = GlobalLock(h)) {
            // The search for the terminator stops at the block's size, so data without a closing
            // zero is not read past its end.
            s.assign(p, strnlen(p, GlobalSize(h)));
            GlobalUnlock(h);
        }
    }
    // Closed before the text goes in, because Changed notifies the parent, and its handlers should
    // not run while this window holds the clipboard open.
    CloseClipboard();
    if (s.empty()) return;
    bool truncated = false;
    if (e.model->ReplaceSel(s, &truncated) || truncated) Changed(e, truncated);
}

// Refuses a masked text outright. CopySel would copy nothing from it, and deleting the selection
// would then lose the text.
void Cut(Edit& e) {
    if (!e.model->HasSel() || e.model->Mask()) return;
    CopySel(e);
    if (e.model->ReplaceSel("")) Changed(e, false);
}

// GetKeyState puts the pressed state in the high bit, which makes the result negative.
bool Shift() { return GetKeyState(VK_SHIFT) < 0; }
bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }

// Caret keys leave the switch and finish in SelectionMoved. Editing keys finish in Changed and
// return, since the control may be gone after its notifications; other keys return untouched.
void KeyDown(Edit& e, WORD vk) {
    EditModel& m = *e.model;
    bool shift = Shift(), ctrl = Ctrl();
    switch (vk) {
    case VK_LEFT: m.MoveLeft(shift, ctrl); break;
    case VK_RIGHT: m.MoveRight(shift, ctrl); break;
    case VK_UP: m.MoveUp(shift); break;
    case VK_DOWN: m.MoveDown(shift); break;
    case VK_HOME: m.MoveHome(shift, ctrl); break;
    case VK_END: m.MoveEnd(shift, ctrl); break;
    case VK_PRIOR:
        if (!e.Multi()) return;
        m.MoveUp(shift, e.VisibleLines());
        break;
    case VK_NEXT:
        if (!e.Multi()) return;
        m.MoveDown(shift, e.VisibleLines());
        break;
    case VK_DELETE:
        if (shift) { Cut(e); return; }
        if (m.DeleteForward()) Changed(e, false);
        return;
    case VK_INSERT:
        if (ctrl) CopySel(e);
        else if (shift) Paste(e);
        return;
    default:
        return;
    }
    SelectionMoved(e);
}

int CharAtPoint(Edit& e, POINT pt) {
    EditModel& m = *e.model;
    int line = 0;
    if (e.Multi()) {
        int rel = pt.y - e.fmt.top;
        // Division rounds towards zero, so a point 3 pixels above the rectangle would count as the
        // first visible line. Using -1 picks the line above instead, which lets a drag past the
        // top edge scroll up.
        line = e.firstLine + (rel < 0 ? -1 : rel / e.lineHeight);
        line = std::clamp(line, 0, m.LineCount() - 1);
    }
    return m.CharFromX(line, pt.x - e.fmt.left + e.xOffset);
}

// pos is read only for the two thumb codes. The target is clamped, so with 20 lines and 5 visible,
// a page down from 12 stops at 15. If the top line stays the same, nothing is redrawn and no
// EN_VSCROLL is sent.
void VScroll(Edit& e, WORD code, int pos) {
    int max = std::max(0, e.model->LineCount() - e.VisibleLines());
    int first = e.firstLine;
    switch (code) {
    case SB_LINEUP: first -= 1; break;
    case SB_LINEDOWN: first += 1; break;
    case SB_PAGEUP: first -= e.VisibleLines(); break;
    case SB_PAGEDOWN: first += e.VisibleLines(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: first = pos; break;
    case SB_TOP: first = 0; break;
    case SB_BOTTOM: first = max; break;
    default: return;
    }
    first = std::clamp(first, 0, max);
    if (first == e.firstLine) return;
    e.firstLine = first;
    UpdateScrollBar(e);
    Redraw(e);
    PlaceCaret(e);
    Notify(e.hwnd, EN_VSCROLL);
}

LONG EditWndProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (msg == WM_NCCREATE || msg == WM_CREATE) {
        Edit& e = Edits().Get(hwnd);
        // Both creation messages come through here; the test keeps the second from building a new
        // model over the first.
        if (!e.model) {
            e.hwnd = hwnd;
            e.style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
            if (auto* cs = NearPtr<CREATESTRUCT>(lParam)) e.style = static_cast<DWORD>(cs->style);
            Edit* self = &e;
            // The callback keeps a pointer to this state, so the entry must stay at its address
            // while the model lives. The model can be built before measureDC exists because an
            // empty text needs no measuring.
            e.model = std::make_unique<EditModel>((e.style & ES_MULTILINE) != 0, [self](const char* s, int n) {
                return static_cast<int>(LOWORD(GetTextExtent(self->measureDC, s, n)));
            });
            SetupMeasure(e);
            if (e.style & ES_UPPERCASE) e.model->SetCaseFold(1);
            else if (e.style & ES_LOWERCASE) e.model->SetCaseFold(2);
            if ((e.style & ES_PASSWORD) && !(e.style & ES_MULTILINE)) e.model->SetMask('*');
        }
        if (msg == WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
        Relayout(e);
        auto* cs = NearPtr<CREATESTRUCT>(lParam);
        // A name that is an integer resource is not a string pointer and must not be read as one,
        // so the text starts empty.
        e.model->SetText(cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "");
        return 0;
    }
    Edit* ep = Edits().Find(hwnd);
    // Messages that arrive before creation or after WM_NCDESTROY find no state and get the default
    // handling.
    if (!ep || !ep->model) return DefWindowProc(hwnd, msg, wParam, lParam);
    Edit& e = *ep;
    EditModel& m = *e.model;
    switch (msg) {
    case WM_NCDESTROY:
        // Destroys the state behind e and m, so only the message parameters may be used after it.
        Edits().Erase(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        if (e.focus && e.caretMade) {
            DestroyCaret();
            e.caretMade = false;
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SIZE:
        Relayout(e);
        ScrollToCaret(e);
        UpdateScrollBar(e);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        Paint(e, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ENABLE:
        Redraw(e);
        return 0;
    case WM_SETFONT:
    case EM_SETFONT:
        e.font = static_cast<HFONT>(wParam);
        SetupMeasure(e);
        Relayout(e);
        // For WM_SETFONT, lParam tells whether to redraw; EM_SETFONT redraws regardless.
        if (lParam || msg == EM_SETFONT) Redraw(e);
        return 0;
    case WM_GETFONT:
        return e.font;
    case WM_SETTEXT: {
        const char* t = NearPtr<const char>(lParam);
        m.SetText(t ? t : "");
        e.firstLine = 0;
        e.xOffset = 0;
        // A multi-line control does not report text it was given.
        Changed(e, false, !e.Multi());
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = NearPtr<char>(lParam);
        if (!buf || wParam == 0) return 0;
        std::string t = m.Text();
        // wParam counts the terminator. A buffer of 10 receives 9 characters of a 12 character
        // text plus the zero, and the answer is 9.
        int n = std::min<int>(static_cast<int>(t.size()), wParam - 1);
        std::memcpy(buf, t.data(), static_cast<size_t>(n));
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        // Measures the text as WM_GETTEXT would give it, including any soft breaks, which Length()
        // would leave out.
        return static_cast<LONG>(m.Text().size());
    case WM_SETFOCUS:
        // Must be set before PlaceCaret, which returns early without the focus.
        e.focus = true;
        CreateCaret(hwnd, 0, 1, e.lineHeight);
        e.caretMade = true;
        PlaceCaret(e);
        ShowCaret(hwnd);
        qel::dialogs::FocusChanged(hwnd);
        Redraw(e);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e.focus = false;
        e.selecting = false;
        if (e.caretMade) {
            DestroyCaret();
            e.caretMade = false;
        }
        Redraw(e);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        KeyDown(e, wParam);
        return 0;
    case WM_CHAR: {
        char ch = static_cast<char>(wParam & 0xFF);
        // Handled ahead of the control character filter below, which would drop it.
        if (ch == '\b') {
            if (m.Backspace()) Changed(e, false);
            return 0;
        }
        if (ch == '\t' && !e.Multi()) return 0;
        if (ch == '\n' && !e.Multi()) return 0;
        if (static_cast<unsigned char>(ch) < 0x20 && ch != '\r' && ch != '\n' && ch != '\t') return 0;
        bool truncated = false;
        bool changed = m.TypeChar(ch, &truncated);
        // Input that was turned down entirely still reaches Changed, but only for EN_MAXTEXT and
        // the beep.
        if (changed || truncated) Changed(e, truncated, changed);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (!e.focus) SetFocus(hwnd);
        // Taking the focus sends notifications, and a handler may destroy the control, so its
        // state is checked before e is used again.
        if (!Edits().Find(hwnd)) return 0;
        int c = CharAtPoint(e, MAKEPOINT(lParam));
        // Shift keeps the old anchor and extends the selection to the click; otherwise both ends
        // go to the clicked position.
        m.SetSel((wParam & MK_SHIFT) ? m.Anchor() : c, c);
        e.selecting = true;
        // Capture keeps mouse moves and the button release coming here when the drag leaves the
        // window.
        SetCapture(hwnd);
        SelectionMoved(e);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        m.SelectWordAt(CharAtPoint(e, MAKEPOINT(lParam)));
        SelectionMoved(e);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e.selecting) {
            int c = CharAtPoint(e, MAKEPOINT(lParam));
            // Moves within the same character change nothing, so the repaint is skipped.
            if (c != m.Caret()) {
                m.SetSel(m.Anchor(), c);
                SelectionMoved(e);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (e.selecting) {
            e.selecting = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_VSCROLL:
        VScroll(e, wParam, static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))));
        return 0;
    case WM_CUT: Cut(e); return 0;
    case WM_COPY: CopySel(e); return 0;
    case WM_PASTE: Paste(e); return 0;
    case WM_CLEAR:
        if (m.HasSel() && m.ReplaceSel("")) Changed(e, false);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (m.Undo()) {
            Changed(e, false);
            return TRUE;
        }
        return FALSE;
    case EM_CANUNDO:
        return m.CanUndo() ? TRUE : FALSE;
    case EM_GETSEL:
        return MAKELONG(static_cast<WORD>(m.SelStart()), static_cast<WORD>(m.SelEnd()));
    case EM_SETSEL: {
        int a = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        int b = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)));
        // A negative end means the end of the text, so 0 and -1 select everything.
        if (a < 0) a = m.Length();
        if (b < 0) b = m.Length();
        m.SetSel(a, b);
        SelectionMoved(e);
        return TRUE;
    }
    case EM_REPLACESEL: {
        const char* t = NearPtr<const char>(lParam);
        bool truncated = false;
        bool changed = m.ReplaceSel(t ? t : "", &truncated);
        if (changed || truncated) Changed(e, truncated, changed);
        return 0;
    }
    case EM_GETRECT:
        if (RECT* r = NearPtr<RECT>(lParam)) *r = e.fmt;
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (RECT* r = NearPtr<RECT>(lParam)) {
            e.fmt = *r;
            e.fmtSet = true;
            Relayout(e);
            UpdateScrollBar(e);
            if (msg == EM_SETRECT) Redraw(e);
        }
        return 0;
    case EM_SCROLL:
        VScroll(e, wParam, 0);
        return 0;
    case EM_LINESCROLL: {
        int lines = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        int chars = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)));
        // The thumb code takes an absolute line, so the relative count is added to the current top
        // line, and VScroll clamps the result.
        if (lines && e.Multi()) VScroll(e, SB_THUMBPOSITION, e.firstLine + lines);
        if (chars) {
            e.xOffset = std::max(0, e.xOffset + chars * SysCharWidth());
            Redraw(e);
            PlaceCaret(e);
        }
        return TRUE;
    }
    case EM_GETMODIFY:
        return m.Modified() ? TRUE : FALSE;
    case EM_SETMODIFY:
        m.SetModified(wParam != 0);
        return 0;
    case EM_GETLINECOUNT:
        return m.LineCount();
    case EM_LINEINDEX: {
        int line = static_cast<std::int16_t>(wParam);
        // A negative line, sent as 0xFFFF in the word, asks for the line with the caret.
        if (line < 0) line = m.LineFromChar(m.Caret());
        return m.LineIndex(line);
    }
    case EM_LINELENGTH: {
        int pos = static_cast<std::int16_t>(wParam);
        if (pos < 0) return m.LineLength(m.LineFromChar(m.Caret()));
        return m.LineLength(m.LineFromChar(pos));
    }
    case EM_LINEFROMCHAR: {
        int pos = static_cast<std::int16_t>(wParam);
        return m.LineFromChar(pos < 0 ? m.SelStart() : pos);
    }
    case EM_GETLINE: {
        char* buf = NearPtr<char>(lParam);
        if (!buf) return 0;
        WORD max;
        // On entry the first word of the buffer holds its capacity, so it must be read before the
        // text overwrites it. The copy avoids relying on alignment. No terminator is written; the
        // answer is the number of characters copied.
        std::memcpy(&max, buf, sizeof max);
        std::string t = m.LineText(wParam);
        int n = std::min<int>(static_cast<int>(t.size()), max);
        std::memcpy(buf, t.data(), static_cast<size_t>(n));
        return n;
    }
    case EM_LIMITTEXT:
        m.SetLimit(wParam ? wParam : EDIT_DEFAULT_LIMIT);
        return 0;
    case EM_FMTLINES:
        m.SetSoftBreaks(wParam != 0);
        Relayout(e);
        return wParam != 0;
    case EM_SETPASSWORDCHAR:
        if (e.Multi()) return 0;
        m.SetMask(static_cast<char>(wParam & 0xFF));
        Relayout(e);
        ScrollToCaret(e);
        Redraw(e);
        PlaceCaret(e);
        return 0;
    case EM_GETTHUMB:
        return e.firstLine;
    case EM_SETWORDBREAK:
    case EM_SETTABSTOPS:
    case EM_GETHANDLE:
    case EM_SETHANDLE:
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterEditClass() {
    WNDCLASS wc{};
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and selecting a word by
    // double-click would not work.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = EditWndProc;
    wc.hCursor = LoadCursor(0, IDC_IBEAM);
    wc.lpszClassName = "edit";
    RegisterClass(&wc);
}

}  // namespace qel::controls
