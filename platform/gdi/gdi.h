// The drawing layer's public API: device contexts, pens, brushes, bitmaps,
// fonts, raster operations and text, with the classic names and values.
//
// Colours are COLORREF 0x00BBGGRR. The display is a 16-colour VGA device
// unless qel::gdi::SetDisplay says true colour; every drawn colour snaps to
// the display's palette (nearest colour, no dithering).
//
// Monochrome bitmaps follow the usual rule: bit 1 is white (the background),
// bit 0 black. Bitmap bits (CreateBitmap, SetBitmapBits, GetBitmapBits) are
// rows top to bottom, each padded to a multiple of 16 bits, most significant
// bit leftmost. Colour bitmap bits: 1 plane of 24 bits is B,G,R bytes per
// pixel; 4 planes of 1 bit store, per row, plane 0..3 one after the other,
// where plane p holds bit p of the pixel's palette index (the order of
// GetNearestColor's palette: black, dark red, dark green, dark yellow, dark
// blue, dark magenta, dark cyan, light grey, dark grey, red, green, yellow,
// blue, magenta, cyan, white); 1 plane of 4 bits packs two indexes a byte,
// high nibble first; 1 plane of 8 bits one index a byte.
#pragma once

#include "platform/types.h"

// ---- Stock objects ----
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16

HGDIOBJ GetStockObject(int nIndex);

// ---- Pens ----
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

struct LOGPEN {
    WORD lopnStyle;
    POINT lopnWidth;  // x is the width
    COLORREF lopnColor;
};

HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
HPEN CreatePenIndirect(const LOGPEN* lpLogPen);

// ---- Brushes ----
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

struct LOGBRUSH {
    WORD lbStyle;
    COLORREF lbColor;
    int lbHatch;  // hatch style, or the bitmap handle of a pattern brush
};

HBRUSH CreateSolidBrush(COLORREF crColor);
HBRUSH CreateHatchBrush(int nIndex, COLORREF crColor);
// The top-left 8 x 8 pixels of the bitmap; a monochrome pattern draws its
// 0 bits in the text colour and its 1 bits in the background colour. The
// brush keeps its own copy: the bitmap may be deleted afterwards.
HBRUSH CreatePatternBrush(HBITMAP hBitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
DWORD SetBrushOrg(HDC hdc, int x, int y);  // answers the old origin
DWORD GetBrushOrg(HDC hdc);
BOOL UnrealizeObject(HGDIOBJ hObject);

// ---- Bitmaps ----
struct BITMAP {
    int bmType;
    int bmWidth;
    int bmHeight;
    int bmWidthBytes;  // bytes of one row of one plane, even
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    LPVOID bmBits;
};

HBITMAP CreateBitmap(int nWidth, int nHeight, BYTE nPlanes, BYTE nBitCount, const void* lpBits);
HBITMAP CreateBitmapIndirect(const BITMAP* lpBitmap);
// A bitmap of the DC's format: the display's for a window or screen DC, and
// for a memory DC the format of its selected bitmap (monochrome at first).
HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
HBITMAP CreateDiscardableBitmap(HDC hdc, int nWidth, int nHeight);
LONG SetBitmapBits(HBITMAP hBitmap, DWORD dwCount, const void* lpBits);
LONG GetBitmapBits(HBITMAP hBitmap, LONG lCount, void* lpBits);
DWORD SetBitmapDimension(HBITMAP hBitmap, int x, int y);
DWORD GetBitmapDimension(HBITMAP hBitmap);
// RT_BITMAP resources are XBM source text ("#define n_width 16 ... static
// char n_bits[] = { 0x.., ... };"). XBM bits are least significant first
// with 1 = foreground; the foreground becomes black (bit 0) and the rest
// white (bit 1) of a monochrome bitmap. Answers 0 when the resource is
// missing or malformed.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName);

// ---- Device contexts ----
HDC CreateCompatibleDC(HDC hdc);  // a 1 x 1 monochrome bitmap selected; hdc may be 0
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);                   // answers the saved level, 0 on error
BOOL RestoreDC(HDC hdc, int nSavedDC); // negative: relative to the current level

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject);  // answers the old object, 0 on error
// Refuses (answers FALSE) a stock object or one selected into any DC.
BOOL DeleteObject(HGDIOBJ hObject);
// LOGPEN, LOGBRUSH, BITMAP (bmBits 0) or LOGFONT; answers the bytes copied.
int GetObject(HGDIOBJ hObject, int nCount, void* lpObject);

