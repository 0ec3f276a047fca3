// The headless backend: windows kept as pixel copies, composited on demand;
// events come from Inject or from the automation script.
#include "platform/backends/headless/headless.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/backends/headless/script.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/clock.h"
#include "platform/user/window.h"

namespace qel {

// Keeps each top-level window as a rectangle, a state and a copy of its pixels, and builds the
// picture of the screen when Composite is asked for it. Present and PresentScreen bring pixels in,
// and order_, front first, decides which window covers which. Events enter pending_ through Inject
// and leave through PopPending; with a script loaded, WaitEvent and PollEvent hand over to the
// ScriptRunner, which feeds the same queue. Without one, WaitEvent sleeps on a pipe that Wake
// writes to; -1 in both ends marks a pipe that could not be made.
HeadlessBackend::HeadlessBackend(int width, int height, bool trueColor)
    : width_(width), height_(height), trueColor_(trueColor) {
    screen_.Resize(width_, height_, 0);
    screen_.dirty.clear();
    // Close-on-exec: a program the platform starts must not hold it.
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
}

HeadlessBackend::~HeadlessBackend() {
    for (int fd : wakePipe_)
        if (fd >= 0) close(fd);
}

bool HeadlessBackend::LoadScript(const std::string& path, std::string* error) {
    auto runner = std::make_unique<ScriptRunner>(*this);
    // The runner is built aside and takes its place only once the file is read, so a failed load
    // leaves an earlier script and the clock as they were.
    if (!runner->LoadFile(path, error)) return false;
    script_ = std::move(runner);
    if (!clock::IsVirtual()) clock::UseVirtual(0);
    return true;
}

bool HeadlessBackend::LoadScriptText(const std::string& text) {
    script_ = std::make_unique<ScriptRunner>(*this);
    script_->LoadText(text);
    if (!clock::IsVirtual()) clock::UseVirtual(0);
    return true;
}

// Reaches only a runner that is already loaded: without a script the call does nothing, and a
// later load starts again with the default handler.
void HeadlessBackend::SetFinishHandler(std::function<void(int)> fn) {
    if (script_) script_->SetFinish(std::move(fn));
}

void HeadlessBackend::SetOutput(std::function<void(const std::string&)> out,
                                std::function<void(const std::string&)> err) {
    if (script_) script_->SetOutput(std::move(out), std::move(err));
}

BackendWindow HeadlessBackend::CreateWindow(const TopLevelDesc& desc) {
    BackendWindow id = next_++;
    Win& w = windows_[id];
    w.rect = desc.rect;
    w.title = desc.title;
    // A new window starts at the back and hidden; ShowWindow brings it to the front when it first
    // appears.
    order_.push_back(id);
    return id;
}

void HeadlessBackend::DestroyWindow(BackendWindow w) {
    windows_.erase(w);
    if (capture_ == w) capture_ = 0;
    // order_ may hold only ids that windows_ knows, because Stacking and Composite look them up
    // with at(), which throws on a missing one.
    order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
}

void HeadlessBackend::SetTitle(BackendWindow w, const std::string& title) {
    if (auto it = windows_.find(w); it != windows_.end()) it->second.title = title;
}

void HeadlessBackend::ShowWindow(BackendWindow w, bool visible) {
    auto it = windows_.find(w);
    if (it == windows_.end()) return;
    // A window that appears comes out on top, as on a display.
    if (visible && !it->second.visible) RaiseWindow(w);
    it->second.visible = visible;
}

void HeadlessBackend::MoveWindow(BackendWindow w, const RECT& rect) {
    if (auto it = windows_.find(w); it != windows_.end()) it->second.rect = rect;
}

void HeadlessBackend::SetShowState(BackendWindow w, WindowShowState s) {
    if (auto it = windows_.find(w); it != windows_.end()) it->second.state = s;
}

void HeadlessBackend::RaiseWindow(BackendWindow w) {
    // An unknown id must not get into order_, or the next Composite would throw.
    if (!windows_.count(w)) return;
    order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
    order_.insert(order_.begin(), w);
}

void HeadlessBackend::StackBelow(BackendWindow w, BackendWindow above) {
    if (!windows_.count(w) || w == above) return;
    // Taken out before the search, since the erase shifts the places. With A B C, putting A below
    // B leaves B C, finds B and gives B A C; if `above` is not in the list, w goes to the back.
    order_.erase(std::remove(order_.begin(), order_.end(), w), order_.end());
    auto at = std::find(order_.begin(), order_.end(), above);
    order_.insert(at == order_.end() ? order_.end() : at + 1, w);
}

std::vector<BackendWindow> HeadlessBackend::Stacking() const {
    std::vector<BackendWindow> v;
    for (BackendWindow w : order_)
        if (windows_.at(w).visible) v.push_back(w);
    return v;
}

namespace {

// Copies the dirty rectangles of s into `to` (of s's size); answers them
// held to the surface.
std::vector<RECT> CopyDirty(Surface& to, const Surface& s, const std::vector<RECT>& dirty) {
    std::vector<RECT> copied;
    RECT bounds{0, 0, static_cast<std::int16_t>(s.width), static_cast<std::int16_t>(s.height)};
    for (const RECT& d : dirty) {
        RECT r;
        // A rectangle wholly outside the surface is dropped; others are cut to it, which keeps the
        // row copies (4 bytes a pixel) inside both buffers.
        if (!RectIntersect(d, bounds, &r)) continue;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(to.Row(y) + r.left, s.Row(y) + r.left, static_cast<std::size_t>(r.right - r.left) * 4);
        copied.push_back(r);
    }
    return copied;
}

}  // namespace

void HeadlessBackend::Present(BackendWindow w, const Surface& s, const std::vector<RECT>& dirty) {
    auto it = windows_.find(w);
    if (it == windows_.end()) return;
    Surface& p = it->second.pixels;
    // At a new size the old pixels are of no use, so the whole surface is copied whatever `dirty`
    // says. The copied dirty list is emptied, as it belongs to the source.
    if (p.width != s.width || p.height != s.height) {
        p = s;
        p.dirty.clear();
    } else {
        CopyDirty(p, s, dirty);
    }
    if (presentHook_) presentHook_();
}

void HeadlessBackend::PresentScreen(const Surface& s, const std::vector<RECT>& dirty) {
    if (screen_.width != s.width || screen_.height != s.height) screen_.Resize(s.width, s.height, 0);
    // The drawn parts add up over calls until HideScreen; Composite lays just these over the
    // windows, not the whole screen surface.
    for (const RECT& r : CopyDirty(screen_, s, dirty)) screenDrawn_.Add(r);
    screenShown_ = true;
    if (presentHook_) presentHook_();
}

void HeadlessBackend::HideScreen() {
    screenShown_ = false;
    screenDrawn_.Clear();
}

Surface HeadlessBackend::Composite() const {
    Surface out;
    out.Resize(width_, height_, gdi::ColorToPixel(GetSysColor(COLOR_BACKGROUND)));
    out.dirty.clear();
    // Walks from back to front, so that windows further forward overwrite those behind.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const Win& w = windows_.at(*it);
        if (!w.visible) continue;
        const Surface& p = w.pixels;
        for (int y = 0; y < p.height; ++y) {
            // Windows may hang over the edge: with top -5, row 3 falls on -2 and is skipped, and
            // row 5 is the first one shown.
            int sy = w.rect.top + y;
            if (sy < 0 || sy >= out.height) continue;
            for (int x = 0; x < p.width; ++x) {
                int sx = w.rect.left + x;
                if (sx < 0 || sx >= out.width) continue;
                out.Row(sy)[sx] = p.Row(y)[x];
            }
        }
    }
    if (screenShown_) {
        for (const RECT& r : screenDrawn_.Rects())
            for (int y = std::max<int>(0, r.top); y < std::min<int>(out.height, r.bottom); ++y)
                for (int x = std::max<int>(0, r.left); x < std::min<int>(out.width, r.right); ++x)
                    out.Row(y)[x] = screen_.Row(y)[x];
    }
    return out;
}

