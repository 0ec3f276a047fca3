// The X11 backend's class and what its files share. Only the backend and its
// tests include this.
#pragma once

// The platform's headers come before Xlib's, whose macros (None, Bool,
// Status) would otherwise rename their identifiers.
#include "platform/user/backend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

// Two more Xlib macros that name members of the backend interface.
namespace qel::x11 {
constexpr int kXExposeEvent = Expose;
constexpr int kXTrueColorClass = TrueColor;
}  // namespace qel::x11
#undef Expose
#undef TrueColor

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qel::x11 {

class SessionClient;

// The backend's tick count, milliseconds; the same clock as deadlines.
DWORD Ticks();
// The process id of the local client that made resource xid; 0 when unknown.
int ClientPidOf(Display* dpy, unsigned long xid);

// The code of the last X error (0: none since it was set to 0). Requests on
// other clients' windows fail when those go in between; callers clear it
// before such a request and look after it.
extern int g_lastXError;

// WM_STATE's states.
constexpr long kWmStateNormal = 1, kWmStateIconic = 3;

// _QEL_WINDOW on each of our top-level windows: the version of the message
// protocol between the programs of this platform (x11_messages.cpp).
constexpr long kQelProtocol = 1;

// Floor division, for negative screen positions.
constexpr int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A client-side image of a window in screen pixels (scaled), shared with the
// server through MIT-SHM where it can. A put from shared memory is done when
// the server says so (ShmCompletion); until then the image is not written.
class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();
    // Makes the image w x h (nothing when it already is); false on failure.
    bool Resize(Display* dpy, Visual* visual, int depth, bool useShm, int w, int h);
    void Release();
    XImage* get() const { return image_; }
    bool shm() const { return shmAttached_; }
    ShmSeg segment() const { return info_.shmseg; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Shared-memory puts the server has not finished yet.
    int pending = 0;

private:
    Display* dpy_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_{};
    bool shmAttached_ = false;
    int width_ = 0, height_ = 0;
};

// How pixels reach the screen, chosen once for the display.
enum class PresentMode {
    Render,  // logical pixels into a pixmap on the server, scaled onto the window by RENDER
    Copy,    // the same at scale 1, copied onto the window
    Image,   // the scaled picture made here (no RENDER, or pixels of another format)
};

// What one of our windows (or the screen overlay) shows, kept so that an
// exposure is answered without the platform: on the server (a pixmap of the
// logical size) or here (an image at the screen's scale).
struct Canvas {
    int width = 0, height = 0;  // logical pixels
    bool filled = false;        // holds the surface's pixels (a new pixmap holds garbage)
    Pixmap pixmap = 0;
    Picture source = 0;         // the pixmap, seen at the scale (Render)
    Picture target = 0;         // the window (Render)
    Image image;                // PresentMode::Image
};

class X11Backend final : public Backend {
public:
    explicit X11Backend(Display* dpy);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    const char* Name() const override { return "x11"; }
    int ScreenWidth() const override { return physW_ / scale_; }
    int ScreenHeight() const override { return physH_ / scale_; }
    bool TrueColor() const override { return true; }

    BackendWindow CreateWindow(const TopLevelDesc& desc) override;
    void DestroyWindow(BackendWindow w) override;
    void SetTitle(BackendWindow w, const std::string& title) override;
    void ShowWindow(BackendWindow w, bool visible) override;
    void MoveWindow(BackendWindow w, const RECT& rect) override;
    void SetShowState(BackendWindow w, WindowShowState s) override;
    void RaiseWindow(BackendWindow w) override;
    void StackBelow(BackendWindow w, BackendWindow above) override;
    void ActivateWindow(BackendWindow w) override;
    bool BeginMoveResize(BackendWindow w, int hitCode, POINT pt) override;
    void Present(BackendWindow w, const Surface& s, const std::vector<RECT>& dirty) override;
    void SetInputEnabled(BackendWindow w, bool enabled) override;
    void SetCapture(BackendWindow w) override;

    void PresentScreen(const Surface& s, const std::vector<RECT>& dirty) override;
    void HideScreen() override;

    void SetCursor(const CursorImage* image) override;
    void ShowCursor(bool visible) override;
    void SetCursorPos(POINT pt) override;
    POINT GetCursorPos() const override;
    bool AsyncKeyDown(WORD vk) const override;

    bool WaitEvent(BackendEvent& ev, std::optional<DWORD> deadlineMs) override;
    bool PollEvent(BackendEvent& ev) override;
    bool LiveEvents() const override { return true; }
    void Wake() override;
    void SessionEndAnswered(bool ended) override;

    std::vector<ForeignWindow> ForeignWindows() override;
    std::string ForeignTitle(std::uint32_t id) override;
    bool PostForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam) override;
    std::optional<LONG> SendForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam,
                                    const SentHandler& onSent) override;
    void ReplyForeign(const BackendEvent& sent, LONG result) override;
    bool WaitForForeignWindow(const std::string& title, DWORD deadlineMs) override;
    void ProgramStarted(int pid, WORD show, BackendWindow beside) override;
    void Beep() override;

    // For tests and the entry code.
    Display* display() const { return dpy_; }
    int scale() const { return scale_; }
    ::Window XWindowOf(BackendWindow w) const;
    ::Window OverlayWindow() const { return overlayShown_ ? overlay_ : 0; }
    PresentMode Mode() const { return mode_; }
    // Client-side images go through shared memory (PresentMode::Image only).
    bool UsesShm() const { return mode_ == PresentMode::Image && shmAvailable_; }
    // The capture's pointer grab is in place (tests wait for it).
    bool CaptureHeld() const { return capture_ != 0 && captureGrabbed_; }
    // Whether an EWMH window manager runs; known from the root's properties
    // and asked again when they change.
    bool HasWindowManager();
    bool StacksWhatItActivates() override { return HasWindowManager(); }

