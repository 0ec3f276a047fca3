// The imported menu's own rules: descriptions, selection keys, the folders
// of the top menu, the tag that remembers an item's desktop file id, and
// bringing an imported menu up to date.
#include "tools/corvane-cfg/desktop.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>

#include "store/cfgfile.h"
#include "tools/corvane-cfg/ansi.h"

namespace cfgtool {

namespace {

constexpr std::size_t kDescriptionMax = 128;
constexpr const char* kTagPrefix = "43564401";  // "CVD", version 1

// XOR comes before the multiplication, as FNV-1a has it, and the product wraps modulo 2^64.
// Reading bytes as unsigned keeps those from 0x80 up from being sign-extended into the upper bits.
std::uint64_t Fnv1a64(const std::string& s, std::uint64_t basis) {
    std::uint64_t h = basis;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Empty for an item without a valid tag, which is how the update tells the user's own items from
// imported ones. Lower case makes tags compare equal however their digits were written.
std::string TagOf(const Json& item) {
    if (!item.contains("reserved") || !item["reserved"].is_string()) return "";
    std::string t = Lower(item["reserved"].get<std::string>());
    return IsDesktopTag(t) ? t : "";
}

std::string FolderDescription(std::size_t n) {
    return SeparatedDescription(std::to_string(n) + (n == 1 ? " program" : " programs"));
}

// The keys the items of a folder hold.
std::set<char> KeysOf(const Json& items) {
    // A key that is missing, not a string or not exactly one character long reserves nothing. The
    // rest are capitalised because FreeSelectionKey looks up capitals only.
    std::set<char> used;
    for (const Json& it : items)
        if (it.contains("key") && it["key"].is_string() && it["key"].get<std::string>().size() == 1)
            used.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(it["key"].get<std::string>()[0]))));
    return used;
}

std::string NameOf(const Json& item) {
    return item.contains("name") && item["name"].is_string() ? item["name"].get<std::string>() : "";
}

// The kind alone is not enough: callers go straight into the object under "folder".
bool IsFolder(const Json& item) {
    return item.contains("kind") && item["kind"] == "folder" && item.contains("folder") && item["folder"].is_object();
}

// The folder (of the top menu) for a new item of this category: the first
// named like it ("Internet", "Internet 2", ...) with room, else a new one;
// nullptr when the top menu is full.
Json* FolderFor(Json& top, const std::string& category, std::set<std::string>& created) {
    Json& items = top["items"];
    // Names of all items count, not just of folders: with "Internet" full and a plain item called
    // "Internet 2", the new folder becomes "Internet 3".
    std::set<std::string> names;
    for (Json& it : items) {
        const std::string name = NameOf(it);
        names.insert(name);
        if (!IsFolder(it)) continue;
        // For "Internet", "Internet 2" matches but "Internet Tools" does not; the length test
        // demands at least one character after the space.
        const bool same = name == category ||
                          (name.size() > category.size() + 1 && name.compare(0, category.size() + 1, category + " ") == 0 &&
                           name.find_first_not_of("0123456789", category.size() + 1) == std::string::npos);
        if (same && it["folder"]["items"].size() < MAX_ITEMS) return &it;
    }
    // Checked only now, so a full top menu still takes applications into folders that have room.
    if (items.size() >= MAX_ITEMS) return nullptr;
    std::string name = category;
    for (int n = 2; names.count(name); ++n) name = category + " " + std::to_string(n);
    std::set<char> topKeys = KeysOf(items);
    items.push_back(DesktopFolderItem(name, {}, topKeys));
    created.insert(name);
    return &items.back();
}

}  // namespace

std::string SeparatedDescription(const std::string& text) {
    const std::string s = " - " + text;
    // The three characters of the separator count towards the limit, leaving 125 for the text.
    return s.size() <= kDescriptionMax ? s : s.substr(0, kDescriptionMax);
}

// Four prefix bytes, eight of the first hash and the low four of the second make 16 bytes, or 32
// digits. Changing a basis or the byte order would give installed applications new tags, and the
// next update would remove their items and add them afresh, losing the user's changes to them.
std::string DesktopTag(const std::string& id) {
    const std::uint64_t a = Fnv1a64(id, 0xcbf29ce484222325ULL);
    const std::uint64_t b = Fnv1a64(id, 0x84222325cbf29ce4ULL);
    std::string bytes;
    for (int i = 7; i >= 0; --i) bytes.push_back(static_cast<char>(a >> (8 * i)));
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<char>(b >> (8 * i)));
    return kTagPrefix + HexOf(bytes);
}

bool IsDesktopTag(const std::string& reservedHex) {
    return reservedHex.size() == 32 && Lower(reservedHex).compare(0, 8, kTagPrefix) == 0;
}

