// Other programs' windows on the virtual desktop: a script or a test puts
// them there and changes them; what the program sends or posts to them is
// recorded and, under a script, echoed.
#include "platform/backends/headless/headless.h"

#include <algorithm>

#include "platform/backends/headless/script.h"
#include "platform/user/message.h"

namespace qel {

// Stands in for other programs on the desktop: it keeps their windows in one list and plays their
// side of the message traffic. Windows are added at the end under a fresh id, and a lookup by
// title walks from the oldest, so of two equal titles the earlier one is found. Posted and sent
// messages are first checked against the list by id, then go through RecordForeign, which logs
// them and echoes them when a script is loaded. Refusing the end of the session belongs to an
// instance, so it holds for each window that shares it.
std::uint32_t HeadlessBackend::AddForeignWindow(const std::string& title, bool iconic, bool popup,
                                                std::uint32_t instance, bool refusesEnd) {
    ForeignWindow f;
    f.id = nextForeign_++;
    f.title = title;
    // Instance 0 stands for a program of its own: the window's id then serves as its instance.
    f.instance = instance ? instance : f.id;
    f.iconic = iconic;
    f.popup = popup;
    f.platform = true;
    // Somewhere on the screen, each a little lower than the one before.
    const int n = static_cast<int>(foreign_.size() % 8);
    // n runs from 0 to 7: the first window gets (40,40,360,240), the eighth (152,152,472,352), and
    // the ninth starts over at the first place.
    f.rect = RECT{static_cast<std::int16_t>(40 + 16 * n), static_cast<std::int16_t>(40 + 16 * n),
                  static_cast<std::int16_t>(360 + 16 * n), static_cast<std::int16_t>(240 + 16 * n)};
    foreign_.push_back(f);
    if (refusesEnd) refusing_.push_back(f.instance);
    return f.id;
}

// The pointer goes into the vector, so it holds only until the next window is added or removed.
ForeignWindow* HeadlessBackend::FindForeign(const std::string& title) {
    auto it = std::find_if(foreign_.begin(), foreign_.end(), [&](const ForeignWindow& f) { return f.title == title; });
    return it == foreign_.end() ? nullptr : &*it;
}

bool HeadlessBackend::SetForeignIconic(const std::string& title, bool iconic) {
    ForeignWindow* f = FindForeign(title);
    if (!f) return false;
    f->iconic = iconic;
    return true;
}

bool HeadlessBackend::RemoveForeignWindow(const std::string& title) {
    ForeignWindow* f = FindForeign(title);
    if (!f) return false;
    foreign_.erase(foreign_.begin() + (f - foreign_.data()));
    return true;
}

std::vector<ForeignWindow> HeadlessBackend::ForeignWindows() { return foreign_; }

std::string HeadlessBackend::ForeignTitle(std::uint32_t id) {
    for (const ForeignWindow& f : foreign_)
        if (f.id == id) return f.title;
    return {};
}

std::string HeadlessBackend::Describe(const ForeignMessage& m) {
    static const std::pair<WORD, const char*> kNames[] = {
        {WM_COMMAND, "WM_COMMAND"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_CLOSE, "WM_CLOSE"},
        {WM_QUERYENDSESSION, "WM_QUERYENDSESSION"}, {WM_ENDSESSION, "WM_ENDSESSION"},
    };
    // A message without a name in the table is shown by its number, as in "message 275".
    std::string name = "message " + std::to_string(m.message);
    for (auto [id, n] : kNames)
        if (id == m.message) name = n;
    std::string s = "\"" + m.title + "\" got " + name + " " + std::to_string(m.wParam);
    if (m.lParam) s += " " + std::to_string(m.lParam);
    if (m.posted) s += " (posted)";
    return s;
}

void HeadlessBackend::RecordForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam, bool posted) {
    // The title is copied now, so the record stays readable after the window has gone.
    ForeignMessage m{ForeignTitle(id), msg, wParam, lParam, posted};
    foreignMessages_.push_back(m);
    if (script_) script_->Echo(Describe(m) + "\n");
}

bool HeadlessBackend::PostForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam) {
    if (std::none_of(foreign_.begin(), foreign_.end(), [id](const ForeignWindow& f) { return f.id == id; }))
        return false;
    RecordForeign(id, msg, wParam, lParam, true);
    return true;
}

std::optional<LONG> HeadlessBackend::SendForeign(std::uint32_t id, WORD msg, WORD wParam, LONG lParam,
                                                 const SentHandler&) {
    auto it = std::find_if(foreign_.begin(), foreign_.end(), [id](const ForeignWindow& f) { return f.id == id; });
    if (it == foreign_.end()) return std::nullopt;
    // Taken out before the erase below, which would leave the iterator dangling.
    const std::uint32_t instance = it->instance;
    RecordForeign(id, msg, wParam, lParam, false);
    const bool refuses = std::find(refusing_.begin(), refusing_.end(), instance) != refusing_.end();
    if (msg == WM_QUERYENDSESSION) return refuses ? 0 : 1;
    // A nonzero wParam says the session really ends: every window of the instance goes, not just
    // the one addressed. With 0 the windows stay.
    if (msg == WM_ENDSESSION && wParam)
        std::erase_if(foreign_, [instance](const ForeignWindow& f) { return f.instance == instance; });
    return 0;
}

}  // namespace qel