// ---- Attributes ----
#define TRANSPARENT 1
#define OPAQUE 2

#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3

#define ALTERNATE 1
#define WINDING 2

COLORREF SetTextColor(HDC hdc, COLORREF crColor);  // answer the old colour
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF crColor);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int nBkMode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int nDrawMode);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int nStretchMode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int nPolyFillMode);
int GetPolyFillMode(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int nCharExtra);
int GetTextCharacterExtra(HDC hdc);
COLORREF GetNearestColor(HDC hdc, COLORREF crColor);

// ---- Coordinates (MM_TEXT; other modes are accepted and treated as MM_TEXT) ----
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

int SetMapMode(HDC hdc, int nMapMode);
int GetMapMode(HDC hdc);
// Device = logical - window origin + viewport origin. Answer the old origin.
DWORD SetViewportOrg(HDC hdc, int x, int y);
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD GetViewportOrg(HDC hdc);
DWORD GetWindowOrg(HDC hdc);
DWORD OffsetViewportOrg(HDC hdc, int x, int y);
DWORD OffsetWindowOrg(HDC hdc, int x, int y);
BOOL LPtoDP(HDC hdc, LPPOINT lpPoints, int nCount);
BOOL DPtoLP(HDC hdc, LPPOINT lpPoints, int nCount);

// ---- Device capabilities ----
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90

#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008

int GetDeviceCaps(HDC hdc, int nIndex);

// ---- Clipping and regions ----
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Logical coordinates of the bounds of what may be drawn.
int GetClipBox(HDC hdc, LPRECT lpRect);
int IntersectClipRect(HDC hdc, int x1, int y1, int x2, int y2);
int ExcludeClipRect(HDC hdc, int x1, int y1, int x2, int y2);
int OffsetClipRgn(HDC hdc, int x, int y);
// A copy of the region (device coordinates) within the DC's own bounds; 0 resets.
int SelectClipRgn(HDC hdc, HRGN hRgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* lpRect);

HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(const RECT* lpRect);
void SetRectRgn(HRGN hRgn, int x1, int y1, int x2, int y2);
int CombineRgn(HRGN hDest, HRGN hSrc1, HRGN hSrc2, int nCombineMode);
int OffsetRgn(HRGN hRgn, int x, int y);
int GetRgnBox(HRGN hRgn, LPRECT lpRect);
BOOL PtInRegion(HRGN hRgn, int x, int y);
BOOL RectInRegion(HRGN hRgn, const RECT* lpRect);
BOOL EqualRgn(HRGN hRgn1, HRGN hRgn2);
BOOL FillRgn(HDC hdc, HRGN hRgn, HBRUSH hBrush);
BOOL PaintRgn(HDC hdc, HRGN hRgn);
BOOL InvertRgn(HDC hdc, HRGN hRgn);
BOOL FrameRgn(HDC hdc, HRGN hRgn, HBRUSH hBrush, int nWidth, int nHeight);

// ---- Raster operations: the high word's low byte is the truth table over
// pattern 0xF0, source 0xCC and destination 0xAA ----
#define SRCCOPY 0x00CC0020L
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
#define PATCOPY 0x00F00021L
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// Monochrome to colour: 0 bits take the destination's text colour, 1 bits its
// background colour. Colour to monochrome: source pixels equal to the source
// DC's background colour become 1 (white), all others 0.
BOOL BitBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc,
            DWORD dwRop);
BOOL PatBlt(HDC hdc, int x, int y, int nWidth, int nHeight, DWORD dwRop);
// Negative extents on either side mirror.
BOOL StretchBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc,
                int ySrc, int nSrcWidth, int nSrcHeight, DWORD dwRop);

