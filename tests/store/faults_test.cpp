// Failure injection: every allocation of each operation fails in turn, and
// every write of a save meets a full disk. Each failure says so once, leaks
// nothing, leaves the tree consistent, and a later save gives the bytes of
// a run without failures.
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/kernel/memory.h"
#include "platform/user/msgbox/msgbox.h"
#include "tests/store/store_fixture.h"

namespace {

// Makes store operations run out of memory or disk space and compares the outcome with an
// undisturbed run. SetUp saves the sample menu as A.CFG, and Fresh reopens it so that a case
// starts from the file. An Operation splits its work in two: prepare runs before a fault is armed,
// and run is the part under test. The allocation tests raise n until run gets through, so the
// number of allocations need not be known. The disk test does the same with the free space, from
// zero up to one byte less than the file.
struct Operation {
    const char* name;
    std::function<void()> prepare;  // without faults
    std::function<BOOL()> run;
};

}  // namespace

class FaultTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Start(TRUE);
        BuildSampleMenu();
        ASSERT_TRUE(SaveAs("C:\\A.CFG"));
        StoreShutdown();
        Start(TRUE);
    }
    // Leaves only what opening A.CFG loads: sub-folders are not yet in memory, so an operation
    // that needs them has to read them, and those allocations can fail too.
    void Fresh() {
        StoreShutdown();
        ASSERT_TRUE(OpenConfigFile("C:\\A.CFG"));
    }
    // Sets the selection directly, without a window. Equal ends, as in Select(1, 1), make a range
    // of one item.
    static void Select(WORD a, WORD b) {
        wSelMode = SEL_ITEMS;
        wAnchor = a;
        wCurrent = b;
    }
    // A caret has no second end, hence the disabled anchor. With it a paste inserts at k; with a
    // range it replaces items.
    static void Caret(WORD k) {
        wSelMode = SEL_CARET;
        wAnchor = ANCHOR_DISABLED;
        wCurrent = k;
    }
    // Setup such as the copy before a paste belongs in prepare, so that n counts only the
    // allocations of the paste itself. "load" prepares nothing, because opening the file is the
    // operation. The lambdas hold this, so the table must not outlive the fixture.
    std::vector<Operation> Operations() {
        return {
            {"load", [] {}, [] { return OpenConfigFile("C:\\A.CFG"); }},
            {"new", [this] { Fresh(); }, [] { return NewConfig() && OpenConfigFile("C:\\A.CFG"); }},
            {"open a folder", [this] { Fresh(); }, [] { return LoadAllData(hRootDir, 1, 1); }},
            {"copy", [this] { Fresh(); Select(0, 2); }, [] { return MyCopy(); }},
            {"paste", [this] { Fresh(); Select(1, 2); ASSERT_TRUE(MyCopy()); Caret(1); },
             [] { return MyEditPaste(); }},
            {"paste over a range", [this] { Fresh(); Select(1, 1); ASSERT_TRUE(MyCopy()); Select(0, 0); },
             [] { return MyEditPaste(); }},
            {"insert", [this] { Fresh(); }, [] { return InsertItems(hRootDir, 1, 2); }},
            {"remove", [this] { Fresh(); ASSERT_TRUE(LoadAllData(hRootDir, 0, 2)); },
             [] { return RemoveItems(hRootDir, 1, 2) && PackStringSpace(hRootDir); }},
            {"pack", [this] { Fresh(); }, [] { return PackStringSpace(hRootDir); }},
            {"save", [this] { Fresh(); }, [this] { return SaveAs("C:\\A.CFG"); }},
        };
    }
};

