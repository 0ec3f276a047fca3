/*
 * Translates between DOS paths and host paths through the drive table, and matches names against
 * DOS wildcards. ParseDos cleans a DOS path into a drive and a list of parts without touching the
 * disk; Resolve then walks those parts down from the drive's host root, finding each name without
 * regard to case. The public functions are thin layers over these two. HostToDosPath goes the
 * other way and picks the drive whose root covers most of the path.
 */
#include "platform/dos/paths.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/kernel/strings.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qel::dos {
namespace detail {

// Works on the text alone and follows no links: "/a/./b/../c" gives a and c. A ".." at the top is
// dropped, so the result cannot climb above "/".
std::vector<std::string> SplitHost(const std::string& p) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string part = p.substr(i, j - i);
        if (part == "..") {
            if (!out.empty()) out.pop_back();
        } else if (!part.empty() && part != ".") {
            out.push_back(part);
        }
        i = j + 1;
    }
    return out;
}

namespace {

std::string JoinHost(const std::vector<std::string>& parts) {
    if (parts.empty()) return "/";
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    return out;
}

// Keeps a child of "/" from starting with two slashes.
std::string JoinChild(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

bool IsDir(const std::string& p) {
    struct stat st{};
    // stat follows links, so a link to a directory can be walked through like one.
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host name in dir that stands for the DOS name: the exact name first,
// else the first match without case in sorted order; "" when none.
std::string Lookup(const std::string& dir, const std::string& name) {
    struct stat st{};
    // lstat lets a link count by its own name even when its target is gone. An exact hit also
    // saves reading the directory.
    if (::lstat(JoinChild(dir, name).c_str(), &st) == 0) return name;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return "";
    std::string want = Upper(name);
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (Upper(n) == want) hits.push_back(n);
    }
    ::closedir(d);
    if (hits.empty()) return "";
    // Where "Readme" and "README" both exist and neither is the exact name, the smaller in byte
    // order wins, whatever order readdir gives.
    return *std::min_element(hits.begin(), hits.end());
}

// Wildcards are let through, since search patterns take the same way through ParseDos.
bool BadChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || c == '<' || c == '>' || c == '|' || c == '"';
}

std::string RealWithMissingTail(const std::string& lexical) {
    char buf[PATH_MAX];
    // realpath needs the whole path to exist. When it fails, the parent is resolved instead and
    // the last name put back, so a file about to be created can still be placed on a drive.
    if (::realpath(lexical.c_str(), buf)) return buf;
    auto slash = lexical.rfind('/');
    if (slash == std::string::npos || slash == 0) return "";
    std::string parent = lexical.substr(0, slash);
    if (!::realpath(parent.c_str(), buf)) return "";
    return JoinChild(buf, lexical.substr(slash + 1));
}

// Length of root when it is a prefix of path at a component boundary.
std::size_t RootMatch(const std::string& root, const std::string& path) {
    if (root.empty()) return 0;
    if (root == "/") return 1;
    if (path.compare(0, root.size(), root) != 0) return 0;
    // The boundary test keeps "/data" from claiming "/database", while "/data/x" matches with
    // length 5.
    if (path.size() == root.size() || path[root.size()] == '/') return root.size();
    return 0;
}

}  // namespace

// Colon and backslash have their own meaning in a DOS path, so a host name holding one could not
// be typed as a single part.
bool DosCanName(const std::string& hostName) {
    for (char c : hostName)
        if (BadChar(c) || c == ':' || c == '\\') return false;
    return true;
}

std::string LexicalAbsolute(const std::string& hostPath) {
    std::string p = hostPath;
    if (p.empty() || p[0] != '/') {
        char cwd[PATH_MAX];
        std::string base = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
        p = base + "/" + p;
    }
    return JoinHost(SplitHost(p));
}

