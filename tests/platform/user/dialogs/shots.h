// A fresh directory for screenshots: removed after the test unless
// QEL_KEEP_SHOTS is set, in which case its path is printed for a look.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace dlgtest {

class ShotDir {
public:
    ShotDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dlgshots-XXXXXX").string();
        if (char* p = mkdtemp(tmpl.data())) path_ = p;
    }
    ~ShotDir() {
        if (path_.empty()) return;
        if (std::getenv("QEL_KEEP_SHOTS")) {
            std::cout << "screenshots kept in " << path_ << "\n";
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace dlgtest
