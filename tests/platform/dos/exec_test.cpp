/*
 * Starts real child processes through the DOS layer and checks what reached them and what came
 * back. The fixture puts copies of a probe program on the scratch drive; the probe writes its
 * directory and its arguments as cwd= and arg= lines to the file named by QEL_PROBE_OUT and ends
 * with the status in QEL_PROBE_EXIT. Tests then compare Output() with the lines they expect, or
 * LastExecFailure() with the reason they expect. Environment, current directory, drive table and
 * hooks belong to the whole process, so they must be set before the start they are meant for.
 */
#include "platform/dos/cmdline.h"
#include "platform/dos/dos.h"
#include "platform/dos/paths.h"

#include "dos_test_util.h"

#include <csignal>
#include <ctime>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

using namespace qel::dos;

namespace {

using Lines = std::vector<std::string>;

// The probe program is built beside this test program.
std::string ProbeBinary() {
    // readlink writes no terminating zero, so one byte of the buffer is kept back for it. An empty
    // result makes the fixture's check for the probe fail.
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    return (fs::path(buf).parent_path() / "dos_probe").string();
}

class ExecTest : public DosTest {
protected:
    // The base goes first, since C() and Tmp() build on the temporary directory it makes.
    void SetUp() override {
        DosTest::SetUp();
        std::string probe = ProbeBinary();
        ASSERT_TRUE(Exists(probe)) << probe;
        fs::create_directories(C("Bin"));
        // The files have lower-case names while most tests ask for upper-case ones, so the lookup
        // must ignore case. The second copy has no extension, which makes TOOL a name that works
        // as given while TOOL.EXE is not found.
        fs::copy_file(probe, C("Bin/probe.exe"));
        fs::copy_file(probe, C("Bin/tool"));
        fs::create_directories(C("Work Dir"));
        // The child inherits this variable and so knows where to write. The exit status is cleared
        // here as well, because a test that sets it may leave it set for the next one.
        out_ = Tmp("probe.out");
        ::setenv("QEL_PROBE_OUT", out_.c_str(), 1);
        ::unsetenv("QEL_PROBE_EXIT");
    }
    void TearDown() override {
        ::unsetenv("QEL_PROBE_OUT");
        DosTest::TearDown();
    }
    // A file that is not there gives an empty list, the same as a program that wrote nothing;
    // tests that must tell the two apart ask Exists(out_).
    Lines Output() const {
        Lines lines;
        std::ifstream in(out_);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::string out_;
};

TEST_F(ExecTest, TailSplitsAtBlanksWithQuotesAndNoShell) {
    // Quotes join rather than split: a"b c"d is the single word ab cd, and an empty pair still
    // makes an argument of its own. Characters a shell would act on arrive as plain text, so $HOME
    // stays five characters.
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
        // The first line is the working directory, which this test leaves aside. The cases share
        // one output file without removing it, so the comparison holds only if a run replaces what
        // the run before wrote.
        got.erase(got.begin());
        EXPECT_EQ(got, c.args) << c.tail;
    }
    // Had a shell read the tail with the > in it, a file of this name would have been made.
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
        // Without this, a start that wrote nothing could be taken for a good one on the strength
        // of the last case's output.
        fs::remove(out_);
        int code = -1;
        EXPECT_EQ(DosExecWait(c.program, "", &code), c.error) << c.program;
        if (c.error == 0) {
            // The tail is empty, so the directory is the one line written. It shows the host's
            // spelling, Work Dir, although the change of directory asked for WORK DIR.
            EXPECT_EQ(Output(), Lines{"cwd=" + C("Work Dir")}) << c.program;
        }
    }
    // The working directory is the current one of the current drive.
    ASSERT_EQ(DosChangeDir("D:\\"), 0);
    // As in DOS, a drive's current directory and the current drive are separate settings, so D:
    // has to be selected too; counted from 0 for A:, it is number 3.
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
    // The length of 12 is the byte 7Fh and the 11 characters after it. The literal is split since
    // E is a hex digit and would be drawn into the escape. The start of an ELF header with
    // nonsense behind it, marked executable, gets past the check of rights and is refused by the
    // host's exec itself.
    Write(C("Bin/garbage"), std::string("\x7f" "ELF garbage", 12));
    fs::permissions(C("Bin/garbage"), fs::perms::owner_exec, fs::perm_options::add);
    // The two refusals differ in kind: the first file has no right to execute, the second has it
    // but is no program.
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
    // A word is replaced when it names an existing file: a relative name stays relative, a full
    // DOS path becomes a full host path. Without quotes MY README.TXT is two words, neither of
    // them a file. /P and -V stay switches even though files named P and -v are there, and *.TXT
    // is handed on unexpanded.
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
        // A relative answer such as ../Docs/Letter.TXT leads to the file only from this directory,
        // so the two are checked together.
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
    // The host path has the real spelling as far as the disk knows the name and the caller's
    // spelling beyond it: Bin/NONE. A name with an extension is tried as it stands, so its reason
    // does not mention others. For a drive that is not ready there is no host path to tell.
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
    // A start that works must wipe the record left by the last failing case, or a caller would
    // report an old reason.
    int code = -1;
    ASSERT_EQ(DosExecWait("C:\\BIN\\PROBE.EXE", "", &code), 0);
    EXPECT_EQ(LastExecFailure().error, 0) << "cleared by a start that works";
    EXPECT_EQ(LastExecFailure().reason, "");
}

