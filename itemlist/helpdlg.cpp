// The help table, dialog 3: what the user can do with the mouse and with the
// keyboard, three rows at a time, scrolled with the dialog's scroll bar.
#include "itemlist/helpdlg.h"

#include "frame/frame.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/paint.h"
#include "platform/user/scroll.h"
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"

// Paints a three-column table from consecutive string resources and scrolls it by changing which
// string comes first. wFirstRow holds a string number, not a row index, and moves in steps of 3,
// one string per column. A scroll message only updates it and invalidates the dialog; WM_PAINT
// then sets the thumb and draws everything from it. This state is shared by all instances, so the
// dialog is meant to be open once at a time.
WORD wFirstRow = HELP_FIRSTROW;

namespace {

// Set when the dialog opens and when a paint reaches above the body; cleared once PaintHelp has
// drawn them.
BOOL fHeadings;  // the headings still have to be drawn

// Everything is derived from the font sizes. With cw = 8 a gap is 16 and a column 152 pixels, so
// the columns start at 16, 184 and 352 and the last ends at 504. PaintHelp fills the four fields
// by position, so their order matters.
struct HelpMeasures {
    int cw, sh, dh, dl;
    int Gap() const { return 2 * cw; }
    int Width() const { return 19 * cw; }
    int Left(int k) const { return Gap() + k * (Gap() + Width()); }
    int Body() const { return sh + dh + 4; }
    int RowHeight() const { return 4 * (dh + dl); }
};

// Centres the string over column k and underlines the full column: a text of 52 pixels in 152
// starts 50 in. The help font must already be selected, as the width is measured with it.
void DrawHeading(HDC hdc, const HelpMeasures& m, int k, WORD wString) {
    char sz[HELP_STRING_BYTES];
    const int n = LoadString(hInst, wString, sz, sizeof sz);
    const int cx = LOWORD(GetTextExtent(hdc, sz, n));
    SetTextColor(hdc, RGB(0, 0, 0));
    TextOut(hdc, m.Left(k) + (m.Width() - cx) / 2, m.sh, sz, n);
    MoveTo(hdc, m.Left(k), m.sh + m.dh);
    LineTo(hdc, m.Left(k) + m.Width(), m.sh + m.dh);
}

// Column k's cells from wFirst to wLast in steps of 3; the note ("+") of
// column 0 spans the three columns and takes no row of its own.
void DrawColumn(HDC hdc, const HelpMeasures& m, int k, WORD wFirst, WORD wLast) {
    int top = m.Body();
    for (WORD w = wFirst; w <= wLast; w = static_cast<WORD>(w + 3)) {
        char sz[HELP_STRING_BYTES];
        // Past string 323 only column 0 still has one, the note at 324. At the bottom position
        // columns 1 and 2 would ask for 325 and 326; they get n = 0 and stay blank.
        const int n = w <= HELP_LASTSTRING - 1 || k == 0 ? LoadString(hInst, w, sz, sizeof sz) : 0;
        if (n > 0 && sz[0] == '+') {
            // The note may use the rest of the body. The body is 15 lines high and a row 4, so a
            // note in third place starts after 8 lines and has 7 left.
            RECT rc{static_cast<std::int16_t>(m.Left(0)), static_cast<std::int16_t>(top),
                    static_cast<std::int16_t>(m.Left(2) + m.Width()),
                    static_cast<std::int16_t>(m.Body() + 15 * (m.dh + m.dl))};
            DrawText(hdc, sz + 1, n - 1, &rc, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
            continue;
        }
        if (n > 0) {
            RECT rc{static_cast<std::int16_t>(m.Left(k)), static_cast<std::int16_t>(top),
                    static_cast<std::int16_t>(m.Left(k) + m.Width()),
                    static_cast<std::int16_t>(top + m.RowHeight())};
            DrawText(hdc, sz, n, &rc, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        }
        top += m.RowHeight();
    }
}

void PaintHelp(HDC hdc, const RECT& rcPaint) {
    const HelpMeasures m{tmSystem.tmAveCharWidth, tmSystem.tmHeight, tmHelp.tmHeight,
                         tmHelp.tmExternalLeading};
    // An uncovered heading is drawn again.
    if (rcPaint.top < m.Body()) fHeadings = TRUE;

    const RECT rcBody{0, static_cast<std::int16_t>(m.Body()),
                      static_cast<std::int16_t>(3 * m.Gap() + 3 * m.Width()),
                      static_cast<std::int16_t>(m.Body() + 15 * (m.dh + m.dl))};
    // Scrolling invalidates without erasing, so this fill is what removes the old rows.
    HBRUSH hbr = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(hdc, &rcBody, hbr);
    DeleteObject(hbr);
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    HGDIOBJ hfontOld = SelectObject(hdc, hfontHelp);

    // Three rows: from 306, column 0 shows 306, 309 and 312. From the last position, 318, the sum
    // is exactly 324.
    WORD wLast = static_cast<WORD>(wFirstRow + 6);
    if (wLast > HELP_LASTSTRING) wLast = HELP_LASTSTRING;
    if (fHeadings) DrawHeading(hdc, m, 0, IDS_HELPTO);
    SetTextColor(hdc, RGB(0, 0, 255));
    DrawColumn(hdc, m, 0, wFirstRow, wLast);
    // DrawHeading leaves the colour black, but it may be skipped, so the blue of column 0 is reset
    // here in any case.
    SetTextColor(hdc, RGB(0, 0, 0));
    if (fHeadings) DrawHeading(hdc, m, 1, IDS_HELPTO + 1);
    DrawColumn(hdc, m, 1, static_cast<WORD>(wFirstRow + 1), static_cast<WORD>(wLast + 1));
    if (fHeadings) DrawHeading(hdc, m, 2, IDS_HELPTO + 2);
    DrawColumn(hdc, m, 2, static_cast<WORD>(wFirstRow + 2), static_cast<WORD>(wLast + 2));
    fHeadings = FALSE;
    SelectObject(hdc, hfontOld);
}

}  // namespace

BOOL DLGHELP(HWND hDlg, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        wFirstRow = HELP_FIRSTROW;
        HWND hScroll = GetDlgItem(hDlg, IDC_HELPSCROLL);
        // One position per row: (318 - 306) / 3 gives positions 0 to 4.
        SetScrollRange(hScroll, SB_CTL, 0, (HELP_LASTROW - HELP_FIRSTROW) / 3, TRUE);
        fHeadings = TRUE;
        // The arrow, page, Home and End keys scroll through the bar.
        SetFocus(hScroll);
        // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
        // default control.
        return FALSE;
    }
    case WM_VSCROLL: {
        // HelpScrollRow keeps the result within 306 to 318: thumb position 2 gives 312. Codes it
        // does not know return the same row, and nothing is repainted.
        const WORD w = HelpScrollRow(wFirstRow, wParam, static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))));
        if (w != wFirstRow) {
            wFirstRow = w;
            InvalidateRect(hDlg, nullptr, FALSE);
        }
        return TRUE;
    }
    case WM_PAINT: {
        // The thumb follows wFirstRow here, whichever way the row changed: 312 puts it at 2.
        SetScrollPos(GetDlgItem(hDlg, IDC_HELPSCROLL), SB_CTL, (wFirstRow - HELP_FIRSTROW) / 3, TRUE);
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hDlg, &ps);
        PaintHelp(hdc, ps.rcPaint);
        EndPaint(hDlg, &ps);
        return TRUE;
    }
    // Any command closes the table, Enter and Escape included, because wParam is not looked at.
    case WM_COMMAND:
        EndDialog(hDlg, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

void ShowHelp(HWND hwndOwner) {
    // Each program's start-up may register the dialogs; else they come now.
    DialogBox(hInst, MAKEINTRESOURCE(DLG_HELP), hwndOwner, DLGHELP);
}
