// The effects' rules: the slide's step, the dissolve's order and steps, the
// assembly's displacements.
#include "about/about.h"

// Stateless integer arithmetic behind the effects: the slide and the dissolve turn a calibration
// count into a step size or a mask, while the assembly's caller carries the register state from
// cell to cell.
int ScrollInStep(WORD n, WORD wSpeed, WORD wDirection, int d) {
    const int b = wSpeed * 50 + 100;
    int steps = n < b ? n : b;
    if (steps == 0) steps = 1;
    // Speed 3 gives b = 250; with n = 20 that makes s = 12, cut to 8 across.
    int s = b / steps;
    // Across, steps over 8 pixels move whole bytes of the screen.
    if (wDirection < SCROLL_FROM_TOP && s > 8) s &= ~7;
    if (s > d) s = d;
    return s;
}

WORD DissolveStepMask(WORD n) {
    if (n > 40) return 0;
    if (n > 20) return 1;
    if (n > 10) return 3;
    if (n > 5) return 7;
    if (n > 2) return 15;
    return 31;
}

int DissolveOrder(int r, int c) {
    static const BYTE kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
    };
    // Columns are read mirrored: row 0, column 0 gives 42, not 0.
    return kBayer[r & 7][7 - (c & 7)];
}

WORD AssembleNextState(WORD wState) {
    const BOOL fOut = wState & 1;
    wState = static_cast<WORD>(wState >> 1);
    // A nonzero state never becomes 0: state 1 shifts to 0, then turns into 0xB400.
    if (fOut) wState ^= ASSEMBLE_SEED;
    return wState;
}

void AssembleDisplacement(WORD wState, int k, int* pdx, int* pdy) {
    int dx = (wState & 7) + 1;
    int dy = ((wState >> 3) & 7) + 1;
    if (wState & 0x80) dx = -dx;
    if (wState & 0x40) dy = -dy;
    if (k >= 3) {
        dx *= 1 << (k - 3);
        dy *= 1 << (k - 3);
    } else if (k >= 1) {
        // In frames 2 and 1 a displacement of -1 stays -1 while 1 becomes 0.
        dx >>= 3 - k;  // arithmetic: toward minus infinity
        dy >>= 3 - k;
    } else {
        dx = dy = 0;
    }
    *pdx = dx;
    *pdy = dy;
}