// Gives the canonical parts of the path, with the current directory put in front when it is
// relative. Answers an error for a blank path, an unknown drive or a forbidden character; whether
// the drive is ready or the file exists is left to Resolve.
WORD ParseDos(const std::string& dosPath, int& drive, std::vector<std::string>& parts) {
    std::size_t b = dosPath.find_first_not_of(" \t");
    if (b == std::string::npos) return DOSERR_FILE_NOT_FOUND;
    std::size_t e = dosPath.find_last_not_of(" \t");
    std::string s = dosPath.substr(b, e - b + 1);
    Table& t = table();
    drive = t.current;
    if (s.size() >= 2 && s[1] == ':') {
        drive = DriveIndex(s[0]);
        if (drive < 0) return DOSERR_INVALID_DRIVE;
        s.erase(0, 2);
    }
    for (char c : s)
        if (BadChar(c) || c == ':') return DOSERR_PATH_NOT_FOUND;
    parts.clear();
    // Without a leading slash the path starts from the named drive's own current directory: with
    // C: in \WORK, "C:A.TXT" gives WORK and A.TXT.
    if (s.empty() || (s[0] != '\\' && s[0] != '/')) {
        const std::string& cur = t.drives[drive].drive.currentDir;
        std::size_t i = 0;
        while (i < cur.size()) {
            std::size_t j = cur.find('\\', i);
            if (j == std::string::npos) j = cur.size();
            if (j > i) parts.push_back(cur.substr(i, j - i));
            i = j + 1;
        }
    }
    std::size_t i = 0;
    while (i <= s.size()) {
        std::size_t j = s.find_first_of("\\/", i);
        if (j == std::string::npos) j = s.size();
        std::string part = s.substr(i, j - i);
        // Trailing blanks mean nothing to DOS, and "NAME." is NAME with an
        // empty extension: all of them go at once, so that one pass gives
        // the canonical form ("A.." and "A. ." are "A", ". ." is nothing,
        // ".. " is "..").
        std::size_t end = part.find_last_not_of(' ');
        part.resize(end == std::string::npos ? 0 : end + 1);
        // Parts made of dots alone are left out of the trimming, or ".." would shrink to nothing
        // and no longer lead upwards.
        if (part.find_first_not_of('.') != std::string::npos) {
            end = part.find_last_not_of(". ");
            part.resize(end == std::string::npos ? 0 : end + 1);
        }
        if (part == "..") {
            // At the root ".." has nothing to remove and stays there, so a path cannot leave the
            // drive by its text.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    return 0;
}

std::string JoinDos(int drive, const std::vector<std::string>& parts) {
    std::string out(1, static_cast<char>('A' + drive));
    out += ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += Upper(parts[i]);
    }
    return out;
}

// Walks the parts from the drive's root and reports how far they exist. A missing file is not an
// error: the answer is 0, and the caller reads exists and parentExists. With only C:\A present,
// "C:\A\B.TXT" has a parent but does not exist, and "C:\A\B\C.TXT" lacks its parent too.
WORD Resolve(const std::string& dosPath, Resolved& out) {
    std::vector<std::string> parts;
    int drive = 0;
    if (WORD err = ParseDos(dosPath, drive, parts)) return err;
    out = Resolved{};
    out.drive = drive;
    // Filled in before the drive is checked, so a caller has the full name even when the drive is
    // not ready.
    out.full = JoinDos(drive, parts);
    if (WORD err = CheckReady(drive)) return err;
    std::string cur = table().drives[drive].drive.root;
    bool all = true;
    out.parentExists = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // After the first miss nothing below can exist, so the disk is not asked again and the
        // remaining names are kept as given.
        std::string found = all ? Lookup(cur, parts[i]) : "";
        if (found.empty()) {
            all = false;
            // Only a miss before the last part means that the directory is missing.
            if (i + 1 < parts.size()) out.parentExists = false;
            found = parts[i];
        } else if (i + 1 < parts.size() && !IsDir(JoinChild(cur, found))) {
            // A file in the middle of a path cannot hold the rest, so it counts as a missing
            // directory.
            all = false;
            out.parentExists = false;
        }
        cur = JoinChild(cur, found);
    }
    out.exists = all;
    out.host = cur;
    return 0;
}

}  // namespace detail

using namespace detail;

// Purely textual, so it also works for a drive that is not ready. On failure full is left as it
// was.
bool FullDosPath(const std::string& dosPath, std::string& full, WORD& error) {
    std::vector<std::string> parts;
    int drive = 0;
    error = ParseDos(dosPath, drive, parts);
    if (error) return false;
    full = JoinDos(drive, parts);
    return true;
}

