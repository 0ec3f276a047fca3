/*
 * Turns a menu configuration file into JSON and JSON back into a configuration file. For a dump,
 * LoadMenuFile brings the file into the store's globals and WriteMenu walks them, folder by
 * folder, into a JSON sink. For a build, Reader checks the JSON into a tree of WantedFolder and
 * WantedItem, MakeFolder turns that tree into the store's memory blocks, and the store's own save
 * writes them out. The store works on one menu held in globals such as CfgGlobals and hRootDir, so
 * a load has to succeed before a dump and StoreShutdown stands between one menu and the next. What
 * a round trip would lose in the readable form is kept beside it as raw bytes, offsets or whole
 * flag words.
 */
#include "tools/corvane-cfg/storeio.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/dos/drives.h"
#include "platform/dos/file.h"
#include "platform/dos/paths.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "resources/store/store_resources.h"
#include "store/blocklock.h"
#include "store/fields.h"
#include "store/folderlock.h"
#include "store/store.h"
#include "tools/corvane-cfg/ansi.h"
#include "tools/corvane-cfg/jsonin.h"
#include "tools/corvane-cfg/jsonout.h"

namespace cfgtool {

namespace {

// Filled by the message box hook that StartStore installs, one "caption: text" entry for a box;
// TakeMessages empties it.
std::vector<std::string> g_messages;

// How deep a folder may lie below the top folder: as deep as the store
// reads a file's folders.
constexpr int kMaxFolderLevels = 200;

// The most items whose records fit one 64 KB block, as the store reads them.
constexpr std::size_t kMaxFileItems = (0xFFFF - MENUDATA_HEADER) / MENUITEM_SIZE;

// The JSON keys of the string fields (store/fields.h).
constexpr const char* kFieldKey[F_COUNT] = {"program", "parameters", "name",  "description", "help",
                                            "password", "prompt",    "files", "directory"};

// The most characters the editor takes for field f.
constexpr std::size_t Limit(ItemField f) { return kItemFields[f].wLimit; }

// Looks at the ASCII letters a to z alone, the same range Upper changes, so a text that went
// through Upper gives false here. Accented letters of the code page count for neither.
bool HasLower(const std::string& s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}
// Changes bytes in place and never the length, so a limit checked before the call still holds
// after it.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Refused as the editor's dialogs refuse it (PasswordStoresWhole).
constexpr const char* kPasswordZero =
    "cannot be stored: its scrambled form would hold a zero byte and end early; choose another password";

// The mask keeps the result at "#" and six digits, such as "#ff8000" for 0xFF8000; the bytes must
// already stand in red, green, blue order.
std::string ToHexWord(std::uint32_t v) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "#%06x", v & 0xFFFFFF);
    return sz;
}

// ---- Dump ---------------------------------------------------------------------------------

void WriteIcon(JsonSink& o, const ICONBLOCK& icon) {
    o.BeginObject();
    // A COLORREF keeps red in its low byte while the text puts red first, so the outer two bytes
    // change places: 0x000080FF is written as "#ff8000". With a top byte set the number goes out
    // as it stands, and Reader::Icon takes that form too.
    if (icon.rgbColour >> 24) o.Field("colour", static_cast<std::uint64_t>(icon.rgbColour));  // not a plain colour: keep it whole
    else
        o.Field("colour", ToHexWord(((icon.rgbColour & 0xFF) << 16) | (icon.rgbColour & 0xFF00) |
                                    ((icon.rgbColour >> 16) & 0xFF)));
    o.Key("rows");
    o.BeginArray();
    std::string row(32, '.');
    for (int r = 0; r < 16; ++r) {
        for (int x = 0; x < 32; ++x) {
            // A row takes four bytes with the leftmost pixel in the top bit. Row 2, x 9 reads byte
            // 2 * 4 + 1 = 9 and its bit 7 - 1 = 6. A set bit is background and a clear one the
            // icon's colour.
            BYTE b = icon.abBits[r * 4 + x / 8];
            row[static_cast<std::size_t>(x)] = (b >> (7 - x % 8)) & 1 ? '.' : '#';
        }
        o.String(row);
    }
    o.EndArray();
    o.EndObject();
}

