// Painting: update regions, BeginPaint/EndPaint, window and screen device
// contexts, scrolling a window's pixels.
#pragma once

#include "platform/types.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT lpPaint);
void EndPaint(HWND hwnd, const PAINTSTRUCT* lpPaint);

// hwnd 0: every window on the screen (and the screen device context is taken away).
void InvalidateRect(HWND hwnd, const RECT* lpRect, BOOL bErase);
void ValidateRect(HWND hwnd, const RECT* lpRect);
void UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, LPRECT lpRect, BOOL bErase);

// GetDC(0): the whole screen, drawn over every window.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

// What was drawn on window and screen device contexts shows on the display
// now, not only when the program next waits: for effects that draw their
// frames inside one message.
BOOL GdiFlush();

// Moves the client area's pixels (or lpRect's) by dx, dy, clipped to
// lpClipRect, and invalidates the strip left uncovered.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* lpRect, const RECT* lpClipRect);

// A frame of 1-pixel lines XOR'ed onto the screen (move/size feedback).
void DrawFocusRect(HDC hdc, const RECT* lpRect);
