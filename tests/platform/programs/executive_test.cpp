// The MS-DOS Executive run as a user runs it, headless under scripts: the
// list of the current directory and moving through it, programs started
// from it and from Run..., the disk commands with and without a command of
// the host's, and End Session over other programs' windows.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ExecutiveRun : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qel-executive-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        fs::create_directories(dir + "/c/work/sub");
        fs::create_directories(dir + "/floppy");
        fs::create_directories(dir + "/run");
        std::ofstream(dir + "/c/work/notes.txt") << "notes\n";
        // A program: a batch file, which runs through the shell.
        std::ofstream(dir + "/c/work/mark.bat") << "echo started > '" << dir << "/started'\n";
        // A host command for the disks: what it was given goes to a file.
        std::ofstream(dir + "/disk.sh") << "#!/bin/sh\necho \"$@\" > '" << dir << "/disk.out'\nexit ${STATUS:-0}\n";
        fs::permissions(dir + "/disk.sh", fs::perms::owner_all);
        WinIni("");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    void WinIni(const std::string& qel) { std::ofstream(dir + "/win.ini") << "[Qel]\nExecutive=\n" << qel; }
    static std::string Read(const std::string& path) {
        std::ifstream f(path);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Runs the Executive in C:\WORK; answers its exit status, its output in out.
    int Run(const std::string& script, const std::string& env = "", const std::string& args = "") {
        std::ofstream(dir + "/script.txt") << script;
        const std::string cmd = "cd '" + dir + "/c/work' && env -u DISPLAY QEL_SCRIPT='" + dir +
                                "/script.txt' QEL_WININI='" + dir + "/win.ini' XDG_RUNTIME_DIR='" + dir +
                                "/run' QEL_DRIVE_C='" + dir + "/c' " + env + " timeout 60 '" EXECUTIVE_BIN "' " + args + " > '" +
                                dir + "/out.txt' 2>&1";
        const int rc = std::system(cmd.c_str());
        out = Read(dir + "/out.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    bool Has(const std::string& s) const { return out.find(s) != std::string::npos; }
    // The started program runs by itself: its mark comes when it comes.
    bool Appears(const std::string& path) {
        for (int i = 0; i < 200 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(path);
    }

    std::string dir, out;
};

TEST_F(ExecutiveRun, ListsTheDirectoryAndMovesThroughIt) {
    // Files, then directories with the way up, then the drives; Enter on a
    // directory goes into it, on [..] back out.
    ASSERT_EQ(Run("dump\nkey HOME DOWN DOWN DOWN RETURN\ndump\nkey HOME RETURN\ndump\nquit\n"), 0) << out;
    EXPECT_TRUE(Has("text=\"MS-DOS Executive\"")) << out;
    std::vector<std::string> paths, lists;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.find(" id=100 ") != std::string::npos) paths.push_back(line.substr(line.find("text=")));
        if (line.find("items=") != std::string::npos) lists.push_back(line.substr(line.find("items=")));
    }
    ASSERT_EQ(paths.size(), 3u) << out;
    EXPECT_EQ(paths[0].rfind("text=\"C:\\\\WORK\" ", 0), 0u) << paths[0];
    EXPECT_EQ(paths[1].rfind("text=\"C:\\\\WORK\\\\SUB\" ", 0), 0u) << paths[1];
    EXPECT_EQ(paths[2], paths[0]);
    EXPECT_EQ(lists[0].rfind("items=[\"MARK.BAT\",\"NOTES.TXT\",\"[..]\",\"[SUB]\",\"[-C-]\"", 0), 0u) << lists[0];
    EXPECT_EQ(lists[1].rfind("items=[\"[..]\",\"[-C-]\"", 0), 0u) << lists[1];
    EXPECT_TRUE(Has("  menu: \"&File\" [ \"&Run...\" \"&Load...\" ] \"&Special\" [ \"&End Session\" "
                    "\"&Format Data Disk...\" \"&Make System Disk...\" ]"))
        << out;
}

TEST_F(ExecutiveRun, StartsProgramsFromTheListAndFromRun) {
    struct Case {
        const char* name;
        const char* script;
        bool starts;
        const char* says;  // the message box's text, or nothing
    } cases[] = {
        {"a double click on a program", "dblclick @listbox 20 8\n", true, nullptr},
        {"Enter on a program", "key HOME RETURN\n", true, nullptr},
        {"a file that is no program", "key HOME DOWN RETURN\ndump\nkey RETURN\n", false, "NOTES.TXT is not a program."},
        {"Run...", "key alt+F R\ntype MARK.BAT\nkey RETURN\n", true, nullptr},
        {"Load...", "key alt+F L\ntype MARK\nkey RETURN\n", true, nullptr},
        {"Run... of a missing program", "key alt+F R\ntype NOPE.EXE /X\nkey RETURN\ndump\nkey RETURN\n", false,
         "Cannot find NOPE.EXE."},
        {"Run... cancelled", "key alt+F R\ntype MARK.BAT\nkey ESCAPE\n", false, nullptr},
    };
    for (const Case& c : cases) {
        fs::remove(dir + "/started");
        ASSERT_EQ(Run(std::string(c.script) + "wait 100\nquit\n"), 0) << c.name << "\n" << out;
        if (c.starts) {
            EXPECT_TRUE(Appears(dir + "/started")) << c.name << "\n" << out;
        } else {
            EXPECT_FALSE(fs::exists(dir + "/started")) << c.name;
        }
        if (c.says) {
            EXPECT_TRUE(Has(c.says)) << c.name << "\n" << out;
        }
    }
}

// A program on the command line (WIN.COM's session) starts beside the
// Executive: the first word the program, the rest its words, double
// quotes holding blanks.
TEST_F(ExecutiveRun, StartsTheProgramOnItsCommandLine) {
    std::ofstream(dir + "/c/work/args.bat") << "printf '%s|' \"$@\" > '" << dir << "/args.out'\n";
    struct Case {
        std::string args;  // shell words
        const char* given;  // nullptr: nothing started
        const char* says;
    } cases[] = {
        {"'C:\\WORK\\ARGS.BAT' a '\"b c\"'", "a|b c|", nullptr},
        {"ARGS x", "x|", nullptr},
        {"'" + dir + "/c/work/args.bat' y", "y|", nullptr},
        {"NOPE.EXE x", nullptr, "Cannot find NOPE.EXE."},
    };
    for (const Case& c : cases) {
        fs::remove(dir + "/args.out");
        ASSERT_EQ(Run(std::string(c.says ? "dump\nkey RETURN\n" : "") + "wait 100\nquit\n", "", c.args), 0)
            << c.args << "\n" << out;
        if (c.given) {
            ASSERT_TRUE(Appears(dir + "/args.out")) << c.args << "\n" << out;
            for (int i = 0; i < 100 && Read(dir + "/args.out") != c.given; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(Read(dir + "/args.out"), c.given) << c.args;
        } else {
            EXPECT_FALSE(fs::exists(dir + "/args.out")) << c.args;
        }
        if (c.says) {
            EXPECT_TRUE(Has(c.says)) << c.args << "\n" << out;
        }
    }
}

TEST_F(ExecutiveRun, DiskCommandsRunOnlyTheHostsCommand) {
    const std::string floppy = dir + "/floppy";
    struct Case {
        const char* name;
        std::string ini;
        const char* keys;   // the command, then the drive
        const char* env;
        const char* says;
        std::string given;  // what the host command got; empty: not run
    } cases[] = {
        {"no command for formatting", "", "alt+S F RETURN", "", "no command set up to format a disk in drive A:", ""},
        {"no command for a system disk", "FormatCommand=" + dir + "/disk.sh\n", "alt+S M RETURN", "",
         "no command set up to make a system disk in drive A:", ""},
        {"formatting A:", "FormatCommand=" + dir + "/disk.sh --quick\n", "alt+S F RETURN", "", "Drive A: is done.",
         "--quick " + floppy + "\n"},
        {"a system disk in B:", "SystemDiskCommand=" + dir + "/disk.sh\n", "alt+S M B RETURN", "",
         "Drive B: is not set up", ""},
        {"the command fails", "FormatCommand=" + dir + "/disk.sh\n", "alt+S F RETURN", "STATUS=3",
         "failed (status 3)", floppy + "\n"},
        {"the command is missing", "FormatCommand=" + dir + "/nothing.sh\n", "alt+S F RETURN", "",
         "Cannot start", ""},
        {"cancelled", "FormatCommand=" + dir + "/disk.sh\n", "alt+S F ESCAPE", "", nullptr, ""},
    };
    for (const Case& c : cases) {
        fs::remove(dir + "/disk.out");
        WinIni(c.ini + "DriveA=" + floppy + ",removable\n");
        ASSERT_EQ(Run(std::string("key ") + c.keys + "\nwait 100\ndump\nkey RETURN\nquit\n", c.env), 0)
            << c.name << "\n" << out;
        if (c.says) {
            EXPECT_TRUE(Has(c.says)) << c.name << "\n" << out;
        }
        EXPECT_EQ(Read(dir + "/disk.out"), c.given) << c.name << "\n" << out;
    }
}

TEST_F(ExecutiveRun, EndSessionAsksEveryProgramFirst) {
    struct Case {
        const char* name;
        const char* windows;  // other programs' windows
        const char* how;      // End Session, or closing the Executive
        bool ends;
        const char* echo;     // what the other programs heard, in order
    } cases[] = {
        {"alone", "", "key alt+S E\n", true, ""},
        {"closing it alone", "", "close\n", true, ""},
        {"every program agrees",
         "window add \"Notes\"\nwindow add \"Notes - Find\" popup instance 9\nwindow add \"Calc\" instance 9\n",
         // Front first; Calc's program ends with its first window told, its dialog with it.
         "key alt+S E\n", true,
         "\"Calc\" got WM_QUERYENDSESSION 0\n\"Notes - Find\" got WM_QUERYENDSESSION 0\n"
         "\"Notes\" got WM_QUERYENDSESSION 0\n\"Calc\" got WM_ENDSESSION 1\n\"Notes\" got WM_ENDSESSION 1\n"},
        {"one refuses", "window add \"Notes\"\nwindow add \"Editor\" refuse\nwindow add \"Calc\"\n", "close\n", false,
         "\"Calc\" got WM_QUERYENDSESSION 0\n\"Editor\" got WM_QUERYENDSESSION 0\n\"Calc\" got WM_ENDSESSION 0\n"
         "\"Editor\" got WM_ENDSESSION 0\n\"Notes\" got WM_ENDSESSION 0\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(std::string(c.windows) + c.how + "wait 100\ndump\nquit\n"), 0) << c.name << "\n" << out;
        // The Executive's window is gone when the session ended.
        EXPECT_EQ(Has("class=\"MSDOS\""), !c.ends) << c.name << "\n" << out;
        std::string heard;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.find(" got ") != std::string::npos) heard += line + "\n";
        EXPECT_EQ(heard, c.echo) << c.name << "\n" << out;
    }
}

}  // namespace
