// Opening and loading configuration files: validation, passwords, lazy
// loading, the shell's discarded blocks, and damaged or hostile files.
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "platform/kernel/memory.h"
#include "tests/store/store_fixture.h"

namespace {

// A small file built by hand: globals, one folder of items pointing where
// the case wants.
struct FileBuilder {
    // Starts with the 157 bytes of the globals, all zero; blocks are appended behind them, the
    // first at position 157.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(157, 0);
    // Signature and version are valid from the start, so a case is judged by what it damages and
    // not refused at opening.
    FileBuilder() {
        CFGGLOBALS g{};
        g.wMagic = CFG_MAGIC;
        g.wVersion = CFG_VERSION;
        std::memcpy(bytes.data(), &g, sizeof g);
    }
    // Points into the vector, so the reference is good only until the next append, which may move
    // the bytes. In "globals().dwTopDir = folder(...)" C++17 evaluates the right side first, so
    // the reference is taken after the folder has been appended.
    CFGGLOBALS& globals() { return *reinterpret_cast<CFGGLOBALS*>(bytes.data()); }
    // Answers where the block starts, which is the size before the insertion. Callers put that
    // position into the records that refer to the block.
    DWORD append(const void* p, std::size_t n) {
        DWORD pos = static_cast<DWORD>(bytes.size());
        auto* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return pos;
    }
    DWORD appendString(const std::string& s) { return append(s.data(), s.size()); }
    // A folder block; answers its position.
    DWORD folder(DWORD ssPos, WORD ssSize, WORD title, const std::vector<MenuItem>& items, long count = -1) {
        MenuData m{};
        m.dwSSPos = ssPos;
        m.wSSSize = ssSize;
        // A negative count means the true number of items. Any other value is written as given, so
        // a block can claim items that it does not hold.
        m.wItemCount = count < 0 ? static_cast<WORD>(items.size()) : static_cast<WORD>(count);
        m.wTitle = title;
        // The sizes are those in the file, 14 bytes and then 43 for each item, so a folder of two
        // items takes 14 + 86 = 100 bytes.
        DWORD pos = append(&m, 14);
        for (const auto& it : items) append(&it, 43);
        return pos;
    }
};

// wName is an offset into the string space of the folder that holds the item. The fields left at
// zero mean no icon, no password and no sub-folder.
MenuItem Program(WORD name) {
    MenuItem it{};
    it.dwFlags = ITEM_PROGRAM;
    it.wName = name;
    return it;
}
// sub is the file position of the sub-folder's MenuData. It may name any place in the file, which
// the cycle test uses.
MenuItem Folder(WORD name, DWORD sub) {
    MenuItem it{};
    it.dwFlags = ITEM_FOLDER;
    it.wName = name;
    it.dwSubDirPos = sub;
    return it;
}

}  // namespace

class LoadTest : public StoreTest {};

TEST_F(LoadTest, ValidationTable) {
    Start(FALSE);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        WORD expect;
    } cases[] = {
        {"signature only", {0x80, 0xBC, 2, 0}, 0},
        {"version 1", {0x80, 0xBC, 1, 0}, 2},
        {"version 3", {0x80, 0xBC, 3, 0}, 2},
        {"bytes swapped", {0xBC, 0x80, 2, 0}, 2},
        {"empty file", {}, 2},
    };
    for (const auto& c : cases) {
        WriteHost("X.CFG", c.bytes);
        // The answers seen in these tests are 0 for opened, 1 for a missing file, 2 for a wrong
        // signature or version and 3 for a password not given.
        EXPECT_EQ(OpenConfig("C:\\X.CFG"), c.expect) << c.what;
    }
    EXPECT_EQ(OpenConfig("C:\\MISSING.CFG"), 1);
    // A short file reads as zeros after its end: an empty top folder at 0.
    WriteHost("X.CFG", {0x80, 0xBC, 2, 0});
    ASSERT_EQ(OpenConfig("C:\\X.CFG"), 0);
    ASSERT_TRUE(LoadConfig());
    EXPECT_TRUE(ItemNames(hRootDir).empty());
    EXPECT_EQ(wTitleLevels, 1);
}

