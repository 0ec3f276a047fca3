// The item list window: painting, layout, scrolling, keys, choosing an item,
// opening folders, the title click and the zoom effect.
#include "frame/frame.h"
#include "itemlist/helpdlg.h"
#include "itemlist/itemlist.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/scroll.h"
#include "platform/user/window.h"
#include "store/store.h"

#include <cstring>
#include <string>

ItemRow aItemRows[MAX_ITEMS];
WORD wTopRow;
BOOL fHilite;
WORD wHiliteItem;
BOOL fShiftKey;
BOOL fCtrlKey;

namespace {

HDC dcIcon;
HBITMAP hbmIcon;
HGDIOBJ hbmIconOld;
int nPaintDepth;
RunItemFn pfnRunItem = nullptr;

int Pitch() { return wRowHeight + wRowGap; }

WORD CurrentItemCount() {
    WORD n = 0;
    if (hCurDir) {
        if (auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hCurDir))) {
            n = fprDir->wItemCount;
            GlobalUnlock(hCurDir);
        }
    }
    // The list has rows for MAX_ITEMS; a larger folder shows its first ones.
    return n < MAX_ITEMS ? n : MAX_ITEMS;
}

int Width(HDC hdc, LPCSTR s) { return LOWORD(GetTextExtent(hdc, s, lstrlen(s))); }

void MainCaption(LPSTR sz, int cb) {
    if (!hwndMain || !GetWindowText(hwndMain, sz, cb)) lstrcpyn(sz, szProduct, cb);
}

void InternalError(LPCSTR szText) {
    char szCaption[80];
    MainCaption(szCaption, sizeof szCaption);
    MessageBox(hwndMain, szText, szCaption, MB_OK);
}

// Waits for the end of the gesture that chose something, consuming what it
// waits for. FALSE when the program is ending.
BOOL WaitForRelease(HWND hwnd, BOOL fByMouse) {
    MSG msg;
    if (fByMouse) {
        SetCapture(hwnd);
        BOOL fOk = TRUE;
        for (;;) {
            if (!GetMessage(&msg, hwnd, WM_LBUTTONUP, WM_LBUTTONUP)) {
                PostQuitMessage(msg.wParam);
                fOk = FALSE;
                break;
            }
            if (msg.message == WM_LBUTTONUP) break;
        }
        ReleaseCapture();
        return fOk;
    }
    for (;;) {
        if (!GetMessage(&msg, hwnd, WM_KEYDOWN, WM_KEYUP)) {
            PostQuitMessage(msg.wParam);
            return FALSE;
        }
        if (msg.message != WM_KEYDOWN) return TRUE;
    }
}

void RepaintRow(WORD i) {
    if (!hwndList || i >= MAX_ITEMS) return;
    InvalidateRect(hwndList, &aItemRows[i].rcHit, TRUE);
    UpdateWindow(hwndList);
}

void DrawIcon(HDC hdc, const BYTE* block, int x, int y) {
    if (!dcIcon) {
        dcIcon = CreateCompatibleDC(hdc);
        hbmIcon = CreateBitmap(32, 16, 1, 1, nullptr);
        hbmIconOld = SelectObject(dcIcon, hbmIcon);
    }
    SetBitmapBits(hbmIcon, 64, block + 4);
    COLORREF rgb = 0;
    std::memcpy(&rgb, block, 4);
    const COLORREF rgbWindow = GetSysColor(COLOR_WINDOW);
    rgb = GetNearestColor(hdc, rgb & 0x00FFFFFF);
    if (rgb == rgbWindow || rgb == GetNearestColor(hdc, rgbWindow))
        rgb = GetNearestColor(hdc, ~rgb & 0x00FFFFFF);
    SetTextColor(hdc, rgb);
    SetBkColor(hdc, rgbWindow);
    BitBlt(hdc, x, y, 32, 16, dcIcon, 0, 0, SRCCOPY);
    SetTextColor(hdc, RGB(0, 0, 0));
}

}  // namespace

void SetRunItem(RunItemFn fn) { pfnRunItem = fn; }

void FreeIconCache() {
    if (dcIcon) {
        SelectObject(dcIcon, hbmIconOld);
        DeleteDC(dcIcon);
        DeleteObject(hbmIcon);
        dcIcon = 0;
        hbmIcon = 0;
    }
}

// ---- Painting --------------------------------------------------------------------

