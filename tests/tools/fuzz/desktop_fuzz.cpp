// import-desktop under the fuzzer: whatever a desktop entry holds, the
// import skips it with a note or makes a menu that builds and loads.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fuzz_scratch.h"
#include "tools/corvane-cfg/desktop.h"
#include "tools/corvane-cfg/storeio.h"

std::string FuzzDesktopOne(const std::uint8_t* data, std::size_t size) {
    static const FuzzScratch scratch("qel-fuzz-desktop");
    static const std::string dir = [] {
        std::string d = scratch.path();
        mkdir((d + "/apps").c_str(), 0755);
        mkdir((d + "/bin").c_str(), 0755);
        // The programs an entry may name, found on PATH as the import finds them.
        for (const char* p : {"viewer", "editor-x", "x-terminal-emulator"}) {
            std::ofstream(d + "/bin/" + p) << "#!/bin/sh\n";
            chmod((d + "/bin/" + p).c_str(), 0755);
        }
        setenv("PATH", (d + "/bin").c_str(), 1);
        return d;
    }();
    std::ofstream(dir + "/apps/fuzz.desktop", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    cfgtool::Json menu;
    std::vector<std::string> notes;
    if (!cfgtool::ImportDesktop({dir + "/apps"}, menu, notes)) return "";
    std::vector<std::string> errors;
    const std::string out = dir + "/desk.cfg";
    const bool built = cfgtool::BuildMenuFile(menu, out, errors);
    cfgtool::TakeMessages();
    if (!built) return "an imported menu does not build: " + (errors.empty() ? "" : errors[0]) + "\n" + menu.dump(1);
    std::string error;
    const bool loaded = cfgtool::LoadMenuFile(out, error);
    cfgtool::CloseMenu();
    cfgtool::TakeMessages();
    return loaded ? "" : "an imported menu does not load: " + error;
}
