// DOS memory (functions 48h and 49h): blocks of paragraphs, taken from the
// global heap so that they count against its budget as every other block
// of the program does. A block stays locked, and so in place, until it is
// freed, as DOS memory is.
#include "platform/dos/dos.h"
#include "platform/kernel/memory.h"

#include <set>

namespace {

std::set<WORD>& Allocated() {
    static std::set<WORD> segments;
    return segments;
}

}  // namespace

WORD DosAllocMemory(WORD wParagraphs, WORD* lpwSegment, LPSTR* lplpBlock, WORD* lpwLargest) {
    const DWORD dwBytes = static_cast<DWORD>(wParagraphs) * 16;
    const HANDLE h = dwBytes ? GlobalAlloc(GMEM_FIXED, dwBytes) : 0;
    LPSTR lp = h ? GlobalLock(h) : nullptr;
    if (!lp) {
        if (h) GlobalFree(h);
        if (lpwLargest) {
            const DWORD dwLargest = GlobalCompact(0) / 16;
            *lpwLargest = static_cast<WORD>(dwLargest > 0xFFFF ? 0xFFFF : dwLargest);
        }
        return DOSERR_INSUFFICIENT_MEMORY;
    }
    Allocated().insert(h);
    if (lpwSegment) *lpwSegment = h;
    if (lplpBlock) *lplpBlock = lp;
    return 0;
}

WORD DosFreeMemory(WORD wSegment) {
    if (!Allocated().erase(wSegment)) return DOSERR_INVALID_BLOCK;
    GlobalUnlock(wSegment);
    GlobalFree(wSegment);
    return 0;
}