void PaintItems(HWND hwnd, HDC hdc) {
    if (fStarting || !hCurDir) return;
    RECT rcClient;
    GetClientRect(hwnd, &rcClient);
    const COLORREF rgbTextOld = GetTextColor(hdc);
    const COLORREF rgbBkOld = GetBkColor(hdc);
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));

    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hCurDir));
    MenuData* fprM = fprDir ? LockDirMenu(fprDir) : nullptr;
    LPSTR lpSS = fprM ? LockDirStrings(fprDir) : nullptr;
    if (!lpSS) {
        if (fprM) UnlockDirMenu(fprDir);
        if (fprDir) GlobalUnlock(hCurDir);
        SetTextColor(hdc, rgbTextOld);
        SetBkColor(hdc, rgbBkOld);
        return;
    }
    const BOOL fIcons = (CfgGlobals.dwFlags & GS_SHOWICONS) != 0;
    const RowMetrics m{tmBoldItalic.tmHeight, tmBoldItalic.tmAscent, tmBoldItalic.tmAveCharWidth,
                       tmBold.tmAscent, tmSmall.tmAscent};
    WORD n = fprDir->wItemCount;
    if (n > fprM->wItemCount) n = fprM->wItemCount;
    if (n > MAX_ITEMS) n = MAX_ITEMS;
    BOOL fComplete = TRUE;
    for (WORD i = 0; i < n; ++i) {
        const MenuItem& item = fprM->items[i];
        const BOOL fProgram = (item.dwFlags & ITEM_PROGRAM) != 0;
        LPCSTR szName = SSString(lpSS, fprDir->wSSSize, item.wName);
        LPCSTR szDesc = SSString(lpSS, fprDir->wSSSize, item.wDescription);
        const HFONT hfName = fProgram ? hfontBoldItalic : hfontBold;
        SelectObject(hdc, hfName);
        const int cxName = Width(hdc, szName);
        SelectObject(hdc, hfontSmall);
        const int cxDesc = Width(hdc, szDesc);
        const RowLayout r = LayoutRow(m, wRowGap, wRowHeight, wTopRow, i, fProgram, fIcons, cxName,
                                      cxDesc, rcClient.right);
        SelectObject(hdc, hfontBold);
        if (fIcons) {
            const BYTE* block = fProgram ? abProgramIconBlock : abFolderIconBlock;
            ICONBLOCK* own = nullptr;
            if (fprDir->entries[i].hIcon || fprDir->entries[i].dwIconPos) {
                own = LockDirIcon(fprDir, i);
                if (!own) {
                    fComplete = FALSE;
                    break;
                }
                block = reinterpret_cast<const BYTE*>(own);
            }
            DrawIcon(hdc, block, r.xIcon, r.yIcon);
            if (own) UnlockDirIcon(fprDir, i);
        }
        if (item.chKey) {
            const char szKey[2] = {item.chKey, '.'};
            TextOut(hdc, r.xKey, r.yKey, szKey, 2);
        }
        SelectObject(hdc, hfName);
        TextOut(hdc, r.xName, r.yName, szName, lstrlen(szName));
        SelectObject(hdc, hfontSmall);
        TextOut(hdc, r.xDesc, r.yDesc, szDesc, lstrlen(szDesc));
        aItemRows[i] = r.row;
        if (fHilite && i == wHiliteItem) {
            InvertRect(hdc, &aItemRows[i].rcText);
            InvertRect(hdc, &aItemRows[i].rcIcon);
        }
    }
    if (fComplete) {
        fListPainted = TRUE;
        fReady = fFramePainted;
    }
    UnlockDirStrings(fprDir);
    UnlockDirMenu(fprDir);
    GlobalUnlock(hCurDir);
}

void InvertItem(WORD wIndex, HDC hdc) {
    if (!hwndList || wIndex >= MAX_ITEMS) return;
    UpdateWindow(hwndList);
    HDC h = hdc ? hdc : GetDC(hwndList);
    InvertRect(h, &aItemRows[wIndex].rcIcon);
    InvertRect(h, &aItemRows[wIndex].rcText);
    if (!hdc) ReleaseDC(hwndList, h);
}

// ---- Layout and scrolling ------------------------------------------------------------

