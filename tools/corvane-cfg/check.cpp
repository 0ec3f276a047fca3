// The store's reader mends what it reads (offsets outside a block become 0,
// missing bytes read as zeros), so the damage is looked for in the file's
// own bytes, laid over the store's records; the store then reads the file
// once more to show that it can.
#include "tools/corvane-cfg/check.h"

#include <cstring>
#include <set>

#include "store/cfgfile.h"
#include "store/fields.h"
#include "tools/corvane-cfg/hostread.h"
#include "tools/corvane-cfg/storeio.h"

namespace cfgtool {

namespace {

std::string Pos(std::uint64_t v) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%llu", static_cast<unsigned long long>(v));
    return sz;
}

class Checker {
public:
    Checker(const std::string& bytes, CheckResult& r) : file_(bytes), r_(r) {}

    void Run() {
        CFGGLOBALS g{};
        std::memcpy(&g, file_.data(), std::min(file_.size(), sizeof g));
        if (file_.size() < sizeof g)
            Problem("the file has " + Pos(file_.size()) + " bytes, fewer than the 157 of the settings block");
        if (g.wMagic != CFG_MAGIC || g.wVersion != CFG_VERSION) {
            char sz[96];
            std::snprintf(sz, sizeof sz, "wrong signature or version (0x%04X version %u; expected 0x%04X version %u)",
                          g.wMagic, g.wVersion, CFG_MAGIC, CFG_VERSION);
            Problem(sz);
            return;
        }
        if (!std::memchr(g.szCaption, 0, sizeof g.szCaption)) Problem("the caption has no terminating zero");
        Folder(g.dwTopDir, "top folder", 0);
    }

private:
    void Problem(const std::string& s) { r_.problems.push_back(s); }

    // True when [pos, pos+size) lies in the file; reports it otherwise.
    // what() names it: the name is made only for a problem.
    template <class What>
    bool Inside(std::uint64_t pos, std::uint64_t size, const What& what) {
        if (pos + size <= file_.size()) return true;
        Problem(what() + " at " + Pos(pos) + " (" + Pos(size) + " bytes) lies beyond the end of the file (" +
                Pos(file_.size()) + " bytes)");
        return false;
    }

    // What the file holds at [pos, pos+size), zeros where it has none.
    std::string Bytes(std::uint64_t pos, std::uint64_t size) const {
        std::string b(size, '\0');
        if (pos < file_.size()) {
            std::uint64_t n = std::min<std::uint64_t>(size, file_.size() - pos);
            std::memcpy(b.data(), file_.data() + pos, n);
        }
        return b;
    }

    // A string at off of a string space: inside it and terminated there.
    // Answers its text (for the keys), or "" after a problem.
    template <class What>
    std::string String(const std::string& ss, WORD off, const What& what) {
        if (off == 0) return "";
        if (off >= ss.size()) {
            Problem(what() + " at offset " + Pos(off) + " lies outside its string space of " + Pos(ss.size()) +
                    " bytes");
            return "";
        }
        const void* z = std::memchr(ss.data() + off, 0, ss.size() - off);
        if (!z) {
            Problem(what() + " at offset " + Pos(off) + " has no terminating zero within its string space");
            return "";
        }
        return std::string(ss.data() + off);
    }

