// WIN.INI under the fuzzer: whatever the file holds, every key reads back
// what was written to it, and every other key keeps its value.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/profile.h"
#include "tests/fuzz_scratch.h"

namespace {

// Names of a zero-separated list (sections or keys).
std::vector<std::string> Names(const char* list) {
    std::vector<std::string> v;
    for (const char* p = list; *p; p += v.back().size() + 1) v.emplace_back(p);
    return v;
}

// A name as lookups take it: without case, the blanks around it and a
// carriage return at its end.
std::string Upper(std::string s) {
    std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Every key the file shows, by section and key (without case), with its value.
std::map<std::string, std::string> Snapshot() {
    static std::vector<char> buf(1 << 17);
    std::map<std::string, std::string> all;
    GetProfileString(nullptr, nullptr, "", buf.data(), static_cast<int>(buf.size()));
    for (const std::string& sec : Names(buf.data())) {
        std::vector<char> keys(buf.size());
        GetProfileString(sec.c_str(), nullptr, "", keys.data(), static_cast<int>(keys.size()));
        for (const std::string& key : Names(keys.data())) {
            std::string id = Upper(sec) + '\n' + Upper(key);
            if (all.count(id)) continue;
            GetProfileString(sec.c_str(), key.c_str(), "", buf.data(), static_cast<int>(buf.size()));
            all[id] = buf.data();
        }
    }
    return all;
}

// Writes value (nullptr deletes) and checks the file read again from the
// disk: the key shows it, every other key is as it was.
std::string WriteAndCheck(const std::string& sec, const std::string& key, const char* value) {
    auto before = Snapshot();
    if (!WriteProfileString(sec.c_str(), key.c_str(), value)) return "";  // refused: nothing changed
    qel::profile::FlushCache();
    auto after = Snapshot();
    const std::string id = Upper(sec) + '\n' + Upper(key);
    char got[256];
    GetProfileString(sec.c_str(), key.c_str(), "\x01none", got, sizeof got);
    if (std::string(got) != (value ? value : "\x01none"))
        return "[" + sec + "] " + key + " reads \"" + got + "\" after writing \"" + (value ? value : "(deleted)") + "\"";
    before.erase(id);
    after.erase(id);
    if (before != after) return "writing [" + sec + "] " + key + " changed other keys";
    return "";
}

}  // namespace

std::string FuzzProfileOne(const std::uint8_t* data, std::size_t size) {
    static const FuzzScratch scratch("qel-fuzz-ini");
    static const std::string ini = [] {
        setenv("QEL_WININI", (scratch.path() + "/win.ini").c_str(), 1);
        return scratch.path() + "/win.ini";
    }();
    std::ofstream(ini, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    qel::profile::FlushCache();
    // A key of the file itself, changed in place, then one of a section of
    // our own, added and deleted again.
    char secs[4096] = "";
    GetProfileString(nullptr, nullptr, "", secs, sizeof secs);
    if (secs[0]) {
        char keys[4096] = "";
        GetProfileString(secs, nullptr, "", keys, sizeof keys);
        if (keys[0])
            if (std::string e = WriteAndCheck(secs, keys, "changed by the fuzzer"); !e.empty()) return e;
    }
    for (const char* value : {"fuzzed value", static_cast<const char*>(nullptr)})
        if (std::string e = WriteAndCheck("FuzzSection", "FuzzKey", value); !e.empty()) return e;
    return "";
}
