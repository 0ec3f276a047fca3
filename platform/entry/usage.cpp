/*
 * Answers --help and --version from fixed text and the ProgramUsage the program hands in, so
 * main() can end before it reads any setting. AnswerUsageOption looks at the first argument alone
 * and either prints or leaves the command line to the program. Its help text ends with
 * PrintPlatformSettings, which puts the path of WIN.INI, worked out at run time, between two
 * constant blocks. Nothing is kept between calls, and a tool with its own help can call the two
 * printing functions directly.
 */
#include "platform/entry/usage.h"

#include <cstring>
#include <string>

#include "platform/kernel/profile.h"

#ifndef QEL_VERSION
// A build that defines this must give a string literal, since it goes to a %s; without one,
// --version prints, for example, "corvane unknown".
#define QEL_VERSION "unknown"
#endif
#ifndef QEL_DOCDIR
// Must be a string literal too: PrintPlatformSettings tests its first character.
#define QEL_DOCDIR ""
#endif

namespace qel {

namespace {

// Text only: no setting is read or checked through it. Defaults such as 640x480 are set in main(),
// so a change there has to be repeated here by hand.
constexpr const char* kEnvironment =
    "Environment:\n"
    "  QEL_BACKEND=x11|headless|dos  the display: x11 (the default, through\n"
    "                             DISPLAY), headless (no display, with QEL_SCRIPT)\n"
    "                             or dos, the program's DOS face (on the terminal,\n"
    "                             or with QEL_SCRIPT on the headless console); it\n"
    "                             also runs when no display opens and standard\n"
    "                             input and output are a terminal\n"
    "  QEL_SCRIPT=FILE            an automation script, played headless\n"
    "  QEL_SCREEN=WxH             the headless screen (default 640x480)\n"
    "  QEL_TRUECOLOR=1            the headless screen in true colour\n"
    "  QEL_BLTCOST=US             under a script, virtual microseconds a blit\n"
    "  QEL_CLOCK=\"Y-M-D h:m:s\"    the wall clock at start\n"
    "  QEL_WININI=FILE            the WIN.INI file\n"
    "  QEL_WINVER=1|2             as [Qel] WinVersion\n"
    "  QEL_DRIVE_X=DIR[,removable]  as [Qel] DriveX, for one letter X\n"
    "  QEL_SCALE=N                as [Qel] Scale\n"
    "  QEL_X11_NOSHM=1            X11: no shared-memory images\n"
    "  QEL_X11_NORENDER=1         X11: scaled here, not by the server's RENDER\n"
    "  QEL_CMDSHOW=N              the show command the program starts with\n"
    "  QEL_MEM_MOVE=1             move memory blocks at every lock (debugging)\n"
    "  and DISPLAY, SESSION_MANAGER, XDG_CONFIG_HOME, XDG_RUNTIME_DIR, PATH.\n";

// Indented by two because it continues the WIN.INI paragraph that PrintPlatformSettings prints
// just before it.
constexpr const char* kQelKeys =
    "  [Qel] section, the platform's own keys:\n"
    "    DriveX=DIR[,removable|,fixed]  drive X: on host directory DIR (~ the home\n"
    "                                   directory; empty: unassigned). Default:\n"
    "                                   C: the home directory, Z: the root\n"
    "    MemoryBudget=N[K|M]            the global memory budget (default 16M)\n"
    "    WinVersion=1|2                 the Windows version the programs see (2)\n"
    "    Scale=N                        X11: screen pixels a logical pixel\n"
    "                                   (default: from the screen's height)\n"
    "    Executive=PATH                 the MS-DOS Executive started beside the\n"
    "                                   programs (empty: none)\n"
    "    FormatCommand=, SystemDiskCommand=  the host commands of the disk\n"
    "                                   commands (none: they refuse)\n"
    "    Programs=DIR                   the platform's program directory (WIN.COM,\n"
    "                                   qel-executive), first on the DOS PATH\n"
    "                                   (default: found beside the program or\n"
    "                                   where it was built or installed)\n"
    "    XServer=COMMAND                WIN.COM without a display: the X server\n"
    "                                   xinit starts for a session (default X;\n"
    "                                   empty: no session)\n";

}  // namespace

void PrintVersion(const char* name, std::FILE* out) { std::fprintf(out, "%s %s\n", name, QEL_VERSION); }

void PrintPlatformSettings(std::FILE* out) {
    std::fputs(kEnvironment, out);
    // The path comes from the profile code, so it is the file in use for this run; the lines in
    // brackets only explain how it is chosen.
    std::fprintf(out,
                 "\nWIN.INI: %s\n"
                 "  ($QEL_WININI, else $XDG_CONFIG_HOME/corvane/win.ini, else\n"
                 "  ~/.config/corvane/win.ini; private profiles lie beside it)\n",
                 profile::WinIniPath().c_str());
    std::fputs(kQelKeys, out);
    std::fputs("\nDocumentation: the manual pages corvane(1), tessmar(1) and corvane-cfg(1);\n", out);
    // The sentence begun above ends in a semicolon and is finished by the last line, so it reads
    // well with or without this part.
    if (*QEL_DOCDIR) std::fprintf(out, "once installed also %s;\n", QEL_DOCDIR);
    std::fputs("in the sources README.md and docs/.\n", out);
}

bool AnswerUsageOption(int argc, char** argv, const ProgramUsage& usage) {
    // argc can be 0 as well as 1, and both mean that there is nothing to answer.
    if (argc < 2 || !argv[1]) return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        PrintVersion(usage.name, stdout);
    } else if (std::strcmp(argv[1], "--help") == 0) {
        // A null or empty synopsis also drops the space before it: "Usage: corvane" against
        // "Usage: corvane [MENU[.CFG]]".
        const bool fArgs = usage.synopsis && *usage.synopsis;
        // name, title and details go straight to %s, so each program has to fill them in; only
        // synopsis may be null.
        std::printf("Usage: %s%s%s\n       %s --help | --version\n\n%s: %s\n\n%s\n", usage.name, fArgs ? " " : "",
                    fArgs ? usage.synopsis : "", usage.name, usage.name, usage.title, usage.details);
        PrintPlatformSettings(stdout);
    } else {
        return false;
    }
    std::fflush(stdout);
    return true;
}

}  // namespace qel