void LayoutList(HWND hwnd) {
    if (!hwndMain) return;
    if (IsIconic(hwndMain)) {
        MoveWindow(hwnd, 0, 0, 0, 0, TRUE);
        return;
    }
    RECT rc;
    GetClientRect(hwndMain, &rc);
    const int top = ListTopFor(rc.top, tmNormal.tmHeight, wTitleLevels, wRowGap,
                               (CfgGlobals.dwFlags & GS_DATETIME) != 0);
    const int n = (rc.bottom - top) / Pitch();
    const WORD wCount = CurrentItemCount();
    if (static_cast<WORD>(n) < wCount) {
        const int max = wCount - n;
        SetScrollRange(hwnd, SB_VERT, 0, max, FALSE);
        if (wTopRow > max) ScrollItems(SB_BOTTOM, 0);
    } else {
        wTopRow = 0;
        SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
    }
    const int cy = rc.bottom - top;
    MoveWindow(hwnd, rc.left, top, rc.right - rc.left, cy > 0 ? cy : 0, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

WORD ScrollItems(WORD wCode, int nPos) {
    if (!hwndList) return 0;
    int nMin = 0, nMax = 0;
    GetScrollRange(hwndList, SB_VERT, &nMin, &nMax);
    if (nMax < 1) return 0;
    int top = wTopRow;
    switch (wCode) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= 5; break;
    case SB_PAGEDOWN: top += 5; break;
    case SB_THUMBPOSITION: top = nPos; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = nMax; break;
    default: break;
    }
    if (top > nMax) top = nMax;
    if (top < 0) top = 0;
    if (top == wTopRow) return 1;
    ScrollWindow(hwndList, 0, (wTopRow - top) * Pitch(), nullptr, nullptr);
    wTopRow = static_cast<WORD>(top);
    SetScrollPos(hwndList, SB_VERT, top, TRUE);
    return 1;
}

// ---- Keys ----------------------------------------------------------------------------

BOOL ItemKeyDown(WORD wKey) {
    fCtrlKey = GetKeyState(VK_CONTROL) < 0;
    fShiftKey = GetKeyState(VK_SHIFT) < 0;
    switch (wKey) {
    case VK_BACK:
    case VK_ESCAPE: {
        if (wTitleLevels <= 1) return TRUE;
        HANDLE hTarget = hTitleRoot;
        if (!fShiftKey) {
            if (auto* cur = reinterpret_cast<TitleNode*>(LocalLock(hTitleCur))) {
                hTarget = cur->hParent;
                LocalUnlock(hTitleCur);
            }
        }
        fShiftKey = FALSE;
        RECT rc{};
        if (auto* node = reinterpret_cast<TitleNode*>(LocalLock(hTarget))) {
            rc = node->rcTitle;
            LocalUnlock(hTarget);
        }
        PostMessage(hwndMain, WM_LBUTTONDOWN, 0, MAKELPARAMPOINT(rc.left, rc.top));
        PostMessage(hwndMain, WM_LBUTTONUP, 0, 0);
        return TRUE;
    }
    case VK_PRIOR: ScrollItems(SB_PAGEUP, 0); return TRUE;
    case VK_NEXT: ScrollItems(SB_PAGEDOWN, 0); return TRUE;
    case VK_END: ScrollItems(SB_BOTTOM, 0); return TRUE;
    case VK_HOME: ScrollItems(SB_TOP, 0); return TRUE;
    case VK_UP: ScrollItems(SB_LINEUP, 0); return TRUE;
    case VK_DOWN: ScrollItems(SB_LINEDOWN, 0); return TRUE;
    default: break;
    }
    char chUpper, chLower;
    if (wKey >= 'A' && wKey <= 'Z') {
        chUpper = static_cast<char>(wKey);
        chLower = static_cast<char>(wKey + ('a' - 'A'));
    } else if (wKey >= VK_NUMPAD0 && wKey <= VK_NUMPAD9) {
        chUpper = chLower = static_cast<char>('0' + (wKey - VK_NUMPAD0));
    } else if (wKey >= '0' && wKey <= '9') {
        chUpper = chLower = static_cast<char>(wKey);
    } else {
        return FALSE;
    }
    int found = -1;
    if (auto* fprDir = hCurDir ? reinterpret_cast<DirRec*>(GlobalLock(hCurDir)) : nullptr) {
        if (MenuData* fprM = LockDirMenu(fprDir)) {
            WORD n = fprM->wItemCount;
            if (n > fprDir->wItemCount) n = fprDir->wItemCount;
            if (n > MAX_ITEMS) n = MAX_ITEMS;
            for (WORD i = 0; i < n && found < 0; ++i)
                if (fprM->items[i].chKey == chUpper || fprM->items[i].chKey == chLower) found = i;
            UnlockDirMenu(fprDir);
        }
        GlobalUnlock(hCurDir);
    }
    if (found < 0) return FALSE;
    SelectItem(static_cast<WORD>(found), BY_KEYBOARD);
    return TRUE;
}

// ---- Choosing ------------------------------------------------------------------------

namespace {

// Opens the folder of item i of the current folder; FALSE when it stays.
BOOL OpenFolder(WORD i, DWORD dwSubDirPos) {
    const HANDLE hOld = hCurDir;
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hOld));
    if (!fprDir) {
        InternalError("SelectItem -- can't lock fprDir");
        return FALSE;
    }
    HANDLE hSub = i < fprDir->wItemCount ? fprDir->entries[i].hSubDir : 0;
    const BOOL fLoad = !hSub && i < fprDir->wItemCount;
    GlobalUnlock(hOld);
    if (fLoad) {
        // Unlocked meanwhile: a failing load shows its message box, and
        // nothing may stay locked while one runs.
        hSub = LoadMenu(hOld, dwSubDirPos);
        if (!hSub) return FALSE;
        fprDir = reinterpret_cast<DirRec*>(GlobalLock(hOld));
        if (!fprDir) {
            InternalError("SelectItem -- can't lock fprDir");
            return FALSE;
        }
        fprDir->entries[i].hSubDir = hSub;
        GlobalUnlock(hOld);
    }
    if (!hSub) return FALSE;
    hCurDir = hSub;
    auto* fprDir2 = reinterpret_cast<DirRec*>(GlobalLock(hSub));
    if (!fprDir2) {
        InternalError("SelectItem -- fprDir2 lock failed");
        hCurDir = hOld;
        return FALSE;
    }
    MenuData* fprM2 = LockDirMenu(fprDir2);
    LPSTR lpSS2 = fprM2 ? LockDirStrings(fprDir2) : nullptr;
    if (!lpSS2) {
        if (fprM2) UnlockDirMenu(fprDir2);
        GlobalUnlock(hSub);
        hCurDir = hOld;
        return FALSE;
    }
    RECT rcOldTitle{};
    if (auto* cur = reinterpret_cast<TitleNode*>(LocalLock(hTitleCur))) {
        rcOldTitle = cur->rcTitle;
        LocalUnlock(hTitleCur);
    }
    const BOOL fPushed = PushTitle(hSub, SSString(lpSS2, fprDir2->wSSSize, fprM2->wTitle));
    UnlockDirStrings(fprDir2);
    UnlockDirMenu(fprDir2);
    GlobalUnlock(hSub);
    if (!fPushed) {
        hCurDir = hOld;
        return FALSE;
    }
    RECT rcArea;
    GetClientRect(hwndMain, &rcArea);
    rcArea.top = static_cast<std::int16_t>(rcOldTitle.bottom - 8);
    if (CfgGlobals.dwFlags & GS_SHOWICONS) ZoomRect(hwndList, &aItemRows[i].rcIcon, nullptr);
    RecalcSpacing();
    InvalidateRect(hwndMain, &rcArea, TRUE);
    PostMessage(hwndList, WM_VSCROLL, SB_TOP, 0);
    fListPainted = FALSE;
    fFramePainted = FALSE;
    return TRUE;
}

}  // namespace