std::string FreeSelectionKey(const std::string& name, std::set<char>& used) {
    for (char c : name) {
        char k = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        bool ok = (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9');
        if (ok && used.insert(k).second) return std::string(1, k);
    }
    return "";
}

Json DesktopFolderItem(const std::string& name, const std::vector<Json>& items, std::set<char>& usedTopKeys) {
    Json item;
    item["kind"] = "folder";
    item["name"] = AnsiToUtf8(name);
    std::string k = FreeSelectionKey(name, usedTopKeys);
    if (!k.empty()) item["key"] = k;
    item["description"] = FolderDescription(items.size());
    Json folder;
    folder["title"] = AnsiToUtf8(name);
    Json list = Json::array();
    std::set<char> keys;
    // Each item is taken as a copy, so the caller's items stay without the keys given here.
    for (Json it : items) {
        // Keys are looked for in the code page 1252 form, while the JSON keeps its names in UTF-8.
        std::string ansi;
        Utf8ToAnsi(NameOf(it), ansi);
        const std::string key = FreeSelectionKey(ansi, keys);
        if (!key.empty()) it["key"] = key;
        list.push_back(it);
    }
    folder["items"] = list;
    item["folder"] = folder;
    return item;
}

bool UpdateDesktopMenu(const std::string& hostMenu, const std::vector<std::string>& dirs,
                       std::vector<std::string>& notes) {
    std::string error;
    if (!LoadMenuFile(hostMenu, error)) {
        for (const auto& m : TakeMessages()) notes.push_back(m);
        notes.push_back(error);
        CloseMenu();
        return false;
    }
    // From here on the work is done on the JSON alone; the file's path is used again only when the
    // finished menu is built.
    Json menu = DumpMenu();
    CloseMenu();

    std::map<std::string, const ImportedItem*> installed;
    // An entry that CollectApplications skips is absent from this list, so its item counts as gone
    // below.
    const std::vector<ImportedItem> apps = CollectApplications(dirs, notes);
    for (const ImportedItem& a : apps) installed.emplace(TagOf(a.item), &a);

    // Items of applications that have gone, wherever the user put them. A
    // folder that changes is packed anew (its old layout no longer fits).
    std::set<std::string> present;
    std::function<void(Json&, const std::string&)> prune = [&](Json& folder, const std::string& where) {
        if (!folder.contains("items") || !folder["items"].is_array()) return;
        Json kept = Json::array();
        bool changed = false;
        for (Json& it : folder["items"]) {
            const std::string tag = TagOf(it);
            if (!tag.empty() && !installed.count(tag)) {
                notes.push_back(where + NameOf(it) + ": removed (its application is no longer installed)");
                changed = true;
                continue;
            }
            // Noted at any depth, so an application whose item the user moved to another folder is
            // not added a second time.
            if (!tag.empty()) present.insert(tag);
            // Must come before the copy into kept, or the subfolder would go back unpruned.
            if (IsFolder(it)) prune(it["folder"], where + NameOf(it) + "/");
            kept.push_back(it);
        }
        if (changed) {
            folder["items"] = kept;
            folder.erase("layout");
        }
    };
    prune(menu["menu"], "");

    // Applications installed since, each into its category's folder.
    std::set<std::string> created;
    for (const ImportedItem& a : apps) {
        // Tags added during this loop count too, so two entries with the same tag give one item.
        if (present.count(TagOf(a.item))) continue;
        Json* folderItem = FolderFor(menu["menu"], a.folder, created);
        if (!folderItem) {
            notes.push_back(a.id + ": not added (the top menu holds " + std::to_string(MAX_ITEMS) + " items already)");
            // Later applications may still fit, as their category's folder can have room.
            continue;
        }
        Json& folder = (*folderItem)["folder"];
        Json item = a.item;
        // Read anew for each application, so keys set by the user and those just given are both
        // respected.
        std::set<char> keys = KeysOf(folder["items"]);
        const std::string key = FreeSelectionKey(a.name, keys);
        if (!key.empty()) item["key"] = key;
        folder["items"].push_back(item);
        folder.erase("layout");
        // FolderFor may have appended a folder to the top menu, so its layout goes as well.
        menu["menu"].erase("layout");
        present.insert(TagOf(a.item));
        notes.push_back(NameOf(*folderItem) + "/" + NameOf(item) + ": added");
    }

    // A folder made here says how many programs it has; the others keep the
    // user's text.
    for (Json& it : menu["menu"]["items"])
        if (IsFolder(it) && created.count(NameOf(it))) it["description"] = FolderDescription(it["folder"]["items"].size());

    std::vector<std::string> errors;
    const bool ok = BuildMenuFile(menu, hostMenu, errors);
    // Errors and messages are passed on whatever the result, so notes can be filled even when true
    // is returned.
    for (const auto& e : errors) notes.push_back(e);
    for (const auto& m : TakeMessages()) notes.push_back(m);
    return ok;
}

}  // namespace cfgtool
