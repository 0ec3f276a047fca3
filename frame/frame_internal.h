// Shared by the frame's own sources.
#pragma once

#include "frame/frame.h"

// The main window's private message: a title click at the point in lParam
// that the frame asked itself for (GoBackFolder).
constexpr WORD WM_GOTOTITLE = 0x0410;

const FrameHooks& Hooks();