void HeadlessBackend::Inject(const BackendEvent& ev) {
    BackendEvent e = ev;
    if (!e.time) e.time = GetCurrentTime();
    // The cursor moves when the event is queued, not when it is taken out, so GetCursorPos can be
    // ahead of the events still waiting.
    if (e.kind == BackendEvent::Kind::MouseMove || e.kind == BackendEvent::Kind::MouseButton) cursor_ = e.pt;
    pending_.push_back(e);
}

bool HeadlessBackend::PopPending(BackendEvent& ev) {
    if (pending_.empty()) return false;
    ev = pending_.front();
    pending_.pop_front();
    return true;
}

void HeadlessBackend::SleepUntil(std::optional<DWORD> deadline) {
    int timeout = -1;
    if (deadline) {
        // The signed difference survives the wrap of the 32-bit clock: deadline 5 at time
        // 0xFFFFFFFE leaves 7 ms.
        LONG left = static_cast<LONG>(*deadline - GetCurrentTime());
        if (left <= 0) return;
        timeout = static_cast<int>(left);
    }
    if (wakePipe_[0] < 0) return;
    pollfd p{wakePipe_[0], POLLIN, 0};
    poll(&p, 1, timeout);
    char buf[64];
    // Empties the pipe, so that several Wake calls end one sleep and not the following ones; the
    // pipe does not block, so the read fails once nothing is left.
    while (read(wakePipe_[0], buf, sizeof buf) > 0) {
    }
}

bool HeadlessBackend::WaitEvent(BackendEvent& ev, std::optional<DWORD> deadline) {
    ev = BackendEvent{};
    if (script_) return script_->Wait(ev, deadline);
    if (PopPending(ev)) return true;
    // Nobody watches: sleep on the real clock until the deadline or a wake.
    SleepUntil(deadline);
    if (PopPending(ev)) return true;
    // False means the deadline has passed with no event. An earlier return from the sleep is
    // reported as a Wake event instead.
    if (deadline && static_cast<LONG>(*deadline - GetCurrentTime()) <= 0) return false;
    ev.kind = BackendEvent::Kind::Wake;
    return true;
}

bool HeadlessBackend::PollEvent(BackendEvent& ev) {
    ev = BackendEvent{};
    if (script_) return script_->Poll(ev);
    return PopPending(ev);
}

void HeadlessBackend::Wake() {
    if (wakePipe_[1] >= 0) {
        char c = 1;
        // The result may be ignored: a write fails on a full pipe, and then there are already
        // bytes waiting that end the sleep.
        ssize_t r = write(wakePipe_[1], &c, 1);
        (void)r;
    }
}

}  // namespace qel
