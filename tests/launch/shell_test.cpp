// The shell run as a user runs it, under the headless backend and a script,
// starting the probe program from its items: what arrives as arguments and
// working directory, and the file chooser's listing and walking.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/corvane/shell_run.h"
#include "tests/launch/menu_fixture.h"

namespace {

// Empties the edit box the caret is in.
#define CLEAR "key END BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK"

using shellrun::RunResult;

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
        return shellrun::RunShell(CORVANE_BIN, dir_, home_ + "/" + cwd, script, "'C:\\RUN.CFG'",
                                  "QEL_DRIVE_C='" + home_ + "' PROBE_OUT='" + Out() + "' " + env);
    }
    void Menu(const std::vector<ProgItem>& items) { ASSERT_TRUE(WriteMenu(home_ + "/RUN.CFG", items)); }
    static std::string Shot(const std::string& name) { return std::string(SHOTS_DIR) + "/" + name; }

    std::string dir_, home_;
};

// What each "dump" showed of the chooser's control id: the list's items, or
// the text of the others, in the order of the dumps.
std::vector<std::string> Shown(const std::string& out, int id) {
    std::vector<std::string> v;
    const std::regex line(id == 19 ? "id=19 [^\\n]*items=\\[([^\\n]*)\\] cursel"
                                   : "text=\"([^\"]*)\" id=" + std::to_string(id) + " ");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) v.push_back((*it)[1]);
    return v;
}

