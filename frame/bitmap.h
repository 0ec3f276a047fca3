// The bitmap helpers of the saver, the About box and the set-up program's
// logo: aspect correction and drawing a bitmap at a place. They need no
// frame window, so the set-up program links them alone (frame_bitmap).
#pragma once

#include "platform/types.h"

// New height of a bitmap drawn for a 38:48 pixel aspect.
int FitAspectHeight(int cy, int aspectX, int aspectY);
// The bitmap stretched for the screen's pixel aspect (the old one deleted),
// or hbm itself when the aspect is already right.
HBITMAP FitAspect(HBITMAP hbm, int nStretchMode);
WORD DrawBitmap(HDC hdc, HBITMAP hbm, int x, int y);
