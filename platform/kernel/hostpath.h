// Host programs as the host's shell finds them.
#pragma once

#include <string>

namespace qel {

// Whether path is a regular file this process may run.
bool IsHostExecutable(const std::string& path);
// A program by name along the host's PATH (absolute directories only), or
// as given when the name holds a '/'; "" when there is none.
std::string FindHostProgram(const std::string& name);

}  // namespace qel
