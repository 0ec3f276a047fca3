// The backend: what the window manager needs from a display. Everything above
// this interface (windows, messages, drawing, dialogs) is backend-independent.
//
// Coordinates here are logical screen pixels, the ones the programs see. A
// backend that scales (X11 on a large screen) multiplies on output and divides
// on input; nothing above it knows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/types.h"

namespace qel {

// A backend's own name for one of our top-level windows; 0 is none.
using BackendWindow = std::uint32_t;

enum class WindowShowState { Normal, Iconic, Zoomed };

struct TopLevelDesc {
    RECT rect{};                 // whole window, screen coordinates
    std::string title;           // ANSI text
    BackendWindow owner = 0;     // transient-for (dialogs, message boxes)
    bool popup = false;          // WS_POPUP: no taskbar entry of its own when owned
    bool dialog = false;         // a dialog or message box
};

// The image of a cursor: 32 x 32, AND and XOR masks as Windows keeps them.
struct CursorImage {
    int hotX = 0, hotY = 0;
    std::uint8_t andMask[128]{};
    std::uint8_t xorMask[128]{};
};

// What happened on the display. Points are logical screen coordinates.
struct BackendEvent {
    enum class Kind {
        None,
        Key,           // vk, down, repeat, ch
        MouseMove,     // pt, buttons
        MouseButton,   // pt, button (1 left, 2 middle, 3 right), down, buttons
        Close,         // the user asked to close window (WM_DELETE_WINDOW)
        Activate,      // window became the active one (focus in)
        Deactivate,    // window lost activation (focus out)
        Expose,        // rect of window needs presenting again (backend may handle itself)
        Configure,     // window moved or resized by the window manager: rect
        State,         // window's state changed by the window manager: state
        EndSession,    // the desktop session ends (SIGTERM, session manager)
        Wake,          // Wake() was called
        Sent,          // another program sends window a message and waits: message, wParam, lParam, reply
        Posted,        // another program posts window a message: message, wParam, lParam
    };
    Kind kind = Kind::None;
    BackendWindow window = 0;  // 0: not tied to one window (keys to the screen overlay)
    POINT pt{};
    RECT rect{};
    WindowShowState state = WindowShowState::Normal;
    int button = 0;
    bool down = false;
    bool repeat = false;
    WORD vk = 0;               // Windows virtual-key code
    WORD scan = 0;             // scan code, as far as known
    std::uint8_t ch = 0;       // the character the key makes, code page 1252; 0 none
    WORD modifiers = 0;        // MK_SHIFT 0x04, MK_CONTROL 0x08 and 0x100 for Alt
    DWORD time = 0;            // GetCurrentTime at the event
    // Sent and Posted: the message, and for Sent whom the answer goes to
    // (the backend's own token, handed back to ReplyForeign).
    WORD message = 0;
    WORD wParam = 0;
    LONG lParam = 0;
    std::uint64_t reply = 0;
};

// A top-level window of another program (X11) or one we cannot otherwise see.
struct ForeignWindow {
    std::uint32_t id = 0;        // backend's id, stable while the window lives
    std::string title;
    std::uint32_t instance = 0;  // one value per program instance (pid or leader)
    bool iconic = false;
    bool popup = false;          // transient or a dialog/utility/splash/menu/notification
    bool visible = true;
    RECT rect{};
    bool platform = false;       // a window of another program on this platform: it takes messages
};

// What a backend does with the messages that other programs send us while
// it waits for an answer of its own: the window manager delivers them and
// answers their result.
using SentHandler = std::function<LONG(const BackendEvent& sent)>;

class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* Name() const = 0;
    // Logical screen size.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // True colour rather than the 16-colour VGA palette.
    virtual bool TrueColor() const { return false; }

