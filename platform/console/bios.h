// The PC's video and keyboard BIOS, its speaker and the DOS console, as the
// DOS-mode programs use them, over the console (a terminal, or the headless
// console of a script; console.h opens one). The screen is 80 columns by
// 25 rows of code page 437 characters.
#pragma once

#include "platform/types.h"

// Keys as BiosReadKey answers them: a key with an ASCII code gives that
// code (Enter 0Dh, Escape 1Bh, Backspace 08h, Ctrl+C 03h), an extended key
// its scan code times 256.
#define KEY_ENTER 0x000D
#define KEY_ESCAPE 0x001B
#define KEY_BACKSPACE 0x0008
#define KEY_TAB 0x0009
#define KEY_CTRLC 0x0003
#define KEY_F1 0x3B00  // to F10 0x4400
#define KEY_F11 0x8500
#define KEY_F12 0x8600
#define KEY_HOME 0x4700
#define KEY_UP 0x4800
#define KEY_PGUP 0x4900
#define KEY_LEFT 0x4B00
#define KEY_RIGHT 0x4D00
#define KEY_END 0x4F00
#define KEY_DOWN 0x5000
#define KEY_PGDN 0x5100
#define KEY_INSERT 0x5200
#define KEY_DELETE 0x5300
#define KEY_SHIFTTAB 0x0F00

// Interrupt 10h, function 06h: scrolls the window from (bTop, bLeft) to
// (bBottom, bRight) up by bLines rows (0 clears it), the new rows blanks of
// attribute bAttr. Rows and columns beyond the screen are clamped to it.
void BiosScrollUp(BYTE bLines, BYTE bAttr, BYTE bTop, BYTE bLeft, BYTE bBottom, BYTE bRight);
// Functions 02h and 03h: the cursor. A place off the screen (row 255,
// column 255) hides it.
void BiosSetCursor(BYTE bRow, BYTE bCol);
void BiosGetCursor(BYTE* lpbRow, BYTE* lpbCol);

// Interrupt 16h, function 00h: waits for a key (the codes above). When no
// key can come any more (the script has run out, the terminal has gone)
// the program ends: with 0 at the end of a script, else 1, after a line on
// standard error.
WORD BiosReadKey();

// The speaker: a short two-tone beep (the terminal's bell on a terminal).
void SpeakerBeep();

// DOS console output as the run-time library writes text: each character
// through the BIOS teletype (07h rings, 08h moves left, 0Dh returns to
// column 0), "\n" as a carriage return and a line feed.
void DosWriteString(LPCSTR lpsz);