TEST_F(LoadTest, OnlyTheProgramsOwnPasswordCounts) {
    FileBuilder f;
    // A first byte other than zero is what makes this a password. The file is otherwise valid, so
    // the password alone decides the answer.
    f.globals().abEditorPassword[0] = 0x33;
    WriteHost("P.CFG", f.bytes);
    Start(FALSE);
    EXPECT_EQ(OpenConfig("C:\\P.CFG"), 0) << "the shell does not ask for the editor's password";
    StoreShutdown();
    Start(TRUE);
    EXPECT_EQ(OpenConfig("C:\\P.CFG"), 3) << "no prompt yet: a cancelled prompt";
    // Static because the prompt hook can't capture, and reset because a static keeps its value
    // when the test is repeated.
    static int prompts;
    prompts = 0;
    // The hook is handed the bytes as they stand in the file; a nonzero answer lets the file open.
    UsePasswordPrompt([](HWND, const BYTE ab[16]) -> int {
        ++prompts;
        return ab[0] == 0x33;
    });
    EXPECT_EQ(OpenConfig("C:\\P.CFG"), 0);
    EXPECT_EQ(prompts, 1);
    UsePasswordPrompt([](HWND, const BYTE*) -> int { return 0; });
    // A prompt that answers 0 gives the same 3 as having no prompt at all.
    EXPECT_EQ(OpenConfig("C:\\P.CFG"), 3);
    // A first byte of zero is no password, whatever follows.
    f.globals().abEditorPassword[0] = 0;
    f.globals().abEditorPassword[1] = 0x44;
    WriteHost("P.CFG", f.bytes);
    EXPECT_EQ(OpenConfig("C:\\P.CFG"), 0);
}

// A menu nobody may write (read-only, or installed for all users) opens for
// reading, and its folders load from it.
TEST_F(LoadTest, AReadOnlyMenuOpensForReading) {
    Start(TRUE);
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\RO.CFG"));
    StoreShutdown();
    // Done while the store is shut down, so the next opening meets the file already read-only.
    ASSERT_EQ(chmod(HostPath("RO.CFG").c_str(), 0444), 0);
    Start(TRUE);
    ASSERT_EQ(OpenConfig("C:\\RO.CFG"), 0);
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(ItemNames(hRootDir), (std::vector<std::string>{"Write", "Games", "Tools"}));
    ASSERT_TRUE(LoadAllData(hRootDir, 0, 2));
    EXPECT_EQ(TitleOf(SubDirOf(hRootDir, 1)), "Games Folder");
    StoreShutdown();
    Start(FALSE);  // the shell
    ASSERT_EQ(OpenConfig("C:\\RO.CFG"), 0);
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(ItemNames(hRootDir), (std::vector<std::string>{"Write", "Games", "Tools"}));
    // Restores the write permission that was taken away above.
    chmod(HostPath("RO.CFG").c_str(), 0644);
}

TEST_F(LoadTest, FoldersLoadLazilyAndOnlyOnce) {
    Start(TRUE);
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    ASSERT_TRUE(OpenConfigFile("C:\\A.CFG"));
    EXPECT_EQ(ItemNames(hRootDir), (std::vector<std::string>{"Write", "Games", "Tools"}));
    EXPECT_EQ(TitleOf(hRootDir), "Main Menu");
    EXPECT_EQ(SubDirOf(hRootDir, 1), 0);
    // Loads item 1 with everything below it: the folder inside Games can be read straight
    // afterwards, without another load.
    ASSERT_TRUE(LoadAllData(hRootDir, 1, 1));
    HANDLE hGames = SubDirOf(hRootDir, 1);
    ASSERT_NE(hGames, 0);
    EXPECT_EQ(TitleOf(hGames), "Games Folder");
    EXPECT_EQ(ItemNames(SubDirOf(hGames, 1)), (std::vector<std::string>{"Calculator", "Empty"}));
    // Counted while Games is in memory and Tools is not, so the growth seen after the next load is
    // due to Tools.
    std::size_t before = LiveGlobalBlocks();
    ASSERT_TRUE(LoadAllData(hRootDir, 0, 2));
    EXPECT_EQ(SubDirOf(hRootDir, 1), hGames) << "a loaded folder is reused";
    EXPECT_GT(LiveGlobalBlocks(), before) << "Tools was loaded";
    // An empty sub-folder still has its MenuData and string space.
    HANDLE hEmpty = SubDirOf(SubDirOf(hGames, 1), 1);
    auto* p = reinterpret_cast<DirRec*>(GlobalLock(hEmpty));
    EXPECT_EQ(+p->wItemCount, 0);
    // At least 14 and not exactly 14, because a heap may round the size of a block up.
    EXPECT_EQ(GlobalSize(p->hMenuData) >= 14, true);
    EXPECT_NE(+p->hSS, 0);
    GlobalUnlock(hEmpty);
    EXPECT_TRUE(TreeConsistent(hRootDir));
}

