// The window manager's whole public API.
#pragma once

#include "platform/types.h"
#include "platform/user/caret.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/scroll.h"
#include "platform/user/window.h"
