// Finding the face a logical font stands for: fontconfig among fixed
// families, and a file of its answers kept for the next start, so that a
// program whose fonts have been found before starts without fontconfig.
//
// The file ($XDG_CACHE_HOME/corvane/fontmatch, else ~/.cache/corvane/...)
// holds, besides the answers, what fontconfig's answers depend on: its
// environment, the configuration files and the font directories it read and
// the font files answered, each with its modification time. Any of them
// changed (a font installed, a configuration edited) and the file is not
// believed; fontconfig is asked again and the file written anew.
#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/gdi/gdi_internal.h"

namespace qel::gdi {
namespace {

constexpr const char* kHeader = "corvane font matches 1";
constexpr std::size_t kMaxFileBytes = 1 << 18;

bool IEquals(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The period's own names for its fonts, which no installed family bears:
// asking fontconfig for them only finds a substitute.
bool IsPeriodName(const char* n) {
    for (const char* p : {"Helv", "System", "Tms Rmn", "System Fixed", "Fixedsys", "Terminal"})
        if (IEquals(n, p)) return true;
    return false;
}

// A path with its modification time and size, or "missing".
struct Stamp {
    std::string path;
    std::string state;
};

std::string StateOf(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "/" +
           std::to_string(st.st_size);
}

std::string EnvOf(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string("=") + v : "-";
}

// What fontconfig's answers depend on besides the files it read.
std::string Environment() {
    return EnvOf("FONTCONFIG_FILE") + "|" + EnvOf("FONTCONFIG_PATH") + "|" + EnvOf("FONTCONFIG_SYSROOT") + "|" +
           EnvOf("HOME") + "|" + EnvOf("XDG_CONFIG_HOME") + "|" + EnvOf("XDG_DATA_HOME");
}

std::string CacheFile() {
    std::string dir;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') dir = x;
    else if (const char* h = std::getenv("HOME"); h && *h == '/') dir = std::string(h) + "/.cache";
    else return "";
    return dir + "/corvane/fontmatch";
}

bool Clean(const std::string& s) { return s.find_first_of("\t\n\r") == std::string::npos; }

struct Answer {
    bool found = false;
    FaceMatch match;
};

struct Matches {
    bool loaded = false;            // the file has been looked at
    bool dirty = false;             // answers to write
    bool fcStarted = false;         // FcInit done (once a process)
    bool fcReady = false, fcFailed = false;  // stamped for the answers of this run
    int fcMatches = 0;              // fontconfig's FcFontMatch calls (tests)
    std::vector<Stamp> stamps;      // valid when fontconfig ran or the file was believed
    std::map<std::string, Answer> answers;
};

Matches& M() {
    static Matches m;
    return m;
}

void AddStamp(std::vector<Stamp>& v, const std::string& path) {
    for (const Stamp& s : v)
        if (s.path == path) return;
    v.push_back(Stamp{path, StateOf(path)});
}

void AddStamps(std::vector<Stamp>& v, FcStrList* list, bool parentsToo) {
    if (!list) return;
    while (FcChar8* p = FcStrListNext(list)) {
        std::string path = reinterpret_cast<const char*>(p);
        AddStamp(v, path);
        // A configuration file added beside these changes their directory.
        if (parentsToo)
            if (auto slash = path.rfind('/'); slash != std::string::npos && slash > 0)
                AddStamp(v, path.substr(0, slash));
    }
    FcStrListDone(list);
}

bool StartFontconfig() {
    Matches& m = M();
    if (m.fcReady) return true;
    if (m.fcFailed) return false;
    if (!m.fcStarted) {
        if (!FcInit()) {
            m.fcFailed = true;
            std::fprintf(stderr, "fonts: fontconfig could not start\n");
            return false;
        }
        // Hands fontconfig's configuration back at exit, so that leak
        // checks see only our own allocations.
        std::atexit(FcFini);
        m.fcStarted = true;
    }
    m.fcReady = true;
    // What the answers from now on rest on.
    std::vector<Stamp> stamps;
    AddStamps(stamps, FcConfigGetConfigFiles(nullptr), true);
    AddStamps(stamps, FcConfigGetFontDirs(nullptr), false);
    AddStamps(stamps, FcConfigGetCacheDirs(nullptr), false);
    // The user's own configuration, also before it exists.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        AddStamp(stamps, std::string(x) + "/fontconfig");
    else if (const char* h = std::getenv("HOME"); h && *h == '/')
        AddStamp(stamps, std::string(h) + "/.config/fontconfig");
    // Answers believed from the file held with these very files.
    for (const auto& [key, a] : m.answers)
        if (a.found) AddStamp(stamps, a.match.file);
    m.stamps = std::move(stamps);
    return true;
}

// Reads the file of answers; believed only when every stamp still holds.
void LoadFile() {
    Matches& m = M();
    m.loaded = true;
    const std::string path = CacheFile();
    if (path.empty()) return;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat st{};
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::size_t>(st.st_size) <= kMaxFileBytes) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    close(fd);
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return;
    if (!std::getline(in, line) || line != "env\t" + Environment()) return;
    std::vector<Stamp> stamps;
    std::map<std::string, Answer> answers;
    bool sawEnd = false;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t at = 0;
        for (;;) {
            std::size_t tab = line.find('\t', at);
            f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (f[0] == "stamp" && f.size() == 3) {
            if (StateOf(f[1]) != f[2]) return;  // something changed: fontconfig decides again
            stamps.push_back(Stamp{f[1], f[2]});
        } else if (f[0] == "match" && f.size() == 8 && (f[2] == "0" || f[2] == "1")) {
            Answer a;
            a.found = f[2] == "1";
            a.match.file = f[3];
            char* end = nullptr;
            long index = std::strtol(f[4].c_str(), &end, 10);
            if (*end || index < 0 || index > 0xFFFF) return;
            a.match.index = static_cast<int>(index);
            a.match.family = f[5];
            a.match.bold = f[6] == "1";
            a.match.italic = f[7] == "1";
            if (a.found && StateOf(a.match.file) == "-") return;
            answers[f[1]] = a;
        } else if (f[0] == "end" && f.size() == 1) {
            sawEnd = true;
            break;
        } else {
            return;
        }
    }
    if (!sawEnd || stamps.empty()) return;  // cut short: not believed
    m.stamps = std::move(stamps);
    m.answers = std::move(answers);
}

void SaveAtExit() { SaveFontMatches(); }

// Asks fontconfig for one family; answers false unless that family itself
// (not a substitute) is installed.
bool MatchFamily(const char* family, bool bold, bool italic, FaceMatch* out) {
    if (!StartFontconfig()) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    ++M().fcMatches;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!m) return false;
    bool ok = false;
    FcChar8* fam = nullptr;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch &&
        FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch &&
        IEquals(reinterpret_cast<const char*>(fam), family)) {
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(m, FC_SLANT, 0, &slant);
        out->file = reinterpret_cast<const char*>(file);
        out->index = index;
        out->family = reinterpret_cast<const char*>(fam);
        out->bold = weight >= FC_WEIGHT_DEMIBOLD;
        out->italic = slant != FC_SLANT_ROMAN;
        ok = true;
    }
    FcPatternDestroy(m);
    return ok;
}

