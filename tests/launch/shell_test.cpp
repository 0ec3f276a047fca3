// The shell run as a user runs it, under the headless backend and a script,
// starting the probe program from its items: what arrives as arguments and
// working directory, and the file chooser's listing and walking.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/launch/menu_fixture.h"

namespace {

struct RunResult {
    int status = -1;
    std::string out;
};

class LaunchShell : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/launch_shell_XXXXXX";
        dir_ = mkdtemp(tmpl);
        home_ = dir_ + "/home";
        mkdir(home_.c_str(), 0755);
        std::ofstream(dir_ + "/win.ini") << "[windows]\n";
        mkdir(SHOTS_DIR, 0777);
        ASSERT_TRUE(InstallProbe(home_ + "/probe"));
    }
    void TearDown() override {
        if (!HasFailure()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void MakeDir(const std::string& rel) { mkdir((home_ + "/" + rel).c_str(), 0755); }
    void Touch(const std::string& rel) { std::ofstream(home_ + "/" + rel) << "x"; }
    std::string Out() const { return dir_ + "/probe.out"; }

    // Runs the shell on C:\RUN.CFG from host directory cwd (below home).
    RunResult Run(const std::string& script, const std::string& cwd = "", const std::string& env = "") {
        std::ofstream(dir_ + "/script.txt") << script;
        const std::string cmd = "cd '" + home_ + "/" + cwd + "' && env QEL_BACKEND=headless QEL_SCRIPT='" + dir_ +
                                "/script.txt' QEL_WININI='" + dir_ + "/win.ini' XDG_RUNTIME_DIR='" + dir_ +
                                "' QEL_DRIVE_C='" + home_ + "' PROBE_OUT='" + Out() +
                                "' QEL_CLOCK='1988-03-14 13:05:09' " + env + " timeout 60 '" CORVANE_BIN
                                "' 'C:\\RUN.CFG' 2>&1";
        RunResult r;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        EXPECT_EQ(r.out.find("still locked between messages"), std::string::npos) << r.out;
        return r;
    }
    void Menu(const std::vector<ProgItem>& items) { ASSERT_TRUE(WriteMenu(home_ + "/RUN.CFG", items)); }
    static std::string Shot(const std::string& name) { return std::string(SHOTS_DIR) + "/" + name; }

    std::string dir_, home_;
};

// Characters that a shell would act on reach the program as they stand.
TEST_F(LaunchShell, ParametersReachTheProgramAsTheyStand) {
    MakeDir("DOCS");
    Touch("DOCS/letter");
    Menu({P("Editor", 'E', "C:\\probe", "/P %f.BAK ; $(touch HACKED) `touch HACKED2` * >z a|b", "C:\\DOCS",
           true, "", "*.*")});
    const RunResult r = Run("wait 300\nkey E\nwait 300\nkey BACK BACK BACK\ntype letter\nkey RETURN\nwait 300\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string rec = WaitForProbe(Out());
    ASSERT_FALSE(rec.empty()) << r.out;
    EXPECT_EQ(ProbeCwd(rec), home_ + "/DOCS");
    EXPECT_EQ(ProbeArgs(rec), (std::vector<std::string>{"/P", "letter.BAK", ";", "$(touch", "HACKED)", "`touch",
                                                        "HACKED2`", "*", ">z", "a|b"}))
        << rec;
    struct stat st {};
    EXPECT_NE(stat((home_ + "/DOCS/HACKED").c_str(), &st), 0);
    EXPECT_NE(stat((home_ + "/DOCS/z").c_str(), &st), 0);
}

}  // namespace
