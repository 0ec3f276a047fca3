// The DOS console's script under the fuzzer: whatever the lines, the keys
// come to an end with status 0 (the script ran out) or 3 (a bad line), and
// the text screen takes every key the program might write back or turn
// into a scroll of any window.
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/console/headless.h"
#include "platform/console/screen.h"

std::string FuzzConsoleScriptOne(const std::uint8_t* data, std::size_t size) {
    // At most 64 lines, as for the window scripts.
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line, text;
    for (int n = 0; n < 64 && std::getline(in, line); ++n) text += line + "\n";

    qel::console::HeadlessConsole console;
    auto none = [](const std::string&) {};
    console.SetOutput(none, none);
    console.LoadText(text);
    qel::console::TextScreen screen;
    for (int n = 0; n < 100000; ++n) {
        const auto key = console.ReadKey(screen);
        if (!key) break;
        const auto lo = static_cast<std::uint8_t>(*key & 0xFF), hi = static_cast<std::uint8_t>(*key >> 8);
        if (hi) {
            screen.ScrollUp(hi & 7, lo, hi >> 4, lo >> 2, hi, lo);
            screen.SetCursor(hi, lo);
        } else {
            screen.Put(lo);
        }
    }
    const int status = console.EndOfKeysStatus();
    console.Close(screen);
    if (status != 0 && status != 3) return "the keys ended with status " + std::to_string(status);
    for (int r = 0; r < screen.Rows(); ++r) (void)screen.RowText(r);
    return "";
}
