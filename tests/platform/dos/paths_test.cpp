#include "platform/dos/paths.h"

#include "dos_test_util.h"

using namespace qel::dos;

namespace {

class PathsTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        Write(C("Work/Notes.txt"), "n");
        Write(C("Work/sub/a.cfg"), "a");
        Write(C("readme"), "r");
        Write(C("MIXED/x"), "1");  // an exact upper-case name beside
        Write(C("mixed/x"), "2");  // a lower-case one
        Write(C("Beta/y"), "3");   // two names differing in case only:
        Write(C("bEta/y"), "4");   // the first in sorted order wins
    }
};

TEST_F(PathsTest, DosPathsResolveToHostNamesWithoutCase) {
    struct Case {
        const char* dos;
        std::string host;  // relative to C:'s root
    } cases[] = {
        {"C:\\WORK\\NOTES.TXT", "Work/Notes.txt"},
        {"c:\\work\\notes.txt", "Work/Notes.txt"},
        {"C:/Work/Notes.txt", "Work/Notes.txt"},
        {"C:\\WORK\\SUB\\..\\NOTES.TXT", "Work/Notes.txt"},
        {"C:\\WORK\\.\\SUB\\A.CFG", "Work/sub/a.cfg"},
        {"C:\\..\\..\\README", "readme"},          // never above the root
        {"C:\\WORK\\..\\..\\WORK", "Work"},
        {"C:\\MIXED\\X", "MIXED/x"},               // exact first
        {"C:\\mixed\\X", "mixed/x"},
        {"C:\\Mixed\\X", "MIXED/x"},               // then sorted order
        {"C:\\BETA\\Y", "Beta/y"},
        {"C:\\WORK\\NEW.TXT", "Work/NEW.TXT"},     // new names as written
        {"C:\\WORK\\new.txt", "Work/new.txt"},
        {"C:\\", ""},
        {"C:\\README.", "readme"},                // an empty extension
        {"README", "readme"},                      // relative to C:'s current dir
        {"\\WORK", "Work"},
    };
    for (const auto& c : cases) {
        std::string host;
        WORD err = 99;
        ASSERT_TRUE(DosToHostPath(c.dos, host, err)) << c.dos << " error " << err;
        EXPECT_EQ(host, c.host.empty() ? C() : C(c.host)) << c.dos;
    }
}

