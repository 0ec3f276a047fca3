// The X11 backend: our top-level windows as X windows on the user's desktop.
#pragma once

#include <memory>

#include "platform/user/backend.h"

namespace qel {

// Opens $DISPLAY; nullptr when no display can be opened.
std::unique_ptr<Backend> CreateX11Backend();
// Opens the named display (":5"); nullptr when it cannot be opened.
std::unique_ptr<Backend> CreateX11Backend(const char* displayName);
// Whether the display ($DISPLAY for nullptr) opens, without keeping it.
bool X11DisplayOpens(const char* displayName = nullptr);

}  // namespace qel