bool DosToHostPath(const std::string& dosPath, std::string& hostPath, WORD& error,
                   bool mustExist, bool mustExistParent) {
    Resolved r;
    error = Resolve(dosPath, r);
    if (error) return false;
    // The parent is tested first, so a missing directory is reported as such and not as a missing
    // file.
    if ((mustExistParent || mustExist) && !r.parentExists) {
        error = DOSERR_PATH_NOT_FOUND;
        return false;
    }
    if (mustExist && !r.exists) {
        error = DOSERR_FILE_NOT_FOUND;
        return false;
    }
    hostPath = r.host;
    return true;
}

// Answers "" when no drive covers the path. The result is upper-cased, so the way back relies on
// the search without case in Lookup.
std::string HostToDosPath(const std::string& hostPath) {
    if (hostPath.empty()) return "";
    std::string lexical = LexicalAbsolute(hostPath);
    std::string real = RealWithMissingTail(lexical);
    Table& t = table();
    int best = -1;
    std::size_t bestLen = 0;
    std::string bestPath;
    for (int i = 0; i < 26; ++i) {
        const DriveState& d = t.drives[i];
        if (!d.drive.assigned) continue;
        // A path may be written through links or not, and so may a root. Both spellings are tried,
        // so that a file is found on its drive either way.
        const std::pair<const std::string*, const std::string*> tries[] = {
            {&d.drive.root, &lexical}, {&d.realRoot, &real}, {&d.drive.root, &real}};
        for (auto [root, path] : tries) {
            if (path->empty()) continue;
            std::size_t n = RootMatch(*root, *path);
            // The longest root wins: with drives on /home and /home/u, "/home/u/x" belongs to the
            // second and becomes X in its root. Between equal roots the lower letter is kept.
            if (n > bestLen || (n > 0 && n == bestLen && best < 0)) {
                best = i;
                bestLen = n;
                bestPath = path->substr(std::min(path->size(), n));
            }
        }
    }
    if (best < 0) return "";
    std::string out(1, static_cast<char>('A' + best));
    out += ":\\";
    std::vector<std::string> parts = SplitHost(bestPath);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += Upper(parts[i]);
    }
    return out;
}

std::string DosName(const std::string& hostName) { return Upper(hostName); }

bool IsHiddenHostName(const std::string& hostName) {
    // "." is too short to count and ".." is named outright, so neither is taken for a hidden file.
    return hostName.size() > 1 && hostName[0] == '.' && hostName != "..";
}

namespace {

// One part (base name or extension) against its pattern: "*" any run,
// "?" one character or none at the end of the part. The classic single-star
// backtrack: only the last "*" is ever retried, so the time is at most the
// product of the lengths, never exponential.
bool MatchPart(const char* p, const char* pe, const char* n, const char* ne) {
    const char* star = nullptr;  // the last "*" seen
    const char* mark = n;        // where the name stood when it was seen
    while (n < ne) {
        if (p < pe && *p == '*') {
            star = p++;
            mark = n;
        } else if (p < pe && (*p == '?' || ansi::ToUpper(*p) == ansi::ToUpper(*n))) {
            ++p;
            ++n;
        } else if (star) {
            // The "*" takes one character more.
            p = star + 1;
            // Matching "A*C" against "ABCC", the star first takes nothing, then "B"; the pattern
            // then ends with one "C" left, so it takes "BC" and the last "C" fits.
            n = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up: what remains must match nothing.
    while (p < pe && (*p == '*' || *p == '?')) ++p;
    return p == pe;
}

// Splits at the last dot, so "A.TAR.GZ" has the base "A.TAR" and the extension "GZ". The directory
// entries "." and ".." are all base.
void SplitExt(const std::string& s, std::string& base, std::string& ext) {
    auto dot = s.rfind('.');
    if (s == "." || s == ".." || dot == std::string::npos) {
        base = s;
        ext.clear();
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot + 1);
    }
}

}  // namespace

// Base and extension have to match separately. "*.*" therefore matches README, whose extension is
// empty, while "*" matches names without an extension but not A.TXT.
bool MatchDosPattern(const std::string& pattern, const std::string& name) {
    std::string pb, pe, nb, ne;
    SplitExt(pattern, pb, pe);
    SplitExt(name, nb, ne);
    return MatchPart(pb.data(), pb.data() + pb.size(), nb.data(), nb.data() + nb.size()) &&
           MatchPart(pe.data(), pe.data() + pe.size(), ne.data(), ne.data() + ne.size());
}

}  // namespace qel::dos