void SelectItem(WORD wIndex, BOOL fByMouse) {
    if (!hwndList || wIndex >= MAX_ITEMS) return;
    fHilite = TRUE;
    wHiliteItem = wIndex;
    InvertItem(wIndex, 0);
    const BOOL fShift = GetKeyState(VK_SHIFT) < 0;
    const BOOL fCtrl = GetKeyState(VK_CONTROL) < 0;
    if (!WaitForRelease(hwndList, fByMouse)) {
        fHilite = FALSE;
        return;
    }
    // What the choice needs is copied out, so that nothing stays locked
    // while a dialog runs.
    auto* fprDir = hCurDir ? reinterpret_cast<DirRec*>(GlobalLock(hCurDir)) : nullptr;
    if (!fprDir) {
        InternalError("SelectItem -- can't lock fprDir");
        fHilite = FALSE;
        RepaintRow(wIndex);
        return;
    }
    MenuData* fprM = LockDirMenu(fprDir);
    LPSTR lpSS = fprM ? LockDirStrings(fprDir) : nullptr;
    BOOL fHave = FALSE;
    MenuItem item{};
    std::string strName, strHelp;
    BYTE abPassword[PASSWORD_FIELD] = {};
    if (lpSS && wIndex < fprDir->wItemCount && wIndex < fprM->wItemCount) {
        fHave = TRUE;
        item = fprM->items[wIndex];
        strName = SSString(lpSS, fprDir->wSSSize, item.wName);
        strHelp = SSString(lpSS, fprDir->wSSSize, item.wHelp);
        // The whole block: its scrambled bytes may hold a zero before the end.
        if ((item.dwFlags & ITEM_PASSWORD) && item.wPassword && item.wPassword < fprDir->wSSSize) {
            const WORD wAvail = static_cast<WORD>(fprDir->wSSSize - item.wPassword);
            std::memcpy(abPassword, lpSS + item.wPassword, wAvail < PASSWORD_FIELD ? wAvail : PASSWORD_FIELD);
        }
    }
    if (lpSS) UnlockDirStrings(fprDir);
    if (fprM) UnlockDirMenu(fprDir);
    GlobalUnlock(hCurDir);

    BOOL fRepaint = TRUE;
    if (fHave && fShift && fCtrl) {
        if (strHelp.empty()) {
            char szNoInfo[100];
            LoadString(hInst, IDS_NOMOREINFO, szNoInfo, sizeof szNoInfo);
            strHelp = szNoInfo;
        }
        ShowItemInfo(hwndMain, strName.c_str(), strHelp.c_str());
        fHilite = FALSE;
        RepaintRow(wIndex);
        fRepaint = FALSE;
    } else if (fHave) {
        BOOL fGo = TRUE;
        if (item.dwFlags & ITEM_PASSWORD) {
            fGo = PasswordPrompt(hwndMain, strName.c_str(), abPassword) == 1;
            fHilite = FALSE;
            RepaintRow(wIndex);
            fRepaint = FALSE;
        }
        if (fGo) {
            if (item.dwFlags & ITEM_FOLDER) {
                // A folder that did not open leaves its row to be shown plain again.
                if (OpenFolder(wIndex, item.dwSubDirPos)) fRepaint = FALSE;
            } else if (pfnRunItem) {
                // The program launch of the launch subsystem.
                pfnRunItem(wIndex, fShift, fCtrl);
            }
        }
    }
    fHilite = FALSE;
    if (fRepaint) RepaintRow(wIndex);
}

