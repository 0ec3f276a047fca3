// The automation script: one line carried out each time the program waits
// for input with nothing else to do. The language is in docs/automation.md.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/backend.h"

namespace qel {

class HeadlessBackend;

class ScriptRunner {
public:
    explicit ScriptRunner(HeadlessBackend& backend);

    bool LoadFile(const std::string& path, std::string* error);
    void LoadText(const std::string& text);
    void SetFinish(std::function<void(int)> fn) { finish_ = std::move(fn); }
    void SetOutput(std::function<void(const std::string&)> out, std::function<void(const std::string&)> err) {
        out_ = std::move(out);
        err_ = std::move(err);
    }

    // The backend's WaitEvent and PollEvent under a script.
    bool Wait(BackendEvent& ev, std::optional<DWORD> deadline);
    bool Poll(BackendEvent& ev);

    bool Finished() const { return finished_; }
    // A line of the script's output that the program's doing makes (a
    // message to another program's window).
    void Echo(const std::string& text) { out_(text); }

    // The window tree as the dump prints it (also for tests).
    static std::string Dump();
    // Finds the first visible window matching SEL (class, "text" or #id).
    static HWND Select(const std::string& sel);

private:
    // Carries out the next line; false when the script has ended or failed.
    bool RunNextLine();
    bool Run(const std::string& line, std::string& what);
    void End(int status);
    void Key(WORD vk, bool down, WORD mods, std::uint8_t ch = 0);
    void Mods(WORD mods, bool down);
    void Mouse(BackendEvent::Kind kind, POINT pt, int button, bool down, WORD mods, DWORD time);
    bool WindowLine(const std::vector<std::string>& w, std::string& what);

    HeadlessBackend& backend_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::optional<std::uint64_t> waitUntil_;
    bool polledLine_ = false;
    bool finished_ = false;
    DWORD lastPressTime_ = 0;
    bool anyPress_ = false;
    std::function<void(int)> finish_;
    std::function<void(const std::string&)> out_, err_;
};

}  // namespace qel
