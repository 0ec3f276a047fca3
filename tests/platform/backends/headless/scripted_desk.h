// A headless screen on the virtual clock with one window for a script to
// drive, as the script's tests and its fuzzer use it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backends/headless/headless.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/clock.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"

namespace scripted {

struct Desk {
    qel::HeadlessBackend* backend = nullptr;
    HWND main = 0;  // of class "Scripted", titled "Main"
};

inline Desk SetUp(WNDPROC proc, int width, int height, int cx, int cy) {
    Desk d;
    qel::clock::UseVirtual(0);
    auto b = std::make_unique<qel::HeadlessBackend>(width, height);
    d.backend = b.get();
    qel::gdi::SetDisplay(width, height, false);
    qel::SetCurrentBackend(std::move(b));
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = 1;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "Scripted";
    if (RegisterClass(&wc))
        d.main = CreateWindow("Scripted", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, cx, cy, 0, 0, 1, nullptr);
    return d;
}

inline void TearDown() {
    qel::user::ResetForTests();
    qel::SetCurrentBackend(nullptr);
    qel::clock::UseReal();
}

// Runs the message loop under the script until the script or the program
// ends; the script's status, or -1 when the program ended first.
inline int Run(const Desk& d, const std::string& script, std::function<void(const std::string&)> out,
               std::function<void(const std::string&)> err) {
    int status = -1;
    d.backend->LoadScriptText(script);
    d.backend->SetOutput(std::move(out), std::move(err));
    d.backend->SetFinishHandler([&status](int s) {
        status = s;
        PostQuitMessage(0);
    });
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return status;
}

}  // namespace scripted
