/*
 * Runs DOS directory searches from snapshots. DosFindFirst reads the whole directory, keeps the
 * entries that match pattern and attributes, stores them under a number and writes that number
 * into the current transfer area (DTA); DosFindNext reads the number back and steps on. Changes in
 * the directory after the first call therefore do not alter which names are listed. Results go to
 * the area set by DosSetDTA, and a program can run several searches side by side by switching
 * areas. A search is dropped when its last entry is delivered, when its area starts a new one, or
 * when too many are held.
 */
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/paths.h"
#include "platform/kernel/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <vector>

using namespace qel::dos;
using namespace qel::dos::detail;

namespace {

struct Entry {
    std::string name;  // DOS form
    BYTE attrib;
    WORD time, date;
    DWORD size;
};

// A stored search has at least one entry still to deliver, at index next; Step erases it as soon
// as that stops being true.
struct Search {
    std::vector<Entry> entries;
    std::size_t next = 0;
};

// Each DTA names its search by a number in its reserved bytes, so that
// searches in different areas go on independently.
constexpr BYTE kMagic[4] = {'Q', 'F', 'N', 'D'};
// Programs may abandon a search midway, so the number held is bounded; the lowest number goes
// first to make room.
constexpr std::size_t kMaxSearches = 64;

std::map<std::uint32_t, Search> gSearches;
// Starts at 1 because 0 in an area means that it has no search.
std::uint32_t gNextId = 1;
DOSDTA gDefaultDta{};
// Not null at any time: DosSetDTA turns null into the default area.
DOSDTA* gDta = &gDefaultDta;

// Clamps to what a DOS date can hold: seven bits of year reach from 1980 to 2107. Earlier times
// become 1 January 1980 at midnight; later ones keep month, day and time under the year 2107.
void DosStamp(time_t t, WORD& date, WORD& time) {
    struct tm tm{};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        date = DosPackDate(1980, 1, 1);
        time = 0;
        return;
    }
    if (year > 2107) year = 2107;
    date = DosPackDate(year, tm.tm_mon + 1, tm.tm_mday);
    time = DosPackTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

bool MakeEntry(const std::string& dir, const std::string& hostName, const std::string& shown,
               Entry& out) {
    std::string path = dir == "/" ? "/" + hostName : dir + "/" + hostName;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return false;  // dangling link
    int attr = HostAttributes(path);
    if (attr < 0) return false;
    // The leading dot of "." and ".." is no sign of a hidden file, and with the bit left on a
    // plain directory search would miss them.
    if (hostName[0] == '.' && (hostName == "." || hostName == "..")) attr &= ~FA_HIDDEN;
    out.name = shown;
    out.attrib = static_cast<BYTE>(attr);
    DosStamp(st.st_mtime, out.date, out.time);
    // The DOS field has 32 bits, so a larger file shows as 0xFFFFFFFF instead of wrapping round to
    // a small size.
    out.size = S_ISDIR(st.st_mode) ? 0
               : static_cast<std::uint64_t>(st.st_size) > 0xFFFFFFFFull
                   ? 0xFFFFFFFFu
                   : static_cast<DWORD>(st.st_size);
    return true;
}

void Fill(DOSDTA* dta, const Entry& e) {
    dta->attrib = e.attrib;
    dta->wr_time = e.time;
    dta->wr_date = e.date;
    dta->size = e.size;
    std::memset(dta->name, 0, sizeof dta->name);
    // A longer name is cut to the field; the last byte stays zero from the memset.
    std::strncpy(dta->name, e.name.c_str(), sizeof dta->name - 1);
}

void Tag(DOSDTA* dta, std::uint32_t id) {
    std::memset(dta->reserved, 0, sizeof dta->reserved);
    std::memcpy(dta->reserved, kMagic, 4);
    std::memcpy(dta->reserved + 4, &id, 4);
}

// Answers 0 for an area without the mark, for instance one the program has just allocated or
// overwritten.
std::uint32_t IdOf(const DOSDTA* dta) {
    if (std::memcmp(dta->reserved, kMagic, 4) != 0) return 0;
    std::uint32_t id = 0;
    std::memcpy(&id, dta->reserved + 4, 4);
    return id;
}

WORD Step(DOSDTA* dta, std::uint32_t id) {
    auto it = gSearches.find(id);
    if (it == gSearches.end()) return DOSERR_NO_MORE_FILES;
    Search& s = it->second;
    if (s.next >= s.entries.size()) {
        gSearches.erase(it);
        return DOSERR_NO_MORE_FILES;
    }
    Fill(dta, s.entries[s.next++]);
    // Dropped along with the last entry, not one call later. The next call then finds no such
    // number and gets the same DOSERR_NO_MORE_FILES.
    if (s.next >= s.entries.size()) gSearches.erase(it);
    return 0;
}

}  // namespace

