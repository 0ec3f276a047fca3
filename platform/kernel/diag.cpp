#include "platform/kernel/diag.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace qel::diag {

void Line(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // One write, so that lines of programs sharing the terminal never mix.
    std::string line = std::string(program_invocation_short_name) + ": " + text + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace qel::diag
