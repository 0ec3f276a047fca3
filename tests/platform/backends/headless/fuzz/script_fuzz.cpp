// The automation script under the fuzzer: whatever the lines, a program
// under it ends, with status 0 (the script ran out, or quit) or 3 (a bad
// line), or by itself. Screenshot lines are left out: they write files.
#include <cstdint>
#include <sstream>
#include <string>

#include "tests/platform/backends/headless/scripted_desk.h"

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
    scripted::Desk desk = scripted::SetUp(Proc, 320, 240, 120, 80);
    auto none = [](const std::string&) {};
    const int status = scripted::Run(desk, Lines(data, size), none, none);
    scripted::TearDown();
    if (status != -1 && status != 0 && status != 3) return "the script ended with status " + std::to_string(status);
    return "";
}
