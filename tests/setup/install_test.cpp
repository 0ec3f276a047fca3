// `cmake --install` of the build: into a staged DESTDIR for a system
// prefix and straight into a home's ~/.local, every file in its place, the
// links relative, the desktop entries valid, the installed menu naming the
// installed editor; the installed shell starts on its menu, and the
// installed corvane-setup installs from the disk it lies in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/corvane/shell_run.h"
#include "tests/setup/home_fixture.h"

namespace {

namespace fs = std::filesystem;
using shellrun::RunResult;

std::string Shell(const std::string& cmd) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    if (st != 0) out += "\n(status " + std::to_string(st) + ")";
    return out;
}

const char* const kFiles[] = {
    "bin/corvane", "bin/tessmar", "bin/corvane-cfg", "bin/corvane-setup",
    "lib/corvane/corvane", "lib/corvane/tessmar", "lib/corvane/corvane-setup", "lib/corvane/qel/qel-executive",
    "lib/corvane/qel/WIN.COM",
    "lib/corvane/CORVANE.CFG",
    "lib/corvane/disk/CORVANE.EXE", "lib/corvane/disk/CORVANE.CFG", "lib/corvane/disk/TESSMAR.EXE",
    "lib/corvane/disk/SAMPLE.TXT", "lib/corvane/disk/CONGRATS.TXT", "lib/corvane/disk/-README-.WRI",
    "lib/corvane/disk/SETUP.EXE",
    "share/man/man1/corvane.1", "share/man/man1/tessmar.1", "share/man/man1/corvane-cfg.1",
    "share/man/man1/corvane-setup.1",
    "share/applications/corvane.desktop", "share/applications/tessmar.desktop",
    "share/icons/hicolor/16x16/apps/corvane.png", "share/icons/hicolor/32x32/apps/corvane.png",
    "share/icons/hicolor/48x48/apps/corvane.png", "share/icons/hicolor/64x64/apps/corvane.png",
    "share/doc/corvane/README.md",
};

class Install : public setuptest::HomeTest {
protected:
    // cmake --install with the test's home and WIN.INI (the installed
    // menu's names are made with the installing user's drives).
    std::string Run(const std::string& prefix, const std::string& destdir) {
        return Shell("env HOME='" + home_ + "' QEL_WININI='" + dir_ + "/win.ini' " +
                     (destdir.empty() ? "" : "DESTDIR='" + destdir + "' ") + "'" CMAKE_COMMAND "' --install '" +
                     BUILD_DIR "' --prefix '" + prefix + "'");
    }
    void ExpectInstalled(const std::string& root) {
        for (const char* f : kFiles) EXPECT_TRUE(fs::exists(root + "/" + f)) << f;
        for (const char* link : {"corvane", "tessmar", "corvane-setup"}) {
            const fs::path p = root + "/bin/" + link;
            ASSERT_TRUE(fs::is_symlink(p)) << link;
            EXPECT_TRUE(fs::read_symlink(p).is_relative()) << link << " -> " << fs::read_symlink(p);
        }
        EXPECT_TRUE(fs::equivalent(root + "/lib/corvane/disk/CORVANE.EXE", root + "/lib/corvane/corvane"));
        const std::string validate = Shell("command -v desktop-file-validate");
        if (validate.find("desktop-file-validate") == std::string::npos) {
            if (std::getenv("CI")) ADD_FAILURE() << "desktop-file-validate is not installed";
        } else {
            EXPECT_EQ(Shell("desktop-file-validate '" + root + "/share/applications/corvane.desktop' '" + root +
                            "/share/applications/tessmar.desktop'"),
                      "");
        }
    }
    RunResult Start(const std::string& program, const std::string& script) {
        return shellrun::RunShell(program, dir_, dir_, script, "", "HOME='" + home_ + "' QEL_BLTCOST=20000");
    }
};

TEST_F(Install, StagedForASystemPrefixEveryFileLiesInPlace) {
    const std::string stage = dir_ + "/stage";
    const std::string out = Run("/opt/corvane-test", stage);
    ASSERT_EQ(out.find("(status"), std::string::npos) << out;
    const std::string root = stage + "/opt/corvane-test";
    ExpectInstalled(root);
    // The menu names the editor where it will lie, not where it is staged.
    const std::string dump = Shell(BUILD_DIR "/tools/corvane-cfg/corvane-cfg dump '" + root + "/lib/corvane/CORVANE.CFG'");
    EXPECT_NE(dump.find("Program: \"Z:\\OPT\\CORVANE-TEST\\LIB\\CORVANE\\TESSMAR\""), std::string::npos) << dump;
    // The staged shell starts on the menu beside it.
    const RunResult shell = Start(root + "/bin/corvane", "wait 500\ndump\n");
    EXPECT_EQ(shell.status, 0) << shell.out;
    EXPECT_NE(shell.out.find("text=\"Corvane  -  Sample Menu\""), std::string::npos) << shell.out;
}

TEST_F(Install, IntoAHomesLocalTheInstalledSetupInstallsFromItsDisk) {
    const std::string local = home_ + "/.local";
    const std::string out = Run(local, "");
    ASSERT_EQ(out.find("(status"), std::string::npos) << out;
    ExpectInstalled(local);
    const std::string dump = Shell(BUILD_DIR "/tools/corvane-cfg/corvane-cfg dump '" + local + "/lib/corvane/CORVANE.CFG'");
    EXPECT_NE(dump.find("Program: \"C:\\.LOCAL\\LIB\\CORVANE\\TESSMAR\""), std::string::npos) << dump;

    // corvane-setup through its link: drive A: is the installed disk.
    const RunResult setup = Start(local + "/bin/corvane-setup", "wait 6000\nkey RETURN\nkey RETURN\nwait 600000\n");
    EXPECT_EQ(setup.status, 0) << setup.out;
    const RunResult shell = Start(home_ + "/WINDOWS/CORVANE/CORVANE.EXE", "wait 500\ndump\n");
    EXPECT_EQ(shell.status, 0) << shell.out;
    EXPECT_NE(shell.out.find("text=\"Corvane  -  Sample Menu\""), std::string::npos) << shell.out;
}

}  // namespace
