// The main window: its procedure, the clock line, the title stack, the row
// spacing and the wait cursor.
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "platform/dos/dos.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "store/folderlock.h"
#include "store/store.h"

// Handles the main window's messages and paints its clock line and title boxes. A clock tick
// refreshes ctNow and invalidates the smallest rectangle that covers the difference from
// ctPainted; the WM_PAINT that follows runs PaintFrame, which redraws the line and records the new
// rectangles and ctPainted. Changes of size and of the clock setting go through RecalcSpacing,
// which works out the row gap and posts the list a request for a new layout. fReady becomes TRUE
// when the frame and the list have both painted, whichever comes last.
BOOL fReady;
BOOL fFramePainted;
BOOL fListPainted;
HCURSOR hcurWait;

namespace {

HCURSOR hcurSaved;

int TextWidth(HDC hdc, LPCSTR s, int n) { return LOWORD(GetTextExtent(hdc, s, n)); }

std::int16_t S16(int v) { return static_cast<std::int16_t>(v); }

// Leaves y at the first row below the line: 1 + (cy + 1) + 1 = cy + 3. RowGapFor adds the same
// amount for the clock, so the two must change together.
void PaintClockLine(HDC hdc, int cxClient, int& y) {
    y = 1;
    SetTextColor(hdc, RGB(0, 0, 255));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    const int cy = tmNormal.tmHeight;

    char szDate[CLOCKTEXT_MAX], szTime[CLOCKTEXT_MAX];
    // An out-of-range day or month falls back to the first name instead of indexing outside the
    // arrays.
    const WORD wDow = ctNow.wDayOfWeek < 7 ? ctNow.wDayOfWeek : 0;
    const WORD wMon = ctNow.wMonth >= 1 && ctNow.wMonth <= 12 ? ctNow.wMonth - 1 : 0;
    const int nDate = FormatClockDate(ctNow, intl, aszWeekday[wDow], aszMonth[wMon], szDate);
    TextOut(hdc, 8, y, szDate, nDate);

    const int nTime = FormatClockTime(ctNow, intl, szTime);
    const int cxTime = TextWidth(hdc, szTime, nTime);
    int x = cxClient - cxTime - 8;
    // In a narrow window the time keeps clear of the date and may run past the right edge instead.
    if (x < wDateWidth + 20) x = wDateWidth + 20;
    TextOut(hdc, x, y, szTime, nTime);

    // Characters before the seconds: two for the hour, which %2d pads, two for the minute, and two
    // separators. With ":" that is 6, so in "10:05:30 PM" the seconds are characters 6 and 7,
    // counted from 0.
    const int nSec = 2 * lstrlen(intl.sTime) + 4;
    const int xSec = x + TextWidth(hdc, szTime, nSec < nTime ? nSec : nTime);
    const int xSecEnd = x + TextWidth(hdc, szTime, nSec + 2 < nTime ? nSec + 2 : nTime);
    SetRect(&rcSeconds, xSec, y, xSecEnd, y + cy);
    // The time is right-aligned, so a wider one starts further left; the extra 20 pixels make room
    // for that.
    SetRect(&rcTime, x - 20, y, x + cxTime, y + cy);
    SetRect(&rcLine, 0, y, cxClient, y + cy);

    y += cy + 1;
    MoveTo(hdc, 0, y);
    LineTo(hdc, cxClient, y);
    y += 1;
    ctPainted = ctNow;
}

}  // namespace

void GetClockTime(ClockTime* pct) {
    DOSDATE d{};
    DOSTIME t{};
    DosGetDate(&d);
    DosGetTime(&t);
    pct->wMonth = d.month;
    pct->wDay = d.day;
    pct->wDayOfWeek = d.dayOfWeek;
    pct->wHour = t.hour;
    pct->wMinute = t.minute;
    pct->wSecond = t.second;
}

void ResetClock() {
    ctPainted = ClockTime{};
    ctPainted.wDay = 0xFFFF;  // no day: the first tick repaints the whole line
    rcSeconds = rcTime = rcLine = RECT{0, 0, 0, 0};
    GetClockTime(&ctNow);
}

