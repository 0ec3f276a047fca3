/*
 * Runs the DOS services against scratch host directories that stand for drives C: and D:, from
 * current directories and file operations to searches, memory, the clock and the environment. A
 * test lays out host files through C(), D() and Tmp(), calls the services with DOS paths, then
 * checks both the DOS error and what the host holds afterwards. The drive table, the remembered
 * critical error, the transfer area, the memory budget and the clock outlive a single call. The
 * order of calls within a test therefore matters, and some tests put such state back at their end.
 */
#include "platform/dos/cmdline.h"
#include "platform/dos/dos.h"
#include "platform/dos/file.h"
#include "platform/dos/paths.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"

#include "dos_test_util.h"

#include <cstring>
#include <functional>
#include <set>
#include <vector>

using namespace qel::dos;

namespace {

class ServicesTest : public DosTest {};

TEST_F(ServicesTest, CurrentDriveAndDirectoryPerDriveWithHostCwdFollowing) {
    fs::create_directories(C("Work/Sub"));
    fs::create_directories(D("Data"));
    // Disk numbers count from 0 here and in DosSelectDisk, so 2 is C:. DosGetCurrentDir counts
    // from 1 and takes 0 for the current drive, so its 4 is D:.
    EXPECT_EQ(DosGetCurrentDisk(), 2);
    ASSERT_EQ(DosChangeDir("work\\sub"), 0);
    EXPECT_EQ(Cwd(), C("Work/Sub"));
    ASSERT_EQ(DosChangeDir("D:\\DATA"), 0);  // another drive: its dir only
    EXPECT_EQ(DosGetCurrentDisk(), 2);
    EXPECT_EQ(Cwd(), C("Work/Sub"));
    char dir[64];
    ASSERT_EQ(DosGetCurrentDir(0, dir), 0);
    EXPECT_STREQ(dir, "WORK\\SUB");
    ASSERT_EQ(DosGetCurrentDir(4, dir), 0);
    EXPECT_STREQ(dir, "DATA");

    // The answer is the number of drive letters, 26, not a drive. Selecting D: also moves the
    // host's working directory to the one remembered for D: by the earlier DosChangeDir.
    EXPECT_EQ(DosSelectDisk(3), 26);
    EXPECT_EQ(DosGetCurrentDisk(), 3);
    EXPECT_EQ(Cwd(), D("Data"));
    ASSERT_EQ(DosChangeDir(".."), 0);
    EXPECT_EQ(Cwd(), D());
    ASSERT_EQ(DosGetCurrentDir(0, dir), 0);
    // The directory comes without drive or leading backslash, so a root is the empty string.
    EXPECT_STREQ(dir, "");

    // A floppy drive without its disk can be selected; only using it fails.
    SetDrive('A', Tmp("floppy"), true);
    ClearCriticalError();
    DosSelectDisk(0);
    EXPECT_EQ(DosGetCurrentDisk(), 0);
    EXPECT_FALSE(LastCriticalError().has_value());
    // A path without a drive letter is taken on the current drive, now A:, so this is the first
    // call that needs the missing directory and the one that records the critical error.
    EXPECT_EQ(DosChangeDir("\\"), DOSERR_DRIVE_NOT_READY);
    EXPECT_TRUE(LastCriticalError().has_value());
    DosSelectDisk(3);
    // Unassigned drives are not selected.
    DosSelectDisk(1);
    // Selecting B: reports nothing to the caller, so the only sign of refusal is that D: is still
    // current. In the calls below, 2 is B:, and 27 lies one past Z:.
    EXPECT_EQ(DosGetCurrentDisk(), 3);
    EXPECT_EQ(DosGetCurrentDir(2, dir), DOSERR_INVALID_DRIVE);
    EXPECT_EQ(DosGetCurrentDir(27, dir), DOSERR_INVALID_DRIVE);

    struct Bad {
        const char* path;
        WORD error;
    } bad[] = {
        {"C:\\NOWHERE", DOSERR_PATH_NOT_FOUND},
        {"C:\\WORK\\SUB\\..\\NOWHERE", DOSERR_PATH_NOT_FOUND},
        {"A:\\", DOSERR_DRIVE_NOT_READY},
    };
    Write(C("file"), "x");
    for (const auto& b : bad) EXPECT_EQ(DosChangeDir(b.path), b.error) << b.path;
    // A file in place of the directory answers as if the path were missing, not with access
    // denied.
    EXPECT_EQ(DosChangeDir("C:\\FILE"), DOSERR_PATH_NOT_FOUND);
}

TEST_F(ServicesTest, LongCurrentDirectoriesAreCutNotOverrun) {
    // 73 characters deep: three names of 20, one of 10 and three separators.
    std::string deep = "aaaaaaaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbbbbbb/cccccccccccccccccccc/dddddddddd";
    fs::create_directories(C(deep));
    ASSERT_EQ(DosChangeDir(("C:\\" + deep).c_str()), 0);
    // The service may fill 64 bytes: 63 characters and the final zero. The buffer is larger and
    // filled with a marker, so a write past the limit would show at index 64, the first byte
    // beyond it.
    char buf[80];
    std::memset(buf, '#', sizeof buf);
    ASSERT_EQ(DosGetCurrentDir(0, buf), 0);
    EXPECT_EQ(std::strlen(buf), 63u);
    EXPECT_EQ(buf[64], '#');
}

TEST_F(ServicesTest, MakeRemoveRenameDeleteErrors) {
    Write(C("Docs/Letter.txt"), "hello");
    Write(C("Docs/Other.txt"), "other");
    Write(C("Locked.txt"), "ro");
    // Clearing the write bits is what makes a file read-only to DOS. The host itself would still
    // let it be deleted, since that depends on the directory's permissions, so the refusal
    // expected below has to come from DosDelete.
    fs::permissions(C("Locked.txt"), fs::perms::owner_write | fs::perms::group_write |
                                          fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directories(C("Full/inner"));

    // The calls run while the array is being filled, in the order of the rows, and the loop
    // afterwards only compares. Rows may depend on earlier ones: "mkdir existing" needs the
    // directory that "mkdir new" made, and finds NEWDIR although it is asked for in small letters.
    // Moving a row can change its result.
    struct Case {
        const char* what;
        WORD got;
        WORD want;
    } cases[] = {
        {"mkdir new", DosMakeDir("C:\\NEWDIR"), 0},
        {"mkdir existing", DosMakeDir("c:\\newdir"), DOSERR_ACCESS_DENIED},
        {"mkdir over a file", DosMakeDir("C:\\DOCS\\LETTER.TXT"), DOSERR_ACCESS_DENIED},
        {"mkdir missing parent", DosMakeDir("C:\\NO\\NEW"), DOSERR_PATH_NOT_FOUND},
        {"mkdir unassigned", DosMakeDir("B:\\X"), DOSERR_DRIVE_NOT_READY},
        {"rmdir not empty", DosRemoveDir("C:\\FULL"), DOSERR_ACCESS_DENIED},
        {"rmdir missing", DosRemoveDir("C:\\NONE"), DOSERR_PATH_NOT_FOUND},
        {"rmdir a file", DosRemoveDir("C:\\LOCKED.TXT"), DOSERR_PATH_NOT_FOUND},
        {"rmdir root", DosRemoveDir("C:\\"), DOSERR_ACCESS_DENIED},
        {"rename onto existing", DosRename("C:\\DOCS\\LETTER.TXT", "C:\\DOCS\\OTHER.TXT"),
         DOSERR_ACCESS_DENIED},
        {"rename missing", DosRename("C:\\DOCS\\NONE.TXT", "C:\\DOCS\\X.TXT"),
         DOSERR_FILE_NOT_FOUND},
        {"rename missing dir", DosRename("C:\\NODIR\\A", "C:\\B"), DOSERR_PATH_NOT_FOUND},
        {"rename to missing dir", DosRename("C:\\DOCS\\LETTER.TXT", "C:\\NODIR\\A"),
         DOSERR_PATH_NOT_FOUND},
        {"rename across drives", DosRename("C:\\DOCS\\LETTER.TXT", "D:\\LETTER.TXT"),
         DOSERR_NOT_SAME_DEVICE},
        {"delete missing", DosDelete("C:\\DOCS\\NONE"), DOSERR_FILE_NOT_FOUND},
        {"delete in missing dir", DosDelete("C:\\NODIR\\NONE"), DOSERR_PATH_NOT_FOUND},
        {"delete a directory", DosDelete("C:\\FULL"), DOSERR_ACCESS_DENIED},
        {"delete read-only", DosDelete("C:\\LOCKED.TXT"), DOSERR_ACCESS_DENIED},
        {"delete wildcard", DosDelete("C:\\DOCS\\*.TXT"), DOSERR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_TRUE(fs::is_directory(C("NEWDIR")));
    EXPECT_EQ(Read(C("Docs/Other.txt")), "other");  // never replaced
    EXPECT_TRUE(Exists(C("Docs/Letter.txt")));
    EXPECT_TRUE(Exists(C("Locked.txt")));
}

TEST_F(ServicesTest, RenameMovesWithinADriveAndChangesCase) {
    Write(C("Docs/letter.txt"), "hello");
    fs::create_directories(C("Archive"));
    ASSERT_EQ(DosRename("C:\\DOCS\\LETTER.TXT", "C:\\ARCHIVE\\OLD.TXT"), 0);
    EXPECT_EQ(Read(C("Archive/OLD.TXT")), "hello");
    EXPECT_FALSE(Exists(C("Docs/letter.txt")));
    // Without regard to case both names mean the same file, so the rule against renaming onto an
    // existing file must not stop a change of case.
    ASSERT_EQ(DosRename("C:\\ARCHIVE\\OLD.TXT", "C:\\ARCHIVE\\Old.txt"), 0);
    EXPECT_TRUE(Exists(C("Archive/Old.txt")));
    EXPECT_FALSE(Exists(C("Archive/OLD.TXT")));
    ASSERT_EQ(DosDelete("c:\\archive\\old.TXT"), 0);
    EXPECT_FALSE(Exists(C("Archive/Old.txt")));
    ASSERT_EQ(DosRemoveDir("C:\\ARCHIVE"), 0);
    EXPECT_FALSE(Exists(C("Archive")));
}

TEST_F(ServicesTest, RenameWithinADriveAcrossHostFileSystems) {
    // The test has a point only when the two places have different device numbers, for then the
    // host's own rename cannot move the file between them.
    struct stat a{}, b{};
    if (::stat("/dev/shm", &b) != 0 || ::stat(Tmp().c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system";
    char tmpl[] = "/dev/shm/qel-dos-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    std::string other = tmpl;
    // With Z: at the host's root, both file systems lie on one DOS drive, so the rename may not be
    // refused as one across drives.
    SetDrive('Z', "/");
    Write(Tmp("moving.txt"), "payload");
    std::string from = HostToDosPath(Tmp("moving.txt"));
    // HostToDosPath gives names in capitals, which is why the file arrives as MOVED.TXT and not
    // moved.txt.
    std::string to = HostToDosPath(other + "/moved.txt");
    ASSERT_EQ(to.substr(0, 3), "Z:\\");
    EXPECT_EQ(DosRename(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(Read(other + "/MOVED.TXT"), "payload");  // new names as written
    EXPECT_FALSE(Exists(Tmp("moving.txt")));
    // A directory cannot be carried over.
    fs::create_directories(Tmp("dir"));
    EXPECT_EQ(DosRename(HostToDosPath(Tmp("dir")).c_str(), HostToDosPath(other + "/dir").c_str()),
              DOSERR_NOT_SAME_DEVICE);
    // This directory lies outside Tmp(), so the test removes it itself.
    fs::remove_all(other);
}

TEST_F(ServicesTest, CurrentDirectoryCannotBeRemoved) {
    fs::create_directories(D("Busy"));
    ASSERT_EQ(DosChangeDir("D:\\BUSY"), 0);
    // C: is the current drive here; a directory is held by being current on its own drive, even
    // when that drive is not selected.
    EXPECT_EQ(DosRemoveDir("D:\\BUSY"), DOSERR_CURRENT_DIRECTORY);
    ASSERT_EQ(DosChangeDir("D:\\"), 0);
    EXPECT_EQ(DosRemoveDir("D:\\BUSY"), 0);
}

TEST_F(ServicesTest, WriteProtectedDriveFailsWithACriticalError) {
    Write(D("keep.txt"), "k");
    SetWriteProtected('D', true);
    ClearCriticalError();
    EXPECT_EQ(DosMakeDir("D:\\NEW"), DOSERR_WRITE_PROTECTED);
    auto crit = TakeCriticalError();
    ASSERT_TRUE(crit);
    EXPECT_EQ(crit->code, CRITERR_WRITE_PROTECTED);
    EXPECT_EQ(crit->drive, 'D');
    EXPECT_EQ(DosDelete("D:\\KEEP.TXT"), DOSERR_WRITE_PROTECTED);
    EXPECT_EQ(DosRename("D:\\KEEP.TXT", "D:\\GONE.TXT"), DOSERR_WRITE_PROTECTED);
    // OpenFile returns the same HFILE_ERROR for each failure, so the reason has to be read from
    // nErrCode.
    OFSTRUCT of{};
    EXPECT_EQ(OpenFile("D:\\NEW.TXT", &of, OF_CREATE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_WRITE_PROTECTED);
    // Reading still works.
    HFILE h = OpenFile("D:\\KEEP.TXT", &of, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);
    EXPECT_TRUE(Exists(D("keep.txt")));
}

// The handler is a plain function with no context argument, so what it is told has to be collected
// in a global. Each entry holds the error code and the drive number.
std::vector<std::pair<WORD, WORD>> gCriticalTold;
void TellCritical(WORD wCode, WORD wDrive) { gCriticalTold.emplace_back(wCode, wDrive); }

// A critical error asks nothing: the operation fails with its DOS error,
// the critical-error code and drive are remembered for the next check, and
// a handler set through function 25h is told as it happens.
TEST_F(ServicesTest, CriticalErrorsFailAndAreRememberedAndTold) {
    SetDrive('A', Tmp("no-floppy"), true);  // its directory missing: not ready
    Write(D("keep.txt"), "k");
    SetWriteProtected('D', true);
    DosSetCriticalHandler(TellCritical);
    // Searches write into this local area, so it is unset at the end of the test, before it goes
    // out of scope.
    DOSDTA dta{};
    DosSetDTA(&dta);
    // Here the rows hold functions rather than results, because the remembered error and the list
    // of calls must be cleared before each operation runs.
    struct Case {
        const char* what;
        std::function<WORD()> op;
        WORD error;
        int code;
        char drive;
    } cases[] = {
        {"find first on a drive not ready", [] { return DosFindFirst("A:\\CORVANE.EXE", 0); },
         DOSERR_DRIVE_NOT_READY, CRITERR_DRIVE_NOT_READY, 'A'},
        {"open on an unassigned drive",
         [] {
             OFSTRUCT of{};
             return OpenFile("B:\\CORVANE.EXE", &of, OF_READ) == HFILE_ERROR ? of.nErrCode : WORD(0);
         },
         DOSERR_DRIVE_NOT_READY, CRITERR_DRIVE_NOT_READY, 'B'},
        {"make a directory on a drive not ready", [] { return DosMakeDir("A:\\NEW"); }, DOSERR_DRIVE_NOT_READY,
         CRITERR_DRIVE_NOT_READY, 'A'},
        {"create on a write-protected disk",
         [] {
             OFSTRUCT of{};
             return OpenFile("D:\\KEEP.TXT", &of, OF_CREATE) == HFILE_ERROR ? of.nErrCode : WORD(0);
         },
         DOSERR_WRITE_PROTECTED, CRITERR_WRITE_PROTECTED, 'D'},
        {"make a directory on a write-protected disk", [] { return DosMakeDir("D:\\NEW"); },
         DOSERR_WRITE_PROTECTED, CRITERR_WRITE_PROTECTED, 'D'},
    };
    for (const auto& c : cases) {
        ClearCriticalError();
        gCriticalTold.clear();
        EXPECT_EQ(c.op(), c.error) << c.what;
        auto crit = LastCriticalError();
        ASSERT_TRUE(crit) << c.what;
        EXPECT_EQ(crit->code, c.code) << c.what;
        EXPECT_EQ(crit->drive, c.drive) << c.what;
        // One operation tells the handler exactly once. The handler gets the drive as a number
        // from 0, while the remembered error holds the letter: 'D' in the row is 3 here.
        EXPECT_EQ(gCriticalTold, (std::vector<std::pair<WORD, WORD>>{{WORD(c.code), WORD(c.drive - 'A')}}))
            << c.what;
        // Still there for the check after the next, until taken.
        EXPECT_TRUE(LastCriticalError()) << c.what;
        EXPECT_TRUE(TakeCriticalError()) << c.what;
        EXPECT_FALSE(LastCriticalError()) << c.what;
    }
    // OF_CREATE would empty an existing file, so the protection has to be checked before the host
    // file is opened.
    EXPECT_EQ(Read(D("keep.txt")), "k");
    EXPECT_FALSE(Exists(D("NEW")));
    // Without a handler the error is still remembered; a new table forgets
    // the handler.
    DosSetCriticalHandler(nullptr);
    // From here on nothing may be added: the next failure has no handler, and the one after it
    // follows ResetDrives. The check at the end covers both.
    gCriticalTold.clear();
    EXPECT_EQ(DosMakeDir("A:\\NEW"), DOSERR_DRIVE_NOT_READY);
    EXPECT_TRUE(TakeCriticalError());
    DosSetCriticalHandler(TellCritical);
    // This also drops the assignment of A:, so the drive is set up again to make the same error
    // arise.
    ResetDrives();
    SetDrive('A', Tmp("no-floppy"), true);
    EXPECT_EQ(DosMakeDir("A:\\NEW"), DOSERR_DRIVE_NOT_READY);
    EXPECT_TRUE(TakeCriticalError());
    EXPECT_TRUE(gCriticalTold.empty());
    DosSetDTA(nullptr);
}

// DOS memory, from the global heap's budget: what fits is given; what
// does not answers 8 with the most that could be had, which then can be;
// a segment freed twice, or never given, answers 9.
TEST_F(ServicesTest, DosMemoryAllocatesWithinTheBudgetAndFreesOnce) {
    // The budget is shared by the whole process, so the old one is kept and set again at the end.
    const DWORD oldBudget = qel::mem::Budget();
    qel::mem::SetBudget(200000);
    // DOS memory is counted in paragraphs of 16 bytes, rounded up: 65545 / 16 gives 4096
    // paragraphs, or 65536 bytes.
    const WORD wCopy = (65530 + 15) / 16;  // the installer's copy buffer
    WORD seg = 0, largest = 0;
    LPSTR block = nullptr;
    ASSERT_EQ(DosAllocMemory(wCopy, &seg, &block, &largest), 0);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xA5, 65530);  // all of it is there
    WORD seg2 = 0;
    LPSTR block2 = nullptr;
    // 0xFFFF paragraphs are 1048560 bytes, far beyond the budget of 200000. The failure must leave
    // block2 null and still fill in the largest size.
    EXPECT_EQ(DosAllocMemory(0xFFFF, &seg2, &block2, &largest), DOSERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(block2, nullptr);
    EXPECT_GT(largest, 0);
    EXPECT_LT(largest, 0xFFFF);
    // The first block took 65536 bytes, so less than 134464 remain, which means at most 8403
    // paragraphs.
    EXPECT_LT(DWORD(largest) * 16, 200000u - 65536u);
    ASSERT_EQ(DosAllocMemory(largest, &seg2, &block2), 0) << "the largest answered can be had";
    // The segment and block pointers may be null when only the largest size is wanted. The block
    // just taken used up the best remaining piece, so less than the 4096 paragraphs of wCopy can
    // be left.
    EXPECT_EQ(DosAllocMemory(wCopy, nullptr, nullptr, &largest), DOSERR_INSUFFICIENT_MEMORY);
    EXPECT_LT(largest, wCopy);
    EXPECT_EQ(DosFreeMemory(seg2), 0);
    EXPECT_EQ(DosFreeMemory(seg), 0);
    EXPECT_EQ(DosFreeMemory(seg), DOSERR_INVALID_BLOCK);
    EXPECT_EQ(DosFreeMemory(0), DOSERR_INVALID_BLOCK);
    // A block of the program's own is not DOS memory to free.
    const HANDLE own = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(own, 0);
    EXPECT_EQ(DosFreeMemory(own), DOSERR_INVALID_BLOCK);
    // The refused call must leave the handle valid, since it is freed here in the proper way.
    GlobalFree(own);
    // Freed memory is there again.
    ASSERT_EQ(DosAllocMemory(wCopy, &seg, &block), 0);
    EXPECT_EQ(DosFreeMemory(seg), 0);
    qel::mem::SetBudget(oldBudget);
}

TEST_F(ServicesTest, IoctlRemovableAnswers) {
    SetDrive('A', Tmp("floppy"), true);
    SetDrive('B', "", true);  // a floppy drive without a directory
    // Drives count from 1, with 0 for the current one, C:. The answer is 0 for removable and 1 for
    // fixed, and the same word carries the error for a drive that is unassigned (5 is E:) or past
    // Z: (27).
    struct Case {
        int drive;
        WORD ax;
    } cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {0, 1}, {5, DOSERR_INVALID_DRIVE},
                 {27, DOSERR_INVALID_DRIVE}};
    for (const auto& c : cases) EXPECT_EQ(DosIoctlIsRemovable(c.drive), c.ax) << c.drive;
    // A, B (floppy drives, with or without a disk), C, D and nothing else.
    SetDrive('Z', "");
    // Bit 0 stands for A:, so 0x0F is A: to D:, and Z: is bit 25. Z: is cleared first because the
    // default table puts it at the host's root.
    EXPECT_EQ(DosGetDriveMap(), 0x0Fu);
    SetDrive('Z', "/");
    EXPECT_EQ(DosGetDriveMap(), 0x0Fu | (1u << 25));
}

TEST_F(ServicesTest, VersionDateAndTime) {
    // The major version is in the low byte and the minor one in the high byte, so this reads as
    // 3.30.
    EXPECT_EQ(LOBYTE(DosGetVersion()), 3);
    EXPECT_EQ(HIBYTE(DosGetVersion()), 30);
    // On the virtual clock the test can set a known date and time and leave the machine's own
    // alone. UseReal at the end goes back to the real clock for later tests.
    qel::clock::UseVirtual(0);
    qel::clock::DateTime dt{};
    ASSERT_TRUE(qel::clock::Parse("1988-03-14 12:34:56", dt));
    ASSERT_TRUE(qel::clock::SetLocal(dt));
    DOSDATE d{};
    DOSTIME t{};
    DosGetDate(&d);
    DosGetTime(&t);
    EXPECT_EQ(d.year, 1988);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 14);
    EXPECT_EQ(d.dayOfWeek, 1);  // a Monday
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 34);
    EXPECT_EQ(t.second, 56);
    // 1988 is a leap year, so February has 29 days: the 30th is refused and the 29th is taken. The
    // weekday passed is 0, a Sunday, though that 29th was a Monday, so the field is not checked.
    DOSDATE bad{1988, 2, 30, 0};
    EXPECT_EQ(DosSetDate(&bad), DOSERR_INVALID_DATA);
    DOSDATE leap{1988, 2, 29, 0};
    EXPECT_EQ(DosSetDate(&leap), 0);
    DosGetDate(&d);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
    qel::clock::UseReal();
}

TEST_F(ServicesTest, FileDateAndTimeRoundTrip) {
    OFSTRUCT of{};
    HFILE h = OpenFile("C:\\STAMP.TXT", &of, OF_CREATE | OF_READWRITE);
    ASSERT_NE(h, HFILE_ERROR);
    // DOS keeps seconds in steps of two, so an even number is needed for an exact round trip: 30
    // is stored as 15. The date packs as 9 years after 1980, month 7, day 4, which is 0x12E4, and
    // the time as 0x6DAF.
    WORD date = DosPackDate(1989, 7, 4), time = DosPackTime(13, 45, 30);
    ASSERT_EQ(DosSetFileTime(h, date, time), 0);
    WORD gd = 0, gt = 0;
    ASSERT_EQ(DosGetFileTime(h, &gd, &gt), 0);
    EXPECT_EQ(gd, date);
    EXPECT_EQ(gt, time);
    // Month 13 still fits the four bits of a packed date, so the value reaches DosSetFileTime,
    // which has to refuse it.
    EXPECT_EQ(DosSetFileTime(h, DosPackDate(1989, 13, 1), 0), DOSERR_INVALID_DATA);
    _lclose(h);
    EXPECT_EQ(DosGetFileTime(h, &gd, &gt), DOSERR_INVALID_HANDLE);
    // Find first reports the same stamp.
    ASSERT_EQ(DosFindFirst("C:\\STAMP.TXT", 0), 0);
    EXPECT_EQ(WORD{DosGetDTA()->wr_date}, date);  // packed: compare copies
    EXPECT_EQ(WORD{DosGetDTA()->wr_time}, time);
}

TEST_F(ServicesTest, FileAttributes) {
    Write(C("plain.txt"), "p");
    Write(C(".hidden"), "h");
    WORD attr = 0;
    ASSERT_EQ(DosGetFileAttr("C:\\PLAIN.TXT", &attr), 0);
    EXPECT_EQ(attr, FA_ARCH);
    ASSERT_EQ(DosGetFileAttr("C:\\.HIDDEN", &attr), 0);
    // The hidden attribute comes from the leading dot of the host name; nothing has set it.
    EXPECT_EQ(attr, FA_ARCH | FA_HIDDEN);
    ASSERT_EQ(DosSetFileAttr("C:\\PLAIN.TXT", FA_RDONLY), 0);
    ASSERT_EQ(DosGetFileAttr("C:\\PLAIN.TXT", &attr), 0);
    // Only FA_RDONLY was set, yet the archive bit is still reported for the file.
    EXPECT_EQ(attr, FA_ARCH | FA_RDONLY);
    EXPECT_EQ(DosDelete("C:\\PLAIN.TXT"), DOSERR_ACCESS_DENIED);
    // Setting attributes without FA_RDONLY makes the file writable again, which the delete below
    // needs.
    ASSERT_EQ(DosSetFileAttr("C:\\PLAIN.TXT", FA_ARCH), 0);
    EXPECT_EQ(DosDelete("C:\\PLAIN.TXT"), 0);
    EXPECT_EQ(DosGetFileAttr("C:\\PLAIN.TXT", &attr), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(DosSetFileAttr("C:\\.HIDDEN", FA_DIREC), DOSERR_ACCESS_DENIED);
}

// Fills one directory with an entry of each kind a search treats differently: names with and
// without extension, a long name, mixed case, a read-only file, dotfiles and subdirectories.
class FindTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        Write(C("Dir/readme"), "12345");
        Write(C("Dir/notes.txt"), "n");
        Write(C("Dir/Letter.TXT"), "l");
        Write(C("Dir/a long name.text"), "x");
        Write(C("Dir/.profile"), "h");
        Write(C("Dir/locked.txt"), "r");
        fs::permissions(C("Dir/locked.txt"), fs::perms::owner_write, fs::perm_options::remove);
        fs::create_directories(C("Dir/Sub"));
        fs::create_directories(C("Dir/.cache"));
        // The host takes a backslash as an ordinary character, but a DOS path takes it as a
        // separator. The lists expected below leave this file out.
        Write(C("Dir/back\\slash"), "no DOS name reaches it");
    }
    // Runs a search to its end. Each call overwrites the name in the transfer area, so it is
    // copied out before DosFindNext.
    std::vector<std::string> List(const char* pattern, WORD attr) {
        std::vector<std::string> names;
        WORD err = DosFindFirst(pattern, attr);
        while (err == 0) {
            names.push_back(DosGetDTA()->name);
            err = DosFindNext();
        }
        // A search that found something ends with "no more files", one that found nothing with
        // "file not found". Any other error is a failure and not an empty list.
        EXPECT_TRUE(err == DOSERR_NO_MORE_FILES || err == DOSERR_FILE_NOT_FOUND) << err;
        return names;
    }
    using Names = std::vector<std::string>;
};

// The attribute adds entries to the plain files and does not filter them: LOCKED.TXT is listed
// with 0 as well as with FA_RDONLY. An entry with two special attributes needs both bits, so
// .CACHE shows only with FA_DIREC and FA_HIDDEN together. Names are compared in order, so the
// results must come sorted.
TEST_F(FindTest, PatternsAndAttributes) {
    struct Case {
        const char* pattern;
        WORD attr;
        Names names;
    } cases[] = {
        {"C:\\DIR\\*.*", 0, {"A LONG NAME.TEXT", "LETTER.TXT", "LOCKED.TXT", "NOTES.TXT", "README"}},
        {"C:\\DIR\\*.TXT", 0, {"LETTER.TXT", "LOCKED.TXT", "NOTES.TXT"}},
        {"c:\\dir\\*.txt", FA_RDONLY, {"LETTER.TXT", "LOCKED.TXT", "NOTES.TXT"}},
        {"C:\\DIR\\*", 0, {"README"}},
        {"C:\\DIR\\README", 0, {"README"}},
        {"C:\\DIR\\?????.TXT", 0, {"NOTES.TXT"}},
        {"C:\\DIR\\*.*", FA_HIDDEN, {".PROFILE", "A LONG NAME.TEXT", "LETTER.TXT", "LOCKED.TXT",
                                     "NOTES.TXT", "README"}},
        {"C:\\DIR\\*.*", FA_DIREC, {".", "..", "A LONG NAME.TEXT", "LETTER.TXT", "LOCKED.TXT",
                                    "NOTES.TXT", "README", "SUB"}},
        {"C:\\DIR\\*.*", FA_DIREC | FA_HIDDEN,
         {".", "..", ".CACHE", ".PROFILE", "A LONG NAME.TEXT", "LETTER.TXT", "LOCKED.TXT",
          "NOTES.TXT", "README", "SUB"}},
        {"C:\\*.*", FA_DIREC, {"DIR"}},  // no "." and ".." at a root
        {"C:\\DIR\\*.EXE", 0, {}},
        {"C:\\DIR\\SUB", 0, {}},         // a directory needs FA_DIREC
        {"C:\\DIR\\SUB", FA_DIREC, {"SUB"}},
    };
    for (const auto& c : cases) EXPECT_EQ(List(c.pattern, c.attr), c.names) << c.pattern;
}

// A host name that no DOS path can name is not listed (choosing it would
// lead nowhere); wildcard characters are only characters in a name, and
// such a file is reached under its own name.
TEST_F(FindTest, NamesNoDosPathReachesAreNotListed) {
    fs::create_directories(C("Odd"));
    for (const char* n : {"new\nline.txt", "tab\there.txt", "quo\"te.txt", "pi|pe.txt", "what?.txt", "star*.txt",
                          "plain.txt"})
        Write(C("Odd/") + n, "x");
    // Four of the seven names drop out: those with a line feed, a tab, a quote and a bar.
    EXPECT_EQ(List("C:\\ODD\\*.*", 0), (Names{"PLAIN.TXT", "STAR*.TXT", "WHAT?.TXT"}));
    WORD attr = 0;
    EXPECT_EQ(DosGetFileAttr("C:\\ODD\\WHAT?.TXT", &attr), 0);
    EXPECT_EQ(qel::dos::HostArgument("C:\\ODD\\WHAT?.TXT"), C("Odd/what?.txt"));
}

TEST_F(FindTest, TransferAreaLayoutAndContents) {
    // Programs read this area by fixed offsets, so the structure must have no padding: the
    // attribute byte at 21 is followed directly by the time at 22, the date at 24, the four-byte
    // size at 26 and the name at 30.
    static_assert(offsetof(DOSDTA, attrib) == 21);
    static_assert(offsetof(DOSDTA, wr_time) == 22);
    static_assert(offsetof(DOSDTA, wr_date) == 24);
    static_assert(offsetof(DOSDTA, size) == 26);
    static_assert(offsetof(DOSDTA, name) == 30);
    DOSDTA mine{};
    DosSetDTA(&mine);
    ASSERT_EQ(DosFindFirst("C:\\DIR\\README", 0), 0);
    EXPECT_EQ(DosGetDTA(), &mine);
    EXPECT_STREQ(mine.name, "README");
    EXPECT_EQ(DWORD{mine.size}, 5u);
    EXPECT_EQ(mine.attrib, FA_ARCH);
    ASSERT_EQ(DosFindFirst("C:\\DIR\\LOCKED.TXT", 0), 0);
    EXPECT_EQ(mine.attrib, FA_ARCH | FA_RDONLY);
    ASSERT_EQ(DosFindFirst("C:\\DIR\\SUB", FA_DIREC), 0);
    EXPECT_EQ(mine.attrib, FA_DIREC);
    EXPECT_EQ(DWORD{mine.size}, 0u);
    // A null pointer brings back an area other than the caller's, so later searches do not write
    // into this local one.
    DosSetDTA(nullptr);
    EXPECT_NE(DosGetDTA(), &mine);
}

TEST_F(FindTest, ErrorsAndTheEnd) {
    EXPECT_EQ(DosFindFirst("C:\\NODIR\\*.*", 0), DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(DosFindFirst("C:\\DIR\\*.EXE", 0), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(DosFindFirst("B:\\*.*", 0), DOSERR_DRIVE_NOT_READY);
    // A file used as a directory counts as a missing path, while a directory without a match, as
    // above, counts as a missing file.
    EXPECT_EQ(DosFindFirst("C:\\DIR\\README\\*.*", 0), DOSERR_PATH_NOT_FOUND);
    ASSERT_EQ(DosFindFirst("C:\\DIR\\README", 0), 0);
    EXPECT_EQ(DosFindNext(), DOSERR_NO_MORE_FILES);
    EXPECT_EQ(DosFindNext(), DOSERR_NO_MORE_FILES);
    DOSDTA fresh{};
    DosSetDTA(&fresh);
    EXPECT_EQ(DosFindNext(), DOSERR_NO_MORE_FILES);  // never started
    DosSetDTA(nullptr);
}

// The position of a search belongs to its transfer area, not to the process, so a second search
// can run inside the loop of the first.
TEST_F(FindTest, SearchesInTwoAreasInterleave) {
    DOSDTA outer{}, inner{};
    std::vector<std::string> seen;
    DosSetDTA(&outer);
    WORD err = DosFindFirst("C:\\DIR\\*.TXT", 0);
    while (err == 0) {
        seen.push_back(outer.name);
        DosSetDTA(&inner);
        ASSERT_EQ(DosFindFirst("C:\\DIR\\*", 0), 0);
        EXPECT_STREQ(inner.name, "README");
        // DosFindNext continues the search of the area now set, so without switching back it would
        // go on with the inner one and end the loop early.
        DosSetDTA(&outer);
        err = DosFindNext();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"LETTER.TXT", "LOCKED.TXT", "NOTES.TXT"}));
    DosSetDTA(nullptr);
}

TEST_F(ServicesTest, EnvironmentInDosForm) {
    SetDrive('Z', "/");
    fs::create_directories(C("Bin"));
    // Copied into a string, because the setenv below may invalidate the pointer getenv returned.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (C("Bin") + "::relative:/usr/bin:" + C("Bin/../Bin")).c_str(), 1);
    ::setenv("QEL_SOME_VAR", "a;b=c", 1);
    ResetDrives();
    SetDrive('C', C());
    SetDrive('Z', "/");
    // The platform's program directory comes first (none: nothing).
    fs::create_directories(C("Qel"));
    // Of the five parts of PATH, the empty and the relative one are dropped. The last folds to
    // C:\BIN and stays as a duplicate, since repeated entries are not merged.
    const struct {
        std::string programs;
        const char* path;
    } cases[] = {
        {"", "C:\\BIN;Z:\\USR\\BIN;C:\\BIN"},
        {C("Qel"), "C:\\QEL;C:\\BIN;Z:\\USR\\BIN;C:\\BIN"},
    };
    for (const auto& c : cases) {
        Write(Tmp("win.ini"), "[Qel]\nPrograms=" + c.programs + "\n");
        // The order matters: the cached win.ini must go before ResetDrives, so that the new
        // Programs value is read, and the drives are assigned after it, because PATH is translated
        // through them.
        qel::profile::FlushCache();
        ResetDrives();
        SetDrive('C', C());
        SetDrive('Z', "/");
        LPCSTR path = DosGetEnv("PATH");
        ASSERT_NE(path, nullptr);
        EXPECT_STREQ(path, c.path);
    }
    LPCSTR comspec = DosGetEnv("COMSPEC");
    ASSERT_NE(comspec, nullptr);
    EXPECT_STREQ(comspec, "Z:\\BIN\\SH");
    EXPECT_STREQ(DosGetEnv("QEL_SOME_VAR"), "a;b=c");
    EXPECT_STREQ(DosGetEnv("qel_some_var"), "a;b=c");
    EXPECT_EQ(DosGetEnv("QEL_NOT_THERE"), nullptr);
    // The block: strings and a final zero.
    std::set<std::string> vars;
    LPCSTR p = DosGetEnvironment();
    // Each string ends with a zero, so the next begins one past its length; an empty string marks
    // the end of the block.
    for (; *p; p += std::strlen(p) + 1) vars.insert(p);
    EXPECT_EQ(vars.count("QEL_SOME_VAR=a;b=c"), 1u);
    EXPECT_EQ(std::string(DosGetEnvironment(), 8), "COMSPEC=");
    ::setenv("PATH", oldPath.c_str(), 1);
    ::unsetenv("QEL_SOME_VAR");
}

TEST_F(ServicesTest, DiskFreeHonoursTheLimit) {
    DOSDISKFREE f{};
    ASSERT_EQ(DosGetDiskFree(3, &f), 0);
    EXPECT_GT(f.totalBytes, 0u);
    EXPECT_EQ(f.bytesPerSector, 512);
    SetFreeSpaceLimit('D', 10000);
    ASSERT_EQ(DosGetDiskFree(4, &f), 0);
    EXPECT_EQ(f.freeBytes, 10000u);
    // Free clusters are whole ones, so the product may be less than the limit. With 8 sectors to a
    // cluster, for example, 10000 / 4096 gives 2 clusters, or 8192 bytes, while freeBytes still
    // says 10000.
    EXPECT_EQ(static_cast<DWORD>(f.availClusters) * f.sectorsPerCluster * f.bytesPerSector,
              10000u / (512u * f.sectorsPerCluster) * 512u * f.sectorsPerCluster);
    ASSERT_EQ(DosGetDiskFree(0, &f), 0);  // C: current, no limit
    EXPECT_NE(f.freeBytes, 10000u);
    // Drive 1 is A:, a valid letter with no directory assigned, so it is not ready; 27 is no drive
    // letter at all.
    EXPECT_EQ(DosGetDiskFree(1, &f), DOSERR_DRIVE_NOT_READY);
    EXPECT_EQ(DosGetDiskFree(27, &f), DOSERR_INVALID_DRIVE);
}

}  // namespace
