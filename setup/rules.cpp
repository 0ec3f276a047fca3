// The set-up program's rules that need no window system: the logo screen's
// layout and the target file's name.
#include "setup/setup.h"

#include <algorithm>

#include "platform/kernel/strings.h"

LogoPlaces LogoLayout(int cxClient, int cyClient, const int acx[3], const int acy[3], int xScreen) {
    LogoPlaces p{};
    const int h1 = acy[0], h2 = acy[1], h3 = acy[2];
    // Three equal gaps above the logo, between it and the name line, and
    // held between 20 and 30 pixels.
    p.y[2] = cyClient - h3 - 40;
    const int g = (p.y[2] - 2 * h2 - h1) / 3;
    p.y[0] = g;
    p.y[1] = h1 + h2 + 2 * g;
    if (g < 20) {
        p.y[0] = 20;
        p.y[1] = h1 + h2 + 40;
        p.y[2] = p.y[1] + h2 + 20;
    } else if (g > 30) {
        const int d = (g - 30) / 2;
        for (int& y : p.y) y -= d;
    }
    for (int i = 0; i < 3; ++i) p.x[i] = (cxClient - acx[i]) / 2;
    // The name logo starts on a screen x divisible by 8.
    const int s = (xScreen + p.x[2]) & 7;
    for (int& x : p.x) x -= s;
    const int xMin = std::min({p.x[0], p.x[1], p.x[2]});
    if (xMin < 0)
        for (int& x : p.x) x -= xMin;
    return p;
}

BOOL MakeTargetName(LPCSTR szDir, LPCSTR szName, LPSTR szOut, int cbOut) {
    const int cchDir = lstrlen(szDir);
    const BOOL fSlash = cchDir > 0 && szDir[cchDir - 1] != '\\';
    if (cchDir + (fSlash ? 1 : 0) + lstrlen(szName) >= cbOut) return FALSE;
    lstrcpy(szOut, szDir);
    if (fSlash) lstrcat(szOut, "\\");
    lstrcat(szOut, szName);
    return TRUE;
}

void UpperCaseAscii(LPSTR sz) {
    for (; *sz; ++sz)
        if (*sz >= 'a' && *sz <= 'z') *sz = static_cast<char>(*sz - 'a' + 'A');
}

void StripClosingBackslash(LPSTR szDir) {
    int cch = lstrlen(szDir);
    while (cch > 1 && szDir[cch - 1] == '\\' && !(cch == 3 && szDir[1] == ':')) szDir[--cch] = 0;
}