TEST_F(LoadTest, ShellBlocksAreDiscardedAndReadAgain) {
    Start(TRUE);
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    StoreShutdown();
    // Restarted as the shell, because the blocks checked below are discardable there.
    Start(FALSE);
    ASSERT_EQ(OpenConfig("C:\\A.CFG"), 0);
    ASSERT_TRUE(LoadConfig());
    auto names = ItemNames(hRootDir);
    qel::mem::DiscardAllNow();
    // The folder record holds the handles of the other blocks, so they can be found and read again
    // only because it stays.
    auto* p = reinterpret_cast<DirRec*>(GlobalLock(hRootDir));
    ASSERT_NE(p, nullptr) << "folder records never go";
    EXPECT_TRUE(GlobalFlags(p->hMenuData) & GMEM_DISCARDED);
    EXPECT_TRUE(GlobalFlags(p->hSS) & GMEM_DISCARDED);
    EXPECT_TRUE(GlobalFlags(p->entries[0].hIcon) & GMEM_DISCARDED);
    // Locking a discarded icon reads its bits back from the file; the first byte shows that they
    // are the icon's own.
    ICONBLOCK* icon = LockDirIcon(p, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(+icon->abBits[0], 7);
    // Each lock is given back, the icon's before that of the folder record it was reached through.
    UnlockDirIcon(p, 0);
    GlobalUnlock(hRootDir);
    EXPECT_EQ(ItemNames(hRootDir), names);
    qel::mem::DiscardAllNow();
    // Reloads the blocks after a second discard; nothing may be said to the user about it.
    EXPECT_TRUE(LoadMenuBlocks(hRootDir));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(LoadTest, DamagedFilesNeverReachOutsideTheirBlocks) {
    Start(TRUE);
    struct Case {
        const char* what;
        std::function<void(FileBuilder&)> build;
        bool loads;          // LoadConfig succeeds
        const char* message; // the message shown, or nullptr
    };
    std::vector<Case> cases = {
        {"string without its zero at the block's end",
         [](FileBuilder& f) {
             // The length is passed because the text holds zeros: 1 + 5 + 1 + 7 = 14. The item's
             // name, offset 7, is the "Unended" that runs to the last byte of the block.
             DWORD ss = f.appendString(std::string("\0Title\0Unended", 14));
             f.globals().dwTopDir = f.folder(ss, 14, 1, {Program(7)});
         },
         true, nullptr},
        {"offsets past the string space",
         [](FileBuilder& f) {
             // In these three bytes the offsets 900, 65535 and 5000 all lie outside. Offset 2 is
             // the last valid one and names an empty string.
             DWORD ss = f.appendString(std::string("\0T\0", 3));
             MenuItem it = Program(900);
             it.wHelp = 0xFFFF;
             it.wPassword = 2;
             f.globals().dwTopDir = f.folder(ss, 3, 5000, {it});
         },
         true, nullptr},
        {"blocks beyond the end of the file read as zeros",
         [](FileBuilder& f) {
             MenuItem it = Program(1);
             // The whole file is 157 + 14 + 43 = 214 bytes, so the icon here and the string space
             // below both lie far past its end.
             it.dwIconPos = 1000000;
             f.globals().dwTopDir = f.folder(999999, 200, 1, {it});
         },
         true, nullptr},
        {"caption and passwords without their zeros",
         [](FileBuilder& f) {
             // Leaves no zero in either field; loading has to set the last byte itself, which the
             // checks of index 40 and index 15 below confirm.
             std::memset(f.globals().szCaption, 'C', sizeof f.globals().szCaption);
             std::memset(f.globals().abShellPassword, 'P', 16);
             DWORD ss = f.appendString(std::string("\0", 1));
             f.globals().dwTopDir = f.folder(ss, 1, 0, {});
         },
         true, nullptr},
        {"absurd item count",
         [](FileBuilder& f) {
             DWORD ss = f.appendString(std::string("\0", 1));
             // The block claims 65535 items and holds none. It would need 14 + 65535 * 43 =
             // 2818019 bytes, the size shown in the message's caption.
             f.globals().dwTopDir = f.folder(ss, 1, 0, {}, 0xFFFF);
         },
         false, "Insufficient memory.  Close other applications and try again."},
    };
    for (auto& c : cases) {
        // Each case must account for its own messages.
        messages_.clear();
        FileBuilder f;
        c.build(f);
        WriteHost("D.CFG", f.bytes);
        ASSERT_TRUE(OpenConfigFile("C:\\D.CFG") == c.loads) << c.what;
        if (c.message) {
            ASSERT_EQ(messages_.size(), 1u) << c.what;
            EXPECT_EQ(messages_[0].text, c.message) << c.what;
            EXPECT_EQ(messages_[0].caption, "Tessmar (20 2818019)") << "code and size of the refused block";
        } else {
            EXPECT_TRUE(messages_.empty()) << c.what << ": " << messages_[0].text;
            // Reading the names and the title follows the damaged offsets, so the bounds are put
            // to use and not just loaded.
            auto names = ItemNames(hRootDir);
            (void)TitleOf(hRootDir);
            EXPECT_TRUE(TreeConsistent(hRootDir));
            EXPECT_EQ(CfgGlobals.szCaption[40], 0) << c.what;
            EXPECT_EQ(CfgGlobals.abShellPassword[15], 0) << c.what;
            // Packing and saving a damaged folder stays inside its blocks too.
            EXPECT_TRUE(PackStringSpace(hRootDir)) << c.what;
            EXPECT_TRUE(SaveAs("C:\\OUT.CFG")) << c.what;
        }
    }
    // The last file's top folder could not be loaded: a fresh menu, no file.
    EXPECT_TRUE(ItemNames(hRootDir).empty());
    EXPECT_EQ(TitleOf(hRootDir), "Main Menu");
    // With no file name left, the menu is unconnected to the file that failed.
    EXPECT_STREQ(szCfgName, "");
}

TEST_F(LoadTest, FolderCyclesAreRefused) {
    Start(TRUE);
    // Top folder: an item that opens the top folder itself, and one whose
    // sub-folder points back to the top.
    FileBuilder f;
    DWORD ss = f.appendString(std::string("\0A\0", 3));
    // Worked out before the blocks are written, because the folders name each other. The top
    // folder is at 157 + 3 = 160 and the sub-folder at 160 + 14 + 86 = 260, so they must be
    // appended in this order with nothing between them.
    DWORD topPos = static_cast<DWORD>(f.bytes.size());
    DWORD subPos = topPos + 14 + 2 * 43;
    f.folder(ss, 3, 0, {Folder(1, topPos), Folder(1, subPos)});
    f.folder(ss, 3, 0, {Folder(1, topPos)});
    f.globals().dwTopDir = topPos;
    WriteHost("C.CFG", f.bytes);
    // Opening succeeds, because it does not load the sub-folders; the cycle comes up only when
    // they are asked for.
    ASSERT_TRUE(OpenConfigFile("C:\\C.CFG"));
    for (WORD i : {0, 1}) {
        messages_.clear();
        // Item 0 leads straight back to the top folder, item 1 only through a sub-folder that has
        // to be read first. Each is loaded alone, so each must give its own message.
        EXPECT_FALSE(LoadAllData(hRootDir, i, i));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, "Invalid configuration file.");
    }
    messages_.clear();
    // A save needs the folders that are not loaded yet, so it meets the cycle as well. It reports
    // that first and the failed save second, and leaves no file behind.
    EXPECT_FALSE(SaveAs("C:\\OUT.CFG"));
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].text, "Can't save configuration file.");
    EXPECT_FALSE(HostExists("OUT.CFG"));
    EXPECT_TRUE(TreeConsistent(hRootDir));
}
