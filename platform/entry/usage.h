// What a program says about itself when asked on the command line: --help
// (its usage and the platform's settings: environment, WIN.INI and its
// [Qel] keys, where the documentation is) and --version. Answered before
// any display is opened, so it works without one.
#pragma once

#include <cstdio>

namespace qel {

struct ProgramUsage {
    const char* name;      // the command, "corvane"
    const char* title;     // one line: what the program is
    const char* synopsis;  // the arguments after the name, "[MENU[.CFG]]"
    const char* details;   // what the arguments mean and the program's own settings
};

// The first argument exactly "--help" or "--version": the text on standard
// output, and true (the program then ends with status 0). Anything else,
// "./--help" among it, is left to the program: false.
bool AnswerUsageOption(int argc, char** argv, const ProgramUsage& usage);

// The parts for a tool with a help text of its own.
void PrintVersion(const char* name, std::FILE* out);
// The environment variables, the WIN.INI file and its [Qel] keys, and the
// documentation.
void PrintPlatformSettings(std::FILE* out);

}  // namespace qel
