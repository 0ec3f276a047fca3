// Inside the window manager: the window records, the class table, the queue's
// state. Not for programs; shared by the files of platform/user.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"
#include "platform/types.h"
#include "platform/user/backend.h"
#include "platform/user/user.h"

namespace qel::user {

struct WndClass {
    std::string name;
    WORD style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menuName;
    WORD menuId = 0;
    std::vector<BYTE> extra;
};

struct ScrollBarState {
    int min = 0, max = 0, pos = 0;
};

struct Window {
    HWND hwnd = 0;
    std::shared_ptr<WndClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HWND parent = 0;   // child windows
    HWND owner = 0;    // owned pop-ups and top-level windows
    std::vector<HWND> children;  // front first
    RECT rect{};       // window rect: parent client coordinates, or screen
    RECT client{};     // client rect relative to the window's top-left corner
    HINSTANCE instance = 0;
    WORD id = 0;       // child windows
    HMENU menu = 0;    // top-level windows
    HMENU sysMenu = 0;
    std::vector<BYTE> extra;
    ScrollBarState vscroll, hscroll;

    RectRegion update;  // client coordinates
    bool erase = false;
    bool ncDirty = false;
    bool created = false;
    bool destroying = false;
    bool inPaint = false;
    bool ncActive = false;  // caption drawn in the active colours

    // Top-level windows only.
    RECT normalRect{};  // rect to restore from iconic or zoomed
    bool hadZoom = false;  // zoomed before it became iconic
    int iconSlot = -1;
    BackendWindow bw = 0;
    std::unique_ptr<Surface> surface;

    // A stand-in for another program's top-level window (census, FindWindow).
    std::uint32_t foreignId = 0;
    bool foreignPlatform = false;  // that program runs on this platform: it takes messages
};

// The class name other programs' windows answer with.
constexpr const char* kForeignClassName = "qel:foreign";

struct Timer {
    HWND hwnd = 0;
    WORD id = 0;
    WORD elapse = 0;
    DWORD due = 0;
    TIMERPROC proc = nullptr;
    bool pending = false;  // a WM_TIMER for it waits in the queue
};

struct QueuedMsg {
    MSG msg{};
    std::uint8_t ch = 0;  // the character the key made, when the display knows it
    WORD mods = 0;        // MK_SHIFT, MK_CONTROL, 0x100 Alt, buttons at the event
};

struct State {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<Window>> graveyard;  // destroyed, freed when nothing runs
    std::vector<HWND> topLevels;  // front first
    std::vector<HWND> foreign;    // other programs' windows, front first
    std::map<std::uint32_t, HWND> foreignById;
    std::map<std::uint32_t, HINSTANCE> foreignInstances;
    std::vector<std::shared_ptr<WndClass>> classes;
    HWND nextHandle = 0x0100;

    std::deque<MSG> posted;
    std::deque<QueuedMsg> input;
    std::deque<BackendEvent> deferred;  // came during a filtered wait that could not take them
    std::vector<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    int sendDepth = 0;
    // Another program ended the session (WM_ENDSESSION TRUE sent to one of
    // our windows): the program ends at its next look at the queue. The
    // windows already told are not told again.
    bool endedByPeer = false;
    std::vector<HWND> toldEnd;

    HWND active = 0;
    HWND focus = 0;
    HWND capture = 0;
    HWND sysModal = 0;

    BYTE keyState[256]{};    // as of the last message taken
    BYTE asyncState[256]{};  // as the events came
    MSG lastMsg{};
    QueuedMsg lastKey{};
    POINT cursorPos{};

    // Double clicks.
    HWND lastClickWnd = 0;
    WORD lastClickMsg = 0;
    DWORD lastClickTime = 0;
    POINT lastClickPt{};
    WORD dblClickTime = 500;
    bool swapButtons = false;

    // The screen device context's overlay.
    std::unique_ptr<Surface> screen;
    bool screenShown = false;

