// Scroll bars of WS_VSCROLL / WS_HSCROLL windows (SB_VERT, SB_HORZ) and of
// scroll bar controls (SB_CTL, kept by the control itself).
#pragma once

#include "platform/types.h"

// A range of min == max hides a window's scroll bar.
void SetScrollRange(HWND hwnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
void GetScrollRange(HWND hwnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos);
int SetScrollPos(HWND hwnd, int nBar, int nPos, BOOL bRedraw);  // answers the old position
int GetScrollPos(HWND hwnd, int nBar);
void ShowScrollBar(HWND hwnd, WORD wBar, BOOL bShow);
