// The program's message loop in an X11 test, until a condition holds.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/user/user.h"

namespace qel::x11test {

// False when ms pass first; each runs after every message.
inline bool PumpMessagesUntil(const std::function<bool()>& cond, int ms,
                              const std::function<void()>& each = nullptr) {
    const DWORD end = GetCurrentTime() + static_cast<DWORD>(ms);
    MSG m;
    while (!cond()) {
        if (static_cast<std::int32_t>(end - GetCurrentTime()) <= 0) return false;
        if (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        if (each) each();
    }
    return true;
}

}  // namespace qel::x11test
