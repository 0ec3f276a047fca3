// The hidden text of the password prompt, kept in step with the box.
#include "itemlist/itemlist.h"

#include <cstring>
#include <utility>

// Mirrors in PasswordBuf each edit made in the password box, given the box's selection as a and b.
// Clamp orders and limits the pair, and Remove closes the gap. Bytes from wPwEnd on stay zero, so
// the buffer is a terminated string.
char PasswordBuf[30];
WORD wPwCaret, wPwEnd;

namespace {

void Remove(WORD a, WORD b) {
    if (b > wPwEnd) b = wPwEnd;
    if (a >= b) return;
    std::memmove(PasswordBuf + a, PasswordBuf + b, wPwEnd - b + 1);
    wPwEnd = static_cast<WORD>(wPwEnd - (b - a));
    // Clears what the move left behind: cutting 1 to 3 from "abcd" gives "ad", with a stale 'd' at
    // index 3.
    std::memset(PasswordBuf + wPwEnd, 0, sizeof PasswordBuf - wPwEnd);
}

// The box's selection, clamped to what the hidden text holds.
void Clamp(WORD& a, WORD& b) {
    if (a > wPwEnd) a = wPwEnd;
    if (b > wPwEnd) b = wPwEnd;
    if (b < a) std::swap(a, b);
}

}  // namespace

void PwClear() {
    std::memset(PasswordBuf, 0, sizeof PasswordBuf);
    wPwCaret = wPwEnd = 0;
}

void PwTypeChar(char ch, WORD a, WORD b) {
    Clamp(a, b);
    Remove(a, b);
    wPwCaret = a;
    // Tested after the selection is gone, so a full buffer still accepts a character typed over
    // selected text.
    if (wPwEnd >= PASSWORD_CHARS) return;
    std::memmove(PasswordBuf + a + 1, PasswordBuf + a, wPwEnd - a + 1);
    PasswordBuf[a] = ch;
    ++wPwEnd;
    wPwCaret = static_cast<WORD>(a + 1);
}

void PwBackspace(WORD a, WORD b) {
    Clamp(a, b);
    if (a != b) {
        Remove(a, b);
        wPwCaret = a;
    } else if (a > 0) {
        Remove(static_cast<WORD>(a - 1), a);
        wPwCaret = static_cast<WORD>(a - 1);
    } else {
        wPwCaret = 0;
    }
}

// With no selection the character at a goes; at the end of the text Remove finds nothing to take.
void PwDelete(WORD a, WORD b) {
    Clamp(a, b);
    if (a != b)
        Remove(a, b);
    else
        Remove(a, static_cast<WORD>(a + 1));
    wPwCaret = a;
}
