// --help and --version of every program: on standard output, status 0,
// before any display is opened (there is none here).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Usage : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/usage_test_XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // The program with one argument, no display and nothing of the
    // platform's environment but a WIN.INI of the test's own.
    Outcome Start(const std::string& program, const std::string& arg) {
        const std::string cmd = "cd '" + dir_ + "' && env -u DISPLAY -u QEL_BACKEND -u QEL_SCRIPT QEL_WININI='" + dir_ +
                                "/my.ini' XDG_RUNTIME_DIR='" + dir_ + "' timeout 20 '" + program + "' " + arg +
                                " >out.txt 2>err.txt";
        Outcome r;
        const int st = std::system(cmd.c_str());
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.out = Read(dir_ + "/out.txt");
        r.err = Read(dir_ + "/err.txt");
        return r;
    }
    std::string dir_;
};

TEST_F(Usage, EveryProgramAnswersHelpAndVersionWithoutADisplay) {
    struct Program {
        const char* path;
        const char* name;
        const char* usage;  // how its help begins
    } programs[] = {
        {CORVANE_BIN, "corvane", "Usage: corvane [MENU[.CFG]]\n"},
        {TESSMAR_BIN, "tessmar", "Usage: tessmar [FILE[.CFG]]\n"},
        {EXECUTIVE_BIN, "qel-executive", "Usage: qel-executive [PROGRAM [ARGUMENT...]]\n"},
        {SETUP_BIN, "corvane-setup", "Usage: corvane-setup\n"},
        {CORVANE_CFG, "corvane-cfg", "usage: corvane-cfg COMMAND [ARGUMENTS]\n"},
    };
    for (const Program& p : programs) {
        const Outcome h = Start(p.path, "--help");
        EXPECT_EQ(h.status, 0) << p.name << "\n" << h.err;
        EXPECT_EQ(h.err, "") << p.name;
        EXPECT_EQ(h.out.rfind(p.usage, 0), 0u) << h.out;
        for (const std::string& part :
             {std::string("QEL_BACKEND"), std::string("QEL_DRIVE_X"), "WIN.INI: " + dir_ + "/my.ini\n",
              std::string("[Qel]"), std::string("DriveX="), std::string("corvane(1)")})
            EXPECT_NE(h.out.find(part), std::string::npos) << p.name << " lacks " << part << "\n" << h.out;

        const Outcome v = Start(p.path, "--version");
        EXPECT_EQ(v.status, 0) << p.name << "\n" << v.err;
        EXPECT_EQ(v.out, std::string(p.name) + " " QEL_VERSION "\n");
        EXPECT_EQ(v.err, "");
    }
    // Without the option the shell looks for a display and says there is none.
    const Outcome none = Start(CORVANE_BIN, "");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("cannot open a display"), std::string::npos) << none.err;
}

}  // namespace
