#include "platform/dos/cmdline.h"
#include "platform/dos/dos.h"
#include "platform/dos/paths.h"

#include "dos_test_util.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

using namespace qel::dos;

namespace {

using Lines = std::vector<std::string>;

// The probe program is built beside this test program.
std::string ProbeBinary() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    return (fs::path(buf).parent_path() / "dos_probe").string();
}

class ExecTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        std::string probe = ProbeBinary();
        ASSERT_TRUE(Exists(probe)) << probe;
        fs::create_directories(C("Bin"));
        fs::copy_file(probe, C("Bin/probe.exe"));
        fs::copy_file(probe, C("Bin/tool"));
        fs::create_directories(C("Work Dir"));
        out_ = Tmp("probe.out");
        ::setenv("QEL_PROBE_OUT", out_.c_str(), 1);
        ::unsetenv("QEL_PROBE_EXIT");
    }
    void TearDown() override {
        ::unsetenv("QEL_PROBE_OUT");
        DosTest::TearDown();
    }
    Lines Output() const {
        Lines lines;
        std::ifstream in(out_);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::string out_;
};

TEST_F(ExecTest, TailSplitsAtBlanksWithQuotesAndNoShell) {
    struct Case {
        const char* tail;
        Lines args;
    } cases[] = {
        {"", {}},
        {"  one   two ", {"arg=one", "arg=two"}},
        {"\"two words\" x", {"arg=two words", "arg=x"}},
        {"a\"b c\"d", {"arg=ab cd"}},
        {"\"\" end", {"arg=", "arg=end"}},
        {"a;b $(id) `id` * > out.txt | x $HOME",
         {"arg=a;b", "arg=$(id)", "arg=`id`", "arg=*", "arg=>", "arg=out.txt", "arg=|", "arg=x",
          "arg=$HOME"}},
        {"/P C:\\FILE.TXT", {"arg=/P", "arg=C:\\FILE.TXT"}},
    };
    for (const auto& c : cases) {
        int code = -1;
        ASSERT_EQ(DosExecWait("C:\\BIN\\PROBE.EXE", c.tail, &code), 0) << c.tail;
        EXPECT_EQ(code, 0);
        Lines got = Output();
        ASSERT_FALSE(got.empty()) << c.tail;
        got.erase(got.begin());
        EXPECT_EQ(got, c.args) << c.tail;
    }
    EXPECT_FALSE(Exists(C("out.txt")));
    EXPECT_FALSE(Exists(Tmp("out.txt")));
}