namespace qel::dos::detail {
void ResetSearches() {
    gSearches.clear();
    gDta = &gDefaultDta;
}
}  // namespace qel::dos::detail

void DosSetDTA(DOSDTA* dta) { gDta = dta ? dta : &gDefaultDta; }
DOSDTA* DosGetDTA() { return gDta; }

WORD DosFindFirst(LPCSTR pattern, WORD attributes) {
    if (!pattern) return DOSERR_FILE_NOT_FOUND;
    DOSDTA* dta = gDta;
    // Starting again in the same area ends the search it held before.
    if (std::uint32_t old = IdOf(dta)) gSearches.erase(old);
    // Cleared before anything can fail, so DosFindNext after a failed first call answers that
    // there are no more files.
    Tag(dta, 0);
    Resolved r;
    if (WORD err = Resolve(pattern, r)) return err;
    // A bare root such as "C:\" is three characters long.
    if (r.full.size() <= 3) return DOSERR_PATH_NOT_FOUND;  // no name part
    auto cut = r.full.rfind('\\');
    std::string namePattern = r.full.substr(cut + 1);
    // The directory: everything before the last component, resolved.
    std::string dirHost = r.host.substr(0, r.host.rfind('/'));
    if (dirHost.empty()) dirHost = "/";
    if (!r.parentExists || !(HostAttributes(dirHost) & FA_DIREC) || HostAttributes(dirHost) < 0)
        return DOSERR_PATH_NOT_FOUND;
    if (attributes == FA_LABEL) return DOSERR_NO_MORE_FILES;  // hosts have no labels

    const WORD special = FA_HIDDEN | FA_SYSTEM | FA_DIREC;
    std::vector<std::pair<std::string, std::string>> names;  // shown, host
    if (DIR* d = ::opendir(dirHost.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            if (!DosCanName(n)) continue;  // no DOS name reaches it
            names.emplace_back(DosName(n), n);
        }
        ::closedir(d);
    } else {
        return ErrnoToDos(errno, r.drive, true);
    }
    // readdir promises no order, so sorting makes the listing repeatable.
    std::sort(names.begin(), names.end());
    bool atRoot = r.full.find('\\') == cut;  // "X:\" then the name
    // DOS roots have no dot entries. Elsewhere ".." is put in front first and "." after it, so
    // that "." leads.
    if (!atRoot) {
        names.insert(names.begin(), {"..", ".."});
        names.insert(names.begin(), {".", "."});
    }
    Search s;
    for (const auto& [shown, host] : names) {
        if (!MatchDosPattern(namePattern, shown)) continue;
        Entry e;
        if (!MakeEntry(dirHost, host, shown, e)) continue;
        // Hidden, system and directory entries show up only when asked for, and each such bit must
        // be asked for: a hidden directory needs both FA_HIDDEN and FA_DIREC. Other bits, such as
        // read-only, do not hide an entry.
        if (e.attrib & special & ~attributes) continue;
        s.entries.push_back(std::move(e));
    }
    if (s.entries.empty()) return DOSERR_FILE_NOT_FOUND;
    while (gSearches.size() >= kMaxSearches) gSearches.erase(gSearches.begin());
    std::uint32_t id = gNextId++;
    // Skips 0 when the counter wraps.
    if (gNextId == 0) gNextId = 1;
    gSearches.emplace(id, std::move(s));
    Tag(dta, id);
    return Step(dta, id);
}

WORD DosFindNext() {
    DOSDTA* dta = gDta;
    std::uint32_t id = IdOf(dta);
    if (!id) return DOSERR_NO_MORE_FILES;
    return Step(dta, id);
}
