// The census of the other applications' windows and the automatic zoom that
// follows it: the shell's (its table turns them on through the hooks of
// timer 6 and of the main window opened from its icon); the editor takes no
// census.
#include "frame/frame.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "store/store.h"

#include <cstddef>

// One per other application instance, in the local heap, kept in a list.
struct AppEntry {
    HANDLE hNext;    // the next entry; 0 at the end
    HWND hwndApp;    // the window through which the instance was first seen
    HANDLE hInstApp; // the application's instance: at most one entry each
    WORD wAppState;  // 1 iconic, 2 not iconic, at the last census
    WORD wMark;      // 1 not seen yet in this census, 2 seen again, 3 new
};
static_assert(sizeof(AppEntry) == 10);
static_assert(offsetof(AppEntry, wMark) == 8);

constexpr WORD MARK_UNSEEN = 1;
constexpr WORD MARK_SEEN = 2;
constexpr WORD MARK_NEW = 3;
constexpr WORD APP_ICONIC = 1;
constexpr WORD APP_NORMAL = 2;

HANDLE hAppList;
WORD wApps;
WORD wIconicApps;
WORD wPrevApps;
WORD wPrevIconicApps;

namespace {

AppEntry* LockEntry(HANDLE h) { return reinterpret_cast<AppEntry*>(LocalLock(h)); }

// The instance counts, with the state of the window it was seen through.
void CountEntry(AppEntry* e, HWND hwnd) {
    ++wApps;
    if (IsIconic(hwnd)) {
        e->wAppState = APP_ICONIC;
        ++wIconicApps;
    } else {
        e->wAppState = APP_NORMAL;
    }
}

}  // namespace

void ResetCensus() {
    FreeCensus();
    wApps = wIconicApps = 0;
    wPrevApps = wPrevIconicApps = 0;
}

void FreeCensus() {
    while (hAppList) {
        const HANDLE h = hAppList;
        AppEntry* e = LockEntry(h);
        hAppList = e ? e->hNext : 0;
        if (e) LocalUnlock(h);
        LocalFree(h);
    }
}

BOOL CHECKWINDOWSTATE(HWND hwnd, LONG) {
    const HANDLE hInstApp = GetWindowWord(hwnd, GWW_HINSTANCE);
    if ((static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_POPUP) || hInstApp == hInst || hwnd == hwndMain)
        return 1;
    HANDLE hLast = 0;
    for (HANDLE h = hAppList; h;) {
        AppEntry* e = LockEntry(h);
        if (!e) {
            LockError("CHECKWINDOWSTATE -- Lock failed!");
            return 1;
        }
        if (e->hInstApp == hInstApp) {
            // Only the first window of an instance in this census counts.
            if (e->wMark == MARK_UNSEEN) {
                e->wMark = MARK_SEEN;
                CountEntry(e, hwnd);
            }
            LocalUnlock(h);
            return 1;
        }
        const HANDLE hNext = e->hNext;
        LocalUnlock(h);
        hLast = h;
        h = hNext;
    }
    // A new instance, at the end of the list; without memory it waits for
    // another census.
    const HANDLE hNew = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(AppEntry));
    if (!hNew) return 1;
    AppEntry* e = LockEntry(hNew);
    if (!e) {
        LocalFree(hNew);
        return 1;
    }
    e->hwndApp = hwnd;
    e->hInstApp = hInstApp;
    e->wMark = MARK_NEW;
    CountEntry(e, hwnd);
    LocalUnlock(hNew);
    if (!hLast) {
        hAppList = hNew;
    } else if (AppEntry* last = LockEntry(hLast)) {
        last->hNext = hNew;
        LocalUnlock(hLast);
    } else {
        LocalFree(hNew);
        LockError("CHECKWINDOWSTATE -- Lock failed!");
    }
    return 1;
}

WORD CountAppWindows() {
    for (HANDLE h = hAppList; h;) {
        AppEntry* e = LockEntry(h);
        if (!e) {
            LockError("CountAppWindows -- Lock failed!");
            return 0;
        }
        e->wMark = MARK_UNSEEN;
        const HANDLE hNext = e->hNext;
        LocalUnlock(h);
        h = hNext;
    }
    if (((CfgGlobals.dwFlags & GS_POPUP) && wWinVersion == 1) || !(CfgGlobals.dwFlags & GS_AUTOZOOM)) return 0;

    wPrevApps = wApps;
    wPrevIconicApps = wIconicApps;
    wApps = wIconicApps = 0;
    WORD fChanged = 0;
    EnumWindows(CHECKWINDOWSTATE, 0);

    // Entries not seen again are new or gone; the gone ones leave the list.
    HANDLE hPrev = 0;
    for (HANDLE h = hAppList; h;) {
        AppEntry* e = LockEntry(h);
        if (!e) {
            LockError("CountAppWindows -- Lock failed!");
            return fChanged;
        }
        const WORD wMark = e->wMark;
        const HANDLE hNext = e->hNext;
        LocalUnlock(h);
        if (wMark != MARK_SEEN) fChanged = 1;
        if (wMark == MARK_UNSEEN) {
            if (!hPrev) {
                hAppList = hNext;
            } else if (AppEntry* p = LockEntry(hPrev)) {
                p->hNext = hNext;
                LocalUnlock(hPrev);
            } else {
                LockError("CountAppWindows -- Lock failed!");
                return fChanged;
            }
            LocalFree(h);
        } else {
            hPrev = h;
        }
        h = hNext;
    }
    if (wApps != wPrevApps || wIconicApps != wPrevIconicApps) fChanged = 1;
    return fChanged;
}

void AutoZoom() {
    if (!CountAppWindows()) return;
    if (wApps > wPrevApps) {
        // Another application appeared: a zoomed shell makes room.
        if (wWindowState == 2) SendMessage(hwndMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        return;
    }
    if ((wApps < wPrevApps || wIconicApps > wPrevIconicApps) && wApps == 1 && wIconicApps == 1) {
        // One other application is left, and it is an icon: the shell takes the screen.
        switch (wWindowState) {
        case 2: break;
        case 1: PostMessage(hwndMain, WM_SYSCOMMAND, SC_MINIMIZE, 0); break;
        default:
            PostMessage(hwndMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            SetFocus(hwndList);
            break;
        }
        return;
    }
    if (wWindowState == 2) {
        PostMessage(hwndMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        SetFocus(hwndList);
    }
}

BOOL CensusOnOpen(HWND hwnd) {
    CountAppWindows();
    if (wApps == 1 && wIconicApps == 1) {
        PostMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        return TRUE;
    }
    return FALSE;
}
