// WIN.INI and private profiles: line-preserving reads and atomic writes.
#include "platform/kernel/profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <map>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One line of the file as it was read, with its own ending ("\r\n", "\n",
// or "" for a last line without one), so that a write keeps every line's
// ending as it was.
struct Line {
    std::string text;
    std::string eol;
    bool IsSection(std::string_view* name) const {
        std::string_view t = Trim(text);
        if (t.size() < 2 || t.front() != '[') return false;
        auto close = t.find(']');
        if (close == std::string_view::npos) return false;
        if (name) *name = Trim(t.substr(1, close - 1));
        return true;
    }
    bool IsKey(std::string_view* key, std::string_view* value) const {
        std::string_view t = Trim(text);
        if (t.empty() || t.front() == ';' || t.front() == '[') return false;
        auto eq = t.find('=');
        if (eq == std::string_view::npos) return false;
        if (key) *key = Trim(t.substr(0, eq));
        if (value) *value = Trim(t.substr(eq + 1));
        return true;
    }
};

struct IniFile {
    std::vector<Line> lines;
    bool crlf = false;     // new lines end in CRLF (the file has such lines)
    bool exists = false;
    bool refused = false;  // no regular file, or too large: read as empty, never written
    struct timespec mtime {};
    off_t size = 0;
    ino_t ino = 0;

    // Index of the first header of `section`, or -1. Names compare without
    // case and without the blanks around them, as the file's are read.
    long FindSection(std::string_view section) const {
        section = Trim(section);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string_view name;
            if (lines[i].IsSection(&name) && EqualNoCase(name, section)) return static_cast<long>(i);
        }
        return -1;
    }
    // One past the last line of the section starting at header `h`.
    std::size_t SectionEnd(std::size_t h) const {
        std::size_t i = h + 1;
        while (i < lines.size() && !lines[i].IsSection(nullptr)) ++i;
        return i;
    }
    // One past the last line of the section that is neither blank nor a
    // comment: where a new key goes.
    std::size_t BodyEnd(std::size_t h) const {
        std::size_t at = SectionEnd(h);
        while (at > h + 1) {
            std::string_view t = Trim(lines[at - 1].text);
            if (!t.empty() && t.front() != ';') break;
            --at;
        }
        return at;
    }
    const Line* FindKey(std::string_view section, std::string_view key) const {
        key = Trim(key);
        long h = FindSection(section);
        if (h < 0) return nullptr;
        for (std::size_t i = h + 1, end = SectionEnd(h); i < end; ++i) {
            std::string_view k;
            if (lines[i].IsKey(&k, nullptr) && EqualNoCase(k, key)) return &lines[i];
        }
        return nullptr;
    }
    // A new line, ending as the file's lines end.
    Line NewLine(std::string text) const { return Line{std::move(text), crlf ? "\r\n" : "\n"}; }
    // Before a line is added after the last one, that one gets an ending.
    void EndLastLine() {
        if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = crlf ? "\r\n" : "\n";
    }
    std::string Serialize() const {
        std::string out;
        for (const Line& l : lines) out += l.text + l.eol;
        return out;
    }
};

// Larger than any WIN.INI; a bigger file (or /dev/zero) is not read.
constexpr off_t kMaxProfileBytes = 1 << 20;

std::map<std::string, IniFile>& Cache() {
    static std::map<std::string, IniFile> cache;
    return cache;
}

void Parse(IniFile& f, const std::string& text) {
    f.lines.clear();
    f.crlf = text.find("\r\n") != std::string::npos;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        std::string eol;
        if (nl != std::string::npos) {
            eol = "\n";
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
                eol = "\r\n";
            }
        }
        f.lines.push_back(Line{std::move(line), std::move(eol)});
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
}

void Stamp(IniFile& f, const struct stat& st) {
    f.mtime = st.st_mtim;
    f.size = st.st_size;
    f.ino = st.st_ino;
}

bool SameStamp(const IniFile& f, const struct stat& st) {
    return st.st_mtim.tv_sec == f.mtime.tv_sec && st.st_mtim.tv_nsec == f.mtime.tv_nsec &&
           st.st_size == f.size && st.st_ino == f.ino;
}

// A file that is not read: told once on standard error; its settings are
// the defaults, and writes leave it alone.
void Refuse(IniFile& f, const std::string& path, const char* why) {
    std::fprintf(stderr, "%s: %s; its settings are not read, the defaults apply\n", path.c_str(), why);
    f.refused = true;
}

