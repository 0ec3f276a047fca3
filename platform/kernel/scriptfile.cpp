#include "platform/kernel/scriptfile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel {

std::vector<std::string> ScriptLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool ReadScriptFile(const std::string& path, std::vector<std::string>& lines, std::string* error) {
    std::ifstream f(path);
    if (!f) {
        if (error) *error = "cannot read script " + path;
        return false;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        // A directory opens but holds no lines.
        if (error) *error = "cannot read script " + path + " (a directory)";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    lines = ScriptLines(ss.str());
    return true;
}

}  // namespace qel
