// Rectangle and point helpers.
#pragma once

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