// ---- Drawing ----
int FillRect(HDC hdc, const RECT* lpRect, HBRUSH hBrush);
int FrameRect(HDC hdc, const RECT* lpRect, HBRUSH hBrush);  // one pixel wide
void InvertRect(HDC hdc, const RECT* lpRect);
BOOL Rectangle(HDC hdc, int x1, int y1, int x2, int y2);
BOOL Ellipse(HDC hdc, int x1, int y1, int x2, int y2);
BOOL Polygon(HDC hdc, const POINT* lpPoints, int nCount);
BOOL Polyline(HDC hdc, const POINT* lpPoints, int nCount);
DWORD MoveTo(HDC hdc, int x, int y);  // answers the old position, x low word
DWORD GetCurrentPosition(HDC hdc);
BOOL LineTo(HDC hdc, int x, int y);   // the last point is not drawn
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF crColor);  // answers the colour set, -1 outside
COLORREF GetPixel(HDC hdc, int x, int y);                    // -1 (0xFFFFFFFF) outside

// ---- Fonts ----
#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

struct LOGFONT {
    int lfHeight;   // > 0 cell height, < 0 character (em) height, 0 default
    int lfWidth;    // average width; 0 from the height
    int lfEscapement;
    int lfOrientation;
    int lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
using LPLOGFONT = LOGFONT*;

// tmPitchAndFamily: the family in the high nibble; as in the original, the
// low bit SET means a VARIABLE pitch font.
struct TEXTMETRIC {
    int tmHeight;  // tmAscent + tmDescent
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth;
    int tmMaxCharWidth;
    int tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int tmOverhang;
    int tmDigitizedAspectX;
    int tmDigitizedAspectY;
};
using LPTEXTMETRIC = TEXTMETRIC*;

// Never fails for a sane request: the nearest face is used. "Helv", "Tms Rmn"
// (as sans serif), "System" and FF_SWISS map to a proportional sans-serif face,
// "Courier", FIXED_PITCH and FF_MODERN to a monospace face.
HFONT CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                 BYTE cItalic, BYTE cUnderline, BYTE cStrikeOut, BYTE cCharSet,
                 BYTE cOutputPrecision, BYTE cClipPrecision, BYTE cQuality,
                 BYTE cPitchAndFamily, LPCSTR lpFacename);
HFONT CreateFontIndirect(const LOGFONT* lpLogFont);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lpMetrics);
int GetTextFace(HDC hdc, int nCount, LPSTR lpFacename);
BOOL GetCharWidth(HDC hdc, WORD wFirstChar, WORD wLastChar, LPINT lpBuffer);

// ---- Text (Windows ANSI, code page 1252) ----
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000

#define ETO_GRAYED 0x0001
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// Where (x, y) lies on the text: TA_LEFT/TA_RIGHT/TA_CENTER across,
// TA_TOP/TA_BOTTOM/TA_BASELINE of the cell; TA_UPDATECP draws at the current
// position and moves it. Applies to TextOut, ExtTextOut and TabbedTextOut.
WORD SetTextAlign(HDC hdc, WORD wFlags);  // answers the old flags
WORD GetTextAlign(HDC hdc);

// nCount -1 (DrawText) means zero-terminated. (x, y) is the cell's top left
// with the default alignment.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int nCount);
BOOL ExtTextOut(HDC hdc, int x, int y, WORD wOptions, const RECT* lpRect, LPCSTR lpString,
                int nCount, const int* lpDx);
// Answers the height of the text drawn; DT_CALCRECT only measures, widening
// (multi-line) or setting (single line) lpRect's right and bottom.
int DrawText(HDC hdc, LPCSTR lpString, int nCount, LPRECT lpRect, WORD wFormat);
DWORD GetTextExtent(HDC hdc, LPCSTR lpString, int nCount);  // cx | cy << 16
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR lpString, int nCount, int nTabPositions,
                          const int* lpnTabStopPositions);
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR lpString, int nCount, int nTabPositions,
                   const int* lpnTabStopPositions, int nTabOrigin);