// Whatever fontconfig gives for a generic name, rather than nothing.
bool MatchGeneric(FontKind kind, FaceMatch* out) {
    if (!StartFontconfig()) return false;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(
        kind == FontKind::Mono ? "monospace" : kind == FontKind::Serif ? "serif" : "sans-serif"));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    bool found = false;
    ++M().fcMatches;
    if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
        FcChar8* file = nullptr;
        FcChar8* fam = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
            out->file = reinterpret_cast<const char*>(file);
            if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch)
                out->family = reinterpret_cast<const char*>(fam);
            found = true;
        }
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return found;
}

}  // namespace

FontKind KindOf(const LOGFONT& lf) {
    const char* n = lf.lfFaceName;
    for (const char* m : {"Courier", "Courier New", "Terminal", "Fixedsys", "System Fixed",
                          "Liberation Mono", "DejaVu Sans Mono", "Cousine", "Monospace"})
        if (IEquals(n, m)) return FontKind::Mono;
    for (const char* s : {"Tms Rmn", "Times", "Times New Roman", "Roman", "Liberation Serif",
                          "DejaVu Serif", "Tinos", "Serif"})
        if (IEquals(n, s)) return FontKind::Serif;
    if (n[0] == '\0' || !(IEquals(n, "Helv") || IEquals(n, "System") || IEquals(n, "Helvetica") ||
                          IEquals(n, "Arial") || IEquals(n, "MS Sans Serif"))) {
        if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
            return FontKind::Mono;
        if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return FontKind::Serif;
    }
    return FontKind::Sans;
}