TEST_F(FaultTest, EveryAllocationFailsInTurn) {
    for (auto& op : Operations()) {
        // The run without failures gives the bytes to compare with.
        op.prepare();
        ASSERT_TRUE(op.run()) << op.name;
        ASSERT_TRUE(SaveAs("C:\\GOOD.CFG")) << op.name;
        auto good = ReadHost("GOOD.CFG");
        StoreShutdown();
        // Starting from zero live blocks means that a block found after a later round was leaked
        // by that round.
        ASSERT_EQ(LiveGlobalBlocks(), 0u) << op.name;
        for (unsigned n = 1;; ++n) {
            // Ends the test if an operation keeps failing, since the loop has no other bound.
            ASSERT_LT(n, 500u) << op.name << " never succeeds";
            op.prepare();
            // Messages from prepare must not count towards the single message expected of run.
            messages_.clear();
            qel::mem::FailAllocation(n);
            BOOL ok = op.run();
            // Disarmed before the checks, because they load, pack and save again and would
            // otherwise meet the fault themselves.
            qel::mem::ClearFaults();
            ASSERT_EQ(qel::mem::LockedBlocks().size(), 0u) << op.name << " allocation " << n;
            if (ok && !messages_.empty()) {
                // Pasted, but the packing afterwards was refused: said once,
                // the folder whole and unpacked; packing later completes it.
                ASSERT_EQ(messages_.size(), 1u) << op.name;
                EXPECT_NE(messages_[0].text.find("Insufficient memory"), std::string::npos);
                EXPECT_TRUE(TreeConsistent(hRootDir));
                // Does the packing that was refused; only then can the saved bytes equal those of
                // the undisturbed run.
                ASSERT_TRUE(PackStringSpace(hCurDir));
                ASSERT_TRUE(SaveAs("C:\\AGAIN.CFG"));
                EXPECT_EQ(ReadHost("AGAIN.CFG"), good) << op.name << " allocation " << n;
                StoreShutdown();
                // Goes on to the next n, because only a success without any message ends the loop.
                continue;
            }
            // Success in silence means n has passed the last allocation: if run makes twelve, n =
            // 13 is the first that refuses nothing.
            if (ok) {
                EXPECT_TRUE(messages_.empty()) << op.name;
                StoreShutdown();
                break;
            }
            // A failed save speaks twice, first the cause and then that the file can't be saved.
            // The name is turned into a std::string so that the text is compared and not the
            // pointers.
            ASSERT_EQ(messages_.size(), op.name == std::string("save") ? 2u : 1u)
                << op.name << " allocation " << n << ": " << (messages_.empty() ? "" : messages_[0].text);
            EXPECT_NE(messages_[0].text.find("Insufficient memory"), std::string::npos) << op.name;
            // A failed load can leave no tree at all; then there is nothing to check or to save.
            if (hRootDir) {
                EXPECT_TRUE(TreeConsistent(hRootDir)) << op.name << " allocation " << n;
                // The same operation again, now without failures, then a save.
                if (std::string(op.name) != "load") {
                    StoreShutdown();
                    op.prepare();
                }
                ASSERT_TRUE(op.run()) << op.name << " after failure " << n;
                messages_.clear();
                ASSERT_TRUE(SaveAs("C:\\AGAIN.CFG")) << op.name << " " << n;
                EXPECT_EQ(ReadHost("AGAIN.CFG"), good) << op.name << " allocation " << n;
            }
            StoreShutdown();
            ASSERT_EQ(LiveGlobalBlocks(), 0u) << op.name << " leaks after allocation " << n;
            // Later rounds open A.CFG again, and "save" writes over it, so it must survive a
            // failed round.
            EXPECT_EQ(ReadHost("A.CFG").empty(), false);
        }
    }
}

TEST_F(FaultTest, FailedFolderLoadsKeepTheirPlaceForTheNextSave) {
    // The save fails while it reads a folder never opened; the same save
    // afterwards must still find that folder in the file.
    Fresh();
    auto original = ReadHost("A.CFG");
    for (unsigned n = 1; n < 40; ++n) {
        // Reopened for each n, so that the sub-folders are unread and the save has to fetch them
        // from A.CFG.
        Fresh();
        qel::mem::FailAllocation(n);
        BOOL ok = SaveAs("C:\\B.CFG");
        qel::mem::ClearFaults();
        if (ok) break;
        EXPECT_FALSE(HostExists("B.CFG")) << n;
        // There is no Fresh in between: this save uses the very tree the failed one left, which
        // must still know where its unread folders lie.
        ASSERT_TRUE(SaveAs("C:\\B.CFG")) << n;
        EXPECT_EQ(ReadHost("B.CFG"), original) << n;
        // The next round must start without B.CFG, or its check that a failed save leaves none
        // would find this one.
        std::remove(HostPath("B.CFG").c_str());
    }
}

