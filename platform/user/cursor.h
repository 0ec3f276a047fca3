// Cursors and icons: the built-in ones and the program's own resources.
#pragma once

#include "platform/types.h"

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// Layout of the programs' RT_CURSOR and RT_ICON resources: 32 x 32, 4 bytes
// a row, top row first, most significant bit leftmost. Drawn as
// screen = (screen AND andMask) XOR xorMask. An icon may be followed by 4096
// bytes of colour (0x00RRGGBB little-endian, row by row) that replace the
// XOR mask's black and white where the AND mask is 0.
struct CursorResource {
    WORD xHotSpot;
    WORD yHotSpot;
    BYTE andMask[128];
    BYTE xorMask[128];
};
struct IconResource {
    BYTE andMask[128];
    BYTE xorMask[128];
};

// hInstance 0 takes the built-in IDC_/IDI_ ones; otherwise the program's
// resource of that name (RT_CURSOR / RT_ICON), 0 when there is none.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
// 32 x 32 images from AND and XOR masks (4 bytes a row, top row first).
HCURSOR CreateCursor(HINSTANCE hInstance, int xHotSpot, int yHotSpot, int nWidth, int nHeight,
                     const BYTE* lpANDbitPlane, const BYTE* lpXORbitPlane);
HICON CreateIcon(HINSTANCE hInstance, int nWidth, int nHeight, BYTE nPlanes, BYTE nBitsPixel,
                 const BYTE* lpANDbits, const BYTE* lpXORbits);
BOOL DestroyCursor(HCURSOR hCursor);
BOOL DestroyIcon(HICON hIcon);

HCURSOR SetCursor(HCURSOR hCursor);  // answers the previous cursor
HCURSOR GetCursor();
int ShowCursor(BOOL bShow);          // answers the new display count; shown while >= 0
void SetCursorPos(int x, int y);
void GetCursorPos(LPPOINT lpPoint);
void ClipCursor(const RECT* lpRect);

// Draws the icon with its top-left corner at (x, y): screen = (screen AND mask) XOR image.
BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon);
