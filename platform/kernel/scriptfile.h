// The lines of an automation script (windows and the DOS console alike).
#pragma once

#include <string>
#include <vector>

namespace qel {

// The text's lines, a carriage return before each line feed dropped.
std::vector<std::string> ScriptLines(const std::string& text);
// The file's lines; false (why in *error) when it cannot be read, is a
// directory or is longer than 16 MB.
bool ReadScriptFile(const std::string& path, std::vector<std::string>& lines, std::string* error);

}  // namespace qel