TEST_F(PathsTest, ResolutionErrors) {
    SetDrive('E', Tmp("nowhere"));  // assigned, directory missing
    struct Case {
        const char* dos;
        bool mustExist, mustExistParent;
        WORD error;
    } cases[] = {
        {"B:\\X", false, false, DOSERR_DRIVE_NOT_READY},      // unassigned
        {"E:\\X", false, false, DOSERR_DRIVE_NOT_READY},      // directory missing
        {"1:\\X", false, false, DOSERR_INVALID_DRIVE},
        {"C:\\NOPE\\X", false, true, DOSERR_PATH_NOT_FOUND},
        {"C:\\NOPE\\X", true, false, DOSERR_PATH_NOT_FOUND},
        {"C:\\README\\X", false, true, DOSERR_PATH_NOT_FOUND}, // a file on the way
        {"C:\\WORK\\NONE", true, false, DOSERR_FILE_NOT_FOUND},
        {"C:\\A|B", false, false, DOSERR_PATH_NOT_FOUND},
        {"C:\\A:B", false, false, DOSERR_PATH_NOT_FOUND},
        {"", false, false, DOSERR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        std::string host;
        WORD err = 0;
        EXPECT_FALSE(DosToHostPath(c.dos, host, err, c.mustExist, c.mustExistParent)) << c.dos;
        EXPECT_EQ(err, c.error) << c.dos;
    }
    // A missing disk is a critical error, remembered for the installer.
    ClearCriticalError();
    std::string host;
    WORD err = 0;
    DosToHostPath("B:\\X", host, err);
    auto crit = TakeCriticalError();
    ASSERT_TRUE(crit.has_value());
    EXPECT_EQ(crit->code, CRITERR_DRIVE_NOT_READY);
    EXPECT_EQ(crit->drive, 'B');
    EXPECT_FALSE(LastCriticalError().has_value());
}

TEST_F(PathsTest, FullDosPathsQualifyAgainstCurrentDirectories) {
    ASSERT_EQ(DosChangeDir("C:\\work\\sub"), 0);
    ASSERT_EQ(DosChangeDir("D:\\"), 0);
    struct Case {
        const char* in;
        const char* full;
    } cases[] = {
        {"a.cfg", "C:\\WORK\\SUB\\A.CFG"},
        {"..\\notes.txt", "C:\\WORK\\NOTES.TXT"},
        {"\\readme", "C:\\README"},
        {"c:x", "C:\\WORK\\SUB\\X"},
        {"d:x", "D:\\X"},
        {"  C:\\A\\B\\  ", "C:\\A\\B"},
        {"C:..\\..\\..", "C:\\"},
        {"Long File Name.text", "C:\\WORK\\SUB\\LONG FILE NAME.TEXT"},
        {"*.*", "C:\\WORK\\SUB\\*.*"},
        // Trailing dots and blanks go at once: one pass is canonical, so
        // that OF_REOPEN opens the file the first open found.
        {"C:\\A..", "C:\\A"},
        {"C:\\A. .\\B", "C:\\A\\B"},
        {"D:\\. .", "D:\\"},
        {"C:\\X\\.. \\Y", "C:\\Y"},
        {"C:\\...", "C:\\..."},
        {"C:\\A \\B", "C:\\A\\B"},
    };
    for (const auto& c : cases) {
        std::string full, again;
        WORD err = 0;
        ASSERT_TRUE(FullDosPath(c.in, full, err)) << c.in;
        EXPECT_EQ(full, c.full) << c.in;
        ASSERT_TRUE(FullDosPath(full, again, err)) << full;
        EXPECT_EQ(again, full) << "not stable: " << c.in;
    }
}

TEST_F(PathsTest, HostPathsMapToTheLongestDriveRoot) {
    SetDrive('E', C("Work"));  // nested inside C:
    SetDrive('Z', "/");
    struct Case {
        std::string host;
        std::string dos;
    } cases[] = {
        {C("readme"), "C:\\README"},
        {C(), "C:\\"},
        {C("Work/Notes.txt"), "E:\\NOTES.TXT"},
        {C("Work"), "E:\\"},
        {C("Work/../readme"), "C:\\README"},
        {C("Workshop/x"), "C:\\WORKSHOP\\X"},  // a prefix of a name is no match
        {D("new file.txt"), "D:\\NEW FILE.TXT"},
        {"/", "Z:\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(HostToDosPath(c.host), c.dos) << c.host;

    SetDrive('Z', "");
    EXPECT_EQ(HostToDosPath("/etc/passwd"), "");
    // Relative host paths are taken from the host cwd, which follows C:.
    ASSERT_EQ(DosChangeDir("C:\\MIXED"), 0);
    EXPECT_EQ(HostToDosPath("x"), "C:\\MIXED\\X");
}

TEST_F(PathsTest, HostPathsThroughLinksFindTheirDrive) {
    fs::create_directory_symlink(C("Work"), Tmp("link"));
    SetDrive('L', Tmp("link"));
    EXPECT_EQ(HostToDosPath(Tmp("link/Notes.txt")), "L:\\NOTES.TXT");
    // The resolved form of a path under the link still maps to a drive.
    EXPECT_EQ(HostToDosPath(C("Work/sub")), "L:\\SUB");
}

TEST(DosPattern, WildcardsFollowDosRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},          // also names without extension
        {"*.*", "NOTES.TXT", true},
        {"*.*", ".PROFILE", true},
        {"*", "README", true},
        {"*", "NOTES.TXT", false},        // no dot: no extension
        {"*.TXT", "notes.txt", true},     // without case
        {"*.TXT", "NOTES.TXTX", false},
        {"NOTE?.TXT", "NOTES.TXT", true},
        {"NOTE?.TXT", "NOTE.TXT", true},  // "?" none at the end of a part
        {"NOTE?.TXT", "NOTESS.TXT", false},
        {"N?TES.TXT", "NTES.TXT", false}, // but not in the middle
        {"????????.???", "A.B", true},
        {"????????.???", "A", true},
        {"A?.C??", "AB.CD", true},
        {"*.GZ", "ARCHIVE.TAR.GZ", true}, // the last dot starts the extension
        {"*.TAR", "ARCHIVE.TAR.GZ", false},
        {"LONG*NAME.TEXT", "LONG FILE NAME.TEXT", true},
        {"A*", "ABC", true},
        {"A*", "BAC", false},
        {"README", "README", true},
        {"README", "README.TXT", false},
        {"*A*?", "BA", true},             // "?" none at the end, also after a "*"
        {"*A?B", "AB", false},            // but one in the middle
        {"*A?B", "XAXB", true},
        {"*?*", "", true},
        {"?*?", "X", true},
        {"A*B*C", "AXBXCXBC", true},      // only the last "*" is ever retried
        {"A*B*C", "AXBXCXBX", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchDosPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
    // Patterns that took exponential time by trying every place of every
    // "*": each must end (a slow matcher runs into the test's time limit).
    const std::string a200(200, 'A');
    struct Worst {
        std::string pattern, name;
        bool match;
    } worst[] = {
        {"*A*A*A*A*A*B", a200, false},
        {"*A*A*A*A*A*A*A*A*A*A*B", a200 + "." + a200, false},
        {"*.*A*A*A*A*A*B", a200 + "." + a200, false},
        {"*A*A*A*A*A*A", a200, true},
        {std::string(100, '*') + "B", a200, false},
        {"*?*?*?*?*?*?*?*?*B", a200, false},
    };
    for (const auto& w : worst) EXPECT_EQ(MatchDosPattern(w.pattern, w.name), w.match) << w.pattern;
}

TEST(DosNames, UpperCaseAndHiddenDotfiles) {
    EXPECT_EQ(DosName("Long name.Text"), "LONG NAME.TEXT");
    EXPECT_TRUE(IsHiddenHostName(".bashrc"));
    EXPECT_FALSE(IsHiddenHostName("."));
    EXPECT_FALSE(IsHiddenHostName(".."));
    EXPECT_FALSE(IsHiddenHostName("a.b"));
}

class DriveTableTest : public DosTest {};

TEST_F(DriveTableTest, DefaultsWinIniAndEnvironment) {
    ResetDrives();
    const char* home = std::getenv("HOME");
    auto c = GetDrive('C');
    ASSERT_TRUE(c && c->assigned);
    if (home) {
        EXPECT_EQ(c->root, fs::path(home).lexically_normal().string());
    }
    EXPECT_FALSE(c->removable);
    auto z = GetDrive('Z');
    ASSERT_TRUE(z && z->assigned);
    EXPECT_EQ(z->root, "/");
    auto a = GetDrive('a');
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->assigned);
    EXPECT_TRUE(a->removable);
    EXPECT_FALSE(GetDrive('D')->assigned);
    EXPECT_FALSE(GetDrive('1').has_value());

    Write(Tmp("win.ini"),
          "[Qel]\nDriveA=" + Tmp("floppy") + ",removable\nDriveD=" + D() +
              "\nDriveZ=\nDriveQ=~/q\n");
    ::setenv("QEL_DRIVE_D", (C() + ",removable").c_str(), 1);
    qel::profile::FlushCache();
    ResetDrives();
    EXPECT_EQ(GetDrive('A')->root, Tmp("floppy"));
    EXPECT_TRUE(GetDrive('A')->removable);
    EXPECT_EQ(GetDrive('D')->root, C());  // the environment wins
    EXPECT_TRUE(GetDrive('D')->removable);
    EXPECT_FALSE(GetDrive('Z')->assigned);  // an empty value unassigns
    if (home) {
        EXPECT_EQ(GetDrive('Q')->root,
                  fs::path(std::string(home) + "/q").lexically_normal().string());
    }
    ::unsetenv("QEL_DRIVE_D");
}

TEST_F(DriveTableTest, StartsOnTheDriveHoldingTheHostCwd) {
    fs::create_directories(D("Projects/One"));
    ASSERT_EQ(::chdir(D("Projects/One").c_str()), 0);
    ::setenv("QEL_DRIVE_D", D().c_str(), 1);
    ResetDrives();
    EXPECT_EQ(DosGetCurrentDisk(), 3);  // the table is read here
    ::unsetenv("QEL_DRIVE_D");
    char dir[64];
    ASSERT_EQ(DosGetCurrentDir(0, dir), 0);
    EXPECT_STREQ(dir, "PROJECTS\\ONE");
}

}  // namespace
