/*
 * Turns the .desktop files below a list of directories into a menu in JSON form, one subfolder for
 * each category in use. CollectApplications finds the files, reads each into a key and value
 * group, and has MakeEntry check and convert it; an entry that fails is left out with a note
 * giving the reason. ImportDesktop then groups the items by folder, sorts them, splits folders
 * that are too full and builds the top folder. Texts go from UTF-8 to code page 1252 for the
 * length limits and back to UTF-8 for the JSON. PATH decides which programs count as installed.
 */
#include "tools/corvane-cfg/desktop.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "platform/dos/paths.h"
#include "store/cfgfile.h"
#include "tools/corvane-cfg/ansi.h"
#include "tools/corvane-cfg/hostread.h"
#include "tools/corvane-cfg/icons.h"

namespace cfgtool {

namespace {

// The registered main categories and the folder each one fills, as desktop
// menus name them. Audio and Video come with AudioVideo.
struct Category {
    // Compared whole and case-sensitively with one word of the entry's Categories list.
    const char* id;
    const char* folder;
};
constexpr Category kCategories[] = {
    {"AudioVideo", "Multimedia"}, {"Audio", "Multimedia"},    {"Video", "Multimedia"},
    {"Development", "Development"}, {"Education", "Education"}, {"Game", "Games"},
    {"Graphics", "Graphics"},     {"Network", "Internet"},    {"Office", "Office"},
    {"Science", "Science"},       {"Settings", "Settings"},   {"System", "System"},
    {"Utility", "Accessories"},
};
constexpr const char* kOther = "Other";

// Looked up on PATH like any other program, so entries with Terminal=true are skipped on a host
// without it.
constexpr const char* kTerminal = "x-terminal-emulator";

// Counted in bytes after conversion to code page 1252 or to a DOS path. A name or description over
// its limit is cut, a directory is dropped, and a program or parameters over the limit cost the
// whole entry.
constexpr std::size_t kNameMax = 128, kDescriptionMax = 128, kProgramMax = 80, kParamsMax = 128,
                      kDirectoryMax = 80;

using Group = std::map<std::string, std::string>;  // key -> raw value

// Larger than any desktop entry; a bigger file is no entry.
constexpr std::size_t kMaxEntryBytes = 1u << 20;

// The [Desktop Entry] group of a file; nullopt with the reason when it has
// none or cannot be read.
std::optional<Group> ReadEntry(const std::string& path, std::string& why) {
    std::string text, error;
    if (!ReadHostFile(path, kMaxEntryBytes, false, text, error)) {
        // The message is taken to begin with the path and two more characters; the note names the
        // entry by its id instead. A shorter message would make substr throw.
        why = error.substr(path.size() + 2);
        return std::nullopt;
    }
    Group g;
    bool inEntry = false, found = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Another group, such as one for an extra action, switches reading off, so its own
            // Name and Exec cannot replace those of the entry.
            inEntry = line == "[Desktop Entry]";
            found = found || inEntry;
            continue;
        }
        if (!inEntry) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // A translated key such as Name[de] is stored under that full text, so looking up Name
        // finds the untranslated value.
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::size_t lead = value.find_first_not_of(' ');
        value = lead == std::string::npos ? "" : value.substr(lead);
        if (!g.count(key)) g[key] = value;  // the first of a key counts
    }
    if (!found) {
        why = "no [Desktop Entry] group";
        return std::nullopt;
    }
    return g;
}

// The escapes of a string value: \s \n \t \r \\.
std::string Unescape(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (v[i] != '\\' || i + 1 >= v.size()) {
            out.push_back(v[i]);
            continue;
        }
        char c = v[++i];
        switch (c) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default:
            // The backslash of an unknown escape stays, because Exec has a second round of
            // quoting: \$ passes through here unchanged, and SplitExec then makes it $ inside
            // double quotes.
            out.push_back('\\');
            out.push_back(c);
        }
    }
    return out;
}

// Looks at the raw value and accepts exactly "true"; a missing key, "True" or "1" counts as false.
bool IsTrue(const Group& g, const char* key) {
    auto it = g.find(key);
    return it != g.end() && it->second == "true";
}

