// The test dialog with every kind of control: its controls, and what its
// procedures do alike (the list's fruit, the level bar's range and steps,
// the first radio button).
#pragma once

#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/dialog/template.h"
#include "platform/user/scroll.h"
#include "platform/user/user.h"

namespace everyctl {

// The ids count up from 201, so ID_SMALL is 204 and ID_LARGE 205. Radio buttons of one group must
// stay next to each other here, because CheckRadioButton takes a first and a last id and clears
// everything between them.
enum : WORD {
    ID_NAME = 201,
    ID_PASSWORD,
    ID_BOLD,
    ID_SMALL,
    ID_LARGE,
    ID_LIST,
    ID_NOTES,
    ID_LEVEL,
    ID_LEVELTEXT,
    ID_GROUP
};

// The order is the tab order. A label stands just before its edit, so that its mnemonic leads
// there; WS_GROUP on "Small" opens the radio group and the list's WS_GROUP closes it. Scripts that
// count TAB keys depend on this order.
inline const DialogItem kItems[] = {
    {"static", 0xFFFF, "&Name:", 4, 6, 44, 8, SS_RIGHT},
    {"edit", ID_NAME, nullptr, 50, 4, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"static", 0xFFFF, "&Password:", 4, 20, 44, 8, SS_RIGHT},
    {"edit", ID_PASSWORD, nullptr, 50, 18, 100, 12, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP},
    {"button", ID_GROUP, "Options", 4, 34, 82, 46, BS_GROUPBOX},
    {"button", ID_BOLD, "&Bold", 10, 44, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
    {"button", ID_SMALL, "&Small", 10, 56, 60, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", ID_LARGE, "&Large", 10, 66, 60, 10, BS_AUTORADIOBUTTON},
    {"listbox", ID_LIST, nullptr, 92, 34, 58, 46, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
    {"edit", ID_NOTES, nullptr, 4, 84, 146, 30, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"scrollbar", ID_LEVEL, nullptr, 4, 118, 100, 9, SBS_HORZ | WS_TABSTOP},
    {"static", ID_LEVELTEXT, "0", 110, 118, 30, 9, SS_LEFT},
    {"button", IDOK, "OK", 30, 132, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"button", IDCANCEL, "Cancel", 84, 132, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
constexpr int kItemCount = static_cast<int>(sizeof kItems / sizeof kItems[0]);

inline void Init(HWND hDlg, WORD idList, WORD idLevel, WORD idFirstRadio, WORD idLastRadio) {
    // Added out of order on purpose: in a list with LBS_SORT they come out as apple, Banana,
    // Cherry, date and so on, whatever their case.
    for (const char* s : {"Cherry", "apple", "Banana", "date", "Elder", "fig", "Grape"})
        SendDlgItemMessage(hDlg, idList, LB_ADDSTRING, 0, FarPtr(s));
    SetScrollRange(GetDlgItem(hDlg, idLevel), SB_CTL, 0, 10, FALSE);
    CheckRadioButton(hDlg, idFirstRadio, idLastRadio, idFirstRadio);
}

// WM_HSCROLL from the level bar (0..10): moves it and shows its position.
inline void Scroll(HWND hDlg, WORD wParam, LONG lParam, WORD idLevelText) {
    // For a scroll bar control, the high word of lParam is its window and the low word the thumb's
    // position.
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
    // Other codes, such as the end of scrolling, leave bar and text alone.
    default: return;
    }
    // The steps above may leave 0..10, as 8 + 5 = 13 does. SetScrollPos keeps the bar within its
    // range, and the text is taken from the bar afterwards, so it shows 10 and not 13.
    SetScrollPos(bar, SB_CTL, pos, TRUE);
    SetDlgItemInt(hDlg, idLevelText, static_cast<WORD>(GetScrollPos(bar, SB_CTL)), FALSE);
}

}  // namespace everyctl
