// A directory of the test's own for the real programs: a home with
// WINDOWS in it (C:\WINDOWS, above the proposed target) and a WIN.INI.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace setuptest {

class HomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/setup_home_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
        home_ = dir_ + "/home";
        std::filesystem::create_directories(home_ + "/WINDOWS");
        WinIni("");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // WIN.INI: [intl], then the lines given.
    void WinIni(const std::string& more) { std::ofstream(dir_ + "/win.ini") << "[intl]\n" << more; }
    std::string dir_, home_;
};

}  // namespace setuptest
