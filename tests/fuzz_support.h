// What the fuzzers share with the ordinary suite: each target is a function
// from bytes to the first broken rule ("" when all hold). The fuzzer stops
// on a broken rule (fuzz_entry.cpp); the suite replays every input of the
// target's corpus/ and crashes/ through it (ReplayFuzzInputs).
#pragma once

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace qelfuzz {

// Every file of <source>/<relDir>/corpus and .../crashes, in name order,
// through fn(name, bytes); answers how many there were.
inline int ReplayFuzzInputs(const std::string& relDir,
                            const std::function<void(const std::string&, const std::vector<std::uint8_t>&)>& fn) {
    const char* src = std::getenv("QEL_TEST_SOURCE_DIR");
    if (!src) return 0;
    int count = 0;
    for (const char* sub : {"/corpus", "/crashes"}) {
        const std::string base = std::string(src) + "/" + relDir + sub;
        std::vector<std::string> names;
        if (DIR* d = opendir(base.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            std::ifstream in(base + "/" + n, std::ios::binary);
            std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            fn(n, bytes);
            ++count;
        }
    }
    return count;
}

}  // namespace qelfuzz
