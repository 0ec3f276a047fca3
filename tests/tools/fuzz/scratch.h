// A scratch directory of the tool's fuzzers, in memory where the host has
// such a file system (every save syncs its file).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string FuzzScratchDir(const char* name) {
    std::string tmpl = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/") + name + "-XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl : std::string("/tmp");
}
