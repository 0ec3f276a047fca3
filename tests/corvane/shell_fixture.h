// The fixture of the tests that run the real shell under scripts: a
// directory of the test's own with its WIN.INI, menus written there, runs of
// the program and what their dumps say.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/corvane/cfg_fixture.h"
#include "tests/corvane/shell_run.h"

using shellrun::RunResult;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/corvane_shell_XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::ofstream(dir_ + "/win.ini") << "[windows]\n";
        mkdir(SHOTS_DIR, 0777);
    }
    void TearDown() override {
        if (!HasFailure()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    void Cfg(const std::string& name, const CfgDef& def) { ASSERT_TRUE(WriteCfg(Path(name), def)); }

    // Runs the shell with the script; args is its command line.
    RunResult Run(const std::string& script, const std::string& args,
                  const std::string& env = "", const std::string& program = CORVANE_BIN) {
        return shellrun::RunShell(program, dir_, dir_, script, args, env);
    }

    static std::string Shot(const std::string& name) { return std::string(SHOTS_DIR) + "/" + name; }

    std::string dir_;
};

// Lines of the dumps that describe a window of this class, in order.
inline std::vector<std::string> Lines(const std::string& out, const std::string& cls) {
    std::vector<std::string> v;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.find("class=\"" + cls + "\"") != std::string::npos) v.push_back(line);
    return v;
}

inline bool Has(const std::string& out, const std::string& s) { return out.find(s) != std::string::npos; }
