#include "platform/kernel/scriptfile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qel {

namespace {
constexpr std::size_t kMaxScriptBytes = 16u << 20;
}  // namespace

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
    // A script is a few pages; a device that never ends (/dev/zero) or a
    // file of gigabytes is refused, not read into memory.
    std::string text;
    char buf[65536];
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(f.gcount()));
        if (text.size() > kMaxScriptBytes) {
            if (error) *error = "script " + path + " is too long (more than " + std::to_string(kMaxScriptBytes >> 20) + " MB)";
            return false;
        }
    }
    lines = ScriptLines(text);
    return true;
}

}  // namespace qel
