// The arguments a started program gets: the words of its command tail, each
// that names a file or directory through the DOS layer given as the host
// names it, so that a DOS name ("UX-NOTES.TXT", "C:\WORK\A.TXT") reaches a
// host program as a file it can open.
#include "platform/dos/cmdline.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include <string>
#include <vector>

using namespace qel::dos::detail;

namespace {

// target written relative to the directory base (both absolute host paths).
std::string RelativeTo(const std::string& base, const std::string& target) {
    const auto b = SplitHost(base), t = SplitHost(target);
    std::size_t common = 0;
    while (common < b.size() && common < t.size() && b[common] == t[common]) ++common;
    std::string out;
    for (std::size_t i = common; i < b.size(); ++i) out += out.empty() ? ".." : "/..";
    for (std::size_t i = common; i < t.size(); ++i) out += (out.empty() ? "" : "/") + t[i];
    return out.empty() ? "." : out;
}

// The host directory of the current drive's current directory ("" when it
// is not there).
std::string HostCurrentDir() {
    Table& t = table();
    Resolved r;
    if (Resolve(JoinDos(t.current, {}) + t.drives[t.current].drive.currentDir, r) != 0 || !r.exists) return "";
    return r.host;
}

bool IsAbsoluteDos(const std::string& w) {
    return (w.size() >= 2 && w[1] == ':') || w[0] == '\\';
}

}  // namespace

namespace qel::dos {

std::string HostArgument(const std::string& word) { return HostArgument(word, HostCurrentDir()); }

std::string HostArgument(const std::string& word, const std::string& runDir) {
    // Switches ("/P", "-v") and the empty word are never names.
    if (word.empty() || word[0] == '/' || word[0] == '-') return word;
    Resolved r;
    if (Resolve(word, r) != 0 || !r.exists) return word;
    if (IsAbsoluteDos(word)) return r.host;
    return runDir.empty() ? r.host : RelativeTo(runDir, r.host);
}

std::vector<std::string> HostArguments(const std::string& tail) { return HostArguments(tail, HostCurrentDir()); }

std::vector<std::string> HostArguments(const std::string& tail, const std::string& runDir) {
    std::vector<std::string> out = SplitCommandTail(tail);
    for (std::string& w : out) w = HostArgument(w, runDir);
    return out;
}

}  // namespace qel::dos
