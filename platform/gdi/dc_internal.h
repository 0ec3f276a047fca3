// What the window manager and the backends use of the drawing layer: DCs on
// window and screen surfaces, scrolling, the display's settings and the
// pixel format. Programs use gdi.h only.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

namespace qel::gdi {

// Under the virtual clock every block transfer (BitBlt, StretchBlt, PatBlt)
// lets this many microseconds pass, so that a program timing its own drawing
// loop against the clock sees time go by (and a slow machine can be played).
// 0, the default, lets none pass; the real clock is never touched.
void SetBlitCost(std::uint32_t microseconds);
std::uint32_t BlitCost();

// Display settings; by default 640 x 480, 16 colours. Changing them affects
// GetDeviceCaps, GetNearestColor and the snapping of every colour drawn later.
void SetDisplay(int screenW, int screenH, bool trueColor);
int DisplayWidth();
int DisplayHeight();
bool DisplayTrueColor();

// COLORREF (0x00BBGGRR) to a surface pixel (0x00RRGGBB), snapped to the
// display's palette; and a pixel back to a COLORREF (no snapping).
std::uint32_t ColorToPixel(COLORREF c);
COLORREF PixelToColor(std::uint32_t pixel);

// A DC on a surface: logical (0,0) is `origin` in surface pixels, drawing is
// clipped to `clip` (surface pixels) and marks surface->dirty. The surface
// must outlive the DC. Answers 0 when the handle table is full.
HDC CreateSurfaceDC(Surface* s, POINT origin, const RectRegion& clip);
// Moves and re-clips a DC (the window moved or the update region changed);
// any clip region selected by the program is dropped.
void SetSurfaceDCClip(HDC hdc, POINT origin, const RectRegion& clip);
// Back to the defaults (stock objects, colours black on white, OPAQUE,
// R2_COPYPEN, BLACKONWHITE, MM_TEXT, origins 0, position 0, no saved states),
// keeping surface, origin and clip: between BeginPaint/GetDC uses. Objects
// the program selected are deselected, not deleted.
void ResetSurfaceDC(HDC hdc);
void DeleteSurfaceDC(HDC hdc);
// The surface a DC draws on: the window's or screen's, or the bitmap selected
// into a memory DC. nullptr for an unknown handle.
Surface* SurfaceOfDC(HDC hdc);
// Surface pixels of a DC's logical (0,0).
POINT OriginOfDC(HDC hdc);

// Moves the pixels of `area` (surface pixels) by (dx, dy); only destination
// pixels inside `area` and `clip` change. What is uncovered keeps its old
// pixels; the caller invalidates it. Marks the surface dirty.
void ScrollSurface(Surface& s, RECT area, int dx, int dy, const RectRegion& clip);

// Bitmaps as pixels (for cursors, icons and the backends): 0x00RRGGBB, a
// monochrome bitmap holds only 0x000000 and 0xFFFFFF. nullptr if not a bitmap.
Surface* SurfaceOfBitmap(HBITMAP hbm);
bool IsMonochromeBitmap(HBITMAP hbm);

// Number of live GDI objects (tests, leak checks).
int LiveObjectCount();

}  // namespace qel::gdi
