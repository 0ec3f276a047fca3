// What shows the text screen and gives the keys: a terminal (terminal.h)
// or the headless console of a script (headless.h). bios.cpp keeps the
// screen and tells the device what changed.
#pragma once

#include <optional>
#include <string_view>

#include "platform/console/screen.h"
#include "platform/types.h"

namespace qel::console {

class ConsoleDevice {
public:
    virtual ~ConsoleDevice() = default;
    // Text written through DOS, already on the screen.
    virtual void Written(const TextScreen& screen, std::string_view text) = 0;
    // The screen changed through the video BIOS (cleared, the cursor set).
    virtual void VideoChanged(const TextScreen& screen) = 0;
    // The next key (bios.h codes); nullopt when none can come any more.
    virtual std::optional<WORD> ReadKey(const TextScreen& screen) = 0;
    // The exit status of a program whose keys have run out.
    virtual int EndOfKeysStatus() const = 0;
    virtual void Beep() = 0;
    // A program of the same terminal runs (true) or has ended (false).
    virtual void ChildRuns(bool runs, const TextScreen& screen) = 0;
    // The program ends: the terminal as it was, the script's last lines.
    virtual void Close(const TextScreen& screen) = 0;
};

}  // namespace qel::console