// Lets the dump leave out blocks that hold nothing but zeros. A length of 0 counts as all zero,
// which callers must allow for.
bool AllZero(const void* p, std::size_t n) {
    auto* b = static_cast<const BYTE*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

// A folder's records seen together with a copy of its string space. The pointer m leads into the
// locked menu block, so a view must not be used after the FolderLock it was made from is gone.
struct FolderView {
    const MenuData* m;
    WORD n;
    std::string space;
    // Offset 0 means no text, and an offset past the end reads the same way. A text runs to its
    // next zero byte; one without a zero ends with the space, because the copy carries its own
    // terminator.
    std::string Str(WORD off) const {
        if (off == 0 || off >= space.size()) return "";
        return std::string(space.c_str() + off);
    }
};

// Whether building the readable form gives this folder's bytes back: the
// string space as packing leaves it (a folder without items keeps only its
// title), texts in the case the editor stores them.
bool IsCanonical(const FolderView& v) {
    // Only a damaged file has more; its folder is kept as it stands.
    if (v.n > MAX_ITEMS) return false;
    // The checks below rebuild the string space from the texts and compare it with the stored one.
    // A false result costs nothing but a longer dump: WriteFolder then adds the raw layout.
    const std::string title = v.Str(v.m->wTitle);
    // Without items the sixteen closing zeros are absent. The title "Main" gives a zero, the four
    // letters and a zero, 6 bytes in all, and an untitled folder keeps a single zero byte.
    if (v.n == 0) {
        if (v.m->wTitle == 0) return v.space == std::string(1, '\0');
        return !title.empty() && v.m->wTitle == 1 && v.space == std::string(1, '\0') + title + '\0';
    }
    // Once there are items the title sits at offset 1 even when it is empty; the space then begins
    // with two zero bytes.
    if (v.m->wTitle != 1) return false;
    // Grows in record order, item by item and field by field, so its length is the offset the next
    // text must have. After the title "Main" it holds 6 bytes: a first text "EDIT.EXE" must lie at
    // 6 and the one after it at 15.
    std::string expected(1, '\0');
    expected += title;
    expected.push_back('\0');
    for (WORD i = 0; i < v.n; ++i) {
        const MenuItem& it = v.m->items[i];
        for (int f = 0; f < F_COUNT; ++f) {
            const auto fld = static_cast<ItemField>(f);
            if (!ItemFieldIsOffset(it, fld)) continue;
            WORD off = GetItemField(it, fld);
            // A folder keeps no Ask for Filename fields: packing clears them.
            if (!ItemHasField(it, fld)) {
                if (off) return false;
                continue;
            }
            std::string s = v.Str(off);
            // An offset that leads to an empty text would come back as 0, so it already makes the
            // folder differ.
            if (s.empty()) {
                if (off) return false;
                continue;
            }
            if (off != expected.size()) return false;
            // The build puts such texts in capitals, so a stored lower-case letter would come back
            // changed.
            if (kItemFields[fld].fUpper && !IsFolderItem(it) && HasLower(s)) return false;
            expected += s;
            expected.push_back('\0');
        }
    }
    // CheckSize counts the same sixteen bytes; the two must stay in step with what packing leaves.
    expected.append(16, '\0');
    return v.space == expected;
}

// Calls itself for subfolders while its own lock is still held, since the records in m are read
// again after the call returns.
void WriteFolder(JsonSink& o, HANDLE hDir) {
    o.BeginObject();
    FolderLock d(hDir);
    // A folder that cannot be locked is written as an empty object, which keeps the JSON well
    // formed; Reader would take it as an untitled folder without items.
    if (!d || !d.MenuAndStrings()) {
        o.EndObject();
        return;
    }
    const MenuData* m = d.Menu();
    FolderView v{m, d->wItemCount, std::string(d.Strings(), d->wSSSize)};
    o.Field("title", AnsiToUtf8(v.Str(m->wTitle)));
    o.Key("items");
    o.BeginArray();
    for (WORD i = 0; i < v.n; ++i) {
        const MenuItem& it = m->items[i];
        const bool folder = IsFolderItem(it);
        o.BeginObject();
        o.Field("kind", folder ? "folder" : "program");
        o.Field("name", AnsiToUtf8(v.Str(it.wName)));
        if (it.chKey) o.Field("key", AnsiToUtf8(std::string(1, it.chKey)));
        // Empty texts are left out, and Reader::Text gives "" for an absent key, so the two forms
        // mean the same.
        auto put = [&](const char* key, ItemField fld) {
            std::string s = v.Str(GetItemField(it, fld));
            if (!s.empty()) o.Field(key, AnsiToUtf8(s));
        };
        put("description", F_DESCRIPTION);
        // Gathers the flags that Reader::Item would work out from the other keys. A program with
        // askForFilename and a password gives ITEM_PROGRAM, ITEM_ASKFILE and ITEM_PASSWORD; if
        // dwFlags is just that, no "flags" key is needed.
        DWORD derived = folder ? ITEM_FOLDER : ITEM_PROGRAM;
        if (!folder) {
            put("program", F_PROGRAM);
            put("parameters", F_PARAMS);
            put("directory", F_DIRECTORY);
            if (it.dwFlags & ITEM_ASKFILE) {
                o.Field("askForFilename", true);
                derived |= ITEM_ASKFILE;
            }
            put("prompt", F_PROMPT);
            put("files", F_FILES);
        }
        put("help", F_HELP);
        // The test is on the offset, not the text: an offset to an empty password still writes the
        // key with no bytes, and like Item it then adds no ITEM_PASSWORD.
        if (it.wPassword) {
            std::string pw = v.Str(it.wPassword);
            o.Field("passwordScrambled", HexOf(pw));
            if (!pw.empty()) derived |= ITEM_PASSWORD;
        }
        if (d->entries[i].hIcon) {
            // The pointer is good only until UnlockIcon, so the icon is written out between the
            // two calls.
            if (ICONBLOCK* icon = d.Icon(i)) {
                o.Key("icon");
                WriteIcon(o, *icon);
                d.UnlockIcon(i);
            }
        }
        // The whole word is written, not the difference, because "flags" replaces the derived
        // value when it is read back.
        if (it.dwFlags != derived) o.Field("flags", static_cast<std::uint64_t>(it.dwFlags));
        if (!AllZero(it.abReserved, sizeof it.abReserved))
            o.Field("reserved", HexOf(std::string(reinterpret_cast<const char*>(it.abReserved), sizeof it.abReserved)));
        // A folder item whose subfolder is not in memory gets no "folder" key, which is why
        // LoadMenuFile loads the whole tree beforehand.
        if (folder && d->entries[i].hSubDir) {
            o.Key("folder");
            WriteFolder(o, d->entries[i].hSubDir);
        }
        o.EndObject();
    }
    o.EndArray();
    if (m->dwReserved) o.Field("reserved", static_cast<std::uint64_t>(m->dwReserved));
    // The readable texts above would not give these bytes back, so the string space and the
    // offsets follow as they are. Inside "layout" the keys "title" and "items" hold offsets, not
    // texts.
    if (!IsCanonical(v)) {
        o.Key("layout");
        o.BeginObject();
        o.Field("strings", HexOf(v.space));
        o.Field("title", static_cast<std::uint64_t>(m->wTitle));
        o.Key("items");
        o.BeginArray();
        for (WORD i = 0; i < v.n; ++i) {
            o.BeginObject();
            // Uses the field names of the readable form as keys, which Reader::Layout looks up
            // through the same table. Zero offsets are written too.
            for (int fi = 0; fi < F_COUNT; ++fi)
                if (ItemFieldIsOffset(m->items[i], static_cast<ItemField>(fi)))
                    o.Field(kFieldKey[fi], static_cast<std::uint64_t>(GetItemField(m->items[i], static_cast<ItemField>(fi))));
            o.EndObject();
        }
        o.EndArray();
        o.EndObject();
    }
    o.EndObject();
}

// ---- Reading the JSON form -------------------------------------------------------------

struct WantedFolder;

// An item as the JSON asks for it, in plain C++ objects, so that the whole menu can be checked
// before the store's memory is touched. The arrays text and offsets are both indexed by ItemField.
struct WantedItem {
    DWORD flags = ITEM_PROGRAM;
    char key = 0;
    std::array<std::string, F_COUNT> text;  // the password field holds its scrambled bytes
    bool hasPassword = false;
    std::optional<ICONBLOCK> icon;
    std::array<BYTE, 16> reserved{};
    // Set by Reader::Item when the item's final flags make it a folder, and null otherwise.
    std::unique_ptr<WantedFolder> sub;
    std::array<WORD, F_COUNT> offsets{};  // with a layout
};

// A folder as the JSON asks for it, owning its subfolders through the items. With layout set,
// strings and the offsets are what MakeFolder stores and the texts served for comparison; without
// it the texts are stored, and strings and titleOffset stay unused.
struct WantedFolder {
    std::string title;
    DWORD reserved = 0;
    std::vector<WantedItem> items;
    bool layout = false;
    std::string strings;
    WORD titleOffset = 0;
};

// Checks the JSON and collects the errors instead of stopping at the first, so that a user sees
// them together. After an error the methods still return something usable, such as "", a default
// or a part-filled folder; the result may be built from only when the error list is empty.
class Reader {
public:
    // Keeps a reference, so the caller's list must outlive the reader.
    explicit Reader(std::vector<std::string>& errors) : errors_(errors) {}

    void Error(const std::string& where, const std::string& what) { errors_.push_back(ShortPlace(where) + ": " + what); }

    // Keys outside `allowed` are refused (a misspelt key would be lost).
    void OnlyKeys(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (const char* a : allowed) ok = ok || it.key() == a;
            if (!ok) Error(where, "unknown key \"" + it.key() + "\"");
        }
    }

    // The value of key in obj, nullptr when absent (one look along the keys).
    static const Json* Member(const Json& obj, const char* key) {
        // The pointer leads into obj and is good only as long as obj lives unchanged.
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    // An optional text; limit 0 for none. "" when absent.
    std::string Text(const Json& obj, const char* key, const std::string& where, std::size_t limit,
                     const char* what) {
        // An absent key is no error. A wrong type, an unstorable character or a zero gives an
        // error and "", while a text that is merely too long is reported and still returned.
        const Json* v = Member(obj, key);
        if (!v) return "";
        // The place is spelt out only for an error.
        auto at = [&] { return where + "." + key; };
        if (!v->is_string()) {
            Error(at(), "must be a string");
            return "";
        }
        std::string ansi;
        if (!Utf8ToAnsi(v->get_ref<const std::string&>(), ansi)) {
            Error(at(), "holds a character that Windows text (code page 1252) cannot store");
            return "";
        }
        // The string space marks the end of a text with a zero, so one inside would cut off what
        // follows it.
        if (ansi.find('\0') != std::string::npos) {
            Error(at(), "holds a zero character");
            return "";
        }
        // The limit is measured after conversion, in code page bytes: an accented letter counts
        // once although UTF-8 spends two bytes on it. Folders given with a layout skip the test.
        if (limit && !fAsStored_ && ansi.size() > limit)
            Error(at(), std::string(what) + " of " + std::to_string(ansi.size()) + " characters is longer than " +
                            std::to_string(limit) + ", the editor's limit");
        return ansi;
    }

    // The default also stands in after a wrong type, with the error recorded.
    bool Bool(const Json& obj, const char* key, const std::string& where, bool def) {
        const Json* v = Member(obj, key);
        if (!v) return def;
        if (!v->is_boolean()) {
            Error(where + "." + key, "must be true or false");
            return def;
        }
        return v->get<bool>();
    }

    // Both bounds are included. An empty result means absent or refused alike, so a caller that
    // keeps its old value or falls back to 0 relies on the error list to tell the two apart.
    std::optional<std::int64_t> Number(const Json& obj, const char* key, const std::string& where,
                                       std::int64_t lo, std::int64_t hi) {
        const Json* v = Member(obj, key);
        if (!v) return std::nullopt;
        if (!v->is_number_integer() || v->get<std::int64_t>() < lo || v->get<std::int64_t>() > hi) {
            Error(where + "." + key, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
            return std::nullopt;
        }
        return v->get<std::int64_t>();
    }

    // The bounds count decoded bytes, not digits, and both are included; equal bounds ask for an
    // exact size. As with Number, an empty result means absent or refused.
    std::optional<std::string> Hex(const Json& obj, const char* key, const std::string& where,
                                   std::size_t minBytes, std::size_t maxBytes) {
        if (!obj.contains(key)) return std::nullopt;
        std::string bytes;
        std::string at = where + "." + key;
        if (!obj[key].is_string() || !BytesOfHex(obj[key].get_ref<const std::string&>(), bytes)) {
            Error(at, "must be a string of hexadecimal byte values");
            return std::nullopt;
        }
        if (bytes.size() < minBytes || bytes.size() > maxBytes) {
            Error(at, minBytes == maxBytes ? "must hold " + std::to_string(minBytes) + " bytes"
                                           : "must hold " + std::to_string(minBytes) + " to " +
                                                 std::to_string(maxBytes) + " bytes");
            return std::nullopt;
        }
        return bytes;
    }

    // The reverse of WriteIcon. A missing colour stays 0, which is black, but the rows must be
    // there.
    std::optional<ICONBLOCK> Icon(const Json& j, const std::string& where) {
        if (!j.is_object()) {
            Error(where, "must be an object with \"colour\" and \"rows\"");
            return std::nullopt;
        }
        OnlyKeys(j, where, {"colour", "rows"});
        // Starts with its bits clear, so "#" needs no work below and "." sets its bit.
        ICONBLOCK icon{};
        if (j.contains("colour")) {
            const Json& c = j["colour"];
            // The form WriteIcon uses when the top byte of the colour is set; the number is taken
            // over whole.
            if (c.is_number_unsigned() && c.get<std::uint64_t>() <= 0xFFFFFFFFu) {
                icon.rgbColour = static_cast<COLORREF>(c.get<std::uint64_t>());
            } else if (c.is_string() && c.get<std::string>().size() == 7 && c.get<std::string>()[0] == '#') {
                // "#ff8000" gives the bytes ff, 80 and 00, which RGB puts back as 0x000080FF.
                std::string bytes;
                if (BytesOfHex(c.get<std::string>().substr(1), bytes))
                    icon.rgbColour = RGB(static_cast<BYTE>(bytes[0]), static_cast<BYTE>(bytes[1]),
                                         static_cast<BYTE>(bytes[2]));
                else
                    Error(where + ".colour", "must be \"#rrggbb\"");
            } else {
                Error(where + ".colour", "must be \"#rrggbb\"");
            }
        }
        if (!j.contains("rows") || !j["rows"].is_array() || j["rows"].size() != 16) {
            Error(where + ".rows", "must be 16 rows of 32 characters");
            return std::nullopt;
        }
        const Json& rows = j["rows"];
        for (int r = 0; r < 16; ++r) {
            const Json& row = rows[static_cast<std::size_t>(r)];
            auto bad = [&] {
                Error(where + ".rows[" + std::to_string(r) + "]",
                      "must be 32 characters of \"#\" (icon colour) and \".\" (background)");
            };
            // The length is tested before the characters are read, so the loop below can index 32
            // of them. A bad row does not stop the others from being checked.
            if (!row.is_string() || row.get_ref<const std::string&>().size() != 32) {
                bad();
                continue;
            }
            const std::string& s = row.get_ref<const std::string&>();
            for (int x = 0; x < 32; ++x) {
                // The mirror of the test in WriteIcon: row 2, x 9 sets 0x80 >> 1 = 0x40 in byte 9.
                if (s[x] == '.') icon.abBits[r * 4 + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                else if (s[x] != '#') {
                    // Leaving the loop here keeps it to one error for a row.
                    bad();
                    break;
                }
            }
        }
        return icon;
    }

    // Reads one folder and, through Item, the folders below it. It returns a folder object even
    // after an error, so callers need no null test.
    std::unique_ptr<WantedFolder> Folder(const Json& j, const std::string& where, bool top) {
        auto f = std::make_unique<WantedFolder>();
        if (!j.is_object()) {
            Error(where, "must be an object with \"title\" and \"items\"");
            return f;
        }
        // The store reads no folder deeper than this, nor do dump and check.
        if (level_ > kMaxFolderLevels) {
            // The top folder is level 0, so level 200 is still read and 201 is refused. Returning
            // here also puts a bound on the recursion.
            Error(where, "folders lie more than " + std::to_string(kMaxFolderLevels) +
                             " levels deep; the store reads no deeper");
            return f;
        }
        OnlyKeys(j, where, {"title", "items", "reserved", "layout"});
        // A folder with a layout may lie inside one without, and the other way round. The parent's
        // value is put back after the items, so that a subfolder's setting does not reach the
        // parent's next item.
        const bool fOuter = fAsStored_;
        fAsStored_ = j.contains("layout");
        f->title = Text(j, "title", where, top ? TOPTITLE_MAX : MENUTITLE_MAX, "a title");
        if (auto r = Number(j, "reserved", where, 0, 0xFFFFFFFF)) f->reserved = static_cast<DWORD>(*r);
        if (j.contains("items") && !j["items"].is_array()) Error(where + ".items", "must be an array");
        // Lives for the whole run because items below is a reference; it stands in when the key is
        // absent or of the wrong type.
        static const Json kNone = Json::array();
        const Json& items = j.contains("items") && j["items"].is_array() ? j["items"] : kNone;
        // A folder given byte for byte ("layout", as dump writes a damaged
        // file's) may keep what the store can hold; others what the editor allows.
        const std::size_t maxItems = j.contains("layout") ? kMaxFileItems : MAX_ITEMS;
        // The surplus items are still read, so that their own errors show up in the same run.
        if (items.size() > maxItems)
            Error(where + ".items", std::to_string(items.size()) + " items in a folder; " +
                                        (maxItems == MAX_ITEMS ? "the editor allows at most " : "at most ") +
                                        std::to_string(maxItems));
        for (std::size_t i = 0; i < items.size(); ++i)
            f->items.push_back(Item(items[i], where + ".items[" + std::to_string(i) + "]"));
        fAsStored_ = fOuter;
        // Has to follow the items: Layout compares their texts with the stored bytes and fills in
        // their offsets. CheckSize is for folders to be packed, as a given string space has its
        // size limited in Layout.
        if (j.contains("layout")) Layout(j["layout"], where + ".layout", *f);
        else CheckSize(*f, where);
        return f;
    }

private:
    // Turns one JSON object into a WantedItem. The flags are built up from kind, askForFilename
    // and the password, then replaced if "flags" is given, and the final value decides whether a
    // subfolder is read.
    WantedItem Item(const Json& j, const std::string& where) {
        WantedItem it;
        if (!j.is_object()) {
            Error(where, "must be an object");
            return it;
        }
        // Without "kind" the presence of "folder" decides, so a folder item can leave its kind
        // out.
        std::string kind = j.contains("folder") ? "folder" : "program";
        if (j.contains("kind")) {
            if (!j["kind"].is_string() || (j["kind"] != "program" && j["kind"] != "folder"))
                Error(where + ".kind", "must be \"program\" or \"folder\"");
            else
                kind = j["kind"].get<std::string>();
        }
        const bool folder = kind == "folder";
        if (folder)
            OnlyKeys(j, where, {"kind", "name", "key", "description", "help", "password", "passwordScrambled",
                                "icon", "flags", "reserved", "folder"});
        else
            OnlyKeys(j, where, {"kind", "name", "key", "description", "program", "parameters", "directory",
                                "askForFilename", "prompt", "files", "help", "password", "passwordScrambled",
                                "icon", "flags", "reserved"});
        it.flags = folder ? ITEM_FOLDER : ITEM_PROGRAM;
        it.text[F_NAME] = Text(j, "name", where, Limit(F_NAME), "a name");
        it.text[F_DESCRIPTION] = Text(j, "description", where, Limit(F_DESCRIPTION), "a description");
        it.text[F_HELP] = Text(j, "help", where, 0, "");
        // Read without a limit because the length has its own test and message below. An absent
        // key leaves the character at 0, which WriteFolder treats as no key.
        std::string key = Text(j, "key", where, 0, "");
        if (key.size() > 1) Error(where + ".key", "selection key \"" + j["key"].get<std::string>() + "\" has more than one character");
        else if (key.size() == 1) it.key = key[0];
        if (!folder) {
            it.text[F_PROGRAM] = Upper(Text(j, "program", where, Limit(F_PROGRAM), "a program name"));
            it.text[F_PARAMS] = Text(j, "parameters", where, Limit(F_PARAMS), "parameters");
            it.text[F_DIRECTORY] = Upper(Text(j, "directory", where, Limit(F_DIRECTORY), "a directory"));
            it.text[F_PROMPT] = Text(j, "prompt", where, Limit(F_PROMPT), "a prompt");
            it.text[F_FILES] = Upper(Text(j, "files", where, Limit(F_FILES), "a file pattern"));
            if (Bool(j, "askForFilename", where, false)) it.flags |= ITEM_ASKFILE;
        }
        if (j.contains("password") && j.contains("passwordScrambled"))
            Error(where, "give \"password\" or \"passwordScrambled\", not both");
        if (j.contains("password")) {
            // An empty password counts as none: neither hasPassword nor the flag is set.
            std::string pw = Text(j, "password", where, Limit(F_PASSWORD), "a password");
            if (!pw.empty() && !PasswordStoresWhole(pw.c_str())) Error(where + ".password", kPasswordZero);
            if (!pw.empty()) {
                BYTE field[PASSWORD_FIELD];
                StorePassword(pw.c_str(), field);
                // Copies the scrambled bytes up to the first zero. That is why PasswordStoresWhole
                // is asked beforehand: a zero among them would shorten the password.
                it.text[F_PASSWORD] = reinterpret_cast<const char*>(field);
                it.hasPassword = true;
            }
        } else if (auto pw = Hex(j, "passwordScrambled", where, 0, fAsStored_ ? 0xFFFF : 15)) {
            // Fifteen bytes leave room for the closing zero in the 16-byte block that MakeFolder
            // appends. In a folder with a layout the bytes stay where they are in the string
            // space, so there a longer run is accepted.
            if (pw->find('\0') != std::string::npos) Error(where + ".passwordScrambled", "holds a zero byte");
            it.text[F_PASSWORD] = *pw;
            it.hasPassword = true;
        }
        if (it.hasPassword && !it.text[F_PASSWORD].empty()) it.flags |= ITEM_PASSWORD;
        // Replaces the derived flags altogether, so it must come after them. This is how bits that
        // no other key expresses survive a dump and a build.
        if (auto fl = Number(j, "flags", where, 0, 0xFFFFFFFF)) it.flags = static_cast<DWORD>(*fl);
        if (auto r = Hex(j, "reserved", where, 16, 16)) std::memcpy(it.reserved.data(), r->data(), 16);
        if (j.contains("icon")) it.icon = Icon(j["icon"], where + ".icon");
        // Tests the flags and not kind, since "flags" may have changed what the item is.
        if (IsFolderItem(it.flags)) {
            static const Json kEmpty = Json::object();
            // Counted here rather than in Folder, which has several early returns; this way the
            // level is restored on each of them.
            ++level_;
            // A folder item without a "folder" key gets an untitled folder with no items.
            it.sub = Folder(j.contains("folder") ? j["folder"] : kEmpty, where + ".folder", false);
            --level_;
        } else if (j.contains("folder")) {
            Error(where + ".folder", "only folder items have a folder");
        }
        return it;
    }

    // The packed size of a folder's strings (title at 1, texts, 16 zeros).
    void CheckSize(const WantedFolder& f, const std::string& where) {
        // The 2 stands for the leading zero byte and the zero after the title. The title "Main"
        // and one item named "Edit" need 2 + 4, then 4 + 1, then 16, which makes 27 bytes.
        std::size_t need = 2 + f.title.size();
        for (const WantedItem& it : f.items)
            for (int k = 0; k < F_COUNT; ++k)
                if (!it.text[k].empty()) need += it.text[k].size() + 1;
        if (!f.items.empty()) need += 16;
        // The size is kept in 16 bits, so a larger space could not be recorded.
        if (need > 0xFFFF)
            Error(where, "too much text for one folder: its string space would take " + std::to_string(need) +
                             " bytes, at most 65535");
    }

    // A string space given byte for byte: the texts must be the ones it holds.
    void Layout(const Json& j, const std::string& where, WantedFolder& f) {
        if (!j.is_object()) {
            Error(where, "must be an object");
            return;
        }
        OnlyKeys(j, where, {"strings", "title", "items"});
        auto bytes = Hex(j, "strings", where, 0, 0xFFFF);
        // Hex has already reported a bad value, so only the missing key needs an error here. The
        // folder is marked as having a layout only once its bytes are known.
        if (!bytes) {
            if (!j.contains("strings")) Error(where + ".strings", "is missing");
            return;
        }
        f.layout = true;
        f.strings = *bytes;
        // Reads an offset just as FolderView::Str does, so a dumped text and its stored bytes
        // compare equal.
        auto at = [&](WORD off) -> std::string {
            if (off == 0 || off >= f.strings.size()) return "";
            return std::string(f.strings.c_str() + off);
        };
        // The store reads an offset outside the string space as none: such
        // an offset would not come back from the file.
        auto inside = [&](WORD off, const std::string& w, const char* what) {
            // Offset 0 means no text and passes even when the string space is empty.
            if (off == 0 || off < f.strings.size()) return true;
            Error(w, std::string("the ") + what + " offset " + std::to_string(off) + " lies outside the string space of " +
                         std::to_string(f.strings.size()) + " bytes");
            return false;
        };
        f.titleOffset = static_cast<WORD>(Number(j, "title", where, 0, 0xFFFF).value_or(0));
        if (inside(f.titleOffset, where, "title") && at(f.titleOffset) != f.title)
            Error(where, "the title differs from the one in the string space");
        // An absent key counts as an empty array, which fits a folder without items. The reference
        // keeps the temporary value alive to the end of the method.
        const Json& offs = j.contains("items") ? j["items"] : Json::array();
        // The offsets belong to the items by position, so the counts must agree before offs[i] can
        // be used below.
        if (!offs.is_array() || offs.size() != f.items.size()) {
            Error(where + ".items", "must hold the offsets of each item");
            return;
        }
        for (std::size_t i = 0; i < f.items.size(); ++i) {
            WantedItem& it = f.items[i];
            std::string w = where + ".items[" + std::to_string(i) + "]";
            if (!offs[i].is_object()) {
                Error(w, "must be an object of offsets");
                continue;
            }
            for (int k = 0; k < F_COUNT; ++k) {
                const auto fld = static_cast<ItemField>(k);
                // The item's flags decide which fields are offsets; the dump asks the same
                // question, so it wrote keys for just these.
                if (!ItemFieldIsOffset(it.flags, fld)) continue;
                WORD off = static_cast<WORD>(Number(offs[i], kFieldKey[k], w, 0, 0xFFFF).value_or(0));
                it.offsets[k] = off;
                if (!inside(off, w, kFieldKey[k])) continue;
                // A folder keeps no prompt, files or directory of its own.
                bool readable = ItemHasField(it.flags, fld);
                // The bytes are written as they stand; a text the editor
                // keeps in capitals was only put in capitals to compare.
                std::string held = at(off);
                if (kItemFields[fld].fUpper) held = Upper(held);
                // For a field this kind of item does not have, the offset is kept without a
                // comparison, as there is no readable text to hold it against.
                if (readable && held != it.text[k])
                    Error(w, std::string("the ") + kFieldKey[k] +
                                 " differs from the string space; remove the layout to pack the strings anew");
            }
        }
    }

    std::vector<std::string>& errors_;
    // The items of a folder given with its layout: their texts are checked
    // against the stored bytes, not against the editor's field limits.
    bool fAsStored_ = false;
    int level_ = 0;  // of the folder being read; the top folder is 0
};

// Changes g, which comes in with the settings of a new file. Absent keys leave their setting as it
// was, except the caption and the two passwords, which are cleared first and so end up empty.
void ReadSettings(Reader& rd, const Json& s, CFGGLOBALS& g) {
    const std::string where = "settings";
    if (!s.is_object()) {
        rd.Error(where, "must be an object");
        return;
    }
    rd.OnlyKeys(s, where, {"caption", "captionBytes", "dateTime", "showIcons", "screenSaver", "autoZoom",
                           "initialZoom", "popup", "otherFlags", "popupWindow", "textSize", "shellPassword",
                           "shellPasswordScrambled", "editorPassword", "editorPasswordScrambled", "reserved"});
    std::string caption = rd.Text(s, "caption", where, CAPTION_MAX, "a caption");
    // Clearing the whole field leaves zeros behind a short caption, which WriteMenu takes as the
    // plain case that needs no "captionBytes".
    std::memset(g.szCaption, 0, sizeof g.szCaption);
    // The store ends each text field of the settings at its last byte
    // whatever the file holds: a field's bytes that do not end in a zero
    // would not come back from the file.
    if (auto raw = rd.Hex(s, "captionBytes", where, 41, 41)) {
        // Takes the whole field, so bytes behind the caption's first zero are kept as well. The
        // readable caption must still agree with the part before that zero.
        std::memcpy(g.szCaption, raw->data(), 41);
        if (std::string(raw->c_str()) != caption) rd.Error(where + ".captionBytes", "differs from the caption");
        if (raw->back() != 0) rd.Error(where + ".captionBytes", "must end in a zero byte, as the store reads it");
    } else {
        // An overlong caption has been reported but is still in hand, so the copy is cut to what
        // the field takes.
        std::memcpy(g.szCaption, caption.data(), std::min<std::size_t>(caption.size(), CAPTION_MAX));
    }
    struct Bit {
        const char* key;
        DWORD bit;
    };
    static constexpr Bit kBits[] = {{"popup", GS_POPUP},           {"autoZoom", GS_AUTOZOOM},
                                    {"initialZoom", GS_INITIALZOOM}, {"dateTime", GS_DATETIME},
                                    {"screenSaver", GS_SCREENSAVER}, {"showIcons", GS_SHOWICONS}};
    // The named bits are cleared here and set again one by one below, with their old state as the
    // default. The unnamed bits pass through unless "otherFlags" replaces them.
    DWORD flags = g.dwFlags & ~static_cast<DWORD>(GS_POPUP | GS_AUTOZOOM | GS_INITIALZOOM | GS_DATETIME |
                                                  GS_SCREENSAVER | GS_SHOWICONS);
    for (const Bit& b : kBits)
        if (rd.Bool(s, b.key, where, (g.dwFlags & b.bit) != 0)) flags |= b.bit;
    if (auto o = rd.Number(s, "otherFlags", where, 0, 0xFFFFFFFF)) {
        DWORD known = GS_POPUP | GS_AUTOZOOM | GS_INITIALZOOM | GS_DATETIME | GS_SCREENSAVER | GS_SHOWICONS;
        // A named bit in here could contradict its own key, so it is refused rather than merged.
        if (static_cast<DWORD>(*o) & known) rd.Error(where + ".otherFlags", "holds bits that have their own names");
        flags = (flags & known) | static_cast<DWORD>(*o);
    }
    g.dwFlags = flags;
    if (s.contains("popupWindow")) {
        const Json& p = s["popupWindow"];
        std::string w = where + ".popupWindow";
        if (!p.is_object()) {
            rd.Error(w, "must be an object with x, y, width and height");
        } else {
            rd.OnlyKeys(p, w, {"x", "y", "width", "height"});
            if (auto v = rd.Number(p, "x", w, -32768, 32767)) g.xPopup = static_cast<std::int16_t>(*v);
            if (auto v = rd.Number(p, "y", w, -32768, 32767)) g.yPopup = static_cast<std::int16_t>(*v);
            if (auto v = rd.Number(p, "width", w, -32768, 32767)) g.cxPopup = static_cast<std::int16_t>(*v);
            if (auto v = rd.Number(p, "height", w, -32768, 32767)) g.cyPopup = static_cast<std::int16_t>(*v);
        }
    }
    if (s.contains("textSize")) {
        const Json& t = s["textSize"];
        // The numbers match the order of kSizes in WriteMenu. A plain number is accepted as well,
        // because the dump writes one for a value from 3 up.
        if (t == "medium") g.wTextSize = 0;
        else if (t == "large") g.wTextSize = 1;
        else if (t == "small") g.wTextSize = 2;
        else if (auto v = t.is_number_integer() ? rd.Number(s, "textSize", where, 0, 0xFFFF) : std::nullopt)
            g.wTextSize = static_cast<WORD>(*v);
        else
            rd.Error(where + ".textSize", "must be \"medium\", \"large\" or \"small\"");
    }
    // Fills one password field from either its plain or its scrambled key; both fields of the
    // settings go through here.
    auto password = [&](const char* plainKey, const char* scrambledKey, BYTE* field) {
        // With neither key given the field stays zero, and the dump leaves out the key of such a
        // field, so the two directions agree.
        std::memset(field, 0, PASSWORD_FIELD);
        if (s.contains(plainKey) && s.contains(scrambledKey))
            rd.Error(where, std::string("give \"") + plainKey + "\" or \"" + scrambledKey + "\", not both");
        if (s.contains(plainKey)) {
            std::string pw = rd.Text(s, plainKey, where, PASSWORD_MAX, "a password");
            if (!pw.empty() && !PasswordStoresWhole(pw.c_str())) rd.Error(where + "." + plainKey, kPasswordZero);
            // Text returns an overlong password after reporting it, so the length is tested again
            // before it goes into the fixed field.
            if (!pw.empty() && pw.size() <= PASSWORD_MAX) StorePassword(pw.c_str(), field);
        } else if (auto raw = rd.Hex(s, scrambledKey, where, PASSWORD_FIELD, PASSWORD_FIELD)) {
            std::memcpy(field, raw->data(), PASSWORD_FIELD);
            if (raw->back() != 0)
                rd.Error(where + "." + scrambledKey, "must end in a zero byte, as the store reads it");
        }
    };
    password("shellPassword", "shellPasswordScrambled", g.abShellPassword);
    password("editorPassword", "editorPasswordScrambled", g.abEditorPassword);
    if (auto r = rd.Hex(s, "reserved", where, sizeof g.abReserved, sizeof g.abReserved))
        std::memcpy(g.abReserved, r->data(), sizeof g.abReserved);
}

// ---- Building the tree in memory --------------------------------------------------------

// Writes bytes into a folder's string space, at its end (fAppend) or from
// its start, and ends the space after them; record and header agree on the
// size. The offset written at goes to *pwAt.
// A folder's string space made these bytes.
bool PutStrings(HANDLE hDir, const std::string& bytes) {
    FolderLock d(hDir);
    if (!d) return false;
    // The size goes into the 16-bit wSSSize, so 65535 bytes are the most it can describe.
    if (bytes.size() > 0xFFFF) return false;
    // A damaged file's string space may be empty; the block keeps a byte.
    HANDLE hSS = GlobalReAlloc(d->hSS, std::max<DWORD>(static_cast<DWORD>(bytes.size()), 1),
                               GMEM_MOVEABLE | GMEM_ZEROINIT);
    // When the block cannot be resized the old one stays valid, and d->hSS still names it because
    // it is replaced only after this test.
    if (!hSS) return false;
    d->hSS = hSS;
    d->wSSSize = static_cast<WORD>(bytes.size());
    // The strings are locked after the resize, not before, since a movable block may change its
    // address.
    if (!d.MenuAndStrings()) return false;
    std::memcpy(d.Strings(), bytes.data(), bytes.size());
    // The size stands in the folder's record and in the menu header, and both must agree.
    d.Menu()->wSSSize = d->wSSSize;
    return true;
}

// The folder as the editor's dialogs would leave it: each text appended to
// the string space, then the strings packed (a folder without items keeps
// its title as the item dialog wrote it).
HANDLE MakeFolder(HANDLE hOwner, const WantedFolder& f) {
    // Builds a folder and, by calling itself, the folders below it. On failure it hands its own
    // folder to CleanupGlobalMemory and returns 0, which makes the parent fail in turn, so the
    // caller gets a whole tree or none.
    HANDLE hDir = CreateEmptyMenu(hOwner, FALSE);
    if (!hDir) return 0;
    // The texts are appended here and the string space put in at once: the
    // bytes the appends one by one would give, without growing the block
    // for each.
    std::string space;
    // Starts from the bytes CreateEmptyMenu left, so the new offsets count from behind them. If
    // the lock fails the space stays empty, and the first text then gets offset 0, which counts as
    // a failure.
    if (FolderLock d(hDir); d && d.MenuAndStrings()) space.assign(d.Strings(), d->wSSSize);
    auto append = [&space](const std::string& s) -> WORD {
        // Returning 0 can mean "does not fit" because 0 is no valid place for a text. With one
        // byte in the space, "Main" gets offset 1 and the next text offset 6.
        if (space.size() + s.size() + 1 > 0xFFFF) return 0;
        const auto off = static_cast<WORD>(space.size());
        space += s;
        space.push_back('\0');
        return off;
    };
    WORD wTitle = 0;
    bool ok = true;
    if (f.layout) {
        ok = PutStrings(hDir, f.strings);
        wTitle = f.titleOffset;
    } else if (!f.title.empty()) {
        wTitle = append(f.title);
        ok = wTitle != 0;
    }
    // The count fits a WORD because Reader::Folder has refused larger folders.
    const WORD n = static_cast<WORD>(f.items.size());
    // The records are made for all items at once and filled in by the loop below.
    ok = ok && (n == 0 || InsertItems(hDir, 0, n));
    for (WORD i = 0; ok && i < n; ++i) {
        const WantedItem& wanted = f.items[i];
        // Put together in a local record and copied into the folder in one step, so that no lock
        // on hDir is held here while the subfolder is being made.
        MenuItem it{};
        it.dwFlags = wanted.flags;
        it.chKey = wanted.key;
        std::memcpy(it.abReserved, wanted.reserved.data(), 16);
        for (int k = 0; k < F_COUNT; ++k) {
            const auto fld = static_cast<ItemField>(k);
            if (!ItemFieldIsOffset(wanted.flags, fld)) continue;
            if (f.layout) {
                // The offsets go in as given, including those of fields the item does not use,
                // since the string space is stored unchanged too.
                SetItemField(it, fld, wanted.offsets[k]);
            } else if (fld == F_PASSWORD && wanted.hasPassword && !wanted.text[k].empty()) {
                // The 16-byte block the item dialog stores.
                std::string block = wanted.text[k];
                // Fills up to 15 bytes, and append adds the closing zero for the sixteenth: six
                // scrambled bytes get nine zeros and then that one.
                block.resize(PASSWORD_FIELD - 1, '\0');
                WORD off = append(block);
                ok = ok && off;
                SetItemField(it, fld, off);
            } else if (!wanted.text[k].empty()) {
                WORD off = append(wanted.text[k]);
                ok = ok && off;
                SetItemField(it, fld, off);
            }
        }
        HANDLE hSub = 0;
        if (IsFolderItem(wanted.flags) && wanted.sub) {
            // The new folder gets this one as its owner. A failure is only noted in ok here, and
            // the loop ends after the item is finished.
            hSub = MakeFolder(hDir, *wanted.sub);
            ok = ok && hSub;
        }
        HANDLE hIcon = 0;
        if (wanted.icon) {
            hIcon = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ICON_SIZE);
            if (BlockLock<> lp(hIcon); lp) std::memcpy(lp.Get(), &*wanted.icon, ICON_SIZE);
            else ok = false;
        }
        // Reached even when ok has turned false, so that the handles just made hang on the folder
        // before it goes to CleanupGlobalMemory.
        FolderLock d(hDir);
        if (MenuData* m = d.Menu()) {
            m->items[i] = it;
            d->entries[i].hSubDir = hSub;
            d->entries[i].hIcon = hIcon;
        } else {
            // Nowhere to keep them: they go now.
            if (hSub) CleanupGlobalMemory(hSub);
            if (hIcon) GlobalFree(hIcon);
            ok = false;
        }
    }
    if (FolderLock d(hDir); MenuData* m = d.Menu()) {
        // This offset belongs to the string space as yet unpacked, so it has to be in place before
        // PackStringSpace runs.
        m->wTitle = wTitle;
        m->dwReserved = f.reserved;
    } else {
        ok = false;
    }
    // The collected texts replace the folder's string space in one go; the offsets already in the
    // records count from its start.
    if (ok && !f.layout) ok = PutStrings(hDir, space);
    // A layout is not packed, because its bytes and offsets must stay as given. Without items the
    // title stays as it was appended.
    if (ok && !f.layout && n > 0) ok = PackStringSpace(hDir);
    if (!ok) {
        CleanupGlobalMemory(hDir);
        return 0;
    }
    return hDir;
}

// The save dialog hook takes no arguments, so BuildMenuFile leaves the DOS name for it here.
std::string g_saveName;

// Answers the store's Save As dialog with the name in g_saveName. It returns 1 with the store's
// save name and file record set, or 0 when the name is too long or cannot be parsed.
int SaveUnderGivenName() {
    // A name as long as the buffer is refused too, as its closing zero needs a byte.
    if (g_saveName.size() >= sizeof szSaveName) return 0;
    lstrcpy(szSaveName, g_saveName.c_str());
    OFSTRUCT of{};
    // OF_PARSE only fills in the record from the name; the file is not opened.
    if (OpenFile(szSaveName, &of, OF_PARSE) == HFILE_ERROR) return 0;
    ofSave = of;
    fSameFile = FALSE;
    return 1;
}

// Puts the current directory in front of a relative path and leaves dots and links unresolved. If
// the current directory cannot be found the path comes back unchanged.
std::string HostAbsolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

}  // namespace

// Prepares the store once for the whole run; later calls return at once. LoadMenuFile and
// BuildMenuFile both call it first, so either may be the first used.
void StartStore() {
    static bool started = false;
    if (started) return;
    started = true;
    // Installed before StoreStartup, so a message raised there is collected as well. Giving the
    // default answer lets the store go on without a user.
    qel::SetMessageBoxHook([](HWND, const char* text, const char* caption, WORD type) {
        g_messages.push_back(std::string(caption) + ": " + text);
        return qel::DefaultMessageBoxAnswer(type);
    });
    RegisterStoreResources(qel::ThisInstance());
    StoreStartup(qel::ThisInstance(), TRUE);
    // Reading a protected file for inspection asks nothing: the passwords
    // never leave the dump in the clear.
    StoreHooks hooks;
    hooks.PasswordPrompt = [](HWND, const BYTE*) { return 1; };
    SetStoreHooks(hooks);
}

// The swap leaves the shared list empty, so a message is handed out once.
std::vector<std::string> TakeMessages() {
    std::vector<std::string> m;
    m.swap(g_messages);
    return m;
}

// Gives the DOS name for a host path, in a length the store can hold. With fSpareDrive a drive
// letter may be pointed at the file's directory to get there, and that assignment stays in force
// after the call.
bool DosNameOf(const std::string& hostPath, std::string& dosName, std::string& error, bool fSpareDrive) {
    std::string abs = HostAbsolute(hostPath);
    std::size_t slash = abs.find_last_of('/');
    // A file directly under the root has its slash at 0, where cutting the text would leave an
    // empty directory.
    std::string dir = slash == 0 ? "/" : abs.substr(0, slash);
    std::string base = abs.substr(slash + 1);
    if (base.empty()) {
        error = hostPath + ": not a file name";
        return false;
    }
    // A directory reached through a link resolves like any other.
    char real[PATH_MAX];
    // Only the directory is resolved, so the file itself need not exist yet. If that fails the
    // directory is used as typed.
    if (realpath(dir.c_str(), real)) dir = real;
    abs = (dir == "/" ? "" : dir) + "/" + base;
    dosName = qel::dos::HostToDosPath(abs);
    constexpr std::size_t kMax = 90;  // the store's names hold 99 characters
    if (fSpareDrive && (dosName.empty() || dosName.size() > kMax)) {
        // Tries Y down to D and passes over letters assigned to some other directory, while one
        // already set to this directory is used again. With the directory as a drive's root, the
        // folders above it need not be spelt out in the name.
        for (char letter = 'Y'; letter >= 'D'; --letter) {
            auto d = qel::dos::GetDrive(letter);
            if (d && d->assigned && d->root != dir) continue;
            qel::dos::SetDrive(letter, dir);
            dosName = qel::dos::HostToDosPath(abs);
            break;
        }
    }
    // Tested again because there may have been no letter to use, or the file name alone may be too
    // long.
    if (dosName.empty() || dosName.size() > kMax) {
        error = hostPath + ": the name is too long for the menu store";
        return false;
    }
    return true;
}

// On success the menu is in the store's globals, ready for DumpMenu or WriteMenuJson, and
// CloseMenu ends its use.
bool LoadMenuFile(const std::string& hostPath, std::string& error) {
    StartStore();
    // Asked beforehand so that the system's own reason, such as a missing file, can go into the
    // error text.
    if (access(hostPath.c_str(), R_OK) != 0) {
        error = hostPath + ": " + std::strerror(errno);
        return false;
    }
    std::string dos;
    if (!DosNameOf(hostPath, dos, error)) return false;
    // Of the results, 0 means opened and 2 a wrong signature or version; 1 gets a second try
    // below, for reading only.
    WORD r = OpenConfig(dos.c_str());
    if (r == 1) {
        // The store opens for reading and writing; a read-only file can
        // still be read.
        OFSTRUCT of{};
        HFILE h = OpenFile(dos.c_str(), &of, OF_READ);
        if (h == HFILE_ERROR) {
            error = hostPath + ": cannot open the file";
            return false;
        }
        CFGGLOBALS cfg{};
        _llseek(h, 0, 0);
        _lread(h, reinterpret_cast<LPSTR>(&cfg), sizeof cfg);
        // This path goes round OpenConfig, so the signature and version are tested here. A
        // mismatch becomes result 2 and shares the message below.
        if (cfg.wMagic != CFG_MAGIC || cfg.wVersion != CFG_VERSION) {
            _lclose(h);
            r = 2;
        } else {
            // Sets the store's globals by hand for a file that is open for reading. The handle now
            // belongs to the store, so it is not closed here as it is after a mismatch.
            hCfgFile = h;
            wOpenCount = 0;
            CfgGlobals = cfg;
            lstrcpyn(szCfgName, dos.c_str(), sizeof szCfgName);
            ofCfg = of;
            fRemovable = FALSE;
            r = 0;
        }
    }
    if (r == 2) {
        error = hostPath + ": not a configuration file (wrong signature or version)";
        return false;
    }
    if (r != 0) {
        error = hostPath + ": cannot open the file";
        return false;
    }
    if (!LoadConfig()) {
        error = hostPath + ": the top folder cannot be read";
        return false;
    }
    const WORD n = FolderItemCount(hRootDir);
    // The last index is included, so five items are passed as 0 to 4. The folders have to be in
    // memory now because WriteFolder follows their handles and loads nothing itself.
    if (!LoadAllData(hRootDir, 0, static_cast<WORD>(n - 1))) {
        error = hostPath + ": a folder cannot be read";
        return false;
    }
    return true;
}

namespace {

// Writes the settings and then the folder tree from the globals, so a menu must be loaded. It
// knows only the sink's interface, and so one walk serves both the JSON tree and the text output.
void WriteMenu(JsonSink& o) {
    o.BeginObject();
    o.Key("settings");
    o.BeginObject();
    const CFGGLOBALS& g = CfgGlobals;
    // The field may be full without a closing zero, so the search for its end is kept to its size.
    std::string caption(g.szCaption, strnlen(g.szCaption, sizeof g.szCaption));
    o.Field("caption", AnsiToUtf8(caption));
    // The raw bytes are added when something other than zeros follows the text, or when there is
    // no closing zero. The full field needs its own test, since AllZero is true for a length of 0.
    if (caption.size() == sizeof g.szCaption || !AllZero(g.szCaption + caption.size(), sizeof g.szCaption - caption.size()))
        o.Field("captionBytes", HexOf(std::string(g.szCaption, sizeof g.szCaption)));
    o.Field("dateTime", (g.dwFlags & GS_DATETIME) != 0);
    o.Field("showIcons", (g.dwFlags & GS_SHOWICONS) != 0);
    o.Field("screenSaver", (g.dwFlags & GS_SCREENSAVER) != 0);
    o.Field("autoZoom", (g.dwFlags & GS_AUTOZOOM) != 0);
    o.Field("initialZoom", (g.dwFlags & GS_INITIALZOOM) != 0);
    o.Field("popup", (g.dwFlags & GS_POPUP) != 0);
    // Bits without a key of their own are kept as a number, which ReadSettings puts back beside
    // the named ones.
    DWORD other = g.dwFlags & ~static_cast<DWORD>(GS_POPUP | GS_AUTOZOOM | GS_INITIALZOOM | GS_DATETIME |
                                                  GS_SCREENSAVER | GS_SHOWICONS);
    if (other) o.Field("otherFlags", static_cast<std::uint64_t>(other));
    // Packed fields are copied out: the signed values as they are.
    const int x = g.xPopup, y = g.yPopup, cx = g.cxPopup, cy = g.cyPopup;
    o.Key("popupWindow");
    o.BeginObject();
    o.Key("x"), o.Integer(x);
    o.Key("y"), o.Integer(y);
    o.Key("width"), o.Integer(cx);
    o.Key("height"), o.Integer(cy);
    o.EndObject();
    static const char* kSizes[] = {"medium", "large", "small"};
    const WORD wTextSize = g.wTextSize;
    // Values outside the table go out as numbers, which ReadSettings accepts too.
    if (wTextSize < 3) o.Field("textSize", kSizes[wTextSize]);
    else o.Field("textSize", static_cast<std::uint64_t>(wTextSize));
    if (!AllZero(g.abShellPassword, PASSWORD_FIELD))
        o.Field("shellPasswordScrambled", HexOf(std::string(reinterpret_cast<const char*>(g.abShellPassword), PASSWORD_FIELD)));
    if (!AllZero(g.abEditorPassword, PASSWORD_FIELD))
        o.Field("editorPasswordScrambled",
                HexOf(std::string(reinterpret_cast<const char*>(g.abEditorPassword), PASSWORD_FIELD)));
    if (!AllZero(g.abReserved, sizeof g.abReserved))
        o.Field("reserved", HexOf(std::string(reinterpret_cast<const char*>(g.abReserved), sizeof g.abReserved)));
    o.EndObject();
    o.Key("menu");
    WriteFolder(o, hRootDir);
    o.EndObject();
}

}  // namespace

// Gives the loaded menu as a JSON value for use in the program; WriteMenuJson does the same walk
// straight to a file.
Json DumpMenu() {
    JsonTreeSink tree;
    WriteMenu(tree);
    return tree.Take();
}

// The result is that of the final Flush. The file stays open and remains the caller's.
bool WriteMenuJson(std::FILE* out) {
    JsonTextSink sink(out);
    WriteMenu(sink);
    return sink.Flush();
}

// Call it once the dump is done; the globals that WriteMenu reads are the store's and are not to
// be used after this.
void CloseMenu() { StoreShutdown(); }

// Goes from reading and checking to building in memory and then saving, and the output is not
// touched until the first two have succeeded. The list errors must be empty on entry, since an
// entry already in it counts as a failed check.
bool BuildMenuFile(const Json& menu, const std::string& hostOut, std::vector<std::string>& errors) {
    StartStore();
    if (!menu.is_object()) {
        errors.push_back("the menu must be a JSON object with \"settings\" and \"menu\"");
        return false;
    }
    Reader rd(errors);
    rd.OnlyKeys(menu, "(top)", {"settings", "menu"});
    // File New's settings are the starting point.
    StoreShutdown();
    // The new file's settings are copied out and the store shut down again. The JSON then changes
    // the copy, so a refused menu leaves the store's globals alone.
    NewConfig();
    CFGGLOBALS g = CfgGlobals;
    StoreShutdown();
    if (menu.contains("settings")) ReadSettings(rd, menu["settings"], g);
    static const Json kMainMenu = {{"title", "Main Menu"}, {"items", Json::array()}};
    // Without a "menu" key the result is a folder titled "Main Menu" with no items.
    auto top = rd.Folder(menu.contains("menu") ? menu["menu"] : kMainMenu, "menu", true);
    // The first point at which the reader's results may be trusted to be whole, so building must
    // not move above it.
    if (!errors.empty()) return false;

    std::string dos, error;
    if (!DosNameOf(hostOut, dos, error)) {
        errors.push_back(error);
        return false;
    }
    // The checked settings go into the store only now, after the shutdown above and together with
    // the new folder tree.
    CfgGlobals = g;
    CfgGlobals.dwTopDir = 0;
    hRootDir = hCurDir = MakeFolder(0, *top);
    if (!hRootDir) {
        errors.push_back("the menu does not fit in memory");
        return false;
    }
    // The host file gets the name as typed; DOS names alone would give it
    // in capitals. Only a new name is made here (an existing file, FIFO or
    // device is the save's to judge, and is never opened), and it goes
    // again when the save fails.
    const std::string hostAbs = HostAbsolute(hostOut);
    // O_EXCL makes the call succeed only for a name that did not exist. An existing one gives
    // EEXIST, which is no error here and leaves fd below 0.
    int fd = ::open(hostAbs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
        errors.push_back(hostOut + ": " + std::strerror(errno));
        StoreShutdown();
        return false;
    }
    // Remembers that the name was made here, so that a failed save removes this file and leaves
    // one that was there before.
    const bool fMadeName = fd >= 0;
    if (fd >= 0) ::close(fd);
    g_saveName = dos;
    // Works on a copy of the current hooks, so the password hook set by StartStore stays in place.
    // The dialog hook is taken out again right after the save.
    StoreHooks hooks = GetStoreHooks();
    hooks.SaveAsDialog = SaveUnderGivenName;
    SetStoreHooks(hooks);
    // Throws away messages from earlier steps, so that those collected next belong to the save.
    TakeMessages();
    BOOL ok = SaveConfig();
    hooks.SaveAsDialog = nullptr;
    SetStoreHooks(hooks);
    // Added whether or not the save succeeded, so the function can return true with entries in
    // errors.
    for (auto& m : TakeMessages()) errors.push_back(hostOut + ": " + m);
    // Makes sure that a failed save gives a reason even when the store showed no message.
    if (!ok && errors.empty()) errors.push_back(hostOut + ": the file could not be written");
    if (!ok && fMadeName) ::unlink(hostAbs.c_str());
    StoreShutdown();
    return ok;
}

}  // namespace cfgtool