TEST_F(ExecTest, ProgramNamesAndWorkingDirectory) {
    ASSERT_EQ(DosChangeDir("C:\\WORK DIR"), 0);
    struct Case {
        const char* program;
        WORD error;
    } cases[] = {
        {"C:\\BIN\\PROBE.EXE", 0},
        {"c:\\bin\\probe", 0},      // no extension: .COM, .EXE, .BAT tried
        {"..\\BIN\\TOOL", 0},       // as given, relative to the current dir
        {"C:\\BIN\\TOOL.EXE", DOSERR_FILE_NOT_FOUND},
        {"C:\\BIN\\NONE", DOSERR_FILE_NOT_FOUND},
        {"C:\\NODIR\\PROBE.EXE", DOSERR_PATH_NOT_FOUND},
        {"C:\\BIN", DOSERR_ACCESS_DENIED},
        {"B:\\PROBE.EXE", DOSERR_DRIVE_NOT_READY},
        {"", DOSERR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        fs::remove(out_);
        int code = -1;
        EXPECT_EQ(DosExecWait(c.program, "", &code), c.error) << c.program;
        if (c.error == 0) {
            EXPECT_EQ(Output(), Lines{"cwd=" + C("Work Dir")}) << c.program;
        }
    }
    // The working directory is the current one of the current drive.
    ASSERT_EQ(DosChangeDir("D:\\"), 0);
    DosSelectDisk(3);
    int code = -1;
    ASSERT_EQ(DosExecWait("C:\\BIN\\PROBE", "", &code), 0);
    EXPECT_EQ(Output(), Lines{"cwd=" + D()});
    ::setenv("QEL_PROBE_EXIT", "7", 1);
    ASSERT_EQ(DosExecWait("C:\\BIN\\PROBE", "", &code), 0);
    EXPECT_EQ(code, 7);
}

TEST_F(ExecTest, FilesThatCannotRun) {
    Write(C("Bin/plain.txt"), "just text\n");
    Write(C("Bin/garbage"), std::string("\x7f" "ELF garbage", 12));
    fs::permissions(C("Bin/garbage"), fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_EQ(DosExec("C:\\BIN\\PLAIN.TXT", "", 1), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(DosExec("C:\\BIN\\GARBAGE", "", 1), DOSERR_INVALID_FORMAT);
}

// Words of the tail that name files reach the program under the host's
// names for them; everything else as written.
TEST_F(ExecTest, WordsThatNameFilesArriveAsHostNames) {
    Write(C("Work Dir/ux-notes.txt"), "x");
    Write(C("Work Dir/my readme.txt"), "x");
    Write(C("Work Dir/-v"), "x");
    fs::create_directories(C("Work Dir/Sub"));
    Write(C("Docs/Letter.TXT"), "x");
    Write(C("P"), "x");  // a file "\P" must not swallow the switch /P
    ASSERT_EQ(DosChangeDir("C:\\WORK DIR"), 0);
    struct Case {
        const char* tail;
        Lines args;
    } cases[] = {
        {"UX-NOTES.TXT", {"arg=ux-notes.txt"}},
        {"\"MY README.TXT\"", {"arg=my readme.txt"}},
        {"MY README.TXT", {"arg=MY", "arg=README.TXT"}},  // two words that name nothing
        {"sub .", {"arg=Sub", "arg=."}},
        {"C:\\DOCS\\LETTER.TXT", {"arg=" + C("Docs/Letter.TXT")}},
        {"..\\docs\\letter.txt", {"arg=../Docs/Letter.TXT"}},
        {"/P -V ux-notes.txt", {"arg=/P", "arg=-V", "arg=ux-notes.txt"}},
        {"NOPE.TXT UX-NOTES.TXT.BAK C:\\NOPE\\X.TXT *.TXT", {"arg=NOPE.TXT", "arg=UX-NOTES.TXT.BAK",
                                                            "arg=C:\\NOPE\\X.TXT", "arg=*.TXT"}},
    };
    for (const auto& c : cases) {
        int code = -1;
        ASSERT_EQ(DosExecWait("C:\\BIN\\PROBE.EXE", c.tail, &code), 0) << c.tail;
        Lines got = Output();
        ASSERT_FALSE(got.empty()) << c.tail;
        EXPECT_EQ(got[0], "cwd=" + C("Work Dir"));
        got.erase(got.begin());
        EXPECT_EQ(got, c.args) << c.tail;
    }
}

// What a failed start leaves for the caller's diagnostic: the host path
// tried and why.
TEST_F(ExecTest, FailuresSayWhatWasTriedAndWhy) {
    Write(C("Bin/plain.txt"), "just text\n");
    Write(C("Bin/garbage"), std::string("\x7f" "ELF garbage", 12));
    fs::permissions(C("Bin/garbage"), fs::perms::owner_exec, fs::perm_options::add);
    struct Case {
        const char* program;
        std::string host;
        const char* reason;
    } cases[] = {
        {"C:\\BIN\\NONE", C("Bin/NONE"), "not found (also tried .COM, .EXE and .BAT)"},
        {"C:\\BIN\\NONE.EXE", C("Bin/NONE.EXE"), "not found"},
        {"C:\\NODIR\\PROBE.EXE", C("NODIR/PROBE.EXE"), "its directory is not there"},
        {"C:\\BIN", C("Bin"), "is a directory"},
        {"C:\\BIN\\PLAIN.TXT", C("Bin/plain.txt"), "not executable"},
        {"C:\\BIN\\GARBAGE", C("Bin/garbage"), "cannot be started: Exec format error"},
        {"B:\\PROBE.EXE", "", "the drive is not ready"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(DosExec(c.program, "", 1), 0) << c.program;
        EXPECT_EQ(LastExecFailure().host, c.host) << c.program;
        EXPECT_EQ(LastExecFailure().reason, c.reason) << c.program;
    }
    int code = -1;
    ASSERT_EQ(DosExecWait("C:\\BIN\\PROBE.EXE", "", &code), 0);
    EXPECT_EQ(LastExecFailure().error, 0) << "cleared by a start that works";
    EXPECT_EQ(LastExecFailure().reason, "");
}

// A PIF names the program to start, its parameters and its directory; the
// words of the tail that name files still lead to them from there.
TEST_F(ExecTest, PifStartsTheProgramItNames) {
    Write(C("Work Dir/letter.txt"), "x");
    Write(C("Bin/Full.pif"), "; the probe\r\n\r\n  program = C:\\BIN\\PROBE.EXE\r\nPARAMETERS=/n\t-q\r\n"
                             "Directory=C:\\BIN\r\n");
    Write(C("Bin/Bare.pif"), "Program=..\\BIN\\TOOL");
    ASSERT_EQ(DosChangeDir("C:\\WORK DIR"), 0);
    struct Case {
        const char* program;
        const char* tail;
        Lines lines;
    } cases[] = {
        {"C:\\BIN\\FULL.PIF", "letter.txt", {"cwd=" + C("Bin"), "arg=/n", "arg=-q", "arg=../Work Dir/letter.txt"}},
        {"C:\\BIN\\FULL.PIF", "", {"cwd=" + C("Bin"), "arg=/n", "arg=-q"}},
        {"C:\\BIN\\BARE.PIF", "letter.txt", {"cwd=" + C("Work Dir"), "arg=letter.txt"}},
    };
    for (const auto& c : cases) {
        fs::remove(out_);
        int code = -1;
        ASSERT_EQ(DosExecWait(c.program, c.tail, &code), 0) << c.program << ": " << LastExecFailure().reason;
        EXPECT_EQ(Output(), c.lines) << c.program << " " << c.tail;
    }
}

// Anything else in a PIF is refused, saying what is wrong, and nothing
// starts; a special file named like one never holds the start up.
TEST_F(ExecTest, PifsThatAreNotOfTheirForm) {
    Write(C("Bin/Other.pif"), "Program=C:\\BIN\\FULL.PIF\n");
    Write(C("Bin/Full.pif"), "Program=C:\\BIN\\PROBE.EXE\n");
    ASSERT_EQ(::mkfifo(C("Bin/Fifo.pif").c_str(), 0644), 0);
    const std::string bad = "not a usable PIF: ";
    struct Case {
        const char* name;
        std::string text;  // "" for a file already made
        WORD error;
        std::string reason;
    } cases[] = {
        {"NOPROG.PIF", "Parameters=x\n", DOSERR_INVALID_FORMAT, bad + "it names no program (Program=)"},
        {"EMPTY.PIF", "Program=\n", DOSERR_INVALID_FORMAT, bad + "it names no program (Program=)"},
        {"TYPO.PIF", "Program=C:\\BIN\\PROBE.EXE\nDir=C:\\\n", DOSERR_INVALID_FORMAT,
         bad + "line 2: unknown key \"Dir\""},
        {"WORDS.PIF", "C:\\BIN\\PROBE.EXE\n", DOSERR_INVALID_FORMAT, bad + "line 1 is not Key=value"},
        {"NUL.PIF", std::string("Program=C:\\BIN\\PROBE.EXE\0\n", 26), DOSERR_INVALID_FORMAT,
         bad + "line 1 holds a control character"},
        {"HUGE.PIF", "Program=C:\\BIN\\PROBE.EXE\n" + std::string(5000, ';'), DOSERR_INVALID_FORMAT,
         bad + "larger than 4096 bytes"},
        {"FIFO.PIF", "", DOSERR_ACCESS_DENIED, bad + "not an ordinary file"},
        {"OTHER.PIF", "", DOSERR_INVALID_FORMAT,
         "the program of PIF " + C("Bin/Other.pif") + ": a PIF cannot start another PIF"},
        {"NODIR.PIF", "Program=C:\\BIN\\PROBE.EXE\nDirectory=C:\\NOWHERE\n", DOSERR_PATH_NOT_FOUND,
         "the directory of PIF " + C("Bin/NODIR.PIF") + " (C:\\NOWHERE) is not there"},
        {"NOEXE.PIF", "Program=C:\\BIN\\GONE.EXE\n", DOSERR_FILE_NOT_FOUND,
         "the program of PIF " + C("Bin/NOEXE.PIF") + ": not found"},
    };
    for (const auto& c : cases) {
        if (!c.text.empty()) Write(C(std::string("Bin/") + c.name), c.text);
        fs::remove(out_);
        const std::string dos = std::string("C:\\BIN\\") + c.name;
        EXPECT_EQ(DosExec(dos.c_str(), "", 1), c.error) << c.name;
        EXPECT_EQ(LastExecFailure().reason, c.reason) << c.name;
        EXPECT_FALSE(Exists(out_)) << c.name << ": nothing started";
    }
}

TEST_F(ExecTest, BatchFilesRunThroughTheShell) {
    Write(C("Bin/Run.bat"), "printf '%s|' \"$@\" > \"$QEL_PROBE_OUT\"; pwd >> \"$QEL_PROBE_OUT\"\n");
    ASSERT_EQ(DosChangeDir("C:\\WORK DIR"), 0);
    int code = -1;
    ASSERT_EQ(DosExecWait("C:\\BIN\\RUN", "a \"b c\" $(x)", &code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Output(), (Lines{"a|b c|$(x)|" + C("Work Dir")}));
}

TEST_F(ExecTest, StartedProgramsReportToTheHookAndAreReaped) {
    ::mkfifo(Tmp("fifo").c_str(), 0600);
    ::setenv("QEL_PROBE_OUT", Tmp("fifo").c_str(), 1);
    std::vector<std::pair<int, WORD>> started;
    SetProgramStartedHook([&](int pid, WORD show) { started.emplace_back(pid, show); });
    ASSERT_EQ(DosExec("C:\\BIN\\PROBE.EXE", "x", 0xFF7E), 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].second, 0xFF7E);
    int pid = started[0].first;
    EXPECT_GT(pid, 0);
    // Read what the program writes until it closes the pipe.
    int fd = ::open(Tmp("fifo").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, n);
    ::close(fd);
    EXPECT_NE(text.find("arg=x"), std::string::npos);
    // Nobody waits for it here; the layer reaps it, leaving no zombie.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = ::kill(pid, 0) != 0 && errno == ESRCH;
        if (!gone) {
            struct timespec ts{0, 10 * 1000 * 1000};
            ::nanosleep(&ts, nullptr);
        }
    }
    EXPECT_TRUE(gone);
    // A failed start does not call the hook.
    EXPECT_EQ(DosExec("C:\\BIN\\NONE", "", 1), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(ExecTest, OtherChildrenAreLeftToTheirParent) {
    ::unsetenv("QEL_PROBE_OUT");  // the probe ends at once, writing nothing
    ASSERT_EQ(DosExec("C:\\BIN\\PROBE", "", 1), 0);  // installs the reaper
    pid_t own = ::fork();
    if (own == 0) ::_exit(42);
    int status = 0;
    ASSERT_EQ(::waitpid(own, &status, 0), own);
    EXPECT_EQ(WEXITSTATUS(status), 42);
}

TEST_F(ExecTest, CommandLineInDosForm) {
    SetDrive('Z', "/");
    Write(C("menus/work.cfg"), "");
    ASSERT_EQ(::chdir(C().c_str()), 0);
    std::string absCfg = C("menus/work.cfg");
    std::string newFile = D("new.cfg");
    std::vector<std::string> words = {"prog", absCfg, "menus/work.cfg", "plain", "/P",
                                      newFile, "-x", "/tmp"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    EXPECT_EQ(DosCommandLine(static_cast<int>(argv.size()), argv.data()),
              "C:\\MENUS\\WORK.CFG C:\\MENUS\\WORK.CFG plain /P D:\\NEW.CFG -x Z:\\TMP");
    EXPECT_EQ(DosCommandLine(1, argv.data()), "");
}

TEST_F(ExecTest, ModuleFileNameIsADosPath) {
    SetDrive('Z', "/");
    char name[260];
    int n = GetModuleFileName(0, name, sizeof name);
    ASSERT_GT(n, 3);
    EXPECT_EQ(std::string(name).substr(1, 2), ":\\");
    std::string host;
    WORD err = 0;
    ASSERT_TRUE(DosToHostPath(name, host, err, true)) << name;
    EXPECT_TRUE(fs::equivalent(host, "/proc/self/exe"));
    char small[5];
    EXPECT_EQ(GetModuleFileName(0, small, sizeof small), 4);
}

}  // namespace