// A missing key and an empty value both give "", and callers treat them alike.
std::string Value(const Group& g, const char* key) {
    auto it = g.find(key);
    return it == g.end() ? "" : Unescape(it->second);
}

// One argument of Exec, with whether it came quoted.
struct Arg {
    std::string text;
    bool quoted = false;
};

// Exec split by the Desktop Entry quoting rules (after the string escapes):
// blanks separate; inside double quotes a backslash takes the next '"',
// '`', '$' or '\' literally. false for an unterminated quote.
bool SplitExec(const std::string& exec, std::vector<Arg>& args) {
    args.clear();
    std::size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
        if (i >= exec.size()) break;
        // Quoted and bare pieces that touch form one argument: a"b c"d becomes ab cd. A bare ""
        // still yields an argument, with empty text.
        Arg a;
        while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
            if (exec[i] == '"') {
                a.quoted = true;
                ++i;
                while (i < exec.size() && exec[i] != '"') {
                    // Before any other character the backslash is ordinary text and is kept.
                    if (exec[i] == '\\' && i + 1 < exec.size() && std::string("\"`$\\").find(exec[i + 1]) != std::string::npos)
                        ++i;
                    a.text.push_back(exec[i++]);
                }
                // The end was reached before the closing quote. args then holds only the arguments
                // before this one, and the caller drops the entry.
                if (i >= exec.size()) return false;
                ++i;
            } else {
                a.text.push_back(exec[i++]);
            }
        }
        args.push_back(a);
    }
    return true;
}

// The field codes of one argument: the file and URL codes become "%f"
// (once per entry; asks for a file), "%%" a percent sign, the rest go.
// fLiteralMarker: a "%%" before an 'f' gave the text "%f", which the shell
// would take for the chosen file.
std::string ExpandCodes(const Arg& a, bool& askFile, bool& fLiteralMarker) {
    std::string out;
    const std::string& s = a.text;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A percent sign at the very end starts no code and is copied.
        if (s[i] != '%' || i + 1 >= s.size()) {
            out.push_back(s[i]);
            continue;
        }
        char c = s[++i];
        if (c == '%') {
            out.push_back('%');
            if (i + 1 < s.size() && s[i + 1] == 'f') fLiteralMarker = true;
        } else if (c == 'f' || c == 'F' || c == 'u' || c == 'U') {
            // askFile is shared by all arguments of the entry, so only the first file code leaves
            // a marker: from "%f %U" the first argument becomes %f and the second becomes empty.
            if (!askFile) out += "%f";
            askFile = true;
        }
        // %i %c %k and the deprecated codes are dropped.
    }
    return out;
}

// Answers the full path of the first match, or "" when there is none. A name with a slash is
// tested as it stands, without PATH. Empty parts of PATH are passed over, so the current directory
// is not searched for them; a PATH that is set but empty finds nothing, while an unset one falls
// back to three usual directories.
std::string FindInPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) {
            std::string full = dir + "/" + program;
            struct stat st {};
            // access with X_OK also succeeds on a directory that may be entered, so the
            // regular-file test keeps a directory of the same name from being taken for the
            // program.
            if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0) return full;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

// A tail argument as the shell's command-tail splitting takes it back.
bool TailWord(const std::string& s, std::string& out) {
    if (s.find('"') != std::string::npos) return false;  // the tail cannot carry a quote
    // An empty argument needs the quotes too, or it would vanish between two blanks of the joined
    // tail.
    if (s.empty() || s.find_first_of(" \t") != std::string::npos) out = "\"" + s + "\"";
    else out = s;
    return true;
}

// An entry that passed the checks. name, description and params are code page 1252 text, program
// and directory are DOS paths; CollectApplications passes these five through AnsiToUtf8 for the
// JSON. folder and icon are used as they are.
struct Entry {
    std::string name, description, program, params, directory;
    bool askFile = false;
    std::string folder;
    std::string icon;  // the Icon value
};

