// The resource registry and the Windows resource calls over it.
#include "platform/kernel/resource.h"

#include "platform/kernel/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A type or name: an id, or a string kept upper-cased for comparison.
struct Key {
    // Stays 0 for a string key, whose text is in name; a numeric key leaves name empty, so the two
    // kinds never compare equal.
    WORD id = 0;
    std::string name;
    bool operator==(const Key&) const = default;
};

Key MakeKey(LPCSTR p) {
    Key k;
    if (IS_INTRESOURCE(p)) {
        k.id = RESOURCE_ID(p);
        return k;
    }
    // "#123" is the same key as the id 123. "#0", "#70000" and "#12x" fail the test below and stay
    // ordinary strings.
    if (p[0] == '#' && p[1] != '\0') {
        char* end = nullptr;
        unsigned long n = std::strtoul(p + 1, &end, 10);
        if (*end == '\0' && n > 0 && n <= 0xFFFF) {
            k.id = static_cast<WORD>(n);
            return k;
        }
    }
    for (const char* c = p; *c; ++c) {
        char ch = *c;
        k.name += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    }
    return k;
}

struct Entry {
    HINSTANCE inst;
    Key type;
    Key name;
    const void* data;
    std::size_t size;
    // Block of the last load, 0 when there is none. It can outlive the heap's own record, so it is
    // checked with IsResource before use.
    HANDLE loaded = 0;
    // LoadResource calls not yet matched by FreeResource; they share one block.
    unsigned uses = 0;
};

struct Registry {
    std::vector<Entry> entries;  // HRSRC is the index + 1
    // Only the pointers are kept, so the registered texts must outlive the registry.
    std::map<std::pair<HINSTANCE, WORD>, const char*> strings;
};

Registry& ResourceRegistry() {
    static Registry r;
    return r;
}

// Rounds up to a multiple of 16: 0 stays 0, 1 gives 16, 17 gives 32.
DWORD Rounded(std::size_t size) { return static_cast<DWORD>((size + 15) & ~std::size_t{15}); }

// The pointer goes into the vector, so it must not be kept across a registration that adds an
// entry.
Entry* EntryOf(HRSRC h) {
    auto& e = ResourceRegistry().entries;
    if (h == 0 || h > e.size()) return nullptr;
    return &e[h - 1];
}

// The heap may have been reset under the registry (tests): only a live
// resource block counts.
Entry* EntryLoadedAs(HANDLE h) {
    if (h == 0 || !qel::mem::IsResource(h)) return nullptr;
    for (auto& e : ResourceRegistry().entries)
        if (e.loaded == h) return &e;
    return nullptr;
}

void Fill(HANDLE h, const Entry& e) {
    if (char* p = GlobalLock(h)) {
        // The block is larger than the data after rounding; clearing it first makes the tail read
        // as zeros.
        std::memset(p, 0, GlobalSize(h));
        if (e.size) std::memcpy(p, e.data, e.size);
        GlobalUnlock(h);
    }
}

HRSRC Find(HINSTANCE inst, LPCSTR name, LPCSTR type) {
    if (!name || !type) return 0;
    Key n = MakeKey(name), t = MakeKey(type);
    auto& e = ResourceRegistry().entries;
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i].inst == inst && e[i].type == t && e[i].name == n) return static_cast<HRSRC>(i + 1);
    return 0;
}

}  // namespace