// ---- Titles ----------------------------------------------------------------------------

LONG TitleClick(HWND hwnd, WORD wParam, LONG lParam) {
    if (wParam & (MK_SHIFT | MK_CONTROL)) return DefWindowProc(hwnd, WM_LBUTTONDOWN, wParam, lParam);
    fShiftKey = FALSE;
    fCtrlKey = FALSE;
    if (!fReady || IsIconic(hwnd)) return 0;
    const POINT pt = MAKEPOINT(lParam);
    HANDLE hNode = 0;
    RECT rcBox{};
    for (HANDLE h = hTitleCur; h;) {
        auto* node = reinterpret_cast<TitleNode*>(LocalLock(h));
        if (!node) break;
        const HANDLE hParent = node->hParent;
        const BOOL fHit = PtInRect(&node->rcTitle, pt);
        if (fHit) rcBox = node->rcTitle;
        LocalUnlock(h);
        if (fHit) {
            hNode = h;
            break;
        }
        h = hParent;
    }
    if (!hNode) {
        if (hwndList) PostMessage(hwndList, WM_LBUTTONDOWN, wParam, 0);
        return 0;
    }
    HDC hdc = GetDC(hwnd);
    InvertRect(hdc, &rcBox);
    ReleaseDC(hwnd, hdc);
    if (hNode == hTitleCur) {
        SetCapture(hwnd);
        MSG msg;
        while (GetMessage(&msg, hwnd, WM_LBUTTONUP, WM_LBUTTONUP)) {
            if (msg.message == WM_LBUTTONUP) break;
        }
        if (msg.message == WM_QUIT) PostQuitMessage(msg.wParam);
        ReleaseCapture();
        hdc = GetDC(hwnd);
        InvertRect(hdc, &rcBox);
        ReleaseDC(hwnd, hdc);
        return 0;
    }
    auto* node = reinterpret_cast<TitleNode*>(LocalLock(hNode));
    hCurDir = node->hDir;
    HANDLE hDeeper = node->hDeeper;
    node->hDeeper = 0;
    LocalUnlock(hNode);
    RECT rcArea;
    GetClientRect(hwnd, &rcArea);
    rcArea.top = static_cast<std::int16_t>(rcBox.bottom - 8);
    while (hDeeper) {
        HANDLE hNext = 0;
        if (auto* d = reinterpret_cast<TitleNode*>(LocalLock(hDeeper))) {
            hNext = d->hDeeper;
            LocalUnlock(hDeeper);
        }
        LocalFree(hDeeper);
        --wTitleLevels;
        hDeeper = hNext;
    }
    hTitleCur = hNode;
    RecalcSpacing();
    InvalidateRect(hwnd, &rcArea, TRUE);
    if (hwndList) PostMessage(hwndList, WM_VSCROLL, SB_TOP, 0);
    fListPainted = FALSE;
    fFramePainted = FALSE;
    hdc = GetDC(hwnd);
    InvertRect(hdc, &rcBox);
    ReleaseDC(hwnd, hdc);
    return 0;
}