// The first main category the entry names.
std::string FolderOf(const std::string& categories) {
    // The order in the entry decides, not the order of the table: "GTK;Network;Office;" passes
    // over GTK and gives Internet. A list without a known category gives Other.
    std::size_t start = 0;
    while (start < categories.size()) {
        std::size_t end = categories.find(';', start);
        std::string c = categories.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (const Category& k : kCategories)
            if (c == k.id) return k.folder;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return kOther;
}

// Counts bytes, so it belongs after the conversion to code page 1252, where a byte is a whole
// character; in UTF-8 it could cut one in half.
std::string Cut(const std::string& s, std::size_t max) { return s.size() <= max ? s : s.substr(0, max); }

// The entry as an item, or nullopt with the reason in skip.
std::optional<Entry> MakeEntry(const Group& g, std::string& skip) {
    // A zero byte would end the text early in the menu (and the JSON form
    // refuses it): such an entry is left out alone.
    for (const char* key : {"Type", "Exec", "TryExec", "Name", "Comment", "GenericName", "Path", "Categories"}) {
        if (Value(g, key).find('\0') != std::string::npos) {
            skip = std::string(key) + " holds a zero byte";
            return std::nullopt;
        }
    }
    if (Value(g, "Type") != "Application") {
        skip = "not an application";
        return std::nullopt;
    }
    if (IsTrue(g, "NoDisplay")) {
        skip = "NoDisplay";
        return std::nullopt;
    }
    if (IsTrue(g, "Hidden")) {
        skip = "Hidden";
        return std::nullopt;
    }
    std::string tryExec = Value(g, "TryExec");
    if (!tryExec.empty() && FindInPath(tryExec).empty()) {
        skip = "TryExec " + tryExec + " is not installed";
        return std::nullopt;
    }
    std::vector<Arg> args;
    // Value has already resolved the string escapes, as SplitExec expects. A missing Exec gives no
    // arguments and ends here as well.
    if (!SplitExec(Value(g, "Exec"), args) || args.empty()) {
        skip = "no usable Exec line";
        return std::nullopt;
    }
    Entry e;
    std::vector<std::string> words;
    bool fLiteralMarker = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string w = ExpandCodes(args[i], e.askFile, fLiteralMarker);
        // The test on the original text tells two empty words apart: %i expands to nothing and is
        // dropped, while a written "" is a real empty argument and is kept.
        if (w.empty() && !args[i].text.empty()) continue;  // only dropped field codes
        words.push_back(w);
    }
    if (fLiteralMarker) {
        skip = "an argument holds the text %f, which the shell would replace by the chosen file";
        return std::nullopt;
    }
    std::string program = args[0].text;
    if (IsTrue(g, "Terminal")) {
        // The terminal runs the command; it is found by its own PATH search.
        words.insert(words.begin(), program);
        // Inserted after the program and so in front of it: vi with the argument %f becomes
        // x-terminal-emulator with the words -e, vi, %f.
        words.insert(words.begin(), "-e");
        program = kTerminal;
    }
    std::string host = FindInPath(program);
    if (host.empty()) {
        skip = "program " + program + " is not installed";
        return std::nullopt;
    }
    std::string params;
    for (const auto& w : words) {
        std::string t;
        if (!TailWord(w, t)) {
            skip = "an argument holds a double quote, which a command tail cannot pass";
            return std::nullopt;
        }
        // The first word gets no blank before it; since TailWord quotes words with blanks, the
        // single blank between words remains a separator.
        params += (params.empty() ? "" : " ") + t;
    }
    std::string dosProgram = qel::dos::HostToDosPath(host);
    if (dosProgram.empty() || dosProgram.size() > kProgramMax) {
        skip = "the program's DOS path is longer than " + std::to_string(kProgramMax) + " characters";
        return std::nullopt;
    }
    std::string ansiParams;
    // Measured after conversion, so an accented letter counts once, not as its two UTF-8 bytes.
    // Parameters are refused rather than cut, since a shortened command line would mean something
    // else.
    if (!Utf8ToAnsi(params, ansiParams) || ansiParams.size() > kParamsMax) {
        skip = "the parameters are longer than " + std::to_string(kParamsMax) + " characters or not Windows text";
        return std::nullopt;
    }
    std::string name, description;
    if (!Utf8ToAnsi(Value(g, "Name"), name) || name.empty()) {
        skip = "the name is empty or not Windows text";
        return std::nullopt;
    }
    std::string comment = Value(g, "Comment");
    if (comment.empty()) comment = Value(g, "GenericName");
    // A failed conversion leaves the start of the text behind, hence the clear. The description is
    // optional, so the entry is kept without it.
    if (!Utf8ToAnsi(comment, description)) description.clear();
    e.name = Cut(name, kNameMax);
    e.description = Cut(description, kDescriptionMax);
    e.program = dosProgram;
    e.params = ansiParams;
    std::string path = Value(g, "Path");
    if (!path.empty()) {
        std::string dos = qel::dos::HostToDosPath(path);
        // A working directory that has no DOS path or is too long is left out, and the item is
        // still imported.
        if (!dos.empty() && dos.size() <= kDirectoryMax) e.directory = dos;
    }
    e.folder = FolderOf(Value(g, "Categories"));
    e.icon = Value(g, "Icon");
    return e;
}