private:
    struct Win {
        ::Window xw = 0;
        RECT rect{};                       // as the platform last set or was told
        std::string title;
        BackendWindow owner = 0;
        long eventMask = 0;                // what we selected on it, before the input method's
        bool dialog = false;
        bool visible = false;
        bool inputEnabled = true;
        WindowShowState state = WindowShowState::Normal;
        // A state the platform asked for that the window manager has not shown yet.
        std::optional<WindowShowState> requested;
        DWORD requestedAt = 0;
        // The property changes by which the window manager carries it out,
        // in order; until they have come, what the properties say is not news.
        std::deque<Atom> awaiting;
        unsigned long requestSerial = 0;     // events from before the request say nothing of it
        Canvas canvas;
    };
    struct PendingStart {
        int pid;
        WORD show;
        BackendWindow beside;
        DWORD deadline;
    };
    // Another client's top-level window as its events and properties keep it.
    struct Client {
        ForeignWindow info;
        bool mapped = false;
        bool withdrawn = false;   // WM_STATE says so: not on the desktop
        bool placeStale = true;   // moved since its position was last asked
        int width = 0, height = 0;
    };
    // A message of ours to another program, waiting for its answer.
    struct PendingSend {
        std::uint32_t target = 0;
        bool answered = false;
        LONG result = 0;
        DWORD lastHeard = 0;      // the answer or a pong: the program is alive
    };

    // x11_backend.cpp: atoms, our windows, the window manager.
    Atom AtomOf(const char* name);
    // What waits until the first window is on the screen: the input method,
    // the arrow cursor, detectable key repeat.
    void LateSetup();
    ::Cursor Arrow();
    Win* Find(BackendWindow w);
    const Win* Find(BackendWindow w) const;
    BackendWindow FromX(::Window xw) const;
    // The logical rectangle of width x height screen pixels at (x, y).
    RECT LogicalRect(int x, int y, int width, int height) const;
    // The window manager says it supports this _NET_ atom (_NET_SUPPORTED).
    bool Supported(const char* atom);
    // A root property change or the check window's end: the answers above
    // are asked again.
    static Bool NoteRootChange(Display*, XEvent* e, XPointer self);
    void ForgetRootState(const XEvent& e);

    // x11_window.cpp: properties, states, stacking, the capture.
    void CreateInputContext(BackendWindow id);
    std::optional<long> CardinalProperty(::Window xw, Atom prop);
    std::vector<long> CardinalList(::Window xw, Atom prop, Atom type);
    int PidOf(::Window xw);
    std::string TitleOf(::Window xw);
    bool RootPosition(::Window xw, int& x, int& y);
    void SetNetState(::Window xw, bool add, Atom a1, Atom a2);
    std::optional<WindowShowState> StateFromProperties(::Window xw);
    void CheckState(BackendWindow bw, Atom changed, unsigned long serial);
    void ReportGeometry(BackendWindow bw, bool force);
    BackendWindow ModalAbove(BackendWindow w) const;
    void GrabForCapture();

    // x11_present.cpp: canvases, images and the screen overlay.
    void ChooseMode();
    // Makes c hold a w x h surface for window xw; true when it was made anew.
    bool MakeCanvas(::Window xw, Canvas& c, int w, int h);
    void ReleaseCanvas(Canvas& c);
    // Takes the surface's pixels of logical rectangle r.
    void FillCanvas(Canvas& c, const Surface& s, const RECT& r);
    // Shows the canvas on xw where it covers screen pixels x, y, w, h.
    void ShowCanvas(::Window xw, Canvas& c, int x, int y, int w, int h);
    // Surface to canvas, and onto the window when it shows.
    void PresentCanvas(::Window xw, Canvas& c, const Surface& s, const std::vector<RECT>& dirty, bool show);
    void BlitScaled(Image& img, const Surface& s, const RECT& r);
    void AwaitImage(Image& img);
    void ImageDone(const XEvent& e);
    void GrabForOverlay();
    void RaiseOverlay();
    // The focus as the server has it now, reported where it differs from
    // what we last reported (after the overlay let the keyboard go).
    void SettleFocus();

    // x11_cursor.cpp.
    void ApplyCursor();
    ::Cursor CursorFor(const CursorImage& img);

    // x11_events.cpp: translation, the pipe, the session manager.
    void Translate(XEvent& e);
    void TranslateKey(XKeyEvent& k, bool press, BackendWindow w);
    void PushEvent(BackendEvent ev) { queue_.push_back(ev); }
    DWORD EventTime(Time t, bool synthetic);
    bool DrainPipe();
    void ReadSession();
    void PushEndSession();

    // x11_clients.cpp: other clients and the programs we started.
    void SelectRootEvents();
    std::vector<::Window> ClientWindows();
    void RefreshClients();
    // Reads one property of a client (None: all it shows of itself); false
    // when the window has gone.
    bool ReadClient(::Window xw, Client& c, Atom which);
    // Events about other clients' windows, ahead of Translate's own handling.
    void NoteClients(const XEvent& e);
    void ForgetClient(::Window xw);
    // Events that have already arrived, translated, without waiting.
    void DrainEvents();

    // x11_messages.cpp: messages between the programs of this platform.
    void MarkPlatformWindow(::Window xw);
    void HandleMessage(const XClientMessageEvent& m);
    void SendProtocol(::Window to, long kind, WORD msg, long wParam, long lParam, std::uint32_t serial,
                      ::Window replyTo);
    ::Window Messenger();
    void PlaceBeside(::Window client, BackendWindow beside);
    void ScanNewClients();
    void HandleStarted(::Window client);
    void ExpireStarts();

    Display* dpy_;
    int screen_;
    ::Window root_;
    Visual* visual_;
    int depth_;
    int physW_, physH_;
    int scale_ = 1;
    bool shmAvailable_ = false;
    int shmCompletion_ = -1;               // the ShmCompletion event's type
    PresentMode mode_ = PresentMode::Image;
    XRenderPictFormat* renderFormat_ = nullptr;
    bool lateDone_ = false;
    bool onScreen_ = false;                // a window of ours has been shown on the screen
    std::optional<bool> wmRuns_;           // HasWindowManager's answer until the root's properties change
    ::Window wmCheck_ = 0;                 // the window manager's check window, watched for its end
    std::optional<std::vector<long>> netSupported_;
    std::string hostName_;
    XIM xim_ = nullptr;
    std::map<BackendWindow, XIC> xics_;
    int wakePipe_[2] = {-1, -1};
    bool wakePending_ = false;
    int endSessionPending_ = 0;
    BackendWindow nextId_ = 1;
    std::map<BackendWindow, Win> windows_;
    std::map<::Window, BackendWindow> byX_;
    std::deque<BackendEvent> queue_;
    std::map<std::string, Atom> atoms_;

    ::Window overlay_ = 0;
    bool overlayShown_ = false;
    bool overlayObscured_ = false;  // something was put over it since it was last raised
    int overlayRaises_ = 0;         // raises since the last present: two programs that both
                                    // want the top must not trade it without end
    Canvas overlayCanvas_;
    bool grabbed_ = false;
    GC gc_ = nullptr;
    BackendWindow active_ = 0;
    Time lastTime_ = CurrentTime;          // server time of the last input
    // Ticks minus server time, the least seen: an event's time is the
    // server's, so a program that reads late still sees when input happened.
    DWORD timeBase_ = 0;
    bool timeBaseSet_ = false;
    BackendWindow capture_ = 0;            // holds the mouse (SetCapture)
    bool captureGrabbed_ = false;          // the pointer grab for it is in place

    std::map<std::string, ::Cursor> cursorCache_;
    ::Cursor arrow_ = 0, blank_ = 0, current_ = 0;
    bool cursorVisible_ = true;

    std::map<unsigned, WORD> keysDown_;    // key codes down, with the virtual key they gave
    bool detectableRepeat_ = false;

    std::unique_ptr<SessionClient> session_;  // the desktop's session manager, if any

    std::vector<PendingStart> starts_;
    std::set<::Window> knownClients_;

    std::map<::Window, Client> clients_;
    std::vector<::Window> clientOrder_;    // bottom first
    bool clientsDirty_ = true;             // the list is to be read again
    bool treeFallback_ = false;            // no window manager's list: the root's children

    ::Window messenger_ = 0;               // answers to our sends come here
    std::uint32_t nextSerial_ = 0;
    std::map<std::uint32_t, PendingSend> pendingSends_;
};

}  // namespace qel::x11
