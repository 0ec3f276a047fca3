// Other programs' windows: stand-in records for the top-level windows the
// display reports, with handles of their own, so that FindWindow,
// EnumWindows, IsIconic and GetWindowWord(GWW_HINSTANCE) see them too. They
// take no messages; each program instance gets one made-up instance handle.
#include <strings.h>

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

HANDLE GetWindowTask(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    return w->foreignId ? w->instance : 1;
}
