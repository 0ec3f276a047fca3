// Rectangles and points: the classic calls, and the window system's own
// helpers for building and testing RECTs. Right and bottom edges lie outside.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/types.h"

void SetRect(LPRECT lpRect, int left, int top, int right, int bottom);
void SetRectEmpty(LPRECT lpRect);
void CopyRect(LPRECT lpDest, const RECT* lpSource);
void OffsetRect(LPRECT lpRect, int x, int y);
void InflateRect(LPRECT lpRect, int x, int y);
BOOL PtInRect(const RECT* lpRect, POINT pt);
BOOL IntersectRect(LPRECT lpDest, const RECT* lpSrc1, const RECT* lpSrc2);
BOOL UnionRect(LPRECT lpDest, const RECT* lpSrc1, const RECT* lpSrc2);
BOOL SubtractRect(LPRECT lpDest, const RECT* lpSrc1, const RECT* lpSrc2);
BOOL EqualRect(const RECT* lpRect1, const RECT* lpRect2);
BOOL IsRectEmpty(const RECT* lpRect);

namespace qel {

// A RECT from ints, each cut to its 16-bit field as SetRect does.
constexpr RECT MakeRect(int left, int top, int right, int bottom) {
    return RECT{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

// The same for coordinates from a wider space (a display server's): each
// value is held to the 16-bit range instead of wrapping round.
constexpr RECT MakeRectClamped(int left, int top, int right, int bottom) {
    auto held = [](int v) { return std::clamp(v, SHRT_MIN, SHRT_MAX); };
    return MakeRect(held(left), held(top), held(right), held(bottom));
}

// Whether (x, y) lies inside r; PtInRect for ints that need no POINT.
constexpr bool RectContains(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace qel