    // Our top-level windows.
    virtual BackendWindow CreateWindow(const TopLevelDesc& desc) = 0;
    virtual void DestroyWindow(BackendWindow w) = 0;
    virtual void SetTitle(BackendWindow w, const std::string& title) = 0;
    virtual void ShowWindow(BackendWindow w, bool visible) = 0;
    virtual void MoveWindow(BackendWindow w, const RECT& rect) = 0;
    virtual void SetShowState(BackendWindow w, WindowShowState s) = 0;
    virtual void RaiseWindow(BackendWindow w) = 0;
    // The display stacks the windows it activates itself (a window manager
    // does): an activation it reports needs no RaiseWindow.
    virtual bool StacksWhatItActivates() { return false; }
    // Puts w directly beneath `above` (another of our windows), or at the
    // bottom of the stack when above is 0.
    virtual void StackBelow(BackendWindow w, BackendWindow above) {}
    virtual void ActivateWindow(BackendWindow w) = 0;
    // The user pressed on the caption (move) or the frame (hit code HTLEFT..HTBOTTOMRIGHT)
    // at pt: a backend with a window manager lets it do the drag and answers true.
    virtual bool BeginMoveResize(BackendWindow w, int hitCode, POINT pt) { return false; }
    // Show the given rectangles of the window's surface (window-relative pixels).
    virtual void Present(BackendWindow w, const Surface& s, const std::vector<RECT>& dirty) = 0;
    // While input is blocked for w (a modal dialog above it), the backend keeps it so.
    virtual void SetInputEnabled(BackendWindow w, bool enabled) {}
    // The mouse is captured for top-level window w (0: released): the display
    // sends every mouse event to us, also over other programs' windows.
    virtual void SetCapture(BackendWindow w) {}

    // The screen overlay: a device context of the whole screen draws into a
    // full-screen surface over every window; HideScreen removes it.
    virtual void PresentScreen(const Surface& s, const std::vector<RECT>& dirty) = 0;
    virtual void HideScreen() = 0;

    // Cursor: image (nullptr: the standard arrow) and visibility (ShowCursor count >= 0).
    virtual void SetCursor(const CursorImage* image) = 0;
    virtual void ShowCursor(bool visible) = 0;
    virtual void SetCursorPos(POINT pt) {}
    virtual POINT GetCursorPos() const = 0;
    // The key's state as the display knows it now (GetAsyncKeyState); false if unknown.
    virtual bool AsyncKeyDown(WORD vk) const { return false; }

    // Waits for the next event. deadlineMs is a GetCurrentTime value: when it
    // passes first, answers false with ev.kind None. No deadline waits for input.
    // A scripted backend may move the virtual clock to the deadline instead of sleeping.
    virtual bool WaitEvent(BackendEvent& ev, std::optional<DWORD> deadlineMs) = 0;
    // Takes an event if one is there, without waiting.
    virtual bool PollEvent(BackendEvent& ev) = 0;
    // Events come from outside on their own (a display server): the queue
    // reads what is waiting before it makes a paint or a timer. A scripted
    // display makes its events only when the program waits.
    virtual bool LiveEvents() const { return false; }
    // Makes a WaitEvent in progress (or the next one) answer a Wake event; safe from a signal handler.
    virtual void Wake() = 0;
    // After an EndSession event: whether the program let the session end
    // (true) or refused (false). A session manager waiting for it hears it.
    virtual void SessionEndAnswered(bool ended) {}

    // Other programs' top-level windows, in stacking order (bottom first).
    virtual std::vector<ForeignWindow> ForeignWindows() { return {}; }
    virtual std::string ForeignTitle(std::uint32_t id) { return {}; }
    // A message to another program's window (one whose ForeignWindow says
    // platform): posted, or sent with the wait for its answer, during which
    // messages sent to us go to onSent. No answer (not a platform window,
    // gone, or silent too long): nullopt.
    virtual bool PostForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam) { return false; }
    virtual std::optional<LONG> SendForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam,
                                            const SentHandler& onSent) {
        return std::nullopt;
    }
    // The answer to a Sent event that HandleBackendEvent delivered.
    virtual void ReplyForeign(const BackendEvent& sent, LONG result) {}
    // Sleeps until another program's top-level window with this title is
    // there (true) or the deadline, a GetCurrentTime value, passes (false).
    // Events that come meanwhile wait for the next WaitEvent.
    virtual bool WaitForForeignWindow(const std::string& title, DWORD deadlineMs) { return false; }

    // A program was started with this show value (SW_ value, or 0xFF7E for
    // "beside the shell", whose window is beside).
    virtual void ProgramStarted(int pid, WORD show, BackendWindow beside) {}

    virtual void Beep() {}
};

// The backend of this process; set once at start-up by the entry code.
Backend* CurrentBackend();
void SetCurrentBackend(std::unique_ptr<Backend> backend);

}  // namespace qel