void SetClockLine(BOOL fOn) {
    // The flag test yields 0 or 1, so fOn must be exactly TRUE or FALSE to match.
    if (fOn == ((CfgGlobals.dwFlags & GS_DATETIME) != 0)) return;
    if (fOn) {
        CfgGlobals.dwFlags |= GS_DATETIME;
        GetClockTime(&ctNow);  // the time shows at once, not after the next second
    } else {
        CfgGlobals.dwFlags &= ~GS_DATETIME;
    }
    if (!hwndMain) return;
    InvalidateRect(hwndMain, nullptr, TRUE);
    RecalcSpacing();
    if (fOn) SetTimer(hwndMain, TIMER_CLOCK, 1000, nullptr);
    else KillTimer(hwndMain, TIMER_CLOCK);
}

void PaintFrame(HWND hwnd, HDC hdc) {
    if (fStarting) return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Under version 1 WM_ERASEBKGND is answered without an erase, so the paint fills the window
    // itself.
    if (wWinVersion < 2) {
        HBRUSH hbr = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        FillRect(hdc, &rc, hbr);
        DeleteObject(hbr);
    }
    // The clock and the titles share hfontNormal; the context gets its own
    // font back at the end.
    HGDIOBJ hfOld = SelectObject(hdc, hfontNormal);
    int y = 0;
    if (CfgGlobals.dwFlags & GS_DATETIME) PaintClockLine(hdc, rc.right, y);

    y += 4;
    int x = 16;
    SetBkColor(hdc, RGB(255, 255, 255));
    SetTextColor(hdc, RGB(255, 0, 0));
    const int cy = tmNormal.tmHeight;
    for (HANDLE h = hTitleRoot; h;) {
        auto* node = reinterpret_cast<TitleNode*>(LocalLock(h));
        if (!node) break;
        const int n = lstrlen(node->szTitle);
        const int w = TextWidth(hdc, node->szTitle, n);
        node->rcTitle = RECT{S16(x - 3), S16(y - 2), S16(x + w + 3), S16(y + cy + 2)};
        FillRect(hdc, &node->rcTitle, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FrameRect(hdc, &node->rcTitle, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        TextOut(hdc, x, y, node->szTitle, n);
        // A box is cy + 4 high but the next starts only cy - 4 lower, so each deeper title
        // overlaps the one above by 8 pixels. RowGapFor counts the same cy - 4 for each level.
        y += cy - 4;
        x += 16;
        const HANDLE hNext = node->hDeeper;
        LocalUnlock(h);
        h = hNext;
    }
    SelectObject(hdc, hfOld);
    fFramePainted = TRUE;
    fReady = fListPainted;
}

void ListPainted() {
    fListPainted = TRUE;
    fReady = fFramePainted;
}

void FolderChanged() {
    fListPainted = FALSE;
    fFramePainted = FALSE;
}

void SetWindowState(WORD wState) { wWindowState = wState; }

void LeaveZoom() {
    if (!hwndMain || wWindowState != 2) return;
    SendMessage(hwndMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    wWindowState = 0;
}

void FrameTimer(WORD wId) {
    switch (wId) {
    case TIMER_CLOCK:
        GetClockTime(&ctNow);
        // ctPainted keeps the last time drawn while the saver shows, so a later tick still
        // compares with what was really painted.
        if (fSaverOn || !hwndMain) return;
        // From 10:05:58 to 10:05:59 only the seconds are redrawn, without an erase because the new
        // digits paint their own background. 10:06:00 redraws the time, a new day the whole line.
        if (ctNow.wMinute == ctPainted.wMinute && ctNow.wHour == ctPainted.wHour &&
            ctNow.wDay == ctPainted.wDay && ctNow.wMonth == ctPainted.wMonth)
            InvalidateRect(hwndMain, &rcSeconds, FALSE);
        else if (ctNow.wDay == ctPainted.wDay && ctNow.wMonth == ctPainted.wMonth)
            InvalidateRect(hwndMain, &rcTime, TRUE);
        else
            InvalidateRect(hwndMain, &rcLine, TRUE);
        break;
    case TIMER_CENSUS:
        if (Hooks().CensusTimer) Hooks().CensusTimer();
        break;
    case TIMER_IDLE:
    case TIMER_SAVER:
        SaverTimer(wId);
        break;
    default:
        break;
    }
}

WORD RecalcSpacing() {
    if (!hwndMain || !hwndList) return 0;
    RECT rc;
    GetClientRect(hwndMain, &rc);
    WORD wItems = FolderItemCount(hCurDir);
    if (wItems > MAX_ITEMS) wItems = MAX_ITEMS;
    // With 280 pixels, 10 items of 16, a 16 pixel font, one title and no clock, 160 + 12 + 12 =
    // 184 are needed; the remaining 96 over 13 give a gap of 7.
    wRowGap = RowGapFor(rc.bottom - rc.top, wItems, wRowHeight, tmNormal.tmHeight, wTitleLevels,
                        (CfgGlobals.dwFlags & GS_DATETIME) != 0);
    PostMessage(hwndList, WM_LAYOUTLIST, 0, 0);
    return 1;
}

// hcurSaved holds one cursor, so a wait has to end before another begins.
WORD BeginWait() {
    if (hwndMain) hcurSaved = SetCursor(hcurWait);
    return 1;
}

WORD EndWait() {
    if (hwndMain) SetCursor(hcurSaved);
    return 1;
}

LONG MYWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (fSaverOn) break;
        if (CfgGlobals.dwFlags & GS_DATETIME) InvalidateRect(hwnd, &rcLine, TRUE);
        // The old state tells that the window was an icon, so this test comes before
        // SetWindowState.
        if (wParam == SIZENORMAL && wWindowState == 1 && Hooks().OpenedFromIcon &&
            Hooks().OpenedFromIcon(hwnd)) {
            // The census zooms the window instead; the layout follows that size.
            wWindowState = static_cast<WORD>(wParam);
            break;
        }
        // The values 0 to 2 are also those of wWindowState; higher ones report the zooming of
        // other windows.
        if (wParam <= SIZEFULLSCREEN) SetWindowState(wParam);
        RecalcSpacing();
        break;
    case WM_ACTIVATE:
        if (wParam && hwndList) SetFocus(hwndList);
        return 0;
    case WM_SETFOCUS:
        if (hwndList) SetFocus(hwndList);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint validates the window even when nothing is drawn; without it WM_PAINT would
        // keep coming back.
        HDC hdc = BeginPaint(hwnd, &ps);
        if (!fSaverOn) PaintFrame(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        if (wWinVersion < 2) return 0;
        break;
    case WM_COMMAND:
        if ((lParam == 0 || (HIWORD(static_cast<DWORD>(lParam)) == 1 && !IsIconic(hwnd))) &&
            Hooks().Command)
            Hooks().Command(hwnd, wParam);
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == IDM_ABOUT) {
            if (Hooks().AboutBox) Hooks().AboutBox(hwnd);
            return 0;
        }
        break;
    case WM_TIMER:
        FrameTimer(wParam);
        return 0;
    case WM_INITMENU:
        if (Hooks().InitMenu) Hooks().InitMenu(wParam);
        return 0;
    case WM_LBUTTONDOWN:
        return TitleClick(hwnd, wParam, lParam);
    case WM_GOTOTITLE:
        return TitleClick(hwnd, 0, lParam);
    case WM_MOUSEMOVE:
        if (Hooks().MouseMove) Hooks().MouseMove(hwnd);
        break;
    case WM_CLOSE:
        // Without a hook, DefWindowProc destroys the window, and WM_DESTROY then ends the message
        // loop.
        if (Hooks().Close) return Hooks().Close(hwnd);
        break;
    case WM_QUERYENDSESSION:
        if (Hooks().QueryEndSession) return Hooks().QueryEndSession(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
