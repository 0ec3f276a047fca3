// The headless backend: a virtual screen in memory, top-level windows
// composited in stacking order, and, under an automation script, a virtual
// clock that moves only when the script lets time pass.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/region.h"
#include "platform/user/backend.h"

namespace qel {

class ScriptRunner;

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(int width = 640, int height = 480, bool trueColor = false);
    ~HeadlessBackend() override;

    // Runs the script's lines whenever the program waits with nothing to do.
    // Switches the clock to virtual time. False (and *error) when the file
    // cannot be read.
    bool LoadScript(const std::string& path, std::string* error);
    bool LoadScriptText(const std::string& text);
    // Called when the script has ended (status 0), failed (3) or said quit (0).
    // The default flushes the output and ends the process with that status.
    void SetFinishHandler(std::function<void(int status)> fn);
    // Where the script's echo goes (default stdout) and its errors (stderr).
    void SetOutput(std::function<void(const std::string&)> out, std::function<void(const std::string&)> err);

    // The whole screen as it shows now.
    Surface Composite() const;
    // Called after each Present and PresentScreen (tests that watch effects).
    void SetPresentHook(std::function<void()> fn) { presentHook_ = std::move(fn); }
    // Queues an event as the display would deliver it.
    void Inject(const BackendEvent& ev);

    // Backend
    const char* Name() const override { return "headless"; }
    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override { return height_; }
    bool TrueColor() const override { return trueColor_; }
    BackendWindow CreateWindow(const TopLevelDesc& desc) override;
    void DestroyWindow(BackendWindow w) override;
    void SetTitle(BackendWindow w, const std::string& title) override;
    void ShowWindow(BackendWindow w, bool visible) override;
    void MoveWindow(BackendWindow w, const RECT& rect) override;
    void SetShowState(BackendWindow w, WindowShowState s) override;
    void RaiseWindow(BackendWindow w) override;
    void StackBelow(BackendWindow w, BackendWindow above) override;
    void ActivateWindow(BackendWindow w) override {}
    void Present(BackendWindow w, const Surface& s, const std::vector<RECT>& dirty) override;
    void PresentScreen(const Surface& s, const std::vector<RECT>& dirty) override;
    void HideScreen() override;
    void SetCursor(const CursorImage* image) override {}
    void ShowCursor(bool visible) override {}
    void SetCursorPos(POINT pt) override { cursor_ = pt; }
    POINT GetCursorPos() const override { return cursor_; }
    bool WaitEvent(BackendEvent& ev, std::optional<DWORD> deadlineMs) override;
    bool PollEvent(BackendEvent& ev) override;
    void Wake() override;
    void SetCapture(BackendWindow w) override { capture_ = w; }
    void Beep() override {}

    std::vector<ForeignWindow> ForeignWindows() override;
    std::string ForeignTitle(std::uint32_t id) override;
    bool PostForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam) override;
    std::optional<LONG> SendForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam,
                                    const SentHandler& onSent) override;

    // Other programs' top-level windows on the virtual desktop, put there by
    // a script or a test, newest on top. instance 0 gives the window a
    // program of its own. They take messages and record them; they answer
    // 0, but WM_QUERYENDSESSION 1 unless the program refuses, and
    // WM_ENDSESSION TRUE ends their program (its windows go).
    std::uint32_t AddForeignWindow(const std::string& title, bool iconic, bool popup, std::uint32_t instance,
                                   bool refusesEnd = false);
    // The first such window with this title: iconic or not, or gone. False when there is none.
    bool SetForeignIconic(const std::string& title, bool iconic);
    bool RemoveForeignWindow(const std::string& title);
    // What the program sent or posted to them, in order.
    struct ForeignMessage {
        std::string title;
        WORD message = 0;
        WORD wParam = 0;
        LONG lParam = 0;
        bool posted = false;
    };
    const std::vector<ForeignMessage>& ForeignMessages() const { return foreignMessages_; }
    // "MS-DOS Executive" got WM_COMMAND 56: how the script's output shows one.
    static std::string Describe(const ForeignMessage& m);

    // The window the mouse is captured for (0: none), as the window manager said.
    BackendWindow Captured() const { return capture_; }
    // Our visible windows, front first.
    std::vector<BackendWindow> Stacking() const;

private:
    struct Win {
        RECT rect{};
        std::string title;
        bool visible = false;
        WindowShowState state = WindowShowState::Normal;
        Surface pixels;
    };
    bool PopPending(BackendEvent& ev);
    void SleepUntil(std::optional<DWORD> deadlineMs);
    ForeignWindow* FindForeign(const std::string& title);
    void RecordForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam, bool posted);

    int width_, height_;
    bool trueColor_;
    std::map<BackendWindow, Win> windows_;
    std::vector<BackendWindow> order_;  // front first
    BackendWindow next_ = 1;
    Surface screen_;
    RectRegion screenDrawn_;
    bool screenShown_ = false;
    POINT cursor_{};
    BackendWindow capture_ = 0;
    std::function<void()> presentHook_;
    std::deque<BackendEvent> pending_;
    int wakePipe_[2] = {-1, -1};
    std::unique_ptr<ScriptRunner> script_;
    std::vector<ForeignWindow> foreign_;  // bottom first
    std::vector<std::uint32_t> refusing_;  // instances that keep the session
    std::uint32_t nextForeign_ = 0x10000;
    std::vector<ForeignMessage> foreignMessages_;
    friend class ScriptRunner;
};

}  // namespace qel
