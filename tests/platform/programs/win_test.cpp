// WIN.COM's decisions, with no real X server ever started: without a
// display it refuses with 125 and says why, or runs a session through an
// xinit of the test's own (which runs its client, not a server); the
// session's first program starts the Executive only on its own mark; with
// a display (the test's Xvfb) PROGRAM runs in its place, asked for its
// window face, and WIN.COM ends with its status.
#include <gtest/gtest.h>

#include "tests/file_lines.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/backends/x11/x11_test_env.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using testfiles::Read;
using testfiles::SplitLines;

class WinCom : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qel-win-XXXXXX";
        ASSERT_TRUE(::mkdtemp(tmpl));
        dir_ = tmpl;
        for (const char* d : {"bin", "empty", "run", "c/bin", "home"}) fs::create_directories(dir_ + "/" + d);
        // A program that writes its arguments and what it was told of its
        // face, and ends with the status it is told.
        Script("c/bin/probe.exe",
               "for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done > '" + dir_ +
                   "/probe.out'\n"
                   "echo \"backend=${QEL_BACKEND-unset} script=${QEL_SCRIPT-unset} "
                   "session=${QEL_WIN_SESSION-unset}\" >> '" +
                   dir_ +
                   "/probe.out'\n"
                   "cat '" + dir_ + "'/run/corvane/win-* >> '" + dir_ + "/probe.out' 2>/dev/null\n"
                   "exit ${PROBE_EXIT:-0}\n");
        // xinit: its words recorded, then its client (the words before
        // "--") run on a display that is never opened.
        Script("bin/xinit", "printf '%s\\n' \"$@\" > '" + dir_ +
                                "/xinit.args'\n"
                                "seen=0\n"
                                "for a do\n"
                                "  shift\n"
                                "  if [ $seen = 0 ] && [ \"$a\" = -- ]; then seen=1; continue; fi\n"
                                "  [ $seen = 0 ] && set -- \"$@\" \"$a\"\n"
                                "done\n"
                                "DISPLAY=:77 exec \"$@\"\n");
        Script("bin/qel-test-x", "echo server started > '" + dir_ + "/server.ran'\n");
        WinIni("Executive=" + dir_ + "/c/bin/probe.exe\nXServer=qel-test-x -nolisten tcp\n");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }
    void Script(const std::string& rel, const std::string& body) {
        std::ofstream(dir_ + "/" + rel) << "#!/bin/sh\n" << body;
        fs::permissions(dir_ + "/" + rel, fs::perms::owner_all);
    }
    void WinIni(const std::string& qel) { std::ofstream(dir_ + "/win.ini") << "[Qel]\n" << qel; }

    struct Result {
        int status = -1;
        std::string err;
    };
    // WIN.COM with the arguments (single-quoted words); env adds NAME='value'
    // words (DISPLAY among them, else none).
    Result Run(const Lines& args, const std::string& env = "") {
        std::string cmd = "cd '" + dir_ + "' && env -u DISPLAY -u QEL_WIN_SESSION -u QEL_BACKEND HOME='" + dir_ +
                          "/home' PATH='" + dir_ + "/bin:/usr/bin:/bin' QEL_WININI='" + dir_ +
                          "/win.ini' XDG_RUNTIME_DIR='" + dir_ + "/run' QEL_DRIVE_C='" + dir_ +
                          "/c' QEL_SCRIPT=/dos-console-script timeout 60 env " + env + " '" WIN_COM "'";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " < /dev/null > /dev/null 2> '" + dir_ + "/err'";
        fs::remove(dir_ + "/probe.out");
        fs::remove(dir_ + "/xinit.args");
        const int rc = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.err = Read(dir_ + "/err");
        return r;
    }
    Lines Probe() const { return SplitLines(Read(dir_ + "/probe.out")); }
    bool Exists(const std::string& rel) const { return fs::exists(dir_ + "/" + rel); }

    std::string dir_;
};

constexpr int kNotStarted = 125;

