// Clicks on the title stack: back to an outer folder, or a flash of the
// current folder's title while the button is held; and the way back that
// Backspace and Escape ask for.
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "store/store.h"

BOOL fShiftKey;
BOOL fCtrlKey;

void RecordModifierKeys() {
    fCtrlKey = GetKeyState(VK_CONTROL) < 0;
    fShiftKey = GetKeyState(VK_SHIFT) < 0;
}

namespace {

void InvertTitle(HWND hwnd, const RECT& rc) {
    HDC hdc = GetDC(hwnd);
    InvertRect(hdc, &rc);
    ReleaseDC(hwnd, hdc);
}

RECT TitleBox(HANDLE hNode) {
    RECT rc{};
    if (auto* node = reinterpret_cast<TitleNode*>(LocalLock(hNode))) {
        rc = node->rcTitle;
        LocalUnlock(hNode);
    }
    return rc;
}

// The deepest node whose box holds pt (boxes overlap diagonally: the
// deepest is drawn on top, and a box's top-left corner lies in no deeper one).
HANDLE NodeAt(POINT pt, RECT* prcBox) {
    for (HANDLE h = hTitleCur; h;) {
        auto* node = reinterpret_cast<TitleNode*>(LocalLock(h));
        if (!node) break;
        const HANDLE hParent = node->hParent;
        const BOOL fHit = PtInRect(&node->rcTitle, pt);
        if (fHit) *prcBox = node->rcTitle;
        LocalUnlock(h);
        if (fHit) return h;
        h = hParent;
    }
    return 0;
}

}  // namespace

void GoBackFolder(BOOL fToTop) {
    if (!hwndMain || wTitleLevels <= 1) return;
    HANDLE hTarget = hTitleRoot;
    if (!fToTop) {
        if (auto* cur = reinterpret_cast<TitleNode*>(LocalLock(hTitleCur))) {
            hTarget = cur->hParent;
            LocalUnlock(hTitleCur);
        }
    }
    const RECT rc = TitleBox(hTarget);
    PostMessage(hwndMain, WM_GOTOTITLE, 0, MAKELPARAMPOINT(rc.left, rc.top));
}

LONG TitleClick(HWND hwnd, WORD wParam, LONG lParam) {
    if (wParam & (MK_SHIFT | MK_CONTROL)) return DefWindowProc(hwnd, WM_LBUTTONDOWN, wParam, lParam);
    fShiftKey = FALSE;
    fCtrlKey = FALSE;
    if (!fReady || IsIconic(hwnd)) return 0;
    RECT rcBox{};
    const HANDLE hNode = NodeAt(MAKEPOINT(lParam), &rcBox);
    if (!hNode) {
        if (hwndList) PostMessage(hwndList, WM_LBUTTONDOWN, wParam, 0);
        return 0;
    }
    InvertTitle(hwnd, rcBox);
    if (hNode == hTitleCur) {
        SetCapture(hwnd);
        MSG msg;
        while (GetMessage(&msg, hwnd, WM_LBUTTONUP, WM_LBUTTONUP)) {
            if (msg.message == WM_LBUTTONUP) break;
        }
        if (msg.message == WM_QUIT) PostQuitMessage(msg.wParam);
        ReleaseCapture();
        InvertTitle(hwnd, rcBox);
        return 0;
    }
    RECT rcArea;
    GetClientRect(hwnd, &rcArea);
    rcArea.top = static_cast<std::int16_t>(rcBox.bottom - 8);
    ReturnToTitle(hNode);
    RecalcSpacing();
    InvalidateRect(hwnd, &rcArea, TRUE);
    if (hwndList) PostMessage(hwndList, WM_VSCROLL, SB_TOP, 0);
    FolderChanged();
    InvertTitle(hwnd, rcBox);
    if (Hooks().FolderShown) Hooks().FolderShown();
    return 0;
}
