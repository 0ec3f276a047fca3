// Inside the controls: per-window state kept beside the window manager's
// records, and the class registration of each control.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/types.h"

namespace qel::controls {

// State of one kind of control, by window; made on first use, freed at WM_NCDESTROY.
template <class T>
class StateMap {
public:
    T& Get(HWND hwnd) {
        auto& p = map_[hwnd];
        if (!p) p = std::make_unique<T>();
        return *p;
    }
    T* Find(HWND hwnd) {
        auto it = map_.find(hwnd);
        return it == map_.end() ? nullptr : it->second.get();
    }
    void Erase(HWND hwnd) { map_.erase(hwnd); }

private:
    std::unordered_map<HWND, std::unique_ptr<T>> map_;
};

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterScrollBarClass();

// A button clicked from the keyboard or by a mnemonic: what a mouse click does.
void ClickButton(HWND hwnd);

}  // namespace qel::controls
