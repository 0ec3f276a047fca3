// The clipboard over global memory blocks.
#include "platform/user/controls/clipboard.h"

#include <map>

#include "platform/kernel/memory.h"

namespace {

// Keeps at most one global memory block per format in a single shared record. Reading, setting and
// emptying need the clipboard to be open, while the format queries and the owner can be asked at
// any time.
struct Clip {
    bool open = false;
    HWND opener = 0;
    HWND owner = 0;
    std::map<WORD, HANDLE> data;
};

Clip& ClipboardState() {
    static Clip c;
    return c;
}

}  // namespace

BOOL OpenClipboard(HWND hwnd) {
    Clip& c = ClipboardState();
    if (c.open) return FALSE;
    c.open = true;
    c.opener = hwnd;
    return TRUE;
}

BOOL CloseClipboard() {
    Clip& c = ClipboardState();
    if (!c.open) return FALSE;
    c.open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clip& c = ClipboardState();
    if (!c.open) return FALSE;
    for (auto& [f, h] : c.data) GlobalFree(h);
    c.data.clear();
    // Opening alone does not change the owner; emptying does.
    c.owner = c.opener;
    return TRUE;
}

HANDLE SetClipboardData(WORD wFormat, HANDLE hMem) {
    Clip& c = ClipboardState();
    if (!c.open || !hMem) return 0;
    auto it = c.data.find(wFormat);
    // Setting the same handle again must not free it, since it stays in the map.
    if (it != c.data.end() && it->second != hMem) GlobalFree(it->second);
    c.data[wFormat] = hMem;
    return hMem;
}

HANDLE GetClipboardData(WORD wFormat) {
    Clip& c = ClipboardState();
    if (!c.open) return 0;
    auto it = c.data.find(wFormat);
    if (it != c.data.end()) return it->second;
    return 0;
}

BOOL IsClipboardFormatAvailable(WORD wFormat) { return ClipboardState().data.count(wFormat) ? TRUE : FALSE; }

int CountClipboardFormats() { return static_cast<int>(ClipboardState().data.size()); }

HWND GetClipboardOwner() { return ClipboardState().owner; }