TEST_F(FaultTest, DiskFullAtEveryWriteOfASave) {
    auto original = ReadHost("A.CFG");
    const std::vector<unsigned char> other = {'o', 't', 'h', 'e', 'r'};
    struct Target {
        const char* dos;
        const char* host;
        bool exists;  // another file lies there already
    } targets[] = {
        {"C:\\A.CFG", "A.CFG", true},  // the current file itself
        {"C:\\B.CFG", "B.CFG", false},
        {"C:\\B.CFG", "B.CFG", true},
    };
    for (const Target& t : targets) {
        bool same = std::string(t.host) == "A.CFG";
        // The saved file is as long as the original, so each smaller room must fail: for 300
        // bytes, rooms 0 to 299. This holds for A.CFG too, because the old file has to stay whole
        // until the new one is complete.
        for (std::uint64_t room = 0; room < original.size(); ++room) {
            Fresh();
            if (!same && t.exists) WriteHost(t.host, other);
            messages_.clear();
            answer_ = IDYES;  // to "Replace existing configuration file?"
            qel::dos::SetFreeSpaceLimit('C', room);
            BOOL ok = SaveAs(t.dos);
            // Lifted before the checks, because the second save below needs the space.
            qel::dos::SetFreeSpaceLimit('C', std::nullopt);
            answer_ = 0;
            ASSERT_FALSE(ok) << room;
            if (!same && t.exists) {
                ASSERT_FALSE(messages_.empty());
                // Taking the question out leaves the same two messages for all three targets.
                messages_.erase(messages_.begin());  // the question
            }
            ASSERT_EQ(messages_.size(), 2u) << room;
            EXPECT_EQ(messages_[0].text, "Insufficient disk space");
            EXPECT_EQ(messages_[1].text, "Can't save configuration file.");
            EXPECT_EQ(ReadHost("A.CFG"), original) << "the current file stays intact, room " << room;
            std::vector<std::string> expected{"A.CFG"};
            if (!same && t.exists) {
                EXPECT_EQ(ReadHost(t.host), other) << "the file it would replace stays intact, room " << room;
                expected.push_back(t.host);
            }
            EXPECT_EQ(HostFiles(), expected) << "no partial or temporary file";
            EXPECT_TRUE(TreeConsistent(hRootDir));
            // The menu is still whole: with room on the disk it saves as before.
            messages_.clear();
            answer_ = IDYES;
            // Saves the same tree again without reopening it, which shows that the failure took
            // nothing from it.
            ASSERT_TRUE(SaveAs(t.dos)) << (messages_.empty() ? "" : messages_[0].text);
            answer_ = 0;
            EXPECT_EQ(ReadHost(t.host), original);
            // Puts the directory back to A.CFG alone, as the target that must not exist beforehand
            // requires.
            std::remove(HostPath("B.CFG").c_str());
        }
    }
}

TEST_F(FaultTest, ShellLoadsUnderFailures) {
    StoreShutdown();
    // FALSE starts the store as the shell, whose blocks may be discarded and are then read again
    // from the file.
    Start(FALSE);
    for (unsigned n = 1;; ++n) {
        ASSERT_LT(n, 200u);
        messages_.clear();
        qel::mem::FailAllocation(n);
        // The chain stops at the first step that fails, so one refused allocation can give at most
        // one message.
        BOOL ok = OpenConfig("C:\\A.CFG") == 0 && LoadConfig() && LoadAllData(hRootDir, 0, 2);
        qel::mem::ClearFaults();
        EXPECT_LE(messages_.size(), ok ? 0u : 1u) << n;
        if (hRootDir) {
            EXPECT_TRUE(TreeConsistent(hRootDir)) << n;
        }
        // Whatever was dropped comes back from the file.
        qel::mem::DiscardAllNow();
        // With the blocks just discarded, these names can only come from A.CFG.
        if (hRootDir) {
            EXPECT_EQ(ItemNames(hRootDir), (std::vector<std::string>{"Write", "Games", "Tools"}));
        }
        StoreShutdown();
        ASSERT_EQ(LiveGlobalBlocks(), 0u) << n;
        // Leaves only after the leak check, so the successful round is checked as well.
        if (ok) break;
    }
}
