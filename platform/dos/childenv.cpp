// The environment a started program gets: ours, less the settings that
// belong to this one process. The session's settings (QEL_WININI, the
// drives QEL_DRIVE_X, QEL_WINVER, QEL_SCALE, QEL_X11_NOSHM and any other)
// pass on, so that a program started from the shell sees the same WIN.INI,
// drives and display; the script, the backend, the virtual screen and the
// clock of a scripted run do not, or a program started from a scripted
// shell would play the shell's script.
#include "platform/dos/dos_internal.h"

#include <cstring>

extern char** environ;

namespace qel::dos::detail {

namespace {

constexpr const char* kThisProcessOnly[] = {
    "QEL_SCRIPT", "QEL_BACKEND", "QEL_SCREEN", "QEL_TRUECOLOR", "QEL_BLTCOST", "QEL_CLOCK", "QEL_MEM_MOVE",
    "QEL_CMDSHOW",  // the start's own show value takes its place
};

bool ThisProcessOnly(const char* entry) {
    for (const char* name : kThisProcessOnly) {
        std::size_t n = std::strlen(name);
        if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
    }
    return false;
}

}  // namespace

std::vector<char*> ChildEnvironment() {
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (!ThisProcessOnly(*e)) env.push_back(*e);
    env.push_back(nullptr);
    return env;
}

}  // namespace qel::dos::detail
