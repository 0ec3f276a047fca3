// Far pointers: selector:offset values for host pointers in 32-bit lParams.
#include "platform/types.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

// bases maps a selector to its 64 KB block; bySelector, despite its name, maps a block back to its
// selector. Entries are never removed, so a selector keeps its meaning while the program runs.
struct SelectorTable {
    std::vector<std::uintptr_t> bases{0};  // selector 0 is the null pointer
    std::unordered_map<std::uintptr_t, WORD> bySelector;
};

SelectorTable& Table() {
    static SelectorTable table;
    return table;
}

}  // namespace

LONG FarPtr(const void* p) {
    if (p == nullptr) return 0;
    auto addr = reinterpret_cast<std::uintptr_t>(p);
    // 0x12345678 splits into base 0x12340000 and offset 0x5678; pointers into one block share a
    // selector.
    std::uintptr_t base = addr & ~static_cast<std::uintptr_t>(0xFFFF);
    auto& t = Table();
    auto it = t.bySelector.find(base);
    WORD sel;
    if (it != t.bySelector.end()) {
        sel = it->second;
    } else {
        // Selectors are 16 bits wide; one more would wrap to 0, the null selector.
        if (t.bases.size() > 0xFFFF) {
            std::fprintf(stderr, "FarPtr -- out of selectors\n");
            std::abort();
        }
        sel = static_cast<WORD>(t.bases.size());
        t.bases.push_back(base);
        t.bySelector.emplace(base, sel);
    }
    return MAKELONG(static_cast<WORD>(addr & 0xFFFF), sel);
}

void* NearPtrRaw(LONG lp) {
    if (lp == 0) return nullptr;
    WORD sel = HIWORD(static_cast<DWORD>(lp));
    auto& t = Table();
    // Selector 0 and numbers not handed out yet give null.
    if (sel == 0 || sel >= t.bases.size()) return nullptr;
    return reinterpret_cast<void*>(t.bases[sel] + LOWORD(static_cast<DWORD>(lp)));
}