// ---- Zoom effect ---------------------------------------------------------------------

namespace {

void XorFrame(HDC hdc, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    PatBlt(hdc, r.left, r.top, w, 1, PATINVERT);
    PatBlt(hdc, r.left, r.top, 1, h, PATINVERT);
    PatBlt(hdc, r.right, r.top + 1, 1, h - 1, PATINVERT);
    PatBlt(hdc, r.left + 1, r.bottom, w - 1, 1, PATINVERT);
}

}  // namespace

void ZoomRect(HWND hwnd, const RECT* lprcFrom, const RECT* lprcTo) {
    RECT rcTo;
    if (lprcTo)
        rcTo = *lprcTo;
    else
        GetClientRect(hwnd, &rcTo);
    HDC hdc = GetDC(hwnd);
    static const BYTE abPattern[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0,
                                       0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    HBITMAP hbm = CreateBitmap(8, 8, 1, 1, abPattern);
    HBRUSH hbr = CreatePatternBrush(hbm);
    HGDIOBJ hbrOld = SelectObject(hdc, hbr);

    RECT cur = *lprcFrom, prev = cur, bounds;
    UnionRect(&bounds, lprcFrom, &rcTo);
    const LONG d[4] = {(rcTo.left - cur.left) / 8, (rcTo.top - cur.top) / 8,
                       (rcTo.right - cur.right) / 8, (rcTo.bottom - cur.bottom) / 8};
    for (int k = 0; k < 8; ++k) {
        XorFrame(hdc, cur);
        if (k > 0) XorFrame(hdc, prev);
        prev = cur;
        std::int16_t* edges[4] = {&cur.left, &cur.top, &cur.right, &cur.bottom};
        for (int e = 0; e < 4; ++e) {
            const LONG step = (d[e] * (1L << (k + 3))) >> 8;  // arithmetic: toward minus infinity
            *edges[e] = static_cast<std::int16_t>(*edges[e] + step);
        }
        RECT clipped;
        IntersectRect(&clipped, &cur, &bounds);
        cur = clipped;
    }
    XorFrame(hdc, prev);
    SelectObject(hdc, hbrOld);
    DeleteObject(hbr);
    DeleteObject(hbm);
    ReleaseDC(hwnd, hdc);
}

// ---- Window procedure --------------------------------------------------------------------

LONG MYCHILDWNDPROC(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    const WORD wCount = CurrentItemCount();
    switch (message) {
    case WM_CREATE:
        SetFocus(hwnd);
        break;
    case WM_PAINT: {
        if (nPaintDepth > 0) return 0;
        ++nPaintDepth;
        if (hwndMain) UpdateWindow(hwndMain);
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (!fSaverOn) PaintItems(hwnd, hdc);
        EndPaint(hwnd, &ps);
        --nPaintDepth;
        return 0;
    }
    case WM_KEYDOWN:
        if (hwndMain && !IsIconic(hwndMain) && ItemKeyDown(wParam)) return 0;
        break;
    case WM_VSCROLL:
        ScrollItems(wParam, static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))));
        return 0;
    case WM_LBUTTONDOWN:
        if (fReady && hwndMain && !IsIconic(hwndMain)) {
            const POINT pt = MAKEPOINT(lParam);
            for (WORD i = 0; i < wCount && i < MAX_ITEMS; ++i) {
                if (PtInRect(&aItemRows[i].rcHit, pt)) {
                    SelectItem(i, BY_MOUSE);
                    return 0;
                }
            }
        }
        break;
    case WM_LAYOUTLIST:
        LayoutList(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
