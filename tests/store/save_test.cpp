// Saving: the save-as checks, same-file saves under other names, the
// temporary file's place, floppies, and the question about unsaved changes.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/dos/drives.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "tests/store/store_fixture.h"

class SaveTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Start(TRUE);
    }
};

TEST_F(SaveTest, SaveNameChecks) {
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    WriteHost("OTHER.CFG", {1, 2, 3});
    mkdir(HostPath("SUB.DIR").c_str(), 0755);
    // AcceptSaveName completes the name in place and returns 1 for accepted, -1 when the user
    // declines to replace a file, and 0 for a name it refuses. The extension is looked for in the
    // last part of the path, so SUB.DIR\NAME still gets .CFG while WORK.OLD is left as it is. The
    // current file is recognized in lower case too, and then no question is asked.
    struct Case {
        const char* typed;
        int answer;  // to "Replace existing configuration file?"
        int result;
        const char* name;  // as completed
        bool same;
        bool asked;
    } cases[] = {
        {"C:\\WORK", 0, 1, "C:\\WORK.CFG", false, false},
        {"C:\\WORK.OLD", 0, 1, "C:\\WORK.OLD", false, false},
        {"C:\\SUB.DIR\\NAME", 0, 1, "C:\\SUB.DIR\\NAME.CFG", false, false},
        {"c:\\a.cfg", 0, 1, "c:\\a.cfg", true, false},
        {"C:\\OTHER", IDNO, -1, "C:\\OTHER.CFG", false, true},
        {"C:\\OTHER", IDYES, 1, "C:\\OTHER.CFG", false, true},
    };
    for (const auto& c : cases) {
        messages_.clear();
        answer_ = c.answer;
        char sz[104];
        lstrcpy(sz, c.typed);
        // The flag starts out opposite to the expected value, so a call that leaves it untouched
        // fails the check.
        fSameFile = !c.same;
        EXPECT_EQ(AcceptSaveName(0, sz), c.result) << c.typed;
        EXPECT_STREQ(sz, c.name);
        if (c.result == 1) {
            EXPECT_EQ(fSameFile, c.same) << c.typed;
        }
        EXPECT_EQ(messages_.size(), c.asked ? 1u : 0u) << c.typed;
        if (c.asked) {
            EXPECT_EQ(messages_[0].text, "Replace existing configuration file?");
        }
    }
    answer_ = 0;
    // Too long to take ".CFG": refused with a message.
    std::string longName = "C:\\" + std::string(93, 'N');
    char sz[104];
    lstrcpy(sz, longName.c_str());
    messages_.clear();
    EXPECT_EQ(AcceptSaveName(0, sz), 0);
    EXPECT_EQ(messages_.size(), 1u);
    // A new menu replaces an existing file without asking.
    ASSERT_TRUE(NewConfig());
    lstrcpy(sz, "C:\\OTHER.CFG");
    messages_.clear();
    EXPECT_EQ(AcceptSaveName(0, sz), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(fSameFile);
}

TEST_F(SaveTest, AnotherPathToTheCurrentFileIsASameFileSave) {
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    auto original = ReadHost("A.CFG");
    // C: and D: now lead to the same host directory, so the names differ while the file is one.
    // Comparing names would miss that; fSameFile has to come from the file itself.
    qel::dos::SetDrive('D', dir_);
    // Reopening leaves the sub-folders unread, so this save has to copy them out of the very file
    // it is replacing.
    ASSERT_TRUE(OpenConfigFile("C:\\A.CFG"));
    ASSERT_TRUE(SaveAs("D:\\A.CFG"));
    EXPECT_TRUE(fSameFile);
    EXPECT_EQ(ReadHost("A.CFG"), original) << "never-opened folders were read from the old file";
    EXPECT_EQ(HostFiles().size(), 1u);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveTest, SameFileSaveKeepsTheFilesPermissions) {
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    // A save that puts a new file in the old one's place gets fresh permission bits unless it
    // carries them over. Three different modes show that the result is not a fixed default.
    for (mode_t mode : {0600, 0640, 0664}) {
        ASSERT_EQ(chmod(HostPath("A.CFG").c_str(), mode), 0);
        ASSERT_TRUE(OpenConfigFile("C:\\A.CFG"));
        ASSERT_TRUE(SaveAs("C:\\A.CFG"));
        ASSERT_TRUE(fSameFile);
        struct stat st {};
        ASSERT_EQ(stat(HostPath("A.CFG").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << mode;
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveTest, SavingOverAnotherFileKeepsItsBitsAndItsLinks) {
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    auto menu = ReadHost("A.CFG");
    // Another existing file: replaced whole, with its own permission bits.
    WriteHost("B.CFG", {9, 9, 9});
    ASSERT_EQ(chmod(HostPath("B.CFG").c_str(), 0640), 0);
    ASSERT_TRUE(SaveAs("C:\\B.CFG"));
    EXPECT_EQ(ReadHost("B.CFG"), menu);
    struct stat st {};
    ASSERT_EQ(stat(HostPath("B.CFG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A link: the file it leads to is replaced, the link stays a link, and
    // the temporary file lay beside the real file.
    mkdir(HostPath("REAL").c_str(), 0755);
    WriteHost("REAL/M.CFG", {7});
    ASSERT_EQ(symlink("REAL/M.CFG", HostPath("L.CFG").c_str()), 0);
    // With B.CFG open, saving to L.CFG is a save over another file; with L.CFG open it is a
    // same-file save. Both have to follow the link.
    for (const char* current : {"C:\\B.CFG", "C:\\L.CFG"}) {  // another file, then the same
        ASSERT_TRUE(OpenConfigFile(current));
        ASSERT_TRUE(SaveAs("C:\\L.CFG")) << current;
        // lstat looks at the link itself; stat would follow it and could not tell a link from a
        // plain file put in its place.
        ASSERT_EQ(lstat(HostPath("L.CFG").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << current;
        EXPECT_EQ(ReadHost("REAL/M.CFG"), menu) << current;
        // HostFiles lists dir_, so dir_ points at REAL for the moment. It must be put back, as
        // HostPath and TearDown build on it.
        std::string d = dir_;
        dir_ = HostPath("REAL");
        EXPECT_EQ(HostFiles(), std::vector<std::string>{"M.CFG"});
        dir_ = d;
    }
    for (const auto& m : messages_) EXPECT_EQ(m.text, "Replace existing configuration file?");
    // TearDown clears one directory level, so files inside a sub-directory have to go here or the
    // test directory would stay behind.
    std::remove(HostPath("REAL/M.CFG").c_str());
    rmdir(HostPath("REAL").c_str());
}

TEST_F(SaveTest, KilledDuringASameFileSaveTheFileIsWhole) {
    // A child saves the menu over its own file again and again, the caption
    // changing each time; killed at any moment, the file is one of the two.
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    ASSERT_TRUE(OpenConfigFile("C:\\A.CFG"));
    const auto first = ReadHost("A.CFG");
    // The two captions give the two whole files that may be found later: first with Office, second
    // with Other. B.CFG serves just to get the bytes of the second.
    lstrcpy(CfgGlobals.szCaption, "Other");
    ASSERT_TRUE(SaveAs("C:\\B.CFG"));
    const auto second = ReadHost("B.CFG");
    std::remove(HostPath("B.CFG").c_str());
    ASSERT_NE(first, second);
    std::uint32_t seed = 777;
    for (int run = 0; run < 50; ++run) {
        // A fixed seed gives the same 50 delays each time the test runs, from 0 to 19999
        // microseconds, which spreads the kills over different moments of a save.
        seed = seed * 1103515245u + 12345u;
        const long delayUs = static_cast<long>((seed >> 8) % 20000);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Messages recorded in the child would stay in its own copy of memory, where the
            // parent never sees them, so a plain answer is enough and failures come back as exit
            // codes 2 and 3. _exit ends the child without running exit handlers or flushing
            // buffers copied from the parent.
            qel::SetMessageBoxHook([](HWND, const char*, const char*, WORD) { return IDOK; });
            if (!OpenConfigFile("C:\\A.CFG")) _exit(2);
            for (int n = 0;; ++n) {
                lstrcpy(CfgGlobals.szCaption, n % 2 ? "Office" : "Other");
                if (!SaveAs("C:\\A.CFG")) _exit(3);
            }
        }
        struct timespec ts{0, delayUs * 1000};
        nanosleep(&ts, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child that ended by itself was not killed during a save, so the run would prove
        // nothing. Its exit code tells whether the open (2) or a save (3) failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped saving: " << WEXITSTATUS(status);
        auto now = ReadHost("A.CFG");
        ASSERT_TRUE(now == first || now == second) << "run " << run << ", killed after " << delayUs
                                                    << " us: " << now.size() << " bytes";
    }
    for (const auto& f : HostFiles())
        if (f != "A.CFG") std::remove(HostPath(f).c_str());  // a kill's temporary file
}

TEST_F(SaveTest, TemporaryFileLiesBesideTheCurrentFile) {
    mkdir(HostPath("MENUS").c_str(), 0755);
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\MENUS\\A.CFG"));
    auto original = ReadHost("MENUS/A.CFG");
    ASSERT_TRUE(OpenConfigFile("C:\\MENUS\\A.CFG"));
    // Fail the save while it reads a never-opened folder, and look at the
    // directory while the message is up.
    std::vector<std::string> seen, seenRoot;
    qel::SetMessageBoxHook([&](HWND, const char* text, const char* caption, WORD) {
        messages_.push_back({text, caption});
        if (seen.empty()) {
            std::string d = dir_;
            dir_ = HostPath("MENUS");
            seen = HostFiles();
            dir_ = d;
            seenRoot = HostFiles();
        }
        return IDOK;
    });
    // The fault is armed after the open, so it hits an allocation made by the save. ClearFaults
    // keeps it from reaching past this call.
    qel::mem::FailAllocation(1);
    EXPECT_FALSE(SaveAs("C:\\MENUS\\A.CFG"));
    qel::mem::ClearFaults();
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "A.CFG");
    EXPECT_EQ(seen[1].substr(0, 3), "CRV");
    EXPECT_EQ(seenRoot, std::vector<std::string>{"MENUS"}) << "nothing in the drive's root";
    EXPECT_EQ(ReadHost("MENUS/A.CFG"), original);
    std::string d = dir_;
    dir_ = HostPath("MENUS");
    EXPECT_EQ(HostFiles(), std::vector<std::string>{"A.CFG"});
    dir_ = d;
    std::remove(HostPath("MENUS/A.CFG").c_str());
    rmdir(HostPath("MENUS").c_str());
}

TEST_F(SaveTest, FloppyFileIsOpenOnlyWhileRead) {
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    // Drive A: leads to the same host directory but counts as removable, so the store must close
    // the file after reading: hCfgFile and wOpenCount are 0 again between calls.
    qel::dos::SetDrive('A', dir_, true);
    ASSERT_TRUE(OpenConfigFile("A:\\A.CFG"));
    EXPECT_TRUE(fRemovable);
    EXPECT_EQ(hCfgFile, 0);
    EXPECT_EQ(wOpenCount, 0);
    ASSERT_TRUE(LoadAllData(hRootDir, 1, 1));
    EXPECT_EQ(hCfgFile, 0);
    EXPECT_EQ(wOpenCount, 0);
    // The disk is gone and the user cancels the prompt: the folder cannot
    // be read, and a save that needs it fails without touching anything.
    qel::dos::SetDrive('A', HostPath("gone"), true);
    qel::dos::SetInsertDiskPrompt([](char) { return false; });
    messages_.clear();
    // Games, item 1, is already in memory; Tools, item 2, still has to come from the disk.
    EXPECT_FALSE(LoadAllData(hRootDir, 2, 2));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Can't open configuration file.");
    EXPECT_EQ(wOpenCount, 0);
    messages_.clear();
    EXPECT_FALSE(SaveAs("C:\\B.CFG"));
    EXPECT_FALSE(HostExists("B.CFG"));
    EXPECT_EQ(messages_.back().text, "Can't save configuration file.");
    qel::dos::SetInsertDiskPrompt(nullptr);
}

TEST_F(SaveTest, QuestionAboutUnsavedChanges) {
    ASSERT_TRUE(NewConfig());
    EXPECT_EQ(AskSaveChanges(), IDNO) << "nothing to ask";
    EXPECT_TRUE(messages_.empty());
    fModified = TRUE;
    answer_ = IDCANCEL;
    EXPECT_EQ(AskSaveChanges(), IDCANCEL);
    answer_ = IDNO;
    EXPECT_EQ(AskSaveChanges(), IDNO);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].text, "Save changes to configuration file?");
    EXPECT_EQ(messages_[0].caption, "Tessmar");
    answer_ = IDYES;
    // A dialog result of 0 is a cancelled dialog. Yes followed by a cancelled save must come back
    // as IDCANCEL, or a caller would take the changes as dealt with and could lose them.
    UseSaveAsDialog([]() -> int { return 0; });
    EXPECT_EQ(AskSaveChanges(), IDCANCEL) << "the save was cancelled";
    EXPECT_TRUE(fModified);
    answer_ = 0;
    fModified = TRUE;
    ASSERT_TRUE(SaveAs("C:\\N.CFG"));
    EXPECT_FALSE(fModified);
}

TEST_F(SaveTest, LoadConfigTellsTheFrame) {
    BuildSampleMenu();
    CfgGlobals.wTextSize = 2;
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    // It is static because a lambda that captures nothing can use it and still turn into the plain
    // function pointer the hook needs.
    static WORD size;
    size = 0xFF;
    StoreHooks hooks = GetStoreHooks();
    hooks.SetTextSize = [](WORD w) { size = w; };
    SetStoreHooks(hooks);
    ASSERT_EQ(OpenConfig("C:\\A.CFG"), 0);
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(size, 2);
    EXPECT_EQ(wTitleLevels, 1);
    auto* node = reinterpret_cast<TitleNode*>(LocalLock(hTitleRoot));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->szTitle, "Main Menu");
    EXPECT_EQ(node->hDir, hRootDir);
    EXPECT_EQ(LocalSize(hTitleRoot) >= 9 + 15, true);
    LocalUnlock(hTitleRoot);
    // The first level, for the root, came from LoadConfig and the second comes from here.
    // FreeTitleStack has to drop both and clear the root handle.
    ASSERT_TRUE(PushTitle(SubDirOf(hRootDir, 1), "Games Folder"));
    EXPECT_EQ(wTitleLevels, 2);
    FreeTitleStack();
    EXPECT_EQ(wTitleLevels, 0);
    EXPECT_EQ(hTitleRoot, 0);
    SetStoreHooks(StoreHooks{});
}

TEST_F(SaveTest, FailuresBeforeWritingChangeNothing) {
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    auto original = ReadHost("A.CFG");
    ASSERT_TRUE(OpenConfigFile("C:\\A.CFG"));
    fModified = TRUE;
    // Nothing a menu file may replace: no such directory, a directory, a
    // FIFO (an open would block), a file its owner made read-only.
    mkdir(HostPath("SUB.DIR").c_str(), 0755);
    ASSERT_EQ(mkfifo(HostPath("PIPE.CFG").c_str(), 0644), 0);
    WriteHost("RO.CFG", {1, 2, 3});
    // Renaming over a file needs write permission on its directory, not on the file, so a
    // read-only file stops such a save just when its own bits are checked.
    ASSERT_EQ(chmod(HostPath("RO.CFG").c_str(), 0444), 0);
    for (const char* target : {"C:\\NODIR\\B.CFG", "C:\\SUB.DIR", "C:\\PIPE.CFG", "C:\\RO.CFG"}) {
        messages_.clear();
        EXPECT_FALSE(SaveAs(target)) << target;
        // After "Replace existing configuration file?" for the read-only file.
        ASSERT_EQ(messages_.size(), std::string(target) == "C:\\RO.CFG" ? 2u : 1u) << target;
        EXPECT_EQ(messages_.back().text, "Can't save configuration file specified.");
        EXPECT_STREQ(szCfgName, "C:\\A.CFG");
        EXPECT_TRUE(fModified);
    }
    EXPECT_EQ(ReadHost("RO.CFG"), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(ReadHost("A.CFG"), original);
    EXPECT_EQ(HostFiles(), (std::vector<std::string>{"A.CFG", "PIPE.CFG", "RO.CFG", "SUB.DIR"}))
        << "no temporary file left";
    // The current file vanished behind the editor's back: the editor still
    // holds it open, so the save reads the unopened folders from it and
    // puts the menu back whole.
    std::remove(HostPath("A.CFG").c_str());
    messages_.clear();
    EXPECT_TRUE(SaveAs("C:\\A.CFG"));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(ReadHost("A.CFG"), original);
    EXPECT_FALSE(fModified);
}
