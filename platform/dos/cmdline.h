// The command line a program receives, in DOS form.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

// The host arguments after the program name, joined by single blanks; each
// that is a host path (absolute, or relative with a '/') becomes its DOS
// path when a drive reaches it; other words pass unchanged.
std::string DosCommandLine(int argc, char** argv);

// The program file (/proc/self/exe) as a DOS path, cut to nSize-1
// characters; answers the length copied (0 when no drive reaches it).
int GetModuleFileName(HINSTANCE hInstance, LPSTR lpFilename, int nSize);

namespace qel::dos {
// The arguments DosExec gives a program for a command tail: split at
// blanks and tabs, double quotes grouping (the quotes removed, "" an empty
// argument). Nothing else is special: no shell ever sees them.
std::vector<std::string> SplitCommandTail(const std::string& tail);
}  // namespace qel::dos