// A PIF names the program to start, its parameters and its directory; the
// words of the tail that name files still lead to them from there.
TEST_F(ExecTest, PifStartsTheProgramItNames) {
    Write(C("Work Dir/letter.txt"), "x");
    // This one tries what the form allows: a comment, an empty line, blanks around the key and the
    // equals sign, keys in differing case, a tab between parameters and CR LF line ends.
    Write(C("Bin/Full.pif"), "; the probe\r\n\r\n  program = C:\\BIN\\PROBE.EXE\r\nPARAMETERS=/n\t-q\r\n"
                             "Directory=C:\\BIN\r\n");
    // The last line needs no line end, and with no Directory the program starts in the caller's
    // directory.
    Write(C("Bin/Bare.pif"), "Program=..\\BIN\\TOOL");
    ASSERT_EQ(DosChangeDir("C:\\WORK DIR"), 0);
    // The PIF's own parameters come before the tail. The word letter.txt is looked up in the
    // caller's directory, Work Dir, but FULL.PIF starts its program in Bin, so the name is
    // rewritten to ../Work Dir/letter.txt to lead to the same file from there.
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
    // The PIF it leads to is a good one, so the refusal can only be for one PIF starting another.
    Write(C("Bin/Other.pif"), "Program=C:\\BIN\\FULL.PIF\n");
    Write(C("Bin/Full.pif"), "Program=C:\\BIN\\PROBE.EXE\n");
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here; the layer must see what kind of file it is without getting stuck.
    ASSERT_EQ(::mkfifo(C("Bin/Fifo.pif").c_str(), 0644), 0);
    const std::string bad = "not a usable PIF: ";
    // In NUL.PIF the length is given because the text holds a zero byte: 8 for Program=, 16 for
    // the path, then the zero and the line feed make 26. HUGE.PIF has a good first line of 25
    // bytes and 5000 more, so its size alone, 5025 against 4096, is what is wrong with it.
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
    // printf ends each argument with a bar and no line end, so the output of pwd follows on the
    // same line and the whole makes one line to compare. In it $(x) must appear as written, not as
    // the result of a command.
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
    // The output now goes to a FIFO, where the probe waits in its open until this test opens the
    // other end. That keeps it alive while the hook's report is looked at.
    std::vector<std::pair<int, WORD>> started;
    SetProgramStartedHook([&](int pid, WORD show) { started.emplace_back(pid, show); });
    // DosExec returns without waiting for the program, and the show value has to reach the hook
    // unchanged.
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
    // read gives 0 once the probe has closed its end, which ends the loop.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, n);
    ::close(fd);
    EXPECT_NE(text.find("arg=x"), std::string::npos);
    // Nobody waits for it here; the layer reaps it, leaving no zombie.
    bool gone = false;
    // Signal 0 only asks whether the process exists, and a zombie still does; ESRCH therefore
    // means that it has been reaped. 500 rounds of 10 ms allow about 5 seconds for it.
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
    // This child is unknown to the DOS layer. A reaper that waited for any child could take its
    // status first, and the waitpid below would then fail.
    pid_t own = ::fork();
    if (own == 0) ::_exit(42);
    int status = 0;
    ASSERT_EQ(::waitpid(own, &status, 0), own);
    EXPECT_EQ(WEXITSTATUS(status), 42);
}