// Nothing to be had: 125 and a line that says why; no xinit, no server,
// no program run.
TEST_F(WinCom, WithoutADisplayWhatCannotStartIsRefusedWith125) {
    const std::string probe = dir_ + "/c/bin/probe.exe";
    struct Case {
        std::string qel;  // WIN.INI [Qel]
        Lines args;
        std::string env;
        std::string why;
    } cases[] = {
        {"XServer=\n", {probe}, "", "no display, and WIN.INI [Qel] XServer= is empty: no session to start"},
        {"XServer=\n", {}, "", "no display, and WIN.INI [Qel] XServer= is empty: no session to start"},
        {"XServer=qel-no-such-server\n", {probe}, "",
         "no display, and no window session to start: the X server qel-no-such-server is not installed"},
        {"XServer=qel-test-x\n", {probe}, "PATH='" + dir_ + "/empty'",
         "no display, and no window session to start: xinit is not installed"},
        {"XServer=qel-test-x\nExecutive=" + dir_ + "/nothing\n", {probe}, "",
         "no MS-DOS Executive (" + dir_ + "/nothing) to start the session with"},
        {"XServer=qel-test-x\nExecutive=" + probe + "\n", {"C:\\BIN\\NOSUCH.EXE"}, "",
         "cannot find C:\\BIN\\NOSUCH.EXE"},
        {"XServer=qel-test-x\nExecutive=" + probe + "\n", {probe, "--", "x"}, "",
         "the argument -- cannot be passed through xinit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WinIni(c.qel);
        const Result r = Run(c.args, c.env);
        EXPECT_EQ(r.status, kNotStarted);
        EXPECT_EQ(r.err, "WIN.COM: " + c.why + "\n");
        EXPECT_FALSE(Exists("xinit.args"));
        EXPECT_FALSE(Exists("probe.out"));
    }
    EXPECT_FALSE(Exists("server.ran"));
}

// The session: xinit with WIN.COM again as its client and the server of
// [Qel] XServer= on a free display; the client marks the start and hands
// over to the Executive with PROGRAM and its arguments, its window face
// asked for; WIN.COM then answers 0 and leaves no mark behind.
TEST_F(WinCom, ASessionStartsTheExecutiveWithTheProgram) {
    const Result r = Run({"C:\\BIN\\PROBE", "a", "b c"}, "PROBE_EXIT=5");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Lines xinit = SplitLines(Read(dir_ + "/xinit.args"));
    ASSERT_EQ(xinit.size(), 9u) << Read(dir_ + "/xinit.args");
    EXPECT_EQ(xinit[0], fs::canonical(WIN_COM).string());
    EXPECT_EQ((Lines{xinit.begin() + 1, xinit.begin() + 5}), (Lines{"C:\\BIN\\PROBE", "a", "b c", "--"}));
    EXPECT_EQ(xinit[5], dir_ + "/bin/qel-test-x");
    EXPECT_EQ(xinit[6].substr(0, 1), ":");
    EXPECT_EQ((Lines{xinit.begin() + 7, xinit.end()}), (Lines{"-nolisten", "tcp"}));
    // The Executive was given PROGRAM, the x11 face, no script, no mark
    // variable; the mark said the session began.
    // (a word with blanks in double quotes: the Executive reads its
    // arguments as a command line).
    EXPECT_EQ(Probe(), (Lines{"arg=C:\\BIN\\PROBE", "arg=a", "arg=\"b c\"",
                              "backend=x11 script=unset session=unset", "1"}));
    EXPECT_TRUE(fs::is_empty(dir_ + "/run/corvane")) << "the mark is gone";
    EXPECT_FALSE(Exists("server.ran"));

    // A client that ends before the Executive starts: the session did not
    // begin.
    WinIni("Executive=" + dir_ + "/c/bin/probe.exe\nXServer=qel-test-x\n");
    Script("bin/xinit", "exit 3\n");
    const Result failed = Run({"C:\\BIN\\PROBE"});
    EXPECT_EQ(failed.status, kNotStarted);
    EXPECT_EQ(failed.err, "WIN.COM: the window session did not start (xinit ended with status 3)\n");
    EXPECT_TRUE(fs::is_empty(dir_ + "/run/corvane"));
}

// The session's first program believes only a mark that its WIN.COM made:
// an empty file of its own in the private runtime directory. Any other
// file the variable names is left as it was.
TEST_F(WinCom, TheSessionMarkMustBeOurOwn) {
    fs::create_directories(dir_ + "/run/corvane");
    fs::permissions(dir_ + "/run/corvane", fs::perms::owner_all, fs::perm_options::replace);
    const std::string victim = dir_ + "/victim.txt";
    std::ofstream(victim) << "precious\n";
    const std::string marks = dir_ + "/run/corvane/win-";
    fs::create_symlink(victim, marks + "link01");
    std::ofstream(marks + "used01") << "1\n";
    fs::create_hard_link(victim, marks + "hard01");
    ASSERT_EQ(::mkfifo((marks + "fifo01").c_str(), 0600), 0);
    fs::create_directories(dir_ + "/run/corvane/sub");
    std::ofstream(dir_ + "/run/corvane/sub/x") << "";
    const std::string names[] = {victim,           marks + "link01", marks + "used01",
                                 marks + "hard01", marks + "fifo01", dir_ + "/run/corvane/../../victim.txt",
                                 marks + "none01", dir_ + "/run/corvane/sub/x"};
    for (const std::string& mark : names) {
        SCOPED_TRACE(mark);
        const Result r = Run({"C:\\BIN\\PROBE"}, "DISPLAY=:77 QEL_WIN_SESSION='" + mark + "'");
        EXPECT_EQ(r.status, kNotStarted);
        EXPECT_NE(r.err.find("QEL_WIN_SESSION names no session mark of this user's"), std::string::npos) << r.err;
        EXPECT_FALSE(Exists("probe.out")) << "no Executive";
    }
    EXPECT_EQ(Read(victim), "precious\n");
    EXPECT_EQ(Read(marks + "used01"), "1\n");
    EXPECT_TRUE(fs::is_symlink(marks + "link01"));
}

// With a display: PROGRAM (a host path or a DOS name) takes WIN.COM's
// place, its window face asked for and the DOS console's script not handed
// on, and its status is WIN.COM's; without PROGRAM, the Executive.
TEST_F(WinCom, WithADisplayTheProgramRunsInItsPlace) {
    QEL_NEED_SERVER(server, qel::x11test::BareServer);
    const std::string display = "DISPLAY='" + server->display + "'";
    // Never a session here, whatever happens.
    WinIni("Executive=" + dir_ + "/c/bin/probe.exe\nXServer=\n");
    struct Case {
        Lines args;
        int status;
        Lines probe;
    } cases[] = {
        {{dir_ + "/c/bin/probe.exe", "menu.cfg", "x y"}, 0, {"arg=menu.cfg", "arg=x y"}},
        {{"C:\\BIN\\PROBE", "C:\\MENUS\\WORK.CFG"}, 9, {"arg=C:\\MENUS\\WORK.CFG"}},
        {{"c:\\bin\\probe.exe"}, 4, {}},
        {{}, 0, {}},  // the Executive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no program" : c.args[0]);
        const Result r = Run(c.args, display + " PROBE_EXIT=" + std::to_string(c.status));
        EXPECT_EQ(r.status, c.status) << r.err;
        Lines want = c.probe;
        want.push_back("backend=x11 script=unset session=unset");
        EXPECT_EQ(Probe(), want);
    }
    const Result missing = Run({"C:\\BIN\\NOSUCH.EXE", "x"}, display);
    EXPECT_EQ(missing.status, kNotStarted);
    EXPECT_EQ(missing.err, "WIN.COM: cannot find C:\\BIN\\NOSUCH.EXE\n");
    EXPECT_FALSE(Exists("probe.out"));
    EXPECT_FALSE(Exists("xinit.args"));
}

}  // namespace
