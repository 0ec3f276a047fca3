// The XDG icon theme lookup: which file stands for an icon name.
#include "tools/corvane-cfg/icons.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace cfgtool {

namespace {

// In pixels. LookupInTheme measures both its exact matches and its distances against this one
// size.
constexpr int kWantedSize = 32;
// The order matters: within one directory a .png is tried before the .svg of the same name, and
// the first match stays.
constexpr const char* kExtensions[] = {".png", ".svg"};

// stat follows symbolic links, so a link to a regular file counts. Folders, pipes and devices do
// not, which keeps ReadIni from opening a pipe and waiting on it.
bool IsFile(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool IsDir(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Cuts s at each sep, trims the parts and drops empty ones, so "48x48/apps,,scalable/apps," gives
// two parts. The loop runs while start <= s.size() because a trailing separator leaves start at
// the very end; the empty part found there is dropped.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t end = s.find(sep, start);
        std::string part = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\r')) part.pop_back();
        while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        if (!part.empty()) out.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// An unset variable and an empty one both give the two default directories.
std::vector<std::string> DataDirs() {
    const char* data = std::getenv("XDG_DATA_DIRS");
    return Split(data && *data ? data : "/usr/local/share:/usr/share", ':');
}

// "key=value" of an ini file, by "[group]key"; small files only.
std::map<std::string, std::string> ReadIni(const std::string& path) {
    std::map<std::string, std::string> out;
    if (!IsFile(path)) return out;
    std::ifstream in(path);
    std::string line, group;
    std::size_t read = 0;
    // The line that brings the total to 1 MiB ends the reading and is not stored. What was read
    // before it is still returned.
    while (std::getline(in, line) && (read += line.size()) < 1 << 20) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // The count is the position of ']' less one, because the text starts after '['. For
            // "[Icon Theme]" the bracket is at 11, so 10 characters are taken. Without a ']' the
            // rest of the line is the group.
            group = line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string k = line.substr(0, eq), v = line.substr(eq + 1);
        while (!k.empty() && k.back() == ' ') k.pop_back();
        while (!v.empty() && v.front() == ' ') v.erase(v.begin());
        // The size test keeps a value that is a single quote mark as it is, since its front and
        // back are the same character.
        if (!v.empty() && v.front() == '"' && v.back() == '"' && v.size() >= 2) v = v.substr(1, v.size() - 2);
        // emplace leaves an existing entry alone, so the first of two equal keys in a group
        // counts. Keys ahead of any group are stored under "[]".
        out.emplace("[" + group + "]" + k, v);
    }
    return out;
}

// The desktop's icon theme as GTK keeps it; "" when none is set.
std::string CurrentTheme() {
    std::string config;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) config = x;
    else if (const char* h = std::getenv("HOME")) config = std::string(h) + "/.config";
    // The GTK 4 file is asked first. If it is missing, or has no theme name or an empty one, the
    // GTK 3 file decides.
    for (const char* file : {"/gtk-4.0/settings.ini", "/gtk-3.0/settings.ini"}) {
        auto ini = ReadIni(config + file);
        auto it = ini.find("[Settings]gtk-icon-theme-name");
        if (it != ini.end() && !it->second.empty()) return it->second;
    }
    return "";
}

// One entry of a theme's Directories list, with the sizes its group in index.theme declares.
struct ThemeDir {
    std::string path;  // below the theme's folder
    int size = 48, minSize = 48, maxSize = 48, threshold = 2;
    // Stays when the group has no Type. Matches and Distance also treat a word they do not know as
    // Threshold.
    std::string type = "Threshold";
};

// Tells whether a directory serves the size without scaling. For 32, a Fixed directory must be 32,
// a Scalable one of 16 to 256 fits, and a Threshold one of size 30 with threshold 2 fits because
// it covers 28 to 32.
bool Matches(const ThemeDir& d, int size) {
    if (d.type == "Fixed") return d.size == size;
    if (d.type == "Scalable") return d.minSize <= size && size <= d.maxSize;
    return d.size - d.threshold <= size && size <= d.size + d.threshold;
}

// How far a directory is from the size, for ranking those that Matches turned down. For 32, Fixed
// 48 gives 16, Scalable 48 to 256 gives 16, and Threshold 24 with MaxSize 24 gives 8.
int Distance(const ThemeDir& d, int size) {
    if (d.type == "Fixed") return std::abs(d.size - size);
    if (d.type == "Scalable") return size < d.minSize ? d.minSize - size : size > d.maxSize ? size - d.maxSize : 0;
    // MinSize may lie at or below the wanted size even here, which would give zero or less. The
    // distance to Size is used then, and it is positive because size is already outside the
    // threshold.
    if (size < d.size - d.threshold) return d.minSize - size > 0 ? d.minSize - size : d.size - size;
    if (size > d.size + d.threshold) return size - d.maxSize > 0 ? size - d.maxSize : size - d.size;
    return 0;
}

// Gives dflt for a missing key, a value that does not start with a number, and anything outside 1
// to 99999. Text after the digits is ignored. The upper bound keeps the sums in Matches and
// Distance far from overflow.
int Number(const std::map<std::string, std::string>& ini, const std::string& key, int dflt) {
    auto it = ini.find(key);
    if (it == ini.end()) return dflt;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    return end != it->second.c_str() && v > 0 && v < 100000 ? static_cast<int>(v) : dflt;
}

// The icon in one theme (its folders in every base directory); "" when it
// is not there. Inherited themes go to *parents.
std::string LookupInTheme(const std::string& icon, const std::string& theme, const IconSearch& s,
                          std::vector<std::string>* parents) {
    // An exact match in any base directory beats a closest one found earlier, so the two are kept
    // apart until the end.
    std::string exact, closest;
    // Larger than any real distance, as Number keeps sizes below 100000. The first file that does
    // not match exactly is therefore taken.
    int closestDistance = 1 << 30;
    for (const std::string& base : s.baseDirs) {
        const std::string root = base + "/" + theme;
        if (!IsDir(root)) continue;
        auto ini = ReadIni(root + "/index.theme");
        // The first index.theme with an Inherits list sets the parents; a copy of the theme in a
        // later base directory adds none.
        if (parents && parents->empty()) {
            auto inh = ini.find("[Icon Theme]Inherits");
            if (inh != ini.end()) *parents = Split(inh->second, ',');
        }
        auto dirs = ini.find("[Icon Theme]Directories");
        if (dirs == ini.end()) continue;
        for (const std::string& sub : Split(dirs->second, ',')) {
            ThemeDir d;
            d.path = sub;
            const std::string g = "[" + sub + "]";
            // Size has to be read first, because MinSize and MaxSize default to it.
            d.size = Number(ini, g + "Size", 48);
            d.minSize = Number(ini, g + "MinSize", d.size);
            d.maxSize = Number(ini, g + "MaxSize", d.size);
            d.threshold = Number(ini, g + "Threshold", 2);
            if (auto t = ini.find(g + "Type"); t != ini.end()) d.type = t->second;
            for (const char* ext : kExtensions) {
                const std::string file = root + "/" + sub + "/" + icon + ext;
                if (!IsFile(file)) continue;
                if (Matches(d, kWantedSize)) {
                    // The first exact file stays, by the order of base directories, then of
                    // Directories, then of extensions.
                    if (exact.empty()) exact = file;
                } else if (Distance(d, kWantedSize) < closestDistance) {
                    // Only a strictly smaller distance gets here, so of two equally distant files
                    // the earlier one stays.
                    closestDistance = Distance(d, kWantedSize);
                    closest = file;
                }
            }
        }
    }
    return exact.empty() ? closest : exact;
}

}  // namespace