    void Folder(DWORD pos, const std::string& where, int depth) {
        if (depth > 200) {
            Problem(where + ": folders lie more than 200 levels deep");
            return;
        }
        if (!Inside(pos, MENUDATA_HEADER, [&] { return where + ": folder block"; })) return;
        MenuData head{};
        std::memcpy(&head, file_.data() + pos, MENUDATA_HEADER);
        const WORD n = head.wItemCount;
        if (n > MAX_ITEMS) Problem(where + ": " + Pos(n) + " items, more than " + Pos(MAX_ITEMS));
        Inside(pos + MENUDATA_HEADER, static_cast<std::uint64_t>(MENUITEM_SIZE) * n, [&] { return where + ": items"; });
        std::string items = Bytes(pos + MENUDATA_HEADER, static_cast<std::uint64_t>(MENUITEM_SIZE) * n);

        std::string ss;
        if (head.wSSSize == 0) {
            Problem(where + ": the string space has size 0");
        } else {
            Inside(head.dwSSPos, head.wSSSize, [&] { return where + ": string space"; });
            ss = Bytes(head.dwSSPos, head.wSSSize);
            if (ss[0] != 0) Problem(where + ": the string space does not start with a zero byte");
        }
        std::string title = String(ss, head.wTitle, [&] { return where + ": the title"; });
        const std::string name = where == "top folder" ? "folder \"" + title + "\"" : where;

        active_.insert(pos);
        std::set<int> keys;
        for (WORD i = 0; i < n; ++i) {
            MenuItem it;
            std::memcpy(&it, items.data() + static_cast<std::size_t>(i) * MENUITEM_SIZE, MENUITEM_SIZE);
            std::string itemName = String(ss, it.wName, [&] { return name + ", item " + Pos(i + 1) + ": the name"; });
            const std::string at = name + ", item " + Pos(i + 1) + " \"" + itemName + "\"";
            const bool folder = it.dwFlags & ITEM_FOLDER, program = it.dwFlags & ITEM_PROGRAM;
            if (folder && program) Problem(at + ": both the folder and the program flag are set");
            if (!folder && !program) Problem(at + ": neither the folder nor the program flag is set");
            // The name is read above and the password is a block of its own.
            static constexpr const char* kWhat[F_COUNT] = {
                "the program",   "the parameters", nullptr,           "the description", "the help text",
                nullptr,         "the prompt",     "the files shown", "the directory"};
            for (int f = 0; f < F_COUNT; ++f) {
                const auto field = static_cast<ItemField>(f);
                if (kWhat[f] && ItemHasField(it, field))
                    String(ss, GetItemField(it, field), [&] { return at + ": " + kWhat[f]; });
            }
            if (it.wPassword) {
                if (it.wPassword + static_cast<std::size_t>(PASSWORD_FIELD) > ss.size())
                    Problem(at + ": the password block at offset " + Pos(it.wPassword) +
                            " does not fit in its string space");
            } else if (it.dwFlags & ITEM_PASSWORD) {
                Problem(at + ": the password flag is set but there is no password block");
            }
            if (it.dwIconPos) Inside(it.dwIconPos, ICON_SIZE, [&] { return at + ": icon"; });
            if (it.chKey) {
                unsigned char c = static_cast<unsigned char>(it.chKey);
                int k = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
                if (!keys.insert(k).second)
                    Problem(at + ": selection key '" + std::string(1, it.chKey) +
                            "' is used by an earlier item of the folder; only the first can be chosen by key");
                bool typeable = (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9');
                if (!typeable)
                    r_.notes.push_back(at + ": selection key '" + std::string(1, it.chKey) +
                                       "' is neither a letter nor a digit and cannot be typed");
            }
            if (folder) {
                if (active_.count(it.dwSubDirPos)) {
                    Problem(at + ": the folder at " + Pos(it.dwSubDirPos) + " leads back into itself (a folder cycle)");
                    continue;
                }
                // A folder shared by several items is looked at once: a
                // file could share each level twice over and never finish.
                if (!seen_.insert(it.dwSubDirPos).second) {
                    r_.notes.push_back(at + ": the folder at " + Pos(it.dwSubDirPos) +
                                       " is reached from more than one item");
                    continue;
                }
                Folder(it.dwSubDirPos, at, depth + 1);
            }
        }
        active_.erase(pos);
    }

    const std::string& file_;
    CheckResult& r_;
    std::set<DWORD> active_;  // folders on the way down from the top
    std::set<DWORD> seen_;
};

}  // namespace

CheckResult CheckFile(const std::string& hostPath) {
    CheckResult r;
    std::string bytes, error;
    if (!ReadHostFile(hostPath, kMaxMenuFileBytes, false, bytes, error)) {
        r.status = 2;
        r.problems.push_back("cannot read the file: " + error.substr(hostPath.size() + 2));
        return r;
    }
    Checker(bytes, r).Run();
    if (r.problems.empty()) {
        // The store itself must read every folder of a sound file.
        std::string error;
        bool ok = LoadMenuFile(hostPath, error);
        CloseMenu();
        for (const auto& m : TakeMessages()) r.problems.push_back("the store says: " + m);
        if (!ok) r.problems.push_back(error);
    }
    r.status = r.problems.empty() ? 0 : 1;
    return r;
}

}  // namespace cfgtool
