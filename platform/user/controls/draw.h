// Drawing helpers shared by the controls, the dialogs, the menus and the
// message boxes: the system font's measures, text with "&" mnemonics, the
// period's frames and arrows.
#pragma once

#include <string>

#include "platform/types.h"

namespace qel::controls {

// Average character width and line height of the system font.
int SysCharWidth();
int SysCharHeight();

// Width of text with the "&" markers taken out.
int MnemonicTextWidth(HDC hdc, const std::string& text);
// Draws text at x, y with the character after "&" underlined ("&&" is one "&").
void DrawMnemonicText(HDC hdc, int x, int y, const std::string& text, bool showPrefix = true);
// The text without its markers.
std::string StripMnemonic(const std::string& text);

void FillRectColor(HDC hdc, const RECT& r, COLORREF color);
void FrameRectColor(HDC hdc, const RECT& r, COLORREF color, int thickness = 1);
void InvertRectArea(HDC hdc, const RECT& r);
// A dotted focus frame.
void DrawFocusFrame(HDC hdc, const RECT& r);
// A filled triangle arrow inside r: dir 0 up, 1 down, 2 left, 3 right.
void DrawArrow(HDC hdc, const RECT& r, int dir, COLORREF color);

// Grey used for disabled text and the scroll bar track.
COLORREF GrayColor();

// Asks the parent for the control's colours (WM_CTLCOLOR) and selects the
// system font, colours and background mode into hdc. Answers the brush to
// erase with (0: white).
HBRUSH PrepareControlDC(HWND hwnd, HDC hdc, int ctlType);

// Sends the notification code to the control's parent as WM_COMMAND.
void Notify(HWND hwnd, WORD code);

}  // namespace qel::controls
