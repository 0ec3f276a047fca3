// The distribution disk of the set-up tests: the six files with contents,
// permissions and dates of their own (a program larger than the copy
// buffer, one exactly its size, an empty text; even seconds, as DOS keeps
// them), and the helpers that read them back.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace setuptest {

namespace fs = std::filesystem;

// One distribution file: its contents, host permission bits and date.
struct DiskFile {
    const char* name;
    std::string data;
    fs::perms mode;
    std::time_t mtime;
};

inline std::string Pattern(std::size_t n, unsigned seed) {
    std::string s(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>(seed >> 16);
    }
    return s;
}

inline std::string ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::time_t Mtime(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// The copy buffer of both set-up programs.
constexpr std::size_t kCopyBuffer = 65530;

inline std::vector<DiskFile> DistributionFiles() {
    const std::time_t t0 = 642000000;  // 1990-05-06
    return {
        {"CORVANE.EXE", Pattern(150000, 1), fs::perms(0755), t0},
        {"CORVANE.CFG", Pattern(3638, 2), fs::perms(0644), t0 + 3600},
        {"TESSMAR.EXE", Pattern(kCopyBuffer, 3), fs::perms(0755), t0 + 7200},
        {"SAMPLE.TXT", "A sample text.\r\n", fs::perms(0644), t0 + 86400},
        {"CONGRATS.TXT", "", fs::perms(0644), t0 + 2 * 86400},
        {"-README-.WRI", "Read me first.\r\n", fs::perms(0644), t0 + 3 * 86400},
    };
}

inline void PutDisk(const std::vector<DiskFile>& files, const std::string& where) {
    for (const DiskFile& f : files) {
        const std::string path = where + "/" + f.name;
        std::ofstream(path, std::ios::binary) << f.data;
        fs::permissions(path, f.mode);
        struct utimbuf ut{f.mtime, f.mtime};
        ::utime(path.c_str(), &ut);
    }
}

}  // namespace setuptest