// The whole file, or false when it is no regular file or too large. The
// open does not block, so a FIFO put there meanwhile cannot hang it.
bool ReadWhole(const std::string& path, std::string& text, const char*& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return false;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (text.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxProfileBytes)) {
            ::close(fd);
            why = "larger than 1 MB";
            return false;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

// The file as it is on disk now, read again only when it changed.
IniFile& Load(const std::string& path) {
    IniFile& f = Cache()[path];
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        f = IniFile{};
        return f;
    }
    if ((f.exists || f.refused) && SameStamp(f, st)) return f;
    f = IniFile{};
    Stamp(f, st);
    if (!S_ISREG(st.st_mode)) {
        Refuse(f, path, "not a regular file");
        return f;
    }
    if (st.st_size > kMaxProfileBytes) {
        Refuse(f, path, "larger than 1 MB");
        return f;
    }
    std::string text;
    const char* why = "";
    if (!ReadWhole(path, text, why)) {
        Refuse(f, path, why);
        return f;
    }
    Parse(f, text);
    f.exists = true;
    return f;
}

bool MakeDirs(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    auto slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// Writes through a temporary file in the same directory and renames it over
// the old one, so a reader never sees half a file.
bool Store(const std::string& path, IniFile& f) {
    std::string target = path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) target = resolved;
    auto slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
    if (!MakeDirs(dir)) return false;
    std::string tmpl = target + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    ::fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    std::string text = f.Serialize();
    const char* p = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(name.data(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(name.data());
        Cache().erase(path);
        return false;
    }
    // The new name on the disk too; where the directory cannot be synced
    // the file is written all the same.
    int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    if (::stat(target.c_str(), &st) == 0) {
        f.exists = true;
        Stamp(f, st);
    }
    return true;
}

bool HasLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

int CopyOut(std::string_view value, LPSTR out, int size) {
    if (!out || size <= 0) return 0;
    std::size_t n = std::min<std::size_t>(value.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

// Zero-separated names ending with an extra zero; when they do not fit,
// the list is cut and answers size - 2.
int CopyList(const std::vector<std::string_view>& names, LPSTR out, int size) {
    if (!out || size <= 0) return 0;
    std::string all;
    for (auto name : names) {
        all.append(name);
        all.push_back('\0');
    }
    if (all.empty()) all.push_back('\0');
    all.push_back('\0');
    auto room = static_cast<std::size_t>(size);
    if (all.size() <= room) {
        std::memcpy(out, all.data(), all.size());
        return names.empty() ? 0 : static_cast<int>(all.size() - 1);
    }
    if (room == 1) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, all.data(), room - 2);
    out[room - 2] = '\0';
    out[room - 1] = '\0';
    return size - 2;
}

std::string PrivatePath(LPCSTR file) {
    if (!file || !*file) return qel::profile::WinIniPath();
    std::string name = file;
    if (name.front() == '/') return name;
    std::string ini = qel::profile::WinIniPath();
    auto slash = ini.find_last_of('/');
    return slash == std::string::npos ? name : ini.substr(0, slash + 1) + name;
}

int GetString(const std::string& path, LPCSTR app, LPCSTR key, LPCSTR dflt, LPSTR out, int size) {
    IniFile& f = Load(path);
    if (!app) {
        std::vector<std::string_view> names;
        for (const auto& l : f.lines) {
            std::string_view n;
            if (l.IsSection(&n)) names.push_back(n);
        }
        return CopyList(names, out, size);
    }
    if (!key) {
        std::vector<std::string_view> names;
        long h = f.FindSection(app);
        if (h >= 0)
            for (std::size_t i = h + 1, end = f.SectionEnd(h); i < end; ++i) {
                std::string_view k;
                if (f.lines[i].IsKey(&k, nullptr)) names.push_back(k);
            }
        return CopyList(names, out, size);
    }
    if (const Line* l = f.FindKey(app, key)) {
        std::string_view v;
        l->IsKey(nullptr, &v);
        return CopyOut(v, out, size);
    }
    return CopyOut(dflt ? dflt : "", out, size);
}

int GetInt(const std::string& path, LPCSTR app, LPCSTR key, int dflt) {
    if (!app || !key) return dflt;
    IniFile& f = Load(path);
    const Line* l = f.FindKey(app, key);
    if (!l) return dflt;
    std::string_view v;
    l->IsKey(nullptr, &v);
    bool neg = !v.empty() && v.front() == '-';
    if (neg) v.remove_prefix(1);
    long long n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > INT_MAX) n = INT_MAX;
    }
    return static_cast<int>(neg ? -n : n);
}

