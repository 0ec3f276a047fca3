/*
 * Checks the DOS-style file calls against real files on the host. A test typically plants files
 * through host paths from C(), D() or Tmp(), works on them through DOS names such as
 * C:\DOCS\LETTER.TXT, then reads the host side back to see what really happened. Failures are
 * checked twice where possible: by the return value, and by nErrCode in the OFSTRUCT. The steps
 * within a test build on each other, since handles, file positions and drive settings such as
 * limits, faults and prompts carry over from one call to the next.
 */
#include "platform/dos/file.h"

#include "platform/dos/dos.h"

#include "dos_test_util.h"

#include <vector>

using namespace qel::dos;

namespace {

class FileTest : public DosTest {};

TEST_F(FileTest, OpenFileFlags) {
    Write(C("Docs/Letter.txt"), "hello");
    Write(C("ro.txt"), "read only");
    // Without write bits, OF_WRITE and OF_CREATE on this file must be refused while OF_READ still
    // succeeds. The content check after the table shows that the refused create did not truncate
    // it either.
    fs::permissions(C("ro.txt"), fs::perms::owner_write | fs::perms::group_write |
                                     fs::perms::others_write,
                    fs::perm_options::remove);
    // Only regular files open: a FIFO without a writer would block the
    // open, a device would read without end.
    ASSERT_EQ(::mkfifo(C("pipe").c_str(), 0644), 0);
    // The refusal has to look at what the link leads to: the name itself is a symbolic link, its
    // target a character device.
    ASSERT_EQ(::symlink("/dev/zero", C("zero").c_str()), 0);
    struct Case {
        const char* name;
        WORD style;
        bool ok;
        WORD error;
        const char* path;  // szPathName afterwards
    } cases[] = {
        {"c:\\docs\\letter.txt", OF_READ, true, 0, "C:\\DOCS\\LETTER.TXT"},
        {"docs\\letter.txt", OF_READWRITE, true, 0, "C:\\DOCS\\LETTER.TXT"},
        {"C:\\DOCS\\LETTER.TXT", OF_EXIST, true, 0, "C:\\DOCS\\LETTER.TXT"},
        {"C:\\DOCS\\NONE.TXT", OF_EXIST, false, DOSERR_FILE_NOT_FOUND, "C:\\DOCS\\NONE.TXT"},
        {"C:\\NODIR\\NONE.TXT", OF_READ, false, DOSERR_PATH_NOT_FOUND, "C:\\NODIR\\NONE.TXT"},
        {"C:\\NODIR\\NONE.TXT", OF_CREATE, false, DOSERR_PATH_NOT_FOUND, "C:\\NODIR\\NONE.TXT"},
        {"C:\\DOCS", OF_READ, false, DOSERR_ACCESS_DENIED, "C:\\DOCS"},
        {"C:\\DOCS\\*.TXT", OF_READ, false, DOSERR_FILE_NOT_FOUND, "C:\\DOCS\\*.TXT"},
        {"B:\\FILE", OF_READ, false, DOSERR_DRIVE_NOT_READY, "B:\\FILE"},
        {"some\\new\\..\\name.cfg", OF_PARSE, true, 0, "C:\\SOME\\NAME.CFG"},
        {"C:\\RO.TXT", OF_READ, true, 0, "C:\\RO.TXT"},
        {"C:\\RO.TXT", OF_WRITE, false, DOSERR_ACCESS_DENIED, "C:\\RO.TXT"},
        {"C:\\RO.TXT", OF_CREATE, false, DOSERR_ACCESS_DENIED, "C:\\RO.TXT"},
        {"C:\\PIPE", OF_READ, false, DOSERR_ACCESS_DENIED, "C:\\PIPE"},
        {"C:\\PIPE", OF_READWRITE, false, DOSERR_ACCESS_DENIED, "C:\\PIPE"},
        {"C:\\PIPE", OF_CREATE, false, DOSERR_ACCESS_DENIED, "C:\\PIPE"},
        {"C:\\PIPE", OF_EXIST, false, DOSERR_ACCESS_DENIED, "C:\\PIPE"},
        {"C:\\ZERO", OF_READ, false, DOSERR_ACCESS_DENIED, "C:\\ZERO"},
    };
    for (const auto& c : cases) {
        // A fresh, zeroed structure for each case, so that no path or error code from the case
        // before can satisfy the checks.
        OFSTRUCT of{};
        HFILE h = OpenFile(c.name, &of, c.style);
        EXPECT_EQ(h != HFILE_ERROR, c.ok) << c.name;
        EXPECT_EQ(of.nErrCode, c.error) << c.name;
        EXPECT_STREQ(of.szPathName, c.path) << c.name;
        EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
        // OF_EXIST and OF_PARSE succeed without leaving a handle for the caller to close.
        if (h != HFILE_ERROR && !(c.style & (OF_EXIST | OF_PARSE))) {
            EXPECT_EQ(_lclose(h), 0);
        }
    }
    EXPECT_EQ(Read(C("ro.txt")), "read only");
    OFSTRUCT of{};
    // Parsing works on the name alone, so the directory need not exist. Success is 0 here, which
    // is why callers must compare with HFILE_ERROR and not with zero.
    EXPECT_EQ(OpenFile("nothing\\here", &of, OF_PARSE), 0);
    EXPECT_FALSE(Exists(C("nothing")));
    EXPECT_EQ(OpenFile("1:\\X", &of, OF_PARSE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_INVALID_DRIVE);
}

TEST_F(FileTest, CreateWriteReopenReadDelete) {
    // Shared by the whole test: the create fills in the path that OF_REOPEN reads further down, so
    // it must not be used for another file in between.
    OFSTRUCT of{};
    HFILE h = OpenFile("C:\\Menu.cfg", &of, OF_CREATE | OF_READWRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(of.fFixedDisk, 1);
    EXPECT_EQ(_lwrite(h, "0123456789", 10), 10);
    EXPECT_EQ(_llseek(h, 0, 2), 10);
    EXPECT_EQ(_llseek(h, 4, 0), 4);
    char buf[16] = {};
    EXPECT_EQ(_lread(h, buf, 3), 3);
    EXPECT_STREQ(buf, "456");
    // The read of 3 bytes from offset 4 left the position at 7, and 7 - 2 = 5.
    EXPECT_EQ(_llseek(h, -2, 1), 5);
    // A seek to before the start fails and leaves the position at 5, so the next read gets the
    // last 5 of the 10 bytes.
    EXPECT_EQ(_llseek(h, -100, 1), HFILE_ERROR);
    EXPECT_EQ(_lread(h, buf, sizeof buf), 5);
    EXPECT_EQ(_lread(h, buf, sizeof buf), 0);  // at the end
    // A write of nothing sets the end of the file here.
    EXPECT_EQ(_llseek(h, 6, 0), 6);
    EXPECT_EQ(_lwrite(h, buf, 0), 0);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(Read(C("Menu.cfg")), "012345");
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
    // A failed transfer returns 0xFFFF, which keeps it apart from the 0 of a read at the end of
    // the file.
    EXPECT_EQ(_lread(h, buf, 1), 0xFFFF);
    EXPECT_EQ(_lwrite(h, buf, 1), 0xFFFF);

    // OF_REOPEN takes the name from the structure, whatever the directory is now.
    fs::create_directories(C("Other"));
    ASSERT_EQ(DosChangeDir("C:\\OTHER"), 0);
    h = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "x", 1), 0xFFFF);  // opened for reading only
    EXPECT_EQ(_lread(h, buf, sizeof buf), 6);
    _lclose(h);

    // The file was created as Menu.cfg, so the delete also relies on names matching without regard
    // to case.
    EXPECT_NE(OpenFile("C:\\MENU.CFG", &of, OF_DELETE), HFILE_ERROR);
    EXPECT_FALSE(Exists(C("Menu.cfg")));
    EXPECT_EQ(OpenFile("C:\\MENU.CFG", &of, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);
}

TEST_F(FileTest, CreateTruncatesAndLowLevelCalls) {
    Write(C("old.txt"), "old contents");
    HFILE h = _lcreat("C:\\OLD.TXT", 0);
    ASSERT_NE(h, HFILE_ERROR);
    // Had the create kept the old bytes, the file would now read "new contents".
    EXPECT_EQ(_lwrite(h, "new", 3), 3);
    _lclose(h);
    EXPECT_EQ(Read(C("old.txt")), "new");
    h = _lopen("C:\\OLD.TXT", WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    char c;
    EXPECT_EQ(_lread(h, &c, 1), 0xFFFF);  // write only
    // The refused read did not move the position, so this byte replaces the first one and the rest
    // stays: "new" becomes "New".
    EXPECT_EQ(_lwrite(h, "N", 1), 1);
    _lclose(h);
    EXPECT_EQ(Read(C("old.txt")), "New");
    EXPECT_EQ(_lopen("C:\\MISSING", READ), HFILE_ERROR);
}

TEST_F(FileTest, HandlesAreDosNumbersAndRunOut) {
    Write(C("f"), "x");
    std::vector<HFILE> open;
    HFILE h;
    while ((h = _lopen("C:\\F", READ)) != HFILE_ERROR && open.size() < 1000) open.push_back(h);
    ASSERT_FALSE(open.empty());
    // DOS gives handles 0 to 4 to the standard devices, so 5 is the first one a program gets.
    EXPECT_EQ(open.front(), 5);
    // A size of 1000 would mean that the loop stopped at its cap and the handles never ran out.
    EXPECT_LT(open.size(), 1000u);
    OFSTRUCT of{};
    // This must run while the handles are still held. OpenFile is used because it reports the
    // reason in nErrCode, which _lopen has no place for.
    EXPECT_EQ(OpenFile("C:\\F", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_TOO_MANY_OPEN_FILES);
    for (HFILE x : open) _lclose(x);
    h = _lopen("C:\\F", READ);
    EXPECT_EQ(h, 5);  // the lowest free number again
    _lclose(h);
}

TEST_F(FileTest, FreeSpaceLimitGivesShortWrites) {
    SetFreeSpaceLimit('D', 10);
    HFILE h = _lcreat("D:\\BIG.DAT", 0);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "abcdef", 6), 6);
    // Of the 10 bytes allowed, 6 are used, so 4 of these 6 fit. A full disk shows as a short
    // count, down to 0, and not as 0xFFFF.
    EXPECT_EQ(_lwrite(h, "ghijkl", 6), 4);  // the disk is full
    EXPECT_EQ(_lwrite(h, "m", 1), 0);
    // Overwriting does not take more space.
    EXPECT_EQ(_llseek(h, 0, 0), 0);
    EXPECT_EQ(_lwrite(h, "ABCDEFGHIJ", 10), 10);
    _lclose(h);
    EXPECT_EQ(Read(D("BIG.DAT")), "ABCDEFGHIJ");
    // Other drives are not limited.
    h = _lcreat("C:\\SMALL.DAT", 0);
    EXPECT_EQ(_lwrite(h, "0123456789abc", 13), 13);
    _lclose(h);
    SetFreeSpaceLimit('D', std::nullopt);
    h = _lopen("D:\\BIG.DAT", READ_WRITE);
    EXPECT_EQ(_llseek(h, 0, 2), 10);
    EXPECT_EQ(_lwrite(h, "more", 4), 4);
    _lclose(h);
}

TEST_F(FileTest, AReadFaultFailsOneReadAtItsPlace) {
    Write(D("DISK.DAT"), "0123456789");
    Write(D("NEXT.DAT"), "abc");
    // The fault lies at offset 6. The first read takes bytes 0 to 3, the second asks for 8 but
    // stops after bytes 4 and 5, and the third starts on the fault and fails. After that the
    // remaining 4 bytes can be read.
    SetReadFault('D', 6);
    HFILE h = _lopen("D:\\DISK.DAT", READ);
    ASSERT_NE(h, HFILE_ERROR);
    char buf[16] = {};
    EXPECT_EQ(_lread(h, buf, 4), 4);
    EXPECT_EQ(_lread(h, buf, 8), 2) << "what lies before the fault";
    EXPECT_EQ(std::string(buf, 2), "45");
    EXPECT_EQ(_lread(h, buf, 8), 0xFFFF);
    auto err = TakeCriticalError();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->code, CRITERR_READ_FAULT);
    EXPECT_EQ(err->drive, 'D');
    // Spent: the rest reads, and so do other files.
    EXPECT_EQ(_lread(h, buf, 8), 4);
    _lclose(h);
    h = _lopen("D:\\NEXT.DAT", READ);
    EXPECT_EQ(_lread(h, buf, 8), 3);
    _lclose(h);
    // Reads that end short of the place (the file's end) do not reach it.
    SetReadFault('D', 5);
    h = _lopen("D:\\NEXT.DAT", READ);
    EXPECT_EQ(_lread(h, buf, 8), 3);
    EXPECT_EQ(_lread(h, buf, 8), 0) << "the end of the file, not the fault";
    _lclose(h);
    // No read reached offset 5, so this fault is still armed and has to be cleared by hand.
    SetReadFault('D', std::nullopt);
}

TEST_F(FileTest, DuplicateHandleCommitsAndShares) {
    HFILE h = _lcreat("C:\\NEW.CFG", 0);
    ASSERT_NE(h, HFILE_ERROR);
    _lwrite(h, "data", 4);
    // Starts at a value other than 0, so the check below proves that the call stored its result.
    WORD err = 99;
    HFILE dup = DosDupHandle(h, &err);
    ASSERT_NE(dup, -1);
    EXPECT_EQ(err, 0);
    EXPECT_NE(dup, h);
    // Moving by 0 from the current place only reports the position: 4, after the bytes written
    // through the other handle.
    EXPECT_EQ(_llseek(dup, 0, 1), 4);  // one file position
    EXPECT_EQ(_lclose(dup), 0);
    EXPECT_EQ(Read(C("NEW.CFG")), "data");
    EXPECT_EQ(_lwrite(h, "!", 1), 1);  // the original stays open
    EXPECT_EQ(DosCommit(h), 0);
    _lclose(h);
    EXPECT_EQ(DosDupHandle(h, &err), -1);
    EXPECT_EQ(err, DOSERR_INVALID_HANDLE);
    EXPECT_EQ(DosCommit(h), DOSERR_INVALID_HANDLE);
}

TEST_F(FileTest, TempFileNames) {
    char name[144];
    int n = GetTempFileName(TF_FORCEDRIVE | 'D', "crvx", 0, name);
    ASSERT_NE(n, 0);
    char want[32];
    // The prefix is cut to three letters and put in upper case, and the returned number follows as
    // four hex digits: 0x1F would give D:\~CRV001F.TMP. Adding 3 to the pointer below skips the
    // "D:\".
    std::snprintf(want, sizeof want, "D:\\~CRV%04X.TMP", n);
    EXPECT_STREQ(name, want);
    EXPECT_EQ(fs::file_size(D(std::string(want + 3))), 0u);  // created empty
    // "crvx" and "CRV" come down to the same prefix, so only a different number keeps this name
    // apart from the first file, which still exists.
    int m = GetTempFileName(TF_FORCEDRIVE | 'd', "CRV", 0, name);
    EXPECT_NE(m, n);
    EXPECT_TRUE(Exists(D(std::string(name + 3))));
    // An existing name is skipped.
    char pre[32];
    // Takes the number right after the last one, a likely next choice, to show that an existing
    // file is passed over and not emptied.
    std::snprintf(pre, sizeof pre, "~CRV%04X.TMP", m + 1);
    Write(D(pre), "taken");
    int k = GetTempFileName(TF_FORCEDRIVE | 'D', "CRV", 0, name);
    EXPECT_NE(k, m + 1);
    EXPECT_EQ(Read(D(pre)), "taken");
    // A given number names a file without creating it.
    EXPECT_EQ(GetTempFileName(TF_FORCEDRIVE | 'C', "AB", 0x1F, name), 0x1F);
    EXPECT_STREQ(name, "C:\\~AB001F.TMP");
    EXPECT_FALSE(Exists(C("~AB001F.TMP")));
    // A drive that is not there.
    EXPECT_EQ(GetTempFileName(TF_FORCEDRIVE | 'B', "CRV", 0, name), 0);
    SetWriteProtected('D', true);
    EXPECT_EQ(GetTempFileName(TF_FORCEDRIVE | 'D', "CRV", 0, name), 0);
    // Without TF_FORCEDRIVE: the directory of TEMP when a drive reaches it.
    fs::create_directories(C("Temp"));
    ::setenv("TEMP", C("Temp").c_str(), 1);
    EXPECT_EQ(GetTempDrive(0), 'C');
    n = GetTempFileName(0, "Q", 0, name);
    ASSERT_NE(n, 0);
    // Only the first 10 characters are fixed; the number after them varies.
    EXPECT_EQ(std::string(name, 10), "C:\\TEMP\\~Q");
    ::unsetenv("TEMP");
}

TEST_F(FileTest, PromptForRemovableDisk) {
    SetDrive('A', Tmp("floppy"), true);  // no disk: the directory is missing
    std::vector<char> asked;
    // The prompt holds a reference to asked, so it must not stay installed once that vector is
    // gone. The test replaces it with nullptr before it ends.
    SetInsertDiskPrompt([&](char letter) {
        asked.push_back(letter);
        return false;
    });
    OFSTRUCT of{};
    EXPECT_EQ(OpenFile("A:\\MENU.CFG", &of, OF_READ | OF_PROMPT), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_CANCELLED);
    EXPECT_EQ(of.fFixedDisk, 0);
    EXPECT_EQ(asked, std::vector<char>{'A'});
    // Without OF_PROMPT nobody is asked.
    EXPECT_EQ(OpenFile("A:\\MENU.CFG", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_DRIVE_NOT_READY);
    EXPECT_EQ(asked.size(), 1u);

    // The user inserts the disk and says retry.
    SetInsertDiskPrompt([&](char letter) {
        // Writing the file also brings the missing floppy directory into being, which is what
        // makes the disk present when the open is tried again after the true.
        asked.push_back(letter);
        Write(Tmp("floppy/menu.cfg"), "disk");
        return true;
    });
    HFILE h = OpenFile("A:\\MENU.CFG", &of, OF_READ | OF_PROMPT);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(asked.size(), 2u);
    char buf[8] = {};
    EXPECT_EQ(_lread(h, buf, 4), 4);
    EXPECT_STREQ(buf, "disk");
    _lclose(h);

    // Without a prompt installed the console says so and the open is cancelled.
    SetInsertDiskPrompt(nullptr);
    EXPECT_EQ(OpenFile("A:\\OTHER.CFG", &of, OF_READ | OF_PROMPT), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_CANCELLED);

    // A fixed disk is never prompted for.
    EXPECT_EQ(OpenFile("C:\\MISSING.CFG", &of, OF_READ | OF_PROMPT), HFILE_ERROR);
    // With no prompt installed, an attempt to ask would have ended in DOSERR_CANCELLED as just
    // above, so this code shows that the fixed drive skipped that step.
    EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