// A directory as the file system knows it, whatever links lead to it.
using DirId = std::pair<dev_t, ino_t>;

// Every .desktop file below dir, by desktop file id (sub/a.desktop is
// sub-a.desktop). Each real directory is visited once (by device and
// inode), so a link back up the tree ends there.
void Collect(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>& files,
             std::set<DirId>& visited, int depth = 0) {
    // A second bound beside visited: dir itself is depth 0, so directories more than 16 levels
    // below it are not read.
    if (depth > 16) return;
    struct stat self {};
    // The directory is marked before its entries are read, so a link inside it that leads back
    // here fails the insert and returns at once.
    if (stat(dir.c_str(), &self) != 0 || !visited.insert({self.st_dev, self.st_ino}).second) return;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    // The names are copied and the handle closed before going deeper, so a deep tree does not hold
    // one open directory per level.
    closedir(d);
    // readdir gives no fixed order, and the first file of an id wins. a/b.desktop and a-b.desktop
    // share the id a-b.desktop; sorted, the directory a comes first and its file is taken every
    // time.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        if (n == "." || n == "..") continue;
        std::string full = dir + "/" + n;
        struct stat st {};
        // stat follows links, so a linked file or directory counts as its target, and a dangling
        // link is passed over.
        if (stat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) Collect(full, prefix + n + "-", files, visited, depth + 1);
        else if (n.size() > 8 && n.compare(n.size() - 8, 8, ".desktop") == 0 && !files.count(prefix + n))
            files[prefix + n] = full;
    }
}

// Changes ASCII letters only, without the locale; accented code page 1252 bytes keep their value
// and sort after the ASCII letters.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

// The user's directory comes first because CollectApplications lets earlier ones win. An empty XDG
// variable counts as unset. With only HOME=/home/u set, the list is
// /home/u/.local/share/applications, /usr/local/share/applications and /usr/share/applications.
std::vector<std::string> DefaultApplicationDirs() {
    std::vector<std::string> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home) dirs.push_back(std::string(home) + "/applications");
    else if (const char* h = std::getenv("HOME")) dirs.push_back(std::string(h) + "/.local/share/applications");
    const char* data = std::getenv("XDG_DATA_DIRS");
    std::string list = data && *data ? data : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        std::string d = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!d.empty()) dirs.push_back(d + "/applications");
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return dirs;
}

