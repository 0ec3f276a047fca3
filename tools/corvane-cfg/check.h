// What a damaged configuration file has, read without changing it.
#pragma once

#include <string>
#include <vector>

namespace cfgtool {

struct CheckResult {
    int status = 0;                     // 0 clean, 1 problems found, 2 not readable
    std::vector<std::string> problems;  // one line each
    std::vector<std::string> notes;     // worth knowing, not damage
};

CheckResult CheckFile(const std::string& hostPath);

}  // namespace cfgtool
