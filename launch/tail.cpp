// The rules of a launch that need no window: the command tail, the file
// chooser's default heading and the show value.
#include "launch/launch.h"
#include "frame/frame.h"
#include "platform/dos/cmdline.h"
#include "platform/kernel/resource.h"
#include "platform/user/window.h"
#include "platform/kernel/strings.h"
#include "resources/launch/launch_resources.h"
#include "store/cfgfile.h"

#include <cstring>
#include <string>

namespace {

constexpr int TAIL_MAX = 99;

// Appends what fits of lpText to lpOut (holding *pcch characters).
void Append(LPSTR lpOut, int* pcch, LPCSTR lpText, int cchText) {
    for (int i = 0; i < cchText && *pcch < TAIL_MAX; ++i) lpOut[(*pcch)++] = lpText[i];
    lpOut[*pcch] = 0;
}

}  // namespace

void BuildCommandTail(LPCSTR lpParams, LPCSTR lpChosen, LPSTR lpOut) {
    int cch = 0;
    lpOut[0] = 0;
    if (!lpParams) lpParams = "";
    if (!lpChosen) lpChosen = "";
    LPCSTR lpMark = std::strstr(lpParams, "%f");
    const int cchHead = lpMark ? static_cast<int>(lpMark - lpParams) : lstrlen(lpParams);
    Append(lpOut, &cch, lpParams, cchHead);
    while (*lpChosen == ' ') ++lpChosen;
    Append(lpOut, &cch, lpChosen, lstrlen(lpChosen));
    if (lpMark) Append(lpOut, &cch, lpMark + 2, lstrlen(lpMark + 2));
}

void ChosenFileForTail(LPCSTR lpParams, LPCSTR lpChosen, LPSTR lpOut) {
    lpOut[0] = 0;
    if (!lpChosen) return;
    while (*lpChosen == ' ') ++lpChosen;
    if (!*lpChosen) return;
    std::string name = qel::dos::HostArgument(lpChosen);
    // A host path longer than the tail would arrive cut: the DOS name then,
    // which the program start maps again.
    if (name.size() > static_cast<std::size_t>(TAIL_MAX)) name = lpChosen;
    LPCSTR lpMark = lpParams ? std::strstr(lpParams, "%f") : nullptr;
    const int cchHead = lpParams ? (lpMark ? static_cast<int>(lpMark - lpParams) : lstrlen(lpParams)) : 0;
    int nQuotes = 0;
    for (int i = 0; i < cchHead; ++i)
        if (lpParams[i] == '"') ++nQuotes;
    const bool fBlank = name.find_first_of(" \t") != std::string::npos;
    if (fBlank && nQuotes % 2 == 0 && name.find('"') == std::string::npos &&
        name.size() + 2 <= static_cast<std::size_t>(TAIL_MAX))
        name = '"' + name + '"';
    lstrcpyn(lpOut, name.c_str(), 100);
}

void DefaultHeading(LPCSTR lpName, LPSTR lpOut) {
    char sz[100];
    int cch = LoadString(hInst, IDS_OPENFILEFOR, sz, sizeof sz);
    if (cch > 0) --cch;  // the name goes over the last blank
    lstrcpyn(lpOut, sz, cch + 1);
    lstrcpyn(lpOut + cch, lpName ? lpName : "", 100 - cch);
}

WORD ShowValueFor(BOOL fShift, BOOL fCtrl, BOOL fPopupRule, DWORD dwCfgFlags, WORD wWinVer,
                  HWND hwndShell) {
    if (fShift) return SW_SHOWMINIMIZED;
    if (fCtrl) return SHOW_BESIDE;
    if (fPopupRule && (dwCfgFlags & GS_POPUP) && wWinVer == 1) return SW_SHOWNORMAL;
    return hwndShell;
}
