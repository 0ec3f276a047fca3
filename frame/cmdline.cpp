// The configuration file name from the command line.
#include "frame/frame.h"
#include "platform/kernel/strings.h"

namespace {
constexpr int kNameMax = 100;
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

BOOL CfgNameFromCmdLine(LPCSTR lpCmdLine, LPCSTR szModule, LPCSTR szDefaultName, LPSTR szOut) {
    const char* p = lpCmdLine ? lpCmdLine : "";
    while (IsBlank(*p))
        ++p;
    if (*p) {
        // Leave room for ".CFG" and the zero: longer names are cut, not overrun.
        int n = 0;
        bool fExt = false;
        for (; *p && !IsBlank(*p) && n < kNameMax - 5; ++p) {
            if (*p == '.')
                fExt = true;
            else if (IsSeparator(*p))
                fExt = false;
            szOut[n++] = *p;
        }
        szOut[n] = 0;
        if (!fExt)
            lstrcat(szOut, ".CFG");
        return TRUE;
    }
    lstrcpyn(szOut, szModule ? szModule : "", kNameMax);
    int cut = 0;
    for (int i = 0; szOut[i]; ++i)
        if (IsSeparator(szOut[i]))
            cut = i + 1;
    szOut[cut] = 0;
    if (cut + lstrlen(szDefaultName) < kNameMax)
        lstrcat(szOut, szDefaultName);
    else
        lstrcpyn(szOut, szDefaultName, kNameMax);
    return FALSE;
}
