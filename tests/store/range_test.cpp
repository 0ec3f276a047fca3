// Range operations: copy, paste, cut, insert, remove and packing.
#include <cstring>

#include "platform/kernel/memory.h"
#include "tests/store/store_fixture.h"

class RangeTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Start(TRUE);
    }
    // The bytes of the string space of a folder, as wSSSize says.
    static std::string Strings(HANDLE hDir) {
        // The length comes from wSSSize and not from a NUL, because the string space holds many
        // NUL-terminated strings and begins with an empty one. The copy is made while the block is
        // locked, as the pointer means nothing afterwards.
        auto* p = reinterpret_cast<DirRec*>(GlobalLock(hDir));
        LPSTR lp = LockDirStrings(p);
        std::string s(lp, p->wSSSize);
        UnlockDirStrings(p);
        GlobalUnlock(hDir);
        return s;
    }
    // Either end may be the larger: Select(2, 1) means items 1 and 2, both included.
    static void Select(WORD a, WORD b) {
        wSelMode = SEL_ITEMS;
        wAnchor = a;
        wCurrent = b;
    }
    // The caret is a gap, not an item: k puts it before item k, and k equal to the item count puts
    // it after the last one.
    static void Caret(WORD k) {
        wSelMode = SEL_CARET;
        wAnchor = ANCHOR_DISABLED;
        wCurrent = k;
    }
};

TEST_F(RangeTest, PackGivesExactlyTheReferredStrings) {
    ASSERT_TRUE(NewConfig());
    WantedItem a;
    a.name = "Alpha";
    a.program = "A.EXE";
    a.password = "pw";
    AddItem(hRootDir, 0, a);
    AddString(hRootDir, "left behind");
    WantedItem b;
    b.flags = ITEM_FOLDER;
    b.name = "Beta";
    b.description = "";
    AddItem(hRootDir, 1, b);
    ASSERT_TRUE(PackStringSpace(hRootDir));
    BYTE pw[16];
    StorePassword("pw", pw);
    // Explicit lengths are needed because the literals contain NULs. The text runs: empty string,
    // title at 1, program at 11, name at 17, password at 23, Beta at 39 and 16 more zero bytes, 60
    // bytes in all. The scrambled password therefore takes 15 characters and a NUL.
    std::string expect = std::string("\0Main Menu\0A.EXE\0Alpha\0", 23) +
                         std::string(reinterpret_cast<char*>(pw)) + std::string("\0Beta\0", 6) +
                         std::string(16, '\0');
    EXPECT_EQ(Strings(hRootDir), expect);
    auto* p = reinterpret_cast<DirRec*>(GlobalLock(hRootDir));
    auto* m = LockDirMenu(p);
    EXPECT_EQ(+m->wTitle, 1);
    EXPECT_EQ(+m->items[0].wProgram, 11);
    EXPECT_EQ(+m->items[0].wParams, 0) << "empty strings end as offset 0";
    EXPECT_EQ(+m->items[0].wName, 17);
    EXPECT_EQ(+m->items[1].wName, 39);
    EXPECT_EQ(+m->wSSSize, expect.size());
    UnlockDirMenu(p);
    GlobalUnlock(hRootDir);
    EXPECT_TRUE(TreeConsistent(hRootDir));
}

