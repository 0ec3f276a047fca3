// DOS paths under the fuzzer: whatever the name, its full form is canonical
// after one pass, no name leads out of its drive's root, an existing file
// goes host -> DOS -> host back to itself, and matching a pattern ends.
// The input is a DOS path, then optionally a byte 1, a pattern, a byte 1 and
// a name to match it against.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/paths.h"
#include "tests/fuzz_scratch.h"

namespace {

struct Disk {
    std::string c, d;  // the roots of C: and D: (D: lies inside C:)
};

const Disk& SetUp() {
    static const FuzzScratch scratch("qel-fuzz-dos");
    static const Disk disk = [] {
        namespace fs = std::filesystem;
        const std::string top = scratch.path();
        Disk k{top + "/c", top + "/c/Work"};
        for (const char* dir : {"/c/Work/sub", "/c/Long Dir.name", "/c/.hidden"}) fs::create_directories(top + dir);
        for (const char* file : {"/c/readme", "/c/Work/Notes.txt", "/c/Work/sub/a.cfg", "/c/Long Dir.name/x.y.z"})
            std::ofstream(top + file) << "x";
        std::ofstream(top + "/win.ini") << "";
        setenv("QEL_WININI", (top + "/win.ini").c_str(), 1);
        for (char c = 'A'; c <= 'Z'; ++c) unsetenv((std::string("QEL_DRIVE_") + c).c_str());
        qel::dos::ResetDrives();
        for (char c = 'A'; c <= 'Z'; ++c) qel::dos::SetDrive(c, "");
        qel::dos::SetDrive('C', k.c);
        qel::dos::SetDrive('D', k.d);
        return k;
    }();
    return disk;
}

bool Below(const std::string& host, const std::string& root) {
    return host == root || host.rfind(root + "/", 0) == 0;
}

}  // namespace

std::string FuzzDosPathOne(const std::uint8_t* data, std::size_t size) {
    const Disk& disk = SetUp();
    std::string in(reinterpret_cast<const char*>(data), size);
    in = in.substr(0, in.find('\0'));
    std::string path = in.substr(0, in.find('\x01'));
    DosSelectDisk(2);
    DosChangeDir("C:\\");
    DosChangeDir("D:\\");

    std::string full, again;
    WORD err = 0;
    if (qel::dos::FullDosPath(path, full, err)) {
        if (!qel::dos::FullDosPath(full, again, err)) return "\"" + full + "\" is no path on a second pass";
        if (again != full) return "\"" + path + "\" is \"" + full + "\", then \"" + again + "\"";
    }
    std::string host;
    if (qel::dos::DosToHostPath(path, host, err)) {
        const std::string& root = full.size() > 1 && (full[0] == 'D' || full[0] == 'd') ? disk.d : disk.c;
        if (!Below(host, root)) return "\"" + path + "\" leads to " + host + ", outside " + root;
        if (host.find("/../") != std::string::npos || host.find("/./") != std::string::npos ||
            host.find("//") != std::string::npos)
            return "\"" + path + "\" leads to the unfolded " + host;
        struct stat st {};
        if (::lstat(host.c_str(), &st) == 0) {
            std::string dos = qel::dos::HostToDosPath(host), back;
            if (dos.empty()) return host + " has no DOS path";
            if (!qel::dos::DosToHostPath(dos, back, err) || back != host)
                return host + " -> " + dos + " -> " + back;
        }
    }
    // Patterns: the time a match takes must not grow exponentially (the
    // fuzzer's time-out catches it).
    std::size_t a = in.find('\x01');
    if (a != std::string::npos) {
        std::size_t b = in.find('\x01', a + 1);
        std::string pattern = in.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        std::string name = b == std::string::npos ? std::string() : in.substr(b + 1);
        qel::dos::MatchDosPattern(pattern, name);
    }
    return "";
}