BOOL Write(const std::string& path, LPCSTR lpApp, LPCSTR lpKey, LPCSTR value) {
    if (!lpApp && !lpKey && !value) {
        qel::profile::FlushCache();
        return TRUE;
    }
    // Names as the file's are read: without the blanks around them, so that
    // what is written under a name reads back under the same name.
    const std::string appName(lpApp ? Trim(lpApp) : std::string_view());
    const std::string keyName(lpKey ? Trim(lpKey) : std::string_view());
    const char* app = appName.c_str();
    const char* key = lpKey ? keyName.c_str() : nullptr;
    if (!lpApp || !*app) return FALSE;
    // A line break or a bracket in a name, or a line break in a value, would
    // change the file's structure rather than one entry.
    if (HasLineBreak(app) || std::strchr(app, ']') || HasLineBreak(key) || HasLineBreak(value))
        return FALSE;
    if (key) {
        std::string_view k = key;
        if (k.empty() || k.find('=') != std::string_view::npos || k.front() == '[' || k.front() == ';')
            return FALSE;
    }
    IniFile f = Load(path);  // a copy: the cache changes only once stored
    if (f.refused) {
        // Written whole, its keys would be lost.
        std::fprintf(stderr, "%s: not written, it was not read\n", path.c_str());
        return FALSE;
    }
    long h = f.FindSection(app);
    if (!key) {
        if (h < 0) return TRUE;
        // Blank lines and comments just before the next header stay with it.
        std::size_t end = f.SectionEnd(h);
        if (end < f.lines.size()) end = f.BodyEnd(h);
        f.lines.erase(f.lines.begin() + h, f.lines.begin() + static_cast<long>(end));
    } else if (!value) {
        if (h < 0) return TRUE;
        bool changed = false;
        for (std::size_t i = h + 1; i < f.SectionEnd(h);) {
            std::string_view k;
            if (f.lines[i].IsKey(&k, nullptr) && EqualNoCase(k, key)) {
                f.lines.erase(f.lines.begin() + static_cast<long>(i));
                changed = true;
            } else {
                ++i;
            }
        }
        if (!changed) return TRUE;
    } else if (h < 0) {
        f.EndLastLine();
        if (!f.lines.empty() && !Trim(f.lines.back().text).empty()) f.lines.push_back(f.NewLine(""));
        f.lines.push_back(f.NewLine(std::string("[") + app + "]"));
        f.lines.push_back(f.NewLine(std::string(key) + "=" + value));
    } else {
        std::size_t end = f.SectionEnd(h);
        bool done = false;
        for (std::size_t i = h + 1; i < end && !done; ++i) {
            std::string_view k;
            if (f.lines[i].IsKey(&k, nullptr) && EqualNoCase(k, key)) {
                std::string_view t = f.lines[i].text;
                auto eq = t.find('=');
                f.lines[i].text = std::string(t.substr(0, eq + 1)) + value;
                done = true;
            }
        }
        if (!done) {
            std::size_t at = f.BodyEnd(h);
            if (at == f.lines.size()) f.EndLastLine();
            f.lines.insert(f.lines.begin() + static_cast<long>(at), f.NewLine(std::string(key) + "=" + value));
        }
    }
    if (!Store(path, f)) return FALSE;
    Cache()[path] = std::move(f);
    return TRUE;
}

}  // namespace

int GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault) {
    return GetInt(qel::profile::WinIniPath(), lpAppName, lpKeyName, nDefault);
}
int GetProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                     LPSTR lpReturnedString, int nSize) {
    return GetString(qel::profile::WinIniPath(), lpAppName, lpKeyName, lpDefault,
                     lpReturnedString, nSize);
}
BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
    return Write(qel::profile::WinIniPath(), lpAppName, lpKeyName, lpString);
}

int GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName) {
    return GetInt(PrivatePath(lpFileName), lpAppName, lpKeyName, nDefault);
}
int GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                            LPSTR lpReturnedString, int nSize, LPCSTR lpFileName) {
    return GetString(PrivatePath(lpFileName), lpAppName, lpKeyName, lpDefault, lpReturnedString,
                     nSize);
}
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName) {
    return Write(PrivatePath(lpFileName), lpAppName, lpKeyName, lpString);
}

namespace qel::profile {

std::string WinIniPath() {
    if (const char* p = std::getenv("QEL_WININI"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        return std::string(x) + "/corvane/win.ini";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home + "/.config/corvane/win.ini";
}

std::optional<std::string> HostValue(const char* key) {
    const IniFile& f = Load(WinIniPath());
    const Line* l = f.FindKey(kHostSection, key);
    if (!l) return std::nullopt;
    std::string_view v;
    l->IsKey(nullptr, &v);
    return std::string(v);
}

std::string HostString(const char* key, const std::string& dflt) { return HostValue(key).value_or(dflt); }

long HostInt(const char* key, long dflt) {
    std::string v = HostString(key, "");
    if (v.empty()) return dflt;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    return end == v.c_str() ? dflt : n;
}

void FlushCache() { Cache().clear(); }

}  // namespace qel::profile
