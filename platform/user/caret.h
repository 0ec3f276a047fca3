// The caret: one per program, owned by a window, a blinking solid bar.
#pragma once

#include "platform/types.h"

// hBitmap 0 gives a solid (black, XOR) bar of nWidth x nHeight; 0 sizes take
// the border width and the height of the system font's line.
void CreateCaret(HWND hwnd, HBITMAP hBitmap, int nWidth, int nHeight);
void DestroyCaret();
void SetCaretPos(int x, int y);
void GetCaretPos(LPPOINT lpPoint);
// Hide and show nest: each HideCaret needs its ShowCaret. hwnd 0 means the
// caret's own window; a caret of another window is left alone.
void HideCaret(HWND hwnd);
void ShowCaret(HWND hwnd);
void SetCaretBlinkTime(WORD wMSeconds);
WORD GetCaretBlinkTime();
