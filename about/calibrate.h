// The effects' calibration: how many steps of a kind fit in 500 ms.
#pragma once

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
