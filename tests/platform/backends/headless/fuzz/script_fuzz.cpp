// The automation script under the fuzzer: whatever the lines, a program
// under it ends, with status 0 (the script ran out, or quit) or 3 (a bad
// line), or by itself. Screenshot lines are left out: they write files.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "platform/backends/headless/headless.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/clock.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"

namespace {

LONG Proc(HWND h, WORD msg, WORD wp, LONG lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// The lines to run: at most 64, none that writes a file.
std::string Lines(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line, out;
    for (int n = 0; n < 64 && std::getline(in, line); ++n) {
        std::size_t a = line.find_first_not_of(" \t");
        if (a != std::string::npos && line.compare(a, 10, "screenshot") == 0) continue;
        out += line + "\n";
    }
    return out;
}

}  // namespace

std::string FuzzScriptOne(const std::uint8_t* data, std::size_t size) {
    qel::clock::UseVirtual(0);
    auto made = std::make_unique<qel::HeadlessBackend>(320, 240);
    qel::HeadlessBackend* backend = made.get();
    qel::gdi::SetDisplay(320, 240, false);
    qel::SetCurrentBackend(std::move(made));
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Proc;
    wc.hInstance = 1;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "Scripted";
    RegisterClass(&wc);
    CreateWindow("Scripted", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 120, 80, 0, 0, 1, nullptr);
    int status = -1;
    backend->LoadScriptText(Lines(data, size));
    backend->SetOutput([](const std::string&) {}, [](const std::string&) {});
    backend->SetFinishHandler([&status](int s) {
        status = s;
        PostQuitMessage(0);
    });
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    qel::user::ResetForTests();
    qel::SetCurrentBackend(nullptr);
    qel::clock::UseReal();
    if (status != -1 && status != 0 && status != 3) return "the script ended with status " + std::to_string(status);
    return "";
}