TEST_F(RangeTest, CopyTakesNeverOpenedSubFoldersAndPastesIndependentCopies) {
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    // Reopening drops the tree built in memory, so the sub-folders are just in the file until
    // something loads them.
    ASSERT_TRUE(OpenConfigFile("C:\\A.CFG"));
    Select(2, 1);  // Games and Tools, given backwards
    ASSERT_TRUE(MyCopy());
    EXPECT_NE(SubDirOf(hRootDir, 1), 0) << "copying loads the range";
    EXPECT_EQ(ItemNames(hClip), (std::vector<std::string>{"Games", "Tools"}));
    Caret(3);
    ASSERT_TRUE(MyEditPaste());
    // The caret lands after the pasted range: 3 + 2 items = 5.
    EXPECT_EQ(wCurrent, 5);
    Caret(0);
    ASSERT_TRUE(MyEditPaste());
    EXPECT_EQ(ItemNames(hRootDir),
              (std::vector<std::string>{"Games", "Tools", "Write", "Games", "Tools", "Games", "Tools"}));
    // Cutting one copy leaves the others and the clipboard whole.
    Select(0, 0);
    ASSERT_TRUE(MyCut());
    // With the first Games cut, the order is Tools, Write, Games, Tools, Games, Tools, so items 2
    // and 4 are the two remaining Games.
    HANDLE hGames = SubDirOf(hRootDir, 2);
    ASSERT_NE(hGames, 0);
    EXPECT_EQ(ItemNames(hGames), (std::vector<std::string>{"Chess", "Deeper"}));
    EXPECT_EQ(TitleOf(hGames), "Games Folder");
    EXPECT_EQ(ItemNames(SubDirOf(hGames, 1)), (std::vector<std::string>{"Calculator", "Empty"}))
        << "deep sub-folder";
    EXPECT_NE(SubDirOf(hRootDir, 2), SubDirOf(hRootDir, 4));
    EXPECT_TRUE(TreeConsistent(hRootDir));
    EXPECT_TRUE(TreeConsistent(hClip));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(RangeTest, PasteIntoAnotherFileCarriesEverything) {
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    Select(0, 1);
    ASSERT_TRUE(MyCopy());
    // The clipboard has to outlive the configuration it was copied from, since its tree is pasted
    // into B.CFG later.
    ASSERT_TRUE(NewConfig());
    ASSERT_TRUE(SaveAs("C:\\B.CFG"));
    ASSERT_TRUE(OpenConfigFile("C:\\B.CFG"));
    Caret(0);
    ASSERT_TRUE(MyEditPaste());
    ASSERT_TRUE(SaveAs("C:\\B.CFG"));
    // Reopening makes the checks below read what was written to the file, not the pasted blocks
    // still in memory.
    ASSERT_TRUE(OpenConfigFile("C:\\B.CFG"));
    ASSERT_TRUE(LoadAllData(hRootDir, 0, 1));
    EXPECT_EQ(ItemNames(hRootDir), (std::vector<std::string>{"Write", "Games"}));
    auto* p = reinterpret_cast<DirRec*>(GlobalLock(hRootDir));
    auto* m = LockDirMenu(p);
    LPSTR ss = LockDirStrings(p);
    EXPECT_STREQ(SSString(ss, p->wSSSize, m->items[0].wDirectory), "C:\\DOCS");
    EXPECT_STREQ(SSString(ss, p->wSSSize, m->items[0].wHelp), "Line one\r\nLine two");
    char pw[16];
    ShowPassword(reinterpret_cast<const BYTE*>(SSString(ss, p->wSSSize, m->items[1].wPassword)), pw);
    EXPECT_STREQ(pw, "secret");
    EXPECT_NE(p->entries[0].hIcon, 0);
    ICONBLOCK* icon = LockDirIcon(p, 0);
    // Write was built with iconSeed 1, so byte 1 of its pattern is 1 * 7 + 1 = 8.
    EXPECT_EQ(icon->abBits[1], 8);
    UnlockDirIcon(p, 0);
    UnlockDirStrings(p);
    UnlockDirMenu(p);
    GlobalUnlock(hRootDir);
    EXPECT_EQ(ItemNames(SubDirOf(hRootDir, 1)), (std::vector<std::string>{"Chess", "Deeper"}));
}

TEST_F(RangeTest, PasteOverARangeReplacesIt) {
    BuildSampleMenu();
    Select(0, 0);
    ASSERT_TRUE(MyCopy());
    Select(2, 1);
    ASSERT_TRUE(MyEditPaste());
    EXPECT_EQ(ItemNames(hRootDir), (std::vector<std::string>{"Write", "Write"}));
    // Two items leave and one takes their place at 1, so the caret stands at 1 + 1 = 2.
    EXPECT_EQ(wCurrent, 2);
    EXPECT_EQ(wAnchor, ANCHOR_DISABLED);
    EXPECT_TRUE(TreeConsistent(hRootDir));
}

TEST_F(RangeTest, EdgeRangesAndEmptyFolders) {
    BuildSampleMenu();
    struct Case {
        WORD a, b;
        std::vector<std::string> copied;
    } cases[] = {{0, 0, {"Write"}}, {2, 2, {"Tools"}}, {2, 0, {"Write", "Games", "Tools"}}};
    for (const auto& c : cases) {
        Select(c.a, c.b);
        ASSERT_TRUE(MyCopy());
        EXPECT_EQ(ItemNames(hClip), c.copied);
    }
    // An empty folder: the whole range is (0, 0xFFFF).
    HANDLE hEmpty = SubDirOf(SubDirOf(SubDirOf(hRootDir, 1), 1), 1);
    EXPECT_TRUE(LoadAllData(hEmpty, 0, 0xFFFF));
    HANDLE hCopy = CopyAllData(hEmpty, 0, 0xFFFF);
    ASSERT_NE(hCopy, 0);
    EXPECT_TRUE(ItemNames(hCopy).empty());
    CleanupGlobalMemory(hCopy);
    // With three items the valid indexes are 0 to 2, while an insertion may also go at 3, the end;
    // so 3 and 4 are the first values refused.
    EXPECT_FALSE(RemoveItems(hRootDir, 3, 3)) << "outside the folder";
    EXPECT_FALSE(InsertItems(hRootDir, 4, 1));
    Caret(0);
    messages_.clear();
    wAnchor = ANCHOR_DISABLED;
    EXPECT_FALSE(MyCut());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "MyCut -- wAnchor is DISABLED");
}

TEST_F(RangeTest, EstimatesRefuseWhatMemoryCannotHold) {
    BuildSampleMenu();
    // The budget is set after the menu is built, so it leaves 2048 bytes for the copy. The failed
    // copy must leave no half-made clipboard.
    qel::mem::SetBudget(qel::mem::Used() + 2048);
    Select(0, 2);
    EXPECT_FALSE(MyCopy());
    EXPECT_EQ(hClip, 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].caption, "Tessmar") << "no code in the caption";
    EXPECT_EQ(ItemNames(hRootDir).size(), 3u);
}

TEST_F(RangeTest, PasteRefusesMoreThan64KOfText) {
    ASSERT_TRUE(NewConfig());
    WantedItem big;
    big.name = "Big";
    big.program = "BIG.EXE";
    // One copy of this help text fits the string space. Two need over 80000 bytes, more than a
    // 16-bit size can count, so copying works and pasting fails.
    big.help = std::string(40000, 'h');
    AddItem(hRootDir, 0, big);
    Select(0, 0);
    ASSERT_TRUE(MyCopy());
    Caret(1);
    messages_.clear();
    EXPECT_FALSE(MyEditPaste());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Too much text for menu.");
    EXPECT_EQ(ItemNames(hRootDir).size(), 1u);
    EXPECT_TRUE(TreeConsistent(hRootDir));
}