// The order of baseDirs is a ranking: the user's own folders come before the system's, and
// LookupInTheme settles ties in favour of the earlier one.
IconSearch DefaultIconSearch() {
    IconSearch s;
    const char* home = std::getenv("HOME");
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) s.baseDirs.push_back(std::string(x) + "/icons");
    else if (home) s.baseDirs.push_back(std::string(home) + "/.local/share/icons");
    if (home) s.baseDirs.push_back(std::string(home) + "/.icons");
    for (const std::string& d : DataDirs()) {
        s.baseDirs.push_back(d + "/icons");
        s.pixmapDirs.push_back(d + "/pixmaps");
    }
    const std::string current = CurrentTheme();
    // hicolor is left out here because it is added below as the last theme in any case.
    if (!current.empty() && current != "hicolor") s.themes.push_back(current);
    s.themes.push_back("hicolor");
    return s;
}

std::string FindIconFile(const std::string& iconValue, const IconSearch& s) {
    if (iconValue.empty()) return "";
    // An absolute path skips the themes. It must end in exactly ".png" or ".svg", in lower case,
    // and be a regular file.
    if (iconValue[0] == '/') {
        for (const char* ext : kExtensions) {
            const std::string e = ext;
            if (iconValue.size() > e.size() && iconValue.compare(iconValue.size() - e.size(), e.size(), e) == 0)
                return IsFile(iconValue) ? iconValue : "";
        }
        return "";
    }
    if (iconValue.find('/') != std::string::npos) return "";  // a name never holds one
    std::string icon = iconValue;
    for (const char* ext : kExtensions) {  // some entries name the file, not the icon
        const std::string e = ext;
        // The size test keeps a value that is only an extension from becoming an empty name.
        if (icon.size() > e.size() && icon.compare(icon.size() - e.size(), e.size(), e) == 0)
            icon.resize(icon.size() - e.size());
    }
    // The themes in order, each followed by what it inherits; hicolor last.
    std::set<std::string> seen{"hicolor"};
    std::vector<std::string> pending;
    for (const std::string& t : s.themes)
        if (t != "hicolor") pending.push_back(t);
    // At most 32 entries are taken from the queue, repeated ones included, which bounds the work
    // for long chains of parents.
    for (int steps = 0; !pending.empty() && steps < 32; ++steps) {
        const std::string t = pending.front();
        pending.erase(pending.begin());
        // A theme is searched once, so themes that inherit from each other do not go round in
        // circles. As hicolor is in the set from the start, a parent of that name is passed over
        // here and searched after the loop.
        if (!seen.insert(t).second) continue;
        std::vector<std::string> parents;
        std::string found = LookupInTheme(icon, t, s, &parents);
        if (!found.empty()) return found;
        // Parents go to the front in their own order. With A and B pending and A inheriting C and
        // D, the queue becomes C, D, B.
        pending.insert(pending.begin(), parents.begin(), parents.end());
    }
    // No parents are asked for, since only the unthemed folders come after hicolor.
    if (std::string found = LookupInTheme(icon, "hicolor", s, nullptr); !found.empty()) return found;
    for (const std::string& d : s.pixmapDirs)
        for (const char* ext : kExtensions)
            if (IsFile(d + "/" + icon + ext)) return d + "/" + icon + ext;
    return "";
}

}  // namespace cfgtool
