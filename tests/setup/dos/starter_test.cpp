// CORVANE and TESSMAR started at a DOS prompt (QEL_BACKEND=dos, no
// display): the loading line, then WIN.COM with the program's own full
// path and its first argument; when WIN.COM is missing or cannot start the
// window system, the six lines that say Windows is needed, the first
// replacing the loading line, and exit status 1.
#include <gtest/gtest.h>

#include "tests/file_lines.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct Program {
    const char* bin;
    const char* product;
};
const Program kCorvane{CORVANE_BIN, "Corvane"};
const Program kTessmar{TESSMAR_BIN, "Tessmar"};

using testfiles::Read;
using testfiles::SplitLines;

// What the starter writes when the window system cannot be had.
std::string Refusal(const std::string& product) {
    return "\rSorry, " + product +
           " requires Microsoft Windows in order to run.\n"
           "If you haven't installed Windows yet, please do so first.  If\n"
           "Windows has been installed, and you are having trouble running\n"
           "it, be sure that Windows and " +
           product +
           " are in a directory which\n"
           "is in your search path.  For more information, check your DOS\n"
           "User's Guide and your Windows User's Guide.\n";
}
const std::string kLoading = "\nLoading, please wait....";

class Starter : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qel-starter-XXXXXX";
        ASSERT_TRUE(::mkdtemp(tmpl));
        dir_ = tmpl;
        for (const char* d : {"home", "run", "work", "stub", "empty"}) fs::create_directories(dir_ + "/" + d);
        // A WIN.COM that writes its arguments, one a line, and ends with
        // the status it is told.
        std::ofstream(dir_ + "/stub/WIN.COM") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                              << dir_ << "/win.args'\nexit ${STUB_EXIT:-0}\n";
        fs::permissions(dir_ + "/stub/WIN.COM", fs::perms::owner_all);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }
    void WinIni(const std::string& qel) { std::ofstream(dir_ + "/win.ini") << "[Qel]\n" << qel; }

    struct Result {
        int status = -1;
        std::string out, err;
    };
    // The program in dir/work with the arguments (single-quoted words), on
    // the headless console under script when one is given, else with
    // standard output a file.
    Result Run(const Program& p, const Lines& args, const std::string& script = "", const std::string& env = "") {
        std::string cmd = "cd '" + dir_ + "/work' && env -u DISPLAY -u QEL_SCRIPT -u QEL_CMDSHOW HOME='" + dir_ +
                          "/home' QEL_BACKEND=dos QEL_WININI='" + dir_ + "/win.ini' XDG_RUNTIME_DIR='" + dir_ +
                          "/run' " + env;
        if (!script.empty()) {
            std::ofstream(dir_ + "/script.txt") << script;
            cmd += " QEL_SCRIPT='" + dir_ + "/script.txt'";
        }
        cmd += std::string(" timeout 60 '") + p.bin + "'";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " < /dev/null > '" + dir_ + "/out' 2> '" + dir_ + "/err'";
        fs::remove(dir_ + "/win.args");
        const int rc = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = Read(dir_ + "/out");
        r.err = Read(dir_ + "/err");
        return r;
    }
    Lines WinArgs() const { return SplitLines(Read(dir_ + "/win.args")); }
    bool WinRan() const { return fs::exists(dir_ + "/win.args"); }

    std::string dir_;
};

// No window system to be had: WIN.COM missing from the program directory,
// one that answers that it could not start anything, and the platform's
// own WIN.COM without a display or an X server to start.
TEST_F(Starter, WithoutWindowsTheSixLinesReplaceTheLoadingLine) {
    struct Case {
        const char* what;
        std::string qel;
        std::string env;
        const char* stderrHas;  // nullptr: nothing there
    } cases[] = {
        {"no WIN.COM", "Programs=" + dir_ + "/empty\n", "", nullptr},
        {"WIN.COM that could not start", "Programs=" + dir_ + "/stub\n", "STUB_EXIT=125",
         "WIN.COM could not start what it was started for"},
        {"the platform's WIN.COM with XServer= empty",
         "Programs=" + fs::path(WIN_COM).parent_path().string() + "\nXServer=\n", "",
         "WIN.COM: no display, and WIN.INI [Qel] XServer= is empty"},
    };
    for (const Program& p : {kCorvane, kTessmar}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.product) + ", " + c.what);
            WinIni(c.qel);
            // Standard output not a terminal: the bytes as written.
            Result r = Run(p, {"MENU.CFG"}, "", c.env);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, kLoading + Refusal(p.product));
            if (c.stderrHas) EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
            else EXPECT_EQ(r.err, "");
            // On the console's screen the loading line is gone.
            r = Run(p, {}, "screen\n", c.env);
            EXPECT_EQ(r.status, 1);
            const Lines screen = SplitLines(r.out);
            ASSERT_GE(screen.size(), 10u) << r.out;
            EXPECT_EQ(screen[1], "screen 80x25 cursor=(7,0)");
            const Lines refusal = SplitLines(Refusal(p.product).substr(1));
            EXPECT_EQ(screen[2], " 0|");
            for (std::size_t i = 0; i < refusal.size(); ++i)
                EXPECT_EQ(screen[3 + i], (i + 1 < 10 ? " " : "") + std::to_string(i + 1) + "|" + refusal[i]);
            EXPECT_EQ(screen[9], " 7|");
            EXPECT_EQ(r.out.find("Loading"), std::string::npos);
        }
    }
}

// WIN.COM gets the program's full path and its first argument alone, and
// the starter ends with WIN.COM's status, saying nothing more.
TEST_F(Starter, WinComGetsTheProgramAndItsFirstArgument) {
    WinIni("Programs=" + dir_ + "/stub\n");
    std::ofstream(dir_ + "/work/menus.cfg") << "";
    const std::string corvane = fs::canonical(CORVANE_BIN).string();
    const std::string tessmar = fs::canonical(TESSMAR_BIN).string();
    struct Case {
        const Program& program;
        Lines args;
        int status;
        Lines winArgs;
    } cases[] = {
        {kCorvane, {}, 0, {corvane}},
        {kCorvane, {"MY.CFG", "SECOND", "THIRD"}, 3, {corvane, "MY.CFG"}},
        {kTessmar, {"WORK.CFG"}, 0, {tessmar, "WORK.CFG"}},
        {kTessmar, {"two words.cfg", "x"}, 7, {tessmar, "two words.cfg"}},
        // A host path reaches WIN.COM as the file it names.
        {kTessmar, {dir_ + "/work/menus.cfg"}, 0, {tessmar, dir_ + "/work/menus.cfg"}},
        {kCorvane, {"$(touch pwned)", ";", "x"}, 0, {corvane, "$(touch pwned)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program.product) + " with " + std::to_string(c.args.size()) + " argument(s)");
        const Result r = Run(c.program, c.args, "", "STUB_EXIT=" + std::to_string(c.status));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(WinArgs(), c.winArgs);
        EXPECT_EQ(r.out, kLoading);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(fs::exists(dir_ + "/work/pwned"));
    // One too long for WIN.COM's command line is left out, and said so.
    const Result r = Run(kCorvane, {std::string(700, 'X')});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(WinArgs(), Lines{corvane});
    EXPECT_NE(r.err.find("CORVANE: its argument is too long to pass to WIN.COM"), std::string::npos) << r.err;
}

}  // namespace
