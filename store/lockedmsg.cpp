// The store's messages wait while any of its blocks is locked: a message
// box runs a loop of its own, and between messages nothing may stay locked
// (a discardable block held over a dialog is neither discarded nor moved).
// An OK box has no answer to wait for, so it shows as soon as the last
// FolderLock or BlockLock lets go; a question is asked at once.
#include <string>
#include <utility>
#include <vector>

#include "platform/user/msgbox/msgbox.h"
#include "store/blocklock.h"
#include "store/store_internal.h"

namespace {

int gLockDepth = 0;

struct Pending {
    HWND hwndOwner;
    std::string text, caption;
    WORD wType;
};
std::vector<Pending> gPending;

}  // namespace

void StoreLockTaken() { ++gLockDepth; }

void StoreLockReleased() {
    if (gLockDepth > 0) --gLockDepth;
    if (gLockDepth > 0 || gPending.empty()) return;
    // What the boxes' own loops lock and unlock again may add more.
    std::vector<Pending> now = std::move(gPending);
    gPending.clear();
    for (const Pending& p : now) MessageBox(p.hwndOwner, p.text.c_str(), p.caption.c_str(), p.wType);
}

int StoreMessageBox(HWND hwndOwner, LPCSTR szText, LPCSTR szCaption, WORD wType) {
    if (gLockDepth > 0 && (wType & MB_TYPEMASK) == MB_OK) {
        gPending.push_back({hwndOwner, szText ? szText : "", szCaption ? szCaption : "", wType});
        return IDOK;
    }
    return MessageBox(hwndOwner, szText, szCaption, wType);
}
