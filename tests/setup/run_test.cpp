// The real SETUP from the built distribution disk, run headless under
// scripts with a home directory of the test's own: drive A: is the disk's
// directory unless WIN.INI or the environment name another; the installed
// shell then starts from the target directory on the menu beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/corvane/shell_run.h"
#include "tests/setup/home_fixture.h"
#include "tests/setup/setup_fixture.h"

namespace {

namespace fs = std::filesystem;
using shellrun::RunResult;
using setuptest::ReadHost;

const char* const kDiskFiles[] = {"CORVANE.EXE", "CORVANE.CFG", "TESSMAR.EXE",
                                  "SAMPLE.TXT",  "CONGRATS.TXT", "-README-.WRI"};

class SetupRun : public setuptest::HomeTest {
protected:
    RunResult Run(const std::string& program, const std::string& script, const std::string& env = "") {
        return shellrun::RunShell(program, dir_, dir_, script, "",
                                  "HOME='" + home_ + "' QEL_BLTCOST=" + std::to_string(setuptest::kBlitCost) + " " + env);
    }
};

TEST_F(SetupRun, FromTheDiskItInstallsWhatTheShellThenRunsFrom) {
    const std::string script =
        "wait 6000\nkey RETURN\nkey RETURN\n"
        // Looks at the copy between two files.
        "dump\ndump\ndump\nwait 600000\n";
    const RunResult r = Run(DISK_DIR "/SETUP.EXE", script);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("text=\"Copying A:\\\\CORVANE.EXE to C:\\\\WINDOWS\\\\CORVANE\\\\CORVANE.EXE\""),
              std::string::npos)
        << r.out;
    const std::string target = home_ + "/WINDOWS/CORVANE/";
    for (const char* name : kDiskFiles) {
        SCOPED_TRACE(name);
        const std::string from = std::string(DISK_DIR) + "/" + name;
        ASSERT_TRUE(fs::exists(target + name));
        EXPECT_TRUE(ReadHost(target + name) == ReadHost(from));
        // The date and time as DOS keeps them: to the even second.
        struct stat a{}, b{};
        ::stat(from.c_str(), &a);
        ::stat((target + name).c_str(), &b);
        EXPECT_LE(b.st_mtime, a.st_mtime);
        EXPECT_LT(a.st_mtime - b.st_mtime, 2);
        EXPECT_EQ(b.st_mode & 0777, a.st_mode & 0777) << "a program stays a program";
    }
    EXPECT_FALSE(fs::exists(target + "SETUP.EXE")) << "SETUP itself is not copied";

    // The installed shell opens the menu beside it.
    const RunResult shell = Run(target + "CORVANE.EXE", "wait 500\ndump\n");
    EXPECT_EQ(shell.status, 0) << shell.out;
    EXPECT_NE(shell.out.find("text=\"Corvane  -  Sample Menu\""), std::string::npos) << shell.out;
}

TEST_F(SetupRun, DriveAIsTheDisksDirectoryOnlyWhenNothingElseNamesIt) {
    fs::create_directories(dir_ + "/empty");
    const struct {
        const char* what;
        std::string program;
        std::string winIni, env;
    } cases[] = {
        {"WIN.INI names A:", DISK_DIR "/SETUP.EXE", "[Qel]\nDriveA=" + dir_ + "/empty,removable\n", ""},
        {"the environment names A:", DISK_DIR "/SETUP.EXE", "", "QEL_DRIVE_A='" + dir_ + "/empty,removable'"},
        {"started where no CORVANE.EXE lies", SETUP_BIN, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WinIni(c.winIni);
        // The disk is asked for; Cancel ends it.
        const RunResult r = Run(c.program, "wait 6000\nkey RETURN\nkey RETURN\ndump\nkey ESCAPE\nwait 600000\n", c.env);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("text=\"Please put the Corvane Program Disk in Drive A:\""), std::string::npos) << r.out;
        EXPECT_TRUE(fs::is_empty(home_ + "/WINDOWS/CORVANE"));
        fs::remove_all(home_ + "/WINDOWS/CORVANE");
    }
}

}  // namespace
