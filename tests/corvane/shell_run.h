// Runs the real shell headless from a test: a script, a WIN.INI and a
// runtime directory of the test's own, so that parallel runs never meet.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shellrun {

struct RunResult {
    int status = -1;
    std::string out;
};

// The script goes to dir/script.txt; cwd is where the shell starts; env adds
// NAME='value' words; args is the shell's command line.
inline RunResult RunShell(const std::string& program, const std::string& dir, const std::string& cwd,
                          const std::string& script, const std::string& args, const std::string& env = "") {
    std::ofstream(dir + "/script.txt") << script;
    const std::string cmd = "cd '" + cwd + "' && env QEL_BACKEND=headless QEL_SCRIPT='" + dir +
                            "/script.txt' QEL_WININI='" + dir + "/win.ini' XDG_RUNTIME_DIR='" + dir +
                            "' QEL_CLOCK='1988-03-14 13:05:09' " + env + " timeout 60 '" + program + "' " + args +
                            " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // Between messages no block of the menu may stay locked.
    EXPECT_EQ(r.out.find("still locked between messages"), std::string::npos) << r.out;
    return r;
}

// The lines of out that hold what.
inline std::vector<std::string> LinesWith(const std::string& out, const std::string& what) {
    std::vector<std::string> v;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.find(what) != std::string::npos) v.push_back(line);
    return v;
}

}  // namespace shellrun