bool FindFace(const LOGFONT& lf, bool bold, bool italic, FaceMatch* out) {
    Matches& m = M();
    if (!m.loaded) LoadFile();
    const FontKind kind = KindOf(lf);
    std::string key = std::string(lf.lfFaceName) + "|" + std::to_string(static_cast<int>(kind)) +
                      (bold ? "b" : "") + (italic ? "i" : "");
    if (auto it = m.answers.find(key); it != m.answers.end()) {
        *out = it->second.match;
        return it->second.found;
    }
    std::vector<std::string> names;
    // A real family asked for by name comes first.
    if (lf.lfFaceName[0] && !IsPeriodName(lf.lfFaceName)) names.emplace_back(lf.lfFaceName);
    switch (kind) {
    case FontKind::Sans: names.insert(names.end(), {"Liberation Sans", "Arimo", "DejaVu Sans"}); break;
    case FontKind::Serif: names.insert(names.end(), {"Liberation Serif", "Tinos", "DejaVu Serif"}); break;
    case FontKind::Mono: names.insert(names.end(), {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}); break;
    }
    names.insert(names.end(), {"Liberation Sans", "DejaVu Sans"});
    Answer a;
    for (const std::string& n : names)
        if (MatchFamily(n.c_str(), bold, italic, &a.match)) {
            a.found = true;
            break;
        }
    if (!a.found) a.found = MatchGeneric(kind, &a.match);
    if (!m.fcReady) return false;  // no fontconfig: nothing to remember
    if (Clean(key) && Clean(a.match.file) && Clean(a.match.family)) {
        if (a.found) AddStamp(m.stamps, a.match.file);
        m.answers[key] = a;
        if (!m.dirty) std::atexit(SaveAtExit);
        m.dirty = true;
    }
    *out = a.match;
    return a.found;
}

void SaveFontMatches() {
    Matches& m = M();
    if (!m.dirty) return;
    m.dirty = false;
    const std::string path = CacheFile();
    if (path.empty()) return;
    std::string text = std::string(kHeader) + "\nenv\t" + Environment() + "\n";
    for (const Stamp& s : m.stamps)
        if (Clean(s.path)) text += "stamp\t" + s.path + "\t" + s.state + "\n";
    for (const auto& [key, a] : m.answers)
        text += "match\t" + key + "\t" + (a.found ? "1" : "0") + "\t" + a.match.file + "\t" +
                std::to_string(a.match.index) + "\t" + a.match.family + "\t" + (a.match.bold ? "1" : "0") +
                "\t" + (a.match.italic ? "1" : "0") + "\n";
    text += "end\n";
    // Into a new file beside it, then over it: a reader sees the old or the new.
    std::string dir = path.substr(0, path.rfind('/'));
    std::string parent = dir.substr(0, dir.rfind('/'));
    mkdir(parent.c_str(), 0700);
    mkdir(dir.c_str(), 0700);
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return;  // no cache: the next start asks fontconfig again
    bool ok = true;
    for (std::size_t at = 0; ok && at < text.size();) {
        ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n <= 0) ok = false;
        else at += static_cast<std::size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) unlink(tmp.c_str());
}

int FontconfigMatchesForTests() { return M().fcMatches; }

void ForgetFontMatchesForTests() {
    Matches& m = M();
    m.loaded = false;
    m.dirty = false;
    m.fcMatches = 0;
    m.stamps.clear();
    m.answers.clear();
    // Fontconfig stays started; its stamps are taken again at its next answer.
    m.fcReady = false;
}

}  // namespace qel::gdi