// The command interpreter: the first word is the program, found through
// the DOS layer; the rest reaches it as plain words that no shell reads.
TEST_F(ExecTest, CommandRunsItsProgramWithTheRestAsWords) {
    fs::create_directories(Tmp("floppy"));
    fs::copy_file(ProbeBinary(), Tmp("floppy/FORMAT.COM"));
    SetDrive('A', Tmp("floppy"), true);
    // A drive B: that is there: "B:" still reaches the program as the DOS word.
    fs::create_directories(Tmp("floppy-b"));
    SetDrive('B', Tmp("floppy-b"), true);
    ASSERT_EQ(DosChangeDir("C:\\WORK DIR"), 0);
    std::vector<bool> foreground;
    // The hook is called with true before the program runs and with false after it, and the list
    // keeps the order of the calls.
    SetForegroundHook([&](bool runs) { foreground.push_back(runs); });
    // The program's name may have blanks before it, may lack its extension and may stand in
    // quotes. What follows the semicolon and the bar is no second command but more arguments for
    // the first.
    struct Case {
        const char* command;
        Lines lines;
    } cases[] = {
        {"A:\\FORMAT.COM B:", {"cwd=" + C("Work Dir"), "arg=B:"}},
        {"  a:\\format   b:  /S ", {"cwd=" + C("Work Dir"), "arg=b:", "arg=/S"}},
        {"\"C:\\BIN\\PROBE.EXE\" \"two words\"", {"cwd=" + C("Work Dir"), "arg=two words"}},
        {"A:\\FORMAT.COM B: ; rm -rf x $(id) `id` | cat > out.txt && $HOME",
         {"cwd=" + C("Work Dir"), "arg=B:", "arg=;", "arg=rm", "arg=-rf", "arg=x", "arg=$(id)", "arg=`id`",
          "arg=|", "arg=cat", "arg=>", "arg=out.txt", "arg=&&", "arg=$HOME"}},
    };
    for (const auto& c : cases) {
        fs::remove(out_);
        // Emptied for each case, so that one start must give exactly one pair of calls.
        foreground.clear();
        int code = -1;
        ASSERT_EQ(DosCommand(c.command, &code), 0) << c.command << ": " << LastExecFailure().reason;
        EXPECT_EQ(code, 0) << c.command;
        EXPECT_EQ(Output(), c.lines) << c.command;
        // The console gives the terminal up for it, and takes it back.
        EXPECT_EQ(foreground, (std::vector<bool>{true, false})) << c.command;
    }
    EXPECT_FALSE(Exists(C("Work Dir/out.txt")));
    ::setenv("QEL_PROBE_EXIT", "4", 1);
    int code = -1;
    ASSERT_EQ(DosCommand("A:\\FORMAT.COM B:", &code), 0);
    EXPECT_EQ(code, 4) << "its exit status";
    // The hook refers to a local vector, and the fixture's TearDown does not clear this one, so it
    // must go before the test returns.
    SetForegroundHook(nullptr);
}

