// The headless console: the text screen in memory, keys from the
// platform's automation script (docs/automation.md, "The DOS console"):
// `key`, `type` and `wait` lines as for windows, and `screen`, which prints
// the screen's rows and the cursor. Each line is echoed to the output as
// "N: line"; a beep is echoed as "beep".
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/device.h"

namespace qel::console {

class HeadlessConsole : public ConsoleDevice {
public:
    HeadlessConsole();
    bool LoadFile(const std::string& path, std::string* error);
    void LoadText(const std::string& text);
    // Where the echo and the screen go (standard output) and the script's
    // complaints (standard error).
    void SetOutput(std::function<void(const std::string&)> out, std::function<void(const std::string&)> err);

    int Beeps() const { return beeps_; }
    // The screen as `screen` prints it.
    static std::string Dump(const TextScreen& screen);

    void Written(const TextScreen&, std::string_view) override {}
    void VideoChanged(const TextScreen&) override {}
    std::optional<WORD> ReadKey(const TextScreen& screen) override;
    int EndOfKeysStatus() const override { return failed_ ? 3 : 0; }
    void Beep() override;
    void ChildRuns(bool, const TextScreen&) override {}
    // The lines left run but for their keys, which are told as unread.
    void Close(const TextScreen& screen) override;

private:
    // Carries out the next line; false at the end or at a failing line.
    bool RunNextLine(const TextScreen& screen);
    bool Run(const std::string& line, const TextScreen& screen, std::string& why);

    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::size_t lastNumber_ = 0;  // of the line run last
    std::deque<WORD> keys_;
    bool failed_ = false;
    int beeps_ = 0;
    std::function<void(const std::string&)> out_, err_;
};

// A key of a script line ("RETURN", "ctrl+C", "shift+A", "F1") as the
// keyboard BIOS gives it; nullopt for a name that is none.
std::optional<WORD> ConsoleKeyByName(const std::string& name);

}  // namespace qel::console