namespace qel {

void RegisterResources(HINSTANCE hInst, std::span<const ResourceDef> defs) {
    for (const auto& d : defs) {
        if (!d.type || !d.name) continue;
        // A resource registered again keeps its slot, so an HRSRC already handed out stays valid.
        // The block holding the old bytes is freed, and the next LoadResource copies the new ones.
        if (Entry* old = EntryOf(Find(hInst, d.name, d.type))) {
            if (old->loaded && qel::mem::IsResource(old->loaded)) {
                GlobalFree(old->loaded);
                old->loaded = 0;
                old->uses = 0;
            }
            old->data = d.data;
            old->size = d.size;
            continue;
        }
        ResourceRegistry().entries.push_back(Entry{hInst, MakeKey(d.type), MakeKey(d.name), d.data, d.size});
    }
}

void RegisterStrings(HINSTANCE hInst, std::span<const StringDef> defs) {
    for (const auto& d : defs)
        if (d.text) ResourceRegistry().strings[{hInst, d.id}] = d.text;
}

// Blocks are freed before the entries go, as only the entries know their handles. Every HRSRC
// given out before is void afterwards.
void ClearResources() {
    for (auto& e : ResourceRegistry().entries)
        if (e.loaded && qel::mem::IsResource(e.loaded)) GlobalFree(e.loaded);
    ResourceRegistry().entries.clear();
    ResourceRegistry().strings.clear();
}

// Hands out the registered bytes themselves with their exact size, without a heap block or a use
// count. Either out pointer may be null.
bool FindResourceData(HINSTANCE hInst, LPCSTR name, LPCSTR type, const void** data,
                      std::size_t* size) {
    Entry* e = EntryOf(Find(hInst, name, type));
    if (!e) return false;
    if (data) *data = e->data;
    if (size) *size = e->size;
    return true;
}

}  // namespace qel

int LoadString(HINSTANCE hInstance, WORD wID, LPSTR lpBuffer, int nBufferMax) {
    if (!lpBuffer || nBufferMax <= 0) return 0;
    auto& s = ResourceRegistry().strings;
    auto it = s.find({hInstance, wID});
    if (it == s.end()) {
        lpBuffer[0] = '\0';
        return 0;
    }
    // One byte is left for the terminator: "Hello" into a buffer of 5 becomes "Hell" and answers
    // 4.
    std::size_t n = std::min(std::strlen(it->second), static_cast<std::size_t>(nBufferMax - 1));
    std::memcpy(lpBuffer, it->second, n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}

HRSRC FindResource(HINSTANCE hInstance, LPCSTR lpName, LPCSTR lpType) {
    return Find(hInstance, lpName, lpType);
}

HANDLE LoadResource(HINSTANCE hInstance, HRSRC hResInfo) {
    Entry* e = EntryOf(hResInfo);
    if (!e || e->inst != hInstance) return 0;
    if (e->loaded && qel::mem::IsResource(e->loaded)) {
        ++e->uses;
        return e->loaded;
    }
    // An empty resource still gets 16 bytes, so it has a real block to lock.
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, std::max<DWORD>(Rounded(e->size), 16));
    if (!h) return 0;
    // Without this mark IsResource would not know the block, and LockResource and FreeResource
    // could not find its entry.
    qel::mem::MarkResource(h);
    Fill(h, *e);
    e->loaded = h;
    e->uses = 1;
    return h;
}

LPSTR LockResource(HANDLE hResData) {
    // A discarded block keeps its handle but has lost its bytes, so it is given memory again and
    // refilled from the registered data before locking.
    if (GlobalFlags(hResData) & GMEM_DISCARDED) {
        Entry* e = EntryLoadedAs(hResData);
        if (!e) return nullptr;
        if (!GlobalReAlloc(hResData, std::max<DWORD>(Rounded(e->size), 16), GMEM_MOVEABLE))
            return nullptr;
        Fill(hResData, *e);
    }
    return GlobalLock(hResData);
}

BOOL UnlockResource(HANDLE hResData) { return GlobalUnlock(hResData); }

// Answers FALSE when a use was given back and TRUE when the handle is no loaded resource. After
// two loads the first call only lowers the count to 1; the second frees the block.
BOOL FreeResource(HANDLE hResData) {
    Entry* e = EntryLoadedAs(hResData);
    if (!e) return TRUE;
    if (--e->uses == 0) {
        GlobalFree(e->loaded);
        e->loaded = 0;
    }
    return FALSE;
}

DWORD SizeofResource(HINSTANCE hInstance, HRSRC hResInfo) {
    Entry* e = EntryOf(hResInfo);
    if (!e || e->inst != hInstance) return 0;
    // The rounded size, not the exact one: 20 bytes of data answer 32.
    return Rounded(e->size);
}