TEST_F(ExecTest, CommandsThatCannotStart) {
    SetDrive('A', Tmp("floppy"), true);  // no such directory: not ready
    struct Case {
        const char* command;
        WORD error;
    } cases[] = {
        {"NOSUCH.COM B:", DOSERR_FILE_NOT_FOUND},
        {"C:\\BIN\\NOSUCH", DOSERR_FILE_NOT_FOUND},
        {"C:\\NODIR\\FORMAT.COM B:", DOSERR_PATH_NOT_FOUND},
        {"A:\\FORMAT.COM B:", DOSERR_DRIVE_NOT_READY},
        {"C:\\BIN", DOSERR_ACCESS_DENIED},
        {"", DOSERR_FILE_NOT_FOUND},
        {"   ", DOSERR_FILE_NOT_FOUND},
        {"\"\" B:", DOSERR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        fs::remove(out_);
        int code = -1;
        EXPECT_EQ(DosCommand(c.command, &code), c.error) << c.command;
        // The status is left as the caller set it when nothing ran, so it means something only
        // after an answer of 0.
        EXPECT_EQ(code, -1) << c.command << ": no status for what never ran";
        EXPECT_FALSE(Exists(out_)) << c.command;
    }
    ClearCriticalError();
}

// A name without drive or directory: the current directory, then the DOS
// PATH, on which the platform's program directory stands first, with the
// host's PATH or without one.
TEST_F(ExecTest, NamesAlongTheDosPathWithTheProgramDirectoryFirst) {
    fs::create_directories(C("Qel"));
    fs::create_directories(C("Empty"));
    fs::copy_file(ProbeBinary(), C("Qel/WIN.COM"));
    // Another WIN.COM further along the PATH says that it was the one.
    Write(C("Bin/WIN.COM"), "#!/bin/sh\necho other > \"$QEL_PROBE_OUT\"\n");
    fs::permissions(C("Bin/WIN.COM"), fs::perms::owner_all);
    // The text is copied, because the loop's changes to the environment may make the pointer from
    // getenv useless.
    const char* hostPath = std::getenv("PATH");
    const std::string oldPath = hostPath ? hostPath : "";
    struct Case {
        std::string programs;  // [Qel] Programs=
        std::optional<std::string> path;  // the host's PATH; nullopt unset
        const char* command;
        Lines lines;           // {} nothing found
    } cases[] = {
        {C("Qel"), "/nonexistent", "WIN.COM x", {"cwd=" + C(), "arg=x"}},
        {C("Qel"), std::nullopt, "WIN.COM x", {"cwd=" + C(), "arg=x"}},
        {C("Qel"), "", "WIN x", {"cwd=" + C(), "arg=x"}},
        {C("Qel"), std::nullopt, "win.com", {"cwd=" + C()}},
        {C("Empty"), std::nullopt, "WIN.COM x", {}},
        {C("Empty"), "", "PROBE.EXE", {}},
        {C("Empty"), std::nullopt, "BIN\\PROBE.EXE x", {"cwd=" + C(), "arg=x"}},  // from the current directory
        // The program directory before the host's PATH.
        {C("Qel"), C("Bin"), "WIN.COM x", {"cwd=" + C(), "arg=x"}},
        {C("Empty"), C("Bin"), "WIN.COM x", {"other"}},
        {C("Empty"), C("Bin"), "PROBE x", {"cwd=" + C(), "arg=x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " Programs=" + c.programs + " PATH=" + c.path.value_or("(unset)"));
        // WIN.INI is written anew for each case and the cache flushed after it, or the Programs=
        // of the case before would still hold.
        Write(Tmp("win.ini"), "[Qel]\nPrograms=" + c.programs + "\n");
        qel::profile::FlushCache();
        if (c.path) ::setenv("PATH", c.path->c_str(), 1);
        else ::unsetenv("PATH");
        // After the reset C: must be pointed at the scratch disk again and made current. The
        // programs then start in its root, as the cwd= lines expect.
        ResetDrives();
        SetDrive('C', C());
        DosSelectDisk(2);
        fs::remove(out_);
        int code = -1;
        const WORD err = DosCommand(c.command, &code);
        if (c.lines.empty()) {
            EXPECT_EQ(err, DOSERR_FILE_NOT_FOUND);
            EXPECT_NE(LastExecFailure().reason.find("nor along the PATH"), std::string::npos)
                << LastExecFailure().reason;
        } else {
            EXPECT_EQ(err, 0) << LastExecFailure().reason;
            EXPECT_EQ(Output(), c.lines);
        }
    }
    ::setenv("PATH", oldPath.c_str(), 1);
}

// The exec that hands the process over: it answers only when the program
// could not be started; otherwise this process ends with its status.
TEST_F(ExecTest, ExecReplaceAnswersWhenNothingStartedElseEndsWithTheStatus) {
    // A start that fails comes back here, so these calls need no child process to stand in for the
    // caller.
    EXPECT_EQ(DosExecReplace("NOSUCH.COM", "x"), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(DosExecReplace("C:\\NODIR\\WIN.COM", ""), DOSERR_PATH_NOT_FOUND);
    EXPECT_FALSE(Exists(out_));
    // A program of the platform that could not start what it was asked to.
    ::setenv("QEL_PROBE_EXIT", std::to_string(DOS_EXIT_NOTSTARTED).c_str(), 1);
    // The probe did run, but it ended with the status reserved for a program that could not start
    // its own task. That status is turned into an error answer instead of ending this process.
    EXPECT_EQ(DosExecReplace("C:\\BIN\\PROBE.EXE", "a"), DOSERR_INVALID_FORMAT);
    EXPECT_EQ(Output(), (Lines{"cwd=" + C(), "arg=a"})) << "it ran";
    EXPECT_EQ(LastExecFailure().host, C("Bin/probe.exe"));
    EXPECT_EQ(LastExecFailure().reason, C("Bin/probe.exe") + " could not start what it was started for");
    // Its own words on why come back through the pipe it was handed.
    ::setenv("QEL_PROBE_WHY", "WIN.COM: no display", 1);
    // The text the program sends back takes the place of the general sentence expected above.
    EXPECT_EQ(DosExecReplace("C:\\BIN\\PROBE.EXE", "a"), DOSERR_INVALID_FORMAT);
    EXPECT_EQ(LastExecFailure().reason, "WIN.COM: no display");
    ::unsetenv("QEL_PROBE_WHY");
    for (int status : {0, 7, 124, 126}) {
        ::setenv("QEL_PROBE_EXIT", std::to_string(status).c_str(), 1);
        fs::remove(out_);
        // Text still waiting in the stdio buffers would be copied by fork and might be written
        // twice.
        std::fflush(nullptr);
        // A start that works ends the process that asked for it, so a child makes the call and
        // this process reads its status. The 99 after the call is none of the statuses tried,
        // which tells a call that came back from one that did not.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DosExecReplace("C:\\BIN\\PROBE.EXE", "a \"b c\"");
            ::_exit(99);  // it came back
        }
        int st = 0;
        ASSERT_EQ(::waitpid(child, &st, 0), child);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), status);
        EXPECT_EQ(Output(), (Lines{"cwd=" + C(), "arg=a", "arg=b c"}));
    }
}

TEST_F(ExecTest, CommandLineInDosForm) {
    // With Z: standing for the host's root, paths outside the scratch disk have a DOS name too:
    // /tmp becomes Z:\TMP. The scratch files lie below that root as well, yet they are named by C:
    // and D:, the closer roots.
    SetDrive('Z', "/");
    Write(C("menus/work.cfg"), "");
    // The relative word menus/work.cfg is looked up from the host's current directory, and so
    // gives the same DOS path as the full one.
    ASSERT_EQ(::chdir(C().c_str()), 0);
    std::string absCfg = C("menus/work.cfg");
    std::string newFile = D("new.cfg");
    // A full path is translated even when its file does not exist yet, as with new.cfg, while
    // plain, /P and -x pass through untouched.
    std::vector<std::string> words = {"prog", absCfg, "menus/work.cfg", "plain", "/P",
                                      newFile, "-x", "/tmp"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    EXPECT_EQ(DosCommandLine(static_cast<int>(argv.size()), argv.data()),
              "C:\\MENUS\\WORK.CFG C:\\MENUS\\WORK.CFG plain /P D:\\NEW.CFG -x Z:\\TMP");
    // A count of 1 leaves just the program's own name, which is not part of the command line.
    EXPECT_EQ(DosCommandLine(1, argv.data()), "");
}

TEST_F(ExecTest, ModuleFileNameIsADosPath) {
    // The test program may lie anywhere on the host, so a drive at the root is needed to give it a
    // DOS path.
    SetDrive('Z', "/");
    char name[260];
    int n = GetModuleFileName(0, name, sizeof name);
    ASSERT_GT(n, 3);
    EXPECT_EQ(std::string(name).substr(1, 2), ":\\");
    std::string host;
    WORD err = 0;
    ASSERT_TRUE(DosToHostPath(name, host, err, true)) << name;
    // The two are compared as files, not as text, so a different spelling or a link on the way
    // does not matter.
    EXPECT_TRUE(fs::equivalent(host, "/proc/self/exe"));
    char small[5];
    // Five bytes hold 4 characters and the terminating zero; a longer name is cut, and the answer
    // counts what was stored.
    EXPECT_EQ(GetModuleFileName(0, small, sizeof small), 4);
}

}  // namespace
