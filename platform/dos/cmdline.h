// The command line a program receives, in DOS form.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

// The host arguments after the program name, joined by single blanks; each
// that is a host path (absolute, or relative with a '/') becomes its DOS
// path when a drive reaches it; other words pass unchanged.
std::string DosCommandLine(int argc, char** argv);
// The same words one by one (argv[1] on), as a DOS program's own argv.
std::vector<std::string> DosArguments(int argc, char** argv);

// The program file (/proc/self/exe) as a DOS path, cut to nSize-1
// characters; answers the length copied (0 when no drive reaches it).
int GetModuleFileName(HINSTANCE hInstance, LPSTR lpFilename, int nSize);

namespace qel::dos {
// The words of a command tail: split at
// blanks and tabs, double quotes grouping (the quotes removed, "" an empty
// argument). Nothing else is special: no shell ever sees them.
std::vector<std::string> SplitCommandTail(const std::string& tail);

// One word of a command tail as a host program is to see it. A word that
// names an existing file or directory through the DOS layer becomes the
// host's name for it: exact case, absolute for an absolute DOS path, else
// relative to the current directory (the started program's working
// directory). Switches ("/P", "-v") and words that name nothing stay as
// written.
std::string HostArgument(const std::string& word);
// The same for a program that runs in the host directory runDir rather
// than in the current one (a PIF's directory): a relative name comes out
// relative to runDir, so it still leads to the file the DOS name meant.
std::string HostArgument(const std::string& word, const std::string& runDir);
// The arguments DosExec gives a program: SplitCommandTail, each word
// through HostArgument (relative to runDir when given).
std::vector<std::string> HostArguments(const std::string& tail);
std::vector<std::string> HostArguments(const std::string& tail, const std::string& runDir);
}  // namespace qel::dos