    COLORREF sysColors[COLOR_COUNT]{};
};

// The window manager's one state.
State& WmState();

// The window record (window.cpp).
Window* Find(HWND hwnd);
Window* TopLevelOf(Window* w);
bool IsTop(const Window* w);  // not a child
bool ReallyVisible(const Window* w);  // it and all its ancestors visible
// A handle no window has.
HWND NewHandle();
void RemoveHandle(std::vector<HWND>& list, HWND h);
// Calls the window's procedure, counting the nesting for InSendMessage.
LONG Call(HWND hwnd, WORD msg, WORD wParam, LONG lParam);
// Destroys every window and forgets classes, messages and timers (tests).
void ResetForTests();

// Classes (class.cpp).
std::shared_ptr<WndClass> FindClass(LPCSTR name);

// The frame: the style's division of the window rectangle (frame.cpp).
void RecalcClient(Window* w);
int CaptionHeight(const Window* w);
struct FrameMetrics {
    int frame = 0;      // width of the outer frame (border / dialog / thick)
    bool thick = false;
    bool dialog = false;
    bool border = false;
    bool caption = false;
    int menu = 0;       // menu bar height
    bool sysBox = false, minBox = false, maxBox = false;
};
FrameMetrics FrameOf(const Window* w);
// The minimise and maximise boxes of a top-level window of this style: the
// box bits, or an overlapped window with a sizing frame, which has both.
bool HasMinimizeBox(DWORD style);
bool HasMaximizeBox(DWORD style);

// Positions, sizes, show states and stacking (winpos.cpp).
// Screen coordinates of the window's top-left corner and of its client origin.
POINT WindowOrigin(const Window* w);
POINT ClientOrigin(const Window* w);
// Position of the window's top-left corner in its top-level surface.
POINT SurfaceOffset(const Window* w);
RECT ClientRectOf(const Window* w);   // 0,0-based
// fromDisplay: the display reported the rectangle (the window manager moved
// or sized the window); it is taken as it is and not sent back, since the
// window may have moved on meanwhile and an echo would pull it back.
void SetWindowRectInternal(Window* w, const RECT& r, bool notify, bool repaint, bool fromDisplay = false);
void SendSize(Window* w);
void SendMove(Window* w);
// Raises a top-level window and then its owned windows above it.
// byDisplay: an activation the display reported; where the display stacks
// what it activates (a window manager), our order follows without asking.
void RaiseTopLevel(Window* w, bool byDisplay = false);

// How windows stand to each other (relations.cpp).
// The list w is kept in among its siblings, front first.
std::vector<HWND>& SiblingList(Window* w);
// h is root or lies inside it.
bool InSubtree(HWND root, HWND h);
HWND MouseWindowAt(POINT pt);

// Focus, activation, capture and modal windows (focus.cpp).
// byDisplay: the display made the change (its window manager focused the
// window), so it is not asked to again.
void ActivateInternal(HWND hwnd, WORD how, bool byDisplay = false);
// The top-level window to activate when hwnd goes away or hides.
HWND NextToActivate(HWND leaving);
// Input to w is refused: a system-modal window elsewhere, or w or an
// ancestor disabled.
bool BlockedByModal(Window* w);
// A click on a window that a modal dialog disables brings the dialog forward.
void BringModalForward(Window* w);

// Other programs' windows, refreshed from the backend (foreign.cpp).
void SyncForeignWindows();
// Messages to them (the few whose parameters carry no pointers), and the
// ones other programs send or post to ours.
LONG SendToForeign(Window* w, WORD msg, WORD wParam, LONG lParam);
BOOL PostToForeign(Window* w, WORD msg, WORD wParam, LONG lParam);
LONG DeliverSent(const BackendEvent& ev);
void DeliverPosted(const BackendEvent& ev);
// The end another program asked for, carried out (window.cpp).
void EndSessionNow();

// What the display reports (display.cpp).
void HandleBackendEvent(const BackendEvent& ev);

// Keyboard and mouse input (input.cpp).
void QueueKeyEvent(const BackendEvent& ev);
void QueueMouseEvent(const BackendEvent& ev);
// The key state follows each input message as the program takes it.
void NoteInputTaken(const QueuedMsg& q);

// The queue (message.cpp).
DWORD Now();
void KillTimersOf(HWND hwnd);

// Painting (paint.cpp).
void InvalidateInternal(Window* w, const RECT* clientRect, bool erase, bool children);
void InvalidateWholeWindow(Window* w);  // frame and client, children too
void PaintNonClient(Window* w);
HWND FindPaintWindow(HWND filter);  // a window needing WM_PAINT, parents first
void PresentAll();
RectRegion VisibleRegion(const Window* w, bool clientOnly);  // surface coordinates
HDC MakeWindowDC(Window* w, bool client);
void ForgetWindowDCs(HWND hwnd);
void ResizeSurface(Window* w, int width, int height);

// Scroll bars (scroll.cpp).
void PaintScrollBars(Window* w, HDC windowDC);
void TrackScrollBar(Window* w, int hit, POINT screenPt);

// Caret (caret.cpp).
void CaretBeforeDraw(HWND hwnd);
void CaretTimerTick();
std::optional<DWORD> CaretDeadline();
HWND CaretWindow();
void DestroyCaretIfOwned(HWND hwnd);

// Cursors and icons (cursor.cpp).
const CursorImage* CursorImageOf(HCURSOR h);
HCURSOR CurrentCursor();
HCURSOR StandardCursor(int id);

// Default processing (defproc.cpp).
int HitTest(Window* w, POINT screenPt);
void DoSysCommand(Window* w, WORD cmd, LONG lParam);

}  // namespace qel::user
