// The rules of the help dialogs that need no window: the help table's
// scroll positions and the information text cut into list lines.
#include "itemlist/helpdlg.h"

#include <cstring>

WORD HelpScrollRow(WORD wRow, WORD wCode, int nPos) {
    int w = wRow;
    switch (wCode) {
    case SB_LINEUP: w -= 3; break;
    case SB_LINEDOWN: w += 3; break;
    case SB_PAGEUP: w -= 6; break;
    case SB_PAGEDOWN: w += 6; break;
    case SB_THUMBPOSITION: w = HELP_FIRSTROW + 3 * nPos; break;
    case SB_TOP: w = HELP_FIRSTROW; break;
    case SB_BOTTOM: w = HELP_LASTROW; break;
    default: break;
    }
    if (w < HELP_FIRSTROW) w = HELP_FIRSTROW;
    if (w > HELP_LASTROW) w = HELP_LASTROW;
    return static_cast<WORD>(w);
}

void NormalizeHelpText(LPSTR lpText) {
    // A soft line break (CR CR LF) becomes a hard one (CR LF).
    LPSTR d = lpText;
    for (LPCSTR s = lpText; *s; ++s) {
        if (s[0] == '\r' && s[1] == '\r') continue;
        *d++ = *s;
    }
    *d = 0;
}

int NextHelpLine(LPCSTR lpText, int nLen, int nStart, LPSTR szLine) {
    int s = nStart;
    int limit = s + HELP_LINE_CHARS;
    if (limit >= nLen) {
        limit = nLen;
    } else if (lpText[limit] == '\r') {
        ++limit;
    } else if (lpText[limit] != '\n') {
        int k = limit;
        while (k > s && lpText[k] != ' ' && lpText[k] != '\n') --k;
        if (k > s) limit = k;  // else a hard cut inside a word
    }
    // A line that continues a wrapped one does not start with its blanks.
    if (s > 0 && lpText[s - 1] != '\n')
        while (s < nLen && lpText[s] == ' ') ++s;
    int n = 0;
    while (s < limit) {
        const char ch = lpText[s];
        if (ch == '\r' || ch == '\n') {
            ++s;
            if (ch == '\r' && s < nLen && lpText[s] == '\n') ++s;
            break;
        }
        szLine[n++] = ch;
        ++s;
    }
    szLine[n] = 0;
    return s;
}
