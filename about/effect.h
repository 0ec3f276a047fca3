// What the effects share: their calibration (how many steps of a kind fit
// in 500 ms) and the plain picture when they lack the means to animate it.
#pragma once

#include "frame/bitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/types.h"

constexpr DWORD CALIBRATION_MS = 500;

// Runs step until 500 ms have passed and answers how many ran. A clock that
// stands still (drawing that takes no time) would never end the count; once
// wEnough steps (more cannot change what the count decides) have run
// without it moving, the count stops there.
template <class Step>
WORD CalibrateSteps(WORD wEnough, Step step) {
    const DWORD dwStart = GetCurrentTime();
    WORD n = 0;
    while (GetCurrentTime() - dwStart < CALIBRATION_MS) {
        step();
        if (n < 0xFFFF) ++n;
        if (n >= wEnough && GetCurrentTime() == dwStart) break;
    }
    return n;
}

// Without its memory context or work bitmap an effect still shows the
// picture: releases what was made and copies the picture plainly. Answers 1.
inline WORD ShowPlainly(HDC hdc, HBITMAP hbm, int x, int y, HDC hdcMade, HBITMAP hbmMade) {
    if (hbmMade) DeleteObject(hbmMade);
    if (hdcMade) DeleteDC(hdcMade);
    DrawBitmap(hdc, hbm, x, y);
    return 1;
}
