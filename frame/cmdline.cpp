// The configuration file name from the command line.
#include "frame/frame.h"
#include "platform/kernel/strings.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

BOOL CfgNameFromCmdLine(LPCSTR lpCmdLine, LPCSTR szModule, LPCSTR szDefaultName, LPSTR szOut,
                        int cchOut) {
    // A name that does not fit comes back empty, never cut: a cut name
    // could be another existing file, an empty one opens nothing.
    szOut[0] = 0;
    const char* p = lpCmdLine ? lpCmdLine : "";
    while (IsBlank(*p))
        ++p;
    if (*p) {
        int n = 0;
        bool fExt = false;
        for (; *p && !IsBlank(*p); ++p) {
            if (n >= cchOut - 1) {
                szOut[0] = 0;
                return TRUE;
            }
            if (*p == '.')
                fExt = true;
            else if (IsSeparator(*p))
                fExt = false;
            szOut[n++] = *p;
        }
        szOut[n] = 0;
        if (!fExt) {
            if (n + 4 >= cchOut)
                szOut[0] = 0;
            else
                lstrcat(szOut, ".CFG");
        }
        return TRUE;
    }
    const char* szMod = szModule ? szModule : "";
    int cut = 0;
    for (int i = 0; szMod[i]; ++i)
        if (IsSeparator(szMod[i]))
            cut = i + 1;
    if (cut + lstrlen(szDefaultName) >= cchOut)
        return FALSE;
    for (int i = 0; i < cut; ++i)
        szOut[i] = szMod[i];
    szOut[cut] = 0;
    lstrcat(szOut, szDefaultName);
    return FALSE;
}
