// Other programs' windows: stand-in records for the top-level windows the
// display reports, with handles of their own, so that FindWindow,
// EnumWindows, IsIconic and GetWindowWord(GWW_HINSTANCE) see them too; each
// program instance gets one made-up instance handle. The windows of other
// programs on this platform take the few messages whose parameters carry no
// pointers, through the backend; so do ours from them.
#include <strings.h>

#include <algorithm>

#include "platform/user/wm_internal.h"

namespace qel::user {

void SyncForeignWindows() {
    State& s = WmState();
    Backend* b = CurrentBackend();
    if (!b) return;
    std::vector<ForeignWindow> list = b->ForeignWindows();
    std::map<std::uint32_t, bool> seen;
    std::vector<HWND> order;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {  // front first
        const ForeignWindow& f = *it;
        seen[f.id] = true;
        HWND h;
        auto found = s.foreignById.find(f.id);
        if (found == s.foreignById.end()) {
            auto w = std::make_unique<Window>();
            h = NewHandle();
            w->hwnd = h;
            w->foreignId = f.id;
            s.foreignById[f.id] = h;
            s.windows[h] = std::move(w);
        } else {
            h = found->second;
        }
        Window* w = Find(h);
        w->text = f.title;
        w->rect = f.rect;
        w->client = MakeRect(0, 0, f.rect.right - f.rect.left, f.rect.bottom - f.rect.top);
        w->style = WS_CAPTION | (f.visible ? WS_VISIBLE : 0) | (f.iconic ? WS_MINIMIZE : 0) |
                   (f.popup ? WS_POPUP : 0);
        w->foreignPlatform = f.platform;
        auto inst = s.foreignInstances.find(f.instance);
        if (inst == s.foreignInstances.end()) {
            HINSTANCE hi = static_cast<HINSTANCE>(0x8000 + 2 * s.foreignInstances.size());
            inst = s.foreignInstances.emplace(f.instance, hi).first;
        }
        w->instance = inst->second;
        order.push_back(h);
    }
    for (auto it = s.foreignById.begin(); it != s.foreignById.end();) {
        if (!seen.count(it->first)) {
            s.windows.erase(it->second);
            it = s.foreignById.erase(it);
        } else {
            ++it;
        }
    }
    s.foreign = order;
}

namespace {

// Messages that mean the same in another process: no parameter is a pointer.
bool CrossesPrograms(WORD msg) {
    switch (msg) {
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
        return true;
    default:
        return false;
    }
}

// Our top-level window that the backend names, for a message from outside.
Window* TargetOf(const BackendEvent& ev) {
    if (!ev.window || !CrossesPrograms(ev.message)) return nullptr;
    for (HWND h : WmState().topLevels)
        if (Window* w = Find(h); w && w->bw == ev.window) return w;
    return nullptr;
}

}  // namespace

LONG SendToForeign(Window* w, WORD msg, WORD wParam, LONG lParam) {
    Backend* b = CurrentBackend();
    if (!b || !w->foreignPlatform || !CrossesPrograms(msg)) return 0;
    return b->SendForeign(w->foreignId, msg, wParam, lParam, DeliverSent).value_or(0);
}

BOOL PostToForeign(Window* w, WORD msg, WORD wParam, LONG lParam) {
    Backend* b = CurrentBackend();
    if (!b || !w->foreignPlatform || !CrossesPrograms(msg)) return FALSE;
    return b->PostForeign(w->foreignId, msg, wParam, lParam) ? TRUE : FALSE;
}

LONG DeliverSent(const BackendEvent& ev) {
    Window* w = TargetOf(ev);
    if (!w) return 0;
    const HWND h = w->hwnd;
    LONG r = Call(h, ev.message, ev.wParam, ev.lParam);
    if (ev.message == WM_ENDSESSION && ev.wParam) {
        // The session ends: once every window has been told, the program ends.
        State& s = WmState();
        s.endedByPeer = true;
        if (std::find(s.toldEnd.begin(), s.toldEnd.end(), h) == s.toldEnd.end()) s.toldEnd.push_back(h);
    }
    return r;
}

void DeliverPosted(const BackendEvent& ev) {
    if (Window* w = TargetOf(ev)) PostMessage(w->hwnd, ev.message, ev.wParam, ev.lParam);
}

}  // namespace qel::user

using namespace qel::user;

HWND FindWindow(LPCSTR cls, LPCSTR title) {
    SyncForeignWindows();
    auto matches = [&](Window* w) {
        if (!w) return false;
        if (cls && !IS_INTRESOURCE(cls)) {
            std::string name = w->cls ? w->cls->name : std::string(kForeignClassName);
            if (strcasecmp(name.c_str(), cls) != 0) return false;
        }
        if (title && w->text != title) return false;
        return true;
    };
    for (HWND h : WmState().topLevels)
        if (matches(Find(h))) return h;
    for (HWND h : WmState().foreign)
        if (matches(Find(h))) return h;
    return 0;
}

BOOL EnumWindows(WNDENUMPROC fn, LONG lParam) {
    if (!fn) return FALSE;
    SyncForeignWindows();
    std::vector<HWND> all = WmState().topLevels;
    all.insert(all.end(), WmState().foreign.begin(), WmState().foreign.end());
    for (HWND h : all)
        if (Find(h) && !fn(h, lParam)) return FALSE;
    return TRUE;
}

namespace qel {

bool TakesMessages(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (!w->foreignId || w->foreignPlatform);
}

}  // namespace qel

HANDLE GetWindowTask(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    return w->foreignId ? w->instance : 1;
}
