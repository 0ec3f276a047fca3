// What the test dialogs with every kind of control do alike: the list's
// fruit, the level bar's range and steps, and the first radio button.
#pragma once

#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/scroll.h"
#include "platform/user/user.h"

namespace everyctl {

inline void Init(HWND hDlg, WORD idList, WORD idLevel, WORD idFirstRadio, WORD idLastRadio) {
    for (const char* s : {"Cherry", "apple", "Banana", "date", "Elder", "fig", "Grape"})
        SendDlgItemMessage(hDlg, idList, LB_ADDSTRING, 0, FarPtr(s));
    SetScrollRange(GetDlgItem(hDlg, idLevel), SB_CTL, 0, 10, FALSE);
    CheckRadioButton(hDlg, idFirstRadio, idLastRadio, idFirstRadio);
}

// WM_HSCROLL from the level bar (0..10): moves it and shows its position.
inline void Scroll(HWND hDlg, WORD wParam, LONG lParam, WORD idLevelText) {
    HWND bar = HIWORD(static_cast<DWORD>(lParam));
    int pos = GetScrollPos(bar, SB_CTL);
    switch (wParam) {
    case SB_LINEDOWN: ++pos; break;
    case SB_LINEUP: --pos; break;
    case SB_PAGEDOWN: pos += 5; break;
    case SB_PAGEUP: pos -= 5; break;
    case SB_THUMBPOSITION: pos = LOWORD(static_cast<DWORD>(lParam)); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = 10; break;
    default: return;
    }
    SetScrollPos(bar, SB_CTL, pos, TRUE);
    SetDlgItemInt(hDlg, idLevelText, static_cast<WORD>(GetScrollPos(bar, SB_CTL)), FALSE);
}

}  // namespace everyctl
