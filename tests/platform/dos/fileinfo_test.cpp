// The services about a file as the host keeps it: whether two names lead to
// one file, its permission bits, replacing it in one step, and committing it
// with its directory entry.
#include "platform/dos/dos.h"
#include "platform/dos/file.h"

#include "dos_test_util.h"

using namespace qel::dos;

namespace {

class FileInfoTest : public DosTest {
protected:
    static mode_t ModeOf(const std::string& path) {
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

TEST_F(FileInfoTest, SameFileThroughOtherNames) {
    Write(C("Work/Menu.cfg"), "menu");
    Write(C("Copy.cfg"), "menu");  // the same bytes, another file
    SetDrive('E', C("Work"));
    ASSERT_EQ(::symlink(C("Work/Menu.cfg").c_str(), C("Link.cfg").c_str()), 0);
    ASSERT_EQ(::link(C("Work/Menu.cfg").c_str(), C("Hard.cfg").c_str()), 0);
    ASSERT_EQ(::symlink(C("gone.cfg").c_str(), C("Dangling.cfg").c_str()), 0);
    struct Case {
        const char* a;
        const char* b;
        WORD error;
        BOOL same;
    } cases[] = {
        {"C:\\WORK\\MENU.CFG", "c:\\work\\menu.cfg", 0, TRUE},
        {"C:\\WORK\\MENU.CFG", "E:\\MENU.CFG", 0, TRUE},  // another drive letter
        {"C:\\LINK.CFG", "E:\\MENU.CFG", 0, TRUE},        // a symbolic link
        {"C:\\HARD.CFG", "C:\\WORK\\MENU.CFG", 0, TRUE},  // a hard link
        {"C:\\COPY.CFG", "C:\\WORK\\MENU.CFG", 0, FALSE},
        {"C:\\WORK\\MENU.CFG", "C:\\WORK", 0, FALSE},
        {"C:\\NONE.CFG", "C:\\WORK\\MENU.CFG", DOSERR_FILE_NOT_FOUND, FALSE},
        {"C:\\WORK\\MENU.CFG", "C:\\NONE.CFG", DOSERR_FILE_NOT_FOUND, FALSE},
        {"C:\\NODIR\\MENU.CFG", "C:\\WORK\\MENU.CFG", DOSERR_PATH_NOT_FOUND, FALSE},
        {"C:\\DANGLING.CFG", "C:\\DANGLING.CFG", DOSERR_FILE_NOT_FOUND, FALSE},
        {"C:\\WORK\\*.CFG", "C:\\WORK\\MENU.CFG", DOSERR_FILE_NOT_FOUND, FALSE},
        {"Q:\\MENU.CFG", "C:\\WORK\\MENU.CFG", DOSERR_DRIVE_NOT_READY, FALSE},
    };
    for (const Case& c : cases) {
        BOOL same = 7;
        EXPECT_EQ(DosSameFile(c.a, c.b, &same), c.error) << c.a << " " << c.b;
        EXPECT_EQ(same, c.same) << c.a << " " << c.b;
    }
}

// Whether a file would run: an ordinary file with a permission to execute
// it, links followed.
TEST_F(FileInfoTest, CanExecute) {
    Write(C("tool"), "#!/bin/sh\n");
    ::chmod(C("tool").c_str(), 0755);
    Write(C("notes"), "text");
    ::chmod(C("notes").c_str(), 0644);
    fs::create_directories(C("Dir"));
    ASSERT_EQ(::symlink(C("tool").c_str(), C("link").c_str()), 0);
    ASSERT_EQ(::mkfifo(C("pipe").c_str(), 0755), 0);
    struct Case {
        const char* path;
        WORD error;
    } cases[] = {
        {"C:\\TOOL", 0},
        {"c:\\link", 0},
        {"C:\\NOTES", DOSERR_ACCESS_DENIED},
        {"C:\\DIR", DOSERR_ACCESS_DENIED},
        {"C:\\PIPE", DOSERR_ACCESS_DENIED},
        {"C:\\T*", DOSERR_FILE_NOT_FOUND},
        {"C:\\NONE", DOSERR_FILE_NOT_FOUND},
        {"C:\\NODIR\\TOOL", DOSERR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) EXPECT_EQ(DosCanExecute(c.path), c.error) << c.path;
}

TEST_F(FileInfoTest, CopyFileModeGivesTheSourcesBits) {
    Write(C("old.cfg"), "old");
    Write(C("new.cfg"), "new");
    for (mode_t mode : {0600, 0640, 0755, 0444}) {
        ::chmod(C("old.cfg").c_str(), mode);
        ::chmod(C("new.cfg").c_str(), 0666);
        EXPECT_EQ(DosCopyFileMode("C:\\OLD.CFG", "C:\\NEW.CFG"), 0) << std::oct << mode;
        EXPECT_EQ(ModeOf(C("new.cfg")), mode) << std::oct << mode;
    }
    EXPECT_EQ(Read(C("new.cfg")), "new");

    // Refusals leave the target as it was.
    ::chmod(C("old.cfg").c_str(), 0600);
    ::chmod(C("new.cfg").c_str(), 0644);
    EXPECT_EQ(DosCopyFileMode("C:\\NONE.CFG", "C:\\NEW.CFG"), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(DosCopyFileMode("C:\\OLD.CFG", "C:\\NONE.CFG"), DOSERR_FILE_NOT_FOUND);
    SetWriteProtected('C', true);
    EXPECT_EQ(DosCopyFileMode("C:\\OLD.CFG", "C:\\NEW.CFG"), DOSERR_WRITE_PROTECTED);
    SetWriteProtected('C', false);
    EXPECT_EQ(ModeOf(C("new.cfg")), 0644u);
}

TEST_F(FileInfoTest, ReplacementTakesTheTargetsPlaceInOneStep) {
    fs::create_directories(C("Real"));
    Write(C("old.cfg"), "old");
    ::chmod(C("old.cfg").c_str(), 0640);
    Write(C("Real/menu.cfg"), "real");
    ASSERT_EQ(::symlink("Real/menu.cfg", C("link.cfg").c_str()), 0);
    struct Case {
        const char* target;
        const char* host;     // the file that ends up with the new bytes
        mode_t mode;          // its permission bits afterwards (0: as created)
        const char* tempDir;  // where the temporary file lies meanwhile
    } cases[] = {
        {"C:\\OLD.CFG", "old.cfg", 0640, ""},
        {"C:\\NEW.CFG", "NEW.CFG", 0, ""},
        {"C:\\LINK.CFG", "Real/menu.cfg", 0, "Real"},  // the link stays a link
    };
    for (const Case& c : cases) {
        for (bool keep : {false, true}) {
            std::string before = Exists(C(c.host)) ? Read(C(c.host)) : "";
            OFSTRUCT of{};
            HFILE h = DosCreateReplacement(c.target, "crvlong", &of);
            ASSERT_NE(h, HFILE_ERROR) << c.target;
            EXPECT_STREQ(of.szPathName, c.target);
            EXPECT_EQ(_lwrite(h, "new", 3), 3);
            // Meanwhile the target is untouched and a CRVxxxx.TMP lies beside
            // the file it will replace.
            EXPECT_EQ(Exists(C(c.host)) ? Read(C(c.host)) : "", before) << c.target;
            int temps = 0;
            for (const auto& e : fs::directory_iterator(C(c.tempDir)))
                temps += e.path().filename().string().rfind("CRV", 0) == 0 && e.path().extension() == ".TMP";
            EXPECT_EQ(temps, 1) << c.target;
            if (!keep) {
                EXPECT_EQ(DosDiscardReplacement(h), 0);
                EXPECT_EQ(Exists(C(c.host)) ? Read(C(c.host)) : "", before) << c.target;
                continue;
            }
            EXPECT_EQ(DosReplaceTarget(h), 0) << c.target;
            EXPECT_EQ(Read(C(c.host)), "new") << c.target;
            if (c.mode) {
                EXPECT_EQ(ModeOf(C(c.host)), c.mode) << c.target;
            }
            // The handle is the target's now; discarding only closes it.
            EXPECT_EQ(_llseek(h, 0, 0), 0);
            char buf[4] = {};
            EXPECT_EQ(_lread(h, buf, 3), 3);
            EXPECT_STREQ(buf, "new");
            EXPECT_EQ(DosDiscardReplacement(h), 0);
            EXPECT_EQ(Read(C(c.host)), "new") << c.target;
        }
    }
    struct stat st{};
    ASSERT_EQ(::lstat(C("link.cfg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    for (const char* dir : {"", "Real"})
        for (const auto& e : fs::directory_iterator(C(dir)))
            EXPECT_NE(e.path().filename().string().rfind("CRV", 0), 0u) << "left behind: " << e.path();

    // What is never replaced by a file.
    ASSERT_EQ(::mkfifo(C("pipe").c_str(), 0644), 0);
    Write(C("ro.cfg"), "ro");
    ::chmod(C("ro.cfg").c_str(), 0444);
    struct Refusal {
        const char* target;
        WORD error;
    } refusals[] = {
        {"C:\\REAL", DOSERR_ACCESS_DENIED},
        {"C:\\PIPE", DOSERR_ACCESS_DENIED},
        {"C:\\RO.CFG", DOSERR_ACCESS_DENIED},
        {"C:\\NODIR\\X.CFG", DOSERR_PATH_NOT_FOUND},
        {"C:\\*.CFG", DOSERR_FILE_NOT_FOUND},
        {"Q:\\X.CFG", DOSERR_DRIVE_NOT_READY},
    };
    for (const Refusal& r : refusals) {
        OFSTRUCT of{};
        EXPECT_EQ(DosCreateReplacement(r.target, "CRV", &of), HFILE_ERROR) << r.target;
        EXPECT_EQ(of.nErrCode, r.error) << r.target;
    }
    SetWriteProtected('C', true);
    OFSTRUCT of{};
    EXPECT_EQ(DosCreateReplacement("C:\\OLD.CFG", "CRV", &of), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_WRITE_PROTECTED);
    SetWriteProtected('C', false);
    EXPECT_EQ(Read(C("ro.cfg")), "ro");
    EXPECT_EQ(DosReplaceTarget(HFILE_ERROR), DOSERR_INVALID_HANDLE);
    // The drive write-protected between the writing and the rename: the
    // rename is refused, the old file stays, the new one goes.
    HFILE h = DosCreateReplacement("C:\\OLD.CFG", "CRV", &of);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "late", 4), 4);
    SetWriteProtected('C', true);
    EXPECT_EQ(DosReplaceTarget(h), DOSERR_WRITE_PROTECTED);
    SetWriteProtected('C', false);
    EXPECT_EQ(DosDiscardReplacement(h), 0);
    EXPECT_EQ(Read(C("old.cfg")), "new");
    for (const auto& e : fs::directory_iterator(C()))
        EXPECT_NE(e.path().filename().string().rfind("CRV", 0), 0u) << "left behind: " << e.path();
}

TEST_F(FileInfoTest, CommitWithEntry) {
    fs::create_directories(C("Sub"));
    HFILE h = _lcreat("C:\\SUB\\NEW.CFG", 0);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "data", 4), 4);
    EXPECT_EQ(DosCommitWithEntry(h), 0);
    EXPECT_EQ(Read(C("Sub/NEW.CFG")), "data");
    EXPECT_EQ(_lwrite(h, "!", 1), 1);  // the handle stays open
    EXPECT_EQ(DosCommitWithEntry(h), 0);

    // A directory that is gone cannot hold the name: that is an error,
    // where DosCommit only writes the data.
    fs::remove_all(C("Sub"));
    EXPECT_EQ(DosCommitWithEntry(h), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(DosCommit(h), 0);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(DosCommitWithEntry(h), DOSERR_INVALID_HANDLE);
}

}  // namespace
