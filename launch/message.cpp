// The launch's messages to the user: a string of the table formatted with
// one text, owned by the window with the focus, captioned like the main
// window (or as the caller says).
#include "launch/launch_internal.h"
#include "frame/frame.h"
#include "platform/kernel/resource.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"
#include "resources/launch/launch_resources.h"
#include "store/store.h"

void MainCaption(LPSTR lpOut, int cbOut) {
    if (!hwndMain || !GetWindowText(hwndMain, lpOut, cbOut)) lstrcpyn(lpOut, szProduct, cbOut);
}

void LaunchMessage(WORD wString, LPCSTR lpArg, WORD wStyle) {
    char szCaption[80];
    MainCaption(szCaption, sizeof szCaption);
    LaunchMessageCaptioned(wString, lpArg, wStyle, szCaption);
}

void LaunchMessageCaptioned(WORD wString, LPCSTR lpArg, WORD wStyle, LPCSTR lpCaption) {
    char szFormat[128];
    LoadString(hInst, wString, szFormat, sizeof szFormat);
    // The table's texts say "%Fs" (a far text); the formatter takes it as "%s".
    char szPlain[128];
    int j = 0;
    for (int i = 0; szFormat[i] && j < static_cast<int>(sizeof szPlain) - 1; ++i) {
        if (szFormat[i] == '%' && szFormat[i + 1] == 'F' && szFormat[i + 2] == 's') {
            szPlain[j++] = '%';
            ++i;
            continue;
        }
        szPlain[j++] = szFormat[i];
    }
    szPlain[j] = 0;
    char szText[256];
    char szArg[100];
    lstrcpyn(szArg, lpArg ? lpArg : "", sizeof szArg);
    wsprintf(szText, szPlain, szArg);
    MessageBox(GetFocus(), szText, lpCaption, wStyle);
}

void LaunchLockError(LPCSTR lpText) {
    char szCaption[80];
    MainCaption(szCaption, sizeof szCaption);
    MessageBox(hwndMain, lpText, szCaption, MB_OK);
}

void LaunchStartup(HINSTANCE hInstance) { RegisterLaunchResources(hInstance); }