std::vector<ImportedItem> CollectApplications(const std::vector<std::string>& dirs, std::vector<std::string>& notes) {
    // Earlier directories win for the same desktop file id.
    std::map<std::string, std::string> files;
    // The winner is chosen by id before any entry is read. A user's copy with Hidden=true
    // therefore hides the system's entry of the same id, even though the copy itself is skipped
    // later.
    for (const auto& d : dirs) {
        std::map<std::string, std::string> here;
        // Fresh for each listed directory, so one that is also reachable from an earlier directory
        // is still read under its own ids.
        std::set<DirId> visited;
        Collect(d, "", here, visited);
        for (auto& [id, path] : here)
            if (!files.count(id)) files[id] = path;
    }
    const IconSearch icons = DefaultIconSearch();
    std::vector<ImportedItem> out;
    // The map runs in order of id, which gives the items and notes the same order on each run over
    // the same files.
    for (const auto& [id, path] : files) {
        std::string why;
        auto g = ReadEntry(path, why);
        if (!g) {
            notes.push_back(id + ": skipped (" + why + ")");
            continue;
        }
        auto e = MakeEntry(*g, why);
        if (!e) {
            notes.push_back(id + ": skipped (" + why + ")");
            continue;
        }
        ImportedItem item;
        item.id = id;
        item.folder = e->folder;
        // Stays in code page 1252 for sorting; the JSON gets its own UTF-8 copy below.
        item.name = e->name;
        Json& it = item.item;
        it["kind"] = "program";
        it["name"] = AnsiToUtf8(e->name);
        if (!e->description.empty()) it["description"] = AnsiToUtf8(SeparatedDescription(e->description));
        it["program"] = AnsiToUtf8(e->program);
        if (!e->params.empty()) it["parameters"] = AnsiToUtf8(e->params);
        if (!e->directory.empty()) it["directory"] = AnsiToUtf8(e->directory);
        if (e->askFile) it["askForFilename"] = true;
        std::string iconWhy;
        // A missing icon does not cost the entry: the item goes out without the "icon" key, and a
        // note says why.
        if (auto icon = IconForEntry(e->icon, icons, &iconWhy)) it["icon"] = *icon;
        else notes.push_back(id + ": the generic icon (" + iconWhy + ")");
        it["reserved"] = DesktopTag(id);
        out.push_back(std::move(item));
    }
    return out;
}

// false means more subfolders than the top folder can hold; menu is then left as it was, while
// notes has been added to. Finding no application at all is no failure: the result is a top folder
// without items.
bool ImportDesktop(const std::vector<std::string>& dirs, Json& menu, std::vector<std::string>& notes) {
    std::map<std::string, std::vector<ImportedItem>> folders;
    for (ImportedItem& item : CollectApplications(dirs, notes)) folders[item.folder].push_back(std::move(item));

    struct Sub {
        std::string name;
        std::vector<ImportedItem> items;
    };
    std::vector<Sub> subs;
    for (auto& [name, entries] : folders) {
        // Items arrive in order of id and the sort is stable, so names that differ only in ASCII
        // case keep that order.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const ImportedItem& a, const ImportedItem& b) { return Lower(a.name) < Lower(b.name); });
        if (entries.size() <= MAX_ITEMS) {
            subs.push_back({name, entries});
            continue;
        }
        // Rounds up, so one entry more than MAX_ITEMS makes two parts. A folder Games is then
        // split into "Games 1" and "Games 2", and the second holds the single last item.
        std::size_t parts = (entries.size() + MAX_ITEMS - 1) / MAX_ITEMS;
        for (std::size_t p = 0; p < parts; ++p) {
            auto first = entries.begin() + static_cast<long>(p * MAX_ITEMS);
            auto last = entries.begin() + static_cast<long>(std::min(entries.size(), (p + 1) * MAX_ITEMS));
            subs.push_back({name + " " + std::to_string(p + 1), std::vector<ImportedItem>(first, last)});
        }
    }
    // Checked after splitting, since each part takes a place of its own in the top folder.
    if (subs.size() > MAX_ITEMS) {
        notes.push_back("the applications fill " + std::to_string(subs.size()) + " folders, more than the " +
                        std::to_string(MAX_ITEMS) + " items the top folder can hold");
        return false;
    }

    Json top;
    top["title"] = "Applications";
    Json topItems = Json::array();
    std::set<char> topKeys;
    for (const Sub& s : subs) {
        std::vector<Json> items;
        for (const ImportedItem& e : s.items) items.push_back(e.item);
        topItems.push_back(DesktopFolderItem(s.name, items, topKeys));
    }
    top["items"] = topItems;
    menu = Json{{"settings", {{"caption", kImportedCaption}}}, {"menu", top}};
    return true;
}

}  // namespace cfgtool