// Characters that a shell would act on reach the program as they stand.
TEST_F(LaunchShell, ParametersReachTheProgramAsTheyStand) {
    MakeDir("DOCS");
    Touch("DOCS/letter");
    Menu({P("Editor", 'E', "C:\\probe", "/P %f.BAK ; $(touch HACKED) `touch HACKED2` * >z a|b", "C:\\DOCS",
           true, "", "*.*")});
    const RunResult r = Run("wait 300\nkey E\nwait 300\n" CLEAR "\ntype letter\nkey RETURN\nwait 300\n");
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

// The descriptors this process would hand down to what it starts (those
// without close-on-exec), as the probe records them: "N target".
std::vector<std::string> InheritedDescriptors() {
    std::vector<std::string> v;
    for (int fd = 3; fd < 1024; ++fd) {
        int flags = fcntl(fd, F_GETFD);
        if (flags < 0 || (flags & FD_CLOEXEC)) continue;
        char target[4096] = "";
        ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        v.push_back(std::to_string(fd) + " " + (n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?"));
    }
    return v;
}

// A program started from a scripted shell holds none of the shell's
// descriptors (the backend's wake pipe, fonts, the menu file) and gets the
// session's settings but not those of the shell's own run.
TEST_F(LaunchShell, AStartedProgramGetsNoDescriptorsAndOnlyTheSessionsSettings) {
    Menu({P("Probe", 'P', "C:\\probe")});
    const RunResult r = Run("wait 300\nkey P\nwait 300\n", "",
                            "QEL_SCREEN=800x600 QEL_TRUECOLOR=1 QEL_BLTCOST=50 QEL_MEM_MOVE=1 QEL_WINVER=2 "
                            "QEL_DRIVE_D='" + home_ + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string rec = WaitForProbe(Out());
    ASSERT_FALSE(rec.empty()) << r.out;
    EXPECT_EQ(ProbeLines(rec, "fd="), InheritedDescriptors()) << rec;
    std::vector<std::string> names;
    for (const std::string& e : ProbeLines(rec, "env=")) names.push_back(e.substr(0, e.find('=')));
    auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    for (const char* n : {"QEL_DRIVE_C", "QEL_DRIVE_D", "QEL_WININI", "QEL_WINVER"}) EXPECT_TRUE(has(n)) << n;
    for (const char* n : {"QEL_SCRIPT", "QEL_BACKEND", "QEL_SCREEN", "QEL_TRUECOLOR", "QEL_BLTCOST", "QEL_CLOCK",
                          "QEL_MEM_MOVE"})
        EXPECT_FALSE(has(n)) << n;
}

}  // namespace

namespace {

// A folder to walk through: text files, a document, programs, a directory.
class Chooser : public LaunchShell {
protected:
    void SetUp() override {
        LaunchShell::SetUp();
        MakeDir("DOCS");
        MakeDir("DOCS/SUB");
        Touch("DOCS/A.TXT");
        Touch("DOCS/B.TXT");
        Touch("DOCS/README.DOC");
        Touch("DOCS/SUB/C.TXT");
        MakeDir("DOS");
        Touch("DOS/FORMAT.EXE");
        Touch("DOS/MODE.COM");
    }
};

TEST_F(Chooser, PatternListsItsFilesTheDirectoriesAndTheDrives) {
    Menu({P("Letters", 'L', "C:\\probe", "%f", "C:\\DOCS", true, "", "*.TXT")});
    const RunResult r = Run("wait 300\nkey L\nwait 300\nkey TAB\nwait 100\nscreenshot " + Shot("chooser-txt.png") +
                            " @#19\nscreenshot " + Shot("chooser-txt-screen.png") + "\ndump\nkey ESCAPE\nwait 200\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(Shown(r.out, 19).size(), 1u) << r.out;
    EXPECT_EQ(Shown(r.out, 19)[0], "\"A.TXT\",\"B.TXT\",\"[-C-]\",\"[-Z-]\",\"[..]\",\"[SUB]\"");
    EXPECT_EQ(Shown(r.out, 23), (std::vector<std::string>{"*.TXT"}));
    EXPECT_EQ(Shown(r.out, 20), (std::vector<std::string>{"C:\\\\DOCS"}));
    EXPECT_EQ(Shown(r.out, 21), (std::vector<std::string>{"Open file for Letters"}));
    EXPECT_NE(r.out.find("text=\"None\" id=70"), std::string::npos);
}

TEST_F(Chooser, PlainNameStandsReadyAmongAllFiles) {
    Menu({P("Read", 'R', "C:\\probe", "-v %f", "C:\\DOCS", true, "Which document?", "README.DOC")});
    const RunResult r = Run("wait 300\nkey R\nwait 300\ndump\nkey RETURN\nwait 300\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(Shown(r.out, 19).size(), 1u) << r.out;
    EXPECT_EQ(Shown(r.out, 19)[0],
              "\"A.TXT\",\"B.TXT\",\"README.DOC\",\"[-C-]\",\"[-Z-]\",\"[..]\",\"[SUB]\"");
    EXPECT_EQ(Shown(r.out, 23), (std::vector<std::string>{"README.DOC"}));
    EXPECT_EQ(Shown(r.out, 21), (std::vector<std::string>{"Which document?"})) << "the item's prompt";
    const std::string rec = WaitForProbe(Out());
    EXPECT_EQ(ProbeArgs(rec), (std::vector<std::string>{"-v", "README.DOC"})) << rec << r.out;
    EXPECT_EQ(ProbeCwd(rec), home_ + "/DOCS");
}

TEST_F(Chooser, DriveWithoutDiskLeavesEverythingAsItWas) {
    Menu({P("Letters", 'L', "C:\\probe", "%f", "C:\\DOCS", true, "", "*.TXT")});
    const RunResult r = Run("wait 300\nkey L\nwait 300\n" CLEAR "\ntype B:\nkey RETURN\n"
                            "wait 100\ndump\n" CLEAR "\ntype a.txt\nkey RETURN\nwait 300\n",
                            "", "QEL_DRIVE_B='" + dir_ + "/no-disk,removable'");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(Shown(r.out, 19).size(), 1u) << r.out;
    EXPECT_EQ(Shown(r.out, 19)[0], "\"A.TXT\",\"B.TXT\",\"[-B-]\",\"[-C-]\",\"[-Z-]\",\"[..]\",\"[SUB]\"");
    EXPECT_EQ(Shown(r.out, 20), (std::vector<std::string>{"C:\\\\DOCS"}));
    EXPECT_EQ(r.out.find("class=\"#32770\" text=\"\" rect=(") , r.out.rfind("class=\"#32770\" text=\"\" rect=("))
        << "no message about the drive: one dialog only";
    const std::string rec = WaitForProbe(Out());
    EXPECT_EQ(ProbeCwd(rec), home_ + "/DOCS") << "C: stayed current";
    EXPECT_EQ(ProbeArgs(rec), (std::vector<std::string>{"A.TXT"})) << "the file as the host names it";
}

TEST_F(Chooser, TypedDirectoryAndPatternWithAPath) {
    Menu({P("Letters", 'L', "C:\\probe", "%f", "C:\\DOCS", true, "", "*.TXT")});
    const RunResult r = Run("wait 300\nkey L\nwait 300\n" CLEAR "\ntype sub\nkey RETURN\nwait 100\ndump\n"
                            // a pattern with its drive and directory: the drive counts as a change, so
                            // the box keeps what was typed
                            CLEAR "\ntype c:\\dos\\*.EXE\nkey RETURN\nwait 100\ndump\n"
                            // the new pattern goes on: the documents' folder shows no programs
                            CLEAR "\ntype ..\\DOCS\nkey RETURN\nwait 100\ndump\n"
                            CLEAR "\ntype readme.doc\nkey RETURN\nwait 300\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto lists = Shown(r.out, 19);
    ASSERT_EQ(lists.size(), 3u) << r.out;
    EXPECT_EQ(lists[0], "\"C.TXT\",\"[-C-]\",\"[-Z-]\",\"[..]\"");
    EXPECT_EQ(lists[1], "\"FORMAT.EXE\",\"[-C-]\",\"[-Z-]\",\"[..]\"");
    EXPECT_EQ(lists[2], "\"[-C-]\",\"[-Z-]\",\"[..]\",\"[SUB]\"");
    EXPECT_EQ(Shown(r.out, 20),
              (std::vector<std::string>{"C:\\\\DOCS\\\\SUB", "C:\\\\DOS", "C:\\\\DOCS"}));
    EXPECT_EQ(Shown(r.out, 23), (std::vector<std::string>{"*.TXT", "c:\\\\dos\\\\*.EXE", "*.EXE"}));
    const std::string rec = WaitForProbe(Out());
    EXPECT_EQ(ProbeCwd(rec), home_ + "/DOCS") << "the name is relative to where the walk ended";
    EXPECT_EQ(ProbeArgs(rec), (std::vector<std::string>{"README.DOC"})) << "the file as the host names it";
}

TEST_F(Chooser, NoneDropsTheMark) {
    Menu({P("Letters", 'L', "C:\\probe", "/P %f.BAK -q", "C:\\DOCS", true, "", "*.TXT")});
    const RunResult r = Run("wait 300\nkey L\nwait 300\nclick @#70 5 5\nwait 300\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string rec = WaitForProbe(Out());
    EXPECT_EQ(ProbeArgs(rec), (std::vector<std::string>{"/P", ".BAK", "-q"})) << rec << r.out;
}

}  // namespace

namespace {

TEST_F(Chooser, DoubleClicksEnterADirectoryAndChooseAFile) {
    Menu({P("Letters", 'L', "C:\\probe", "%f", "C:\\DOCS", true, "", "*.TXT")});
    // Rows of the system font, 16 pixels: [SUB] is the sixth, C.TXT then the first.
    const RunResult r = Run("wait 300\nkey L\nwait 300\ndblclick @#19 20 88\nwait 100\ndump\n"
                            "dblclick @#19 20 8\nwait 300\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(Shown(r.out, 19).size(), 1u) << r.out;
    EXPECT_EQ(Shown(r.out, 19)[0], "\"C.TXT\",\"[-C-]\",\"[-Z-]\",\"[..]\"");
    EXPECT_EQ(Shown(r.out, 20), (std::vector<std::string>{"C:\\\\DOCS\\\\SUB"}));
    EXPECT_EQ(Shown(r.out, 23), (std::vector<std::string>{"*.TXT"}));
    const std::string rec = WaitForProbe(Out());
    EXPECT_EQ(ProbeCwd(rec), home_ + "/DOCS/SUB") << r.out;
    EXPECT_EQ(ProbeArgs(rec), (std::vector<std::string>{"C.TXT"}));
}

// Only a .BAT file goes through the command interpreter, which then passes
// the parameters on untouched.
TEST_F(LaunchShell, BatchFileRunsThroughTheInterpreter) {
    std::ofstream(home_ + "/go.bat") << "exec '" << home_ << "/probe' from-bat \"$@\"\n";
    Menu({P("Batch", 'B', "C:\\GO.BAT", "x;y $(z) `w`")});
    const RunResult r = Run("wait 300\nkey B\nwait 300\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string rec = WaitForProbe(Out());
    EXPECT_EQ(ProbeArgs(rec), (std::vector<std::string>{"from-bat", "x;y", "$(z)", "`w`"})) << rec << r.out;
    EXPECT_EQ(ProbeCwd(rec), home_) << "no directory: where the shell is";
}

// The shell's drive and directory after a launch elsewhere and after a
// directory that is not there.
TEST_F(LaunchShell, ShellComesBackToItsDirectory) {
    MakeDir("SUB");
    mkdir((dir_ + "/d").c_str(), 0755);
    mkdir((dir_ + "/d/WORK").c_str(), 0755);
    Menu({P("Work", '1', "C:\\probe", "", "D:\\WORK"), P("Gone", '2', "C:\\probe", "", "C:\\NOWHERE"),
          P("Where", '3', "C:\\probe", "", "", true)});
    const RunResult r = Run("wait 300\nkey 1\nwait 300\nkey 2\nwait 300\ndump\nkey RETURN\nwait 300\nkey 3\n"
                            "wait 300\ndump\nkey ESCAPE\nwait 300\n",
                            "SUB", "QEL_DRIVE_D='" + dir_ + "/d'");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string rec = WaitForProbe(Out());
    EXPECT_EQ(ProbeCwd(rec), dir_ + "/d/WORK") << rec << r.out;
    EXPECT_NE(r.out.find("text=\"Couldn't find directory C:\\\\NOWHERE\""), std::string::npos) << r.out;
    EXPECT_EQ(Shown(r.out, 20), (std::vector<std::string>{"C:\\\\SUB"})) << "C:\\SUB again after both";
}

}  // namespace

namespace {

TEST_F(Chooser, PatternThatCannotBeListedFallsBackToAllFiles) {
    Menu({P("Letters", 'L', "C:\\probe", "%f", "C:\\DOCS", true, "", "NODIR\\*.TXT")});
    const RunResult r = Run("wait 300\nkey L\nwait 300\ndump\nkey RETURN\nwait 300\ndump\nkey ESCAPE\nwait 300\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("text=\"Couldn't open C:\\\\DOCS\\\\NODIR\\\\*.TXT\""), std::string::npos) << r.out;
    const auto lists = Shown(r.out, 19);
    ASSERT_FALSE(lists.empty()) << r.out;
    EXPECT_EQ(lists.back(), "\"A.TXT\",\"B.TXT\",\"README.DOC\",\"[-C-]\",\"[-Z-]\",\"[..]\",\"[SUB]\"");
    EXPECT_EQ(Shown(r.out, 23).back(), "*.*");
}

}  // namespace

namespace {

// The file the user chooses, and the names the parameters carry, reach the
// program as the files' host names: exact case, whole with blanks.
TEST_F(LaunchShell, ChosenFilesArriveUnderTheirHostNames) {
    MakeDir("notes");
    MakeDir("notes/Sub Dir");
    Touch("notes/ux-notes.txt");
    Touch("notes/my readme.txt");
    Touch("notes/what?.txt");
    // Rows of the list (16 pixels): MY README.TXT, UX-NOTES.TXT, WHAT?.TXT.
    struct Case {
        const char* what;
        std::string params;
        std::string choose;  // script lines in the chooser
        std::vector<std::string> args;
    } cases[] = {
        {"picked in the list", "%f", "dblclick @#19 20 24", {"ux-notes.txt"}},
        {"typed, with a blank", "%f", CLEAR "\ntype MY README.TXT\nkey RETURN", {"my readme.txt"}},
        {"with an extension after it", "/P %f.BAK", CLEAR "\ntype my readme.txt\nkey RETURN",
         {"/P", "my readme.txt.BAK"}},
        {"inside quotes of the parameters", "-o \"%f\"", CLEAR "\ntype MY README.TXT\nkey RETURN",
         {"-o", "my readme.txt"}},
        {"a name that does not exist", "%f", CLEAR "\ntype New File.TXT\nkey RETURN", {"New File.TXT"}},
        {"a wildcard character picked in the list", "%f", "dblclick @#19 20 40", {"what?.txt"}},
        {"a directory in quotes and a switch", "/X \"C:\\NOTES\\SUB DIR\" %f", "dblclick @#19 20 24",
         {"/X", home_ + "/notes/Sub Dir", "ux-notes.txt"}},
    };
    for (const Case& c : cases) {
        std::remove(Out().c_str());
        Menu({P("Notes", 'N', "C:\\probe", c.params, "C:\\NOTES", true, "", "*.TXT")});
        const RunResult r = Run("wait 300\nkey N\nwait 300\n" + c.choose + "\nwait 300\n");
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.out;
        const std::string rec = WaitForProbe(Out());
        EXPECT_EQ(ProbeCwd(rec), home_ + "/notes") << c.what;
        EXPECT_EQ(ProbeArgs(rec), c.args) << c.what << "\n" << rec << r.out;
    }
}

}  // namespace

namespace {

// A program item that cannot start shows nothing on screen; standard error
// names the item, the program's DOS name, the host path tried and why. A
// missing directory has its message box and the same kind of line.
TEST_F(LaunchShell, ItemsThatDoNotStartSayWhyOnStandardError) {
    Touch("plain.txt");
    Menu({P("Gone", '1', "C:\\NOPROG"), P("Text", '2', "C:\\PLAIN.TXT"), P("Here", '3', "C:\\"),
          P("Away", '4', "C:\\probe", "", "C:\\NOWHERE")});
    const RunResult r = Run("wait 300\nkey 1\nwait 300\nkey 2\nwait 300\nkey 3\nwait 300\ndump\nkey 4\nwait 300\n"
                            "dump\nkey RETURN\nwait 300\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(shellrun::LinesWith(r.out, "corvane: item "),
              (std::vector<std::string>{
                  "corvane: item \"Gone\" did not start: program C:\\NOPROG (" + home_ +
                      "/NOPROG): not found (also tried .COM, .EXE and .BAT)",
                  "corvane: item \"Text\" did not start: program C:\\PLAIN.TXT (" + home_ +
                      "/plain.txt): not executable",
                  "corvane: item \"Here\" did not start: program C:\\ (" + home_ + "): is a directory",
                  "corvane: item \"Away\" did not start: directory C:\\NOWHERE (" + home_ +
                      "/NOWHERE): the directory is not there",
              }))
        << r.out;
    // Only the missing directory has a message box: none in the first dump.
    const std::string first = r.out.substr(0, r.out.find("caret:"));
    EXPECT_EQ(first.find("class=\"#32770\""), std::string::npos) << first;
    EXPECT_NE(r.out.find("text=\"Couldn't find directory C:\\\\NOWHERE\""), std::string::npos) << r.out;
}

}  // namespace

namespace {

// Run... and Load... from the File menu beside the MS-DOS Executive: a PIF
// found before anything else starts the program it names in its directory,
// the document's name reaching it from there; a command found that does
// not start says why on standard error; the Minimize mark, changed and
// cancelled, is in WIN.INI after the shell has ended.
TEST_F(LaunchShell, RunAndLoadFromTheFileMenu) {
    MakeDir("DOCS");
    Touch("readme.nfo");
    Touch("notes.dat");
    std::ofstream(home_ + "/GO.PIF") << "; the probe, from DOCS\nProgram=C:\\probe\nParameters=from-pif\n"
                                        "Directory=C:\\DOCS\n";
    std::ofstream(home_ + "/go") << "#!/bin/sh\n";
    chmod((home_ + "/go").c_str(), 0755);
    std::ofstream(dir_ + "/win.ini") << "[windows]\n[Corvane]\nMinimize=no\n";
    Menu({P("Plain", 'P', "C:\\probe")});
    const RunResult r = Run("window add \"MS-DOS Executive\" iconic\nwait 300\n"
                            "key alt+F\nkey R\nclick @#130 5 5\nkey ESCAPE\nwait 100\n"
                            "key alt+F\nkey L\ntype go readme.nfo\nkey RETURN\nwait 300\n"
                            "key alt+F\nkey R\ntype notes.dat\nkey RETURN\nwait 300\nclose\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string rec = WaitForProbe(Out());
    EXPECT_EQ(ProbeCwd(rec), home_ + "/DOCS") << r.out;
    EXPECT_EQ(ProbeArgs(rec), (std::vector<std::string>{"from-pif", "../readme.nfo"})) << rec;
    EXPECT_EQ(shellrun::LinesWith(r.out, "corvane: a command"),
              (std::vector<std::string>{"corvane: a command of Run... did not start: program NOTES.DAT (" + home_ +
                                        "/notes.dat): not executable"}))
        << r.out;
    std::ifstream in(dir_ + "/win.ini");
    std::stringstream ini;
    ini << in.rdbuf();
    EXPECT_NE(ini.str().find("Minimize=yes"), std::string::npos) << ini.str();
}

}  // namespace
