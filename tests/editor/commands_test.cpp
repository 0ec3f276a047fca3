// The editor's commands inside a test process: Cut, Copy, Paste and Clear
// with the selection they leave, New Item with its type dialog, the Edit
// menu's state, the command gate, File New and Open with the question about
// unsaved changes, saving, and closing and the end of the session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "editor/editor.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/kernel/memory.h"
#include "platform/user/menu/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/folderlock.h"
#include "store/store.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::Caret;
using editortest::EditorTest;
using editortest::Range;
using editortest::Sel;
using Texts = std::vector<std::string>;

constexpr WORD SHIFT = MK_SHIFT;
constexpr WORD CTRL = MK_CONTROL;

const char kSaveQuestion[] = "Save changes to configuration file?";

std::vector<unsigned char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

WORD ClipCount() { return hClip ? FolderItemCount(hClip) : 0; }

// The item dialogs of a later issue, played by the test: each answers the
// next of its queued results (0 cancelled) and counts its calls.
int gEditAnswer = 1;
int gEdits = 0;
void UseItemDialog(int nAnswer) {
    gEditAnswer = nAnswer;
    gEdits = 0;
    EditorDialogs d;
    d.EditItem = [](HWND, WORD) {
        ++gEdits;
        return gEditAnswer;
    };
    SetEditorDialogs(d);
}

class Commands : public EditorTest {
protected:
    void StartOn(const FolderDef& top) {
        def_.top = &top;
        Start(&def_);
    }
    // Every item of the folder shown, with its flags.
    DWORD FlagsOf(WORD i) {
        FolderLock dir(hCurDir);
        ItemSnapshot s;
        return dir && dir.Snapshot(i, &s) ? s.item.dwFlags : 0;
    }
    CfgDef def_;
};

const FolderDef kFive = editortest::Numbered("Five", 5);

Texts Items(std::initializer_list<int> v) {
    Texts n;
    for (int i : v) n.push_back("Item " + std::to_string(i));
    return n;
}

// ---- Cut, Copy, Paste, Clear -----------------------------------------------------------

TEST_F(Commands, CutCopyPasteAndClearLeaveTheSelectionTheStateTableGives) {
    StartOn(kFive);
    struct Step {
        Sel from;
        WORD cmd;
        Texts names;
        Sel to;
        WORD clip;
    } const steps[] = {
        {Range(1, 2), IDM_COPY, Items({0, 1, 2, 3, 4}), Range(1, 2), 2},
        {Caret(5), IDM_PASTE, Items({0, 1, 2, 3, 4, 1, 2}), Caret(7), 2},
        {Caret(0), IDM_PASTE, Items({1, 2, 0, 1, 2, 3, 4, 1, 2}), Caret(2), 2},
        {Range(5, 3), IDM_CUT, Items({1, 2, 0, 4, 1, 2}), Caret(3), 3},
        // Pasted over a range: the range goes, the clipboard takes its place.
        {Range(0, 1), IDM_PASTE, Items({1, 2, 3, 0, 4, 1, 2}), Caret(3), 3},
        {Range(6, 4), IDM_CLEAR, Items({1, 2, 3, 0}), Caret(4), 3},
        {Range(3, 3), IDM_CUT, Items({1, 2, 3}), Caret(3), 1},
    };
    for (const Step& s : steps) {
        SetSelection(s.from);
        Command(s.cmd);
        EXPECT_EQ(Names(), s.names) << "command " << s.cmd << " from " << s.from;
        EXPECT_EQ(Selection(), s.to) << "command " << s.cmd << " from " << s.from;
        EXPECT_EQ(ClipCount(), s.clip) << "command " << s.cmd;
        ExpectShowsAsPainted("after a command");
    }
    EXPECT_TRUE(fModified);
}

TEST_F(Commands, CopyChangesNothingAndTheClipboardOutlivesFolderAndFile) {
    StartOn(kFive);
    SetSelection(Range(3, 4));
    Command(IDM_COPY);
    EXPECT_FALSE(fModified);
    EXPECT_EQ(Selection(), Range(3, 4));
    Command(IDM_NEW);  // nothing modified: no question
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Selection(), Caret(0));
    Command(IDM_PASTE);
    EXPECT_EQ(Names(), Items({3, 4}));
    EXPECT_EQ(Selection(), Caret(2));
    Command(IDM_PASTE);
    EXPECT_EQ(Names(), Items({3, 4, 3, 4}));
}

TEST_F(Commands, PasteMayFillAFolderToThirtyButNoFurther) {
    // 29 items, the first a folder of two to copy from.
    static const FolderDef two = editortest::Numbered("Two", 2);
    static const FolderDef full = [] {
        FolderDef f = editortest::Numbered("Full", 29);
        editortest::SetFolder(f, 0, &two);
        return f;
    }();
    StartOn(full);
    SetSelection(Range(0, 0));
    Key(VK_RETURN);
    ASSERT_EQ(wTitleLevels, 2);
    SetSelection(Range(0, 1));
    Command(IDM_COPY);
    Key(VK_BACK);
    ASSERT_EQ(Names().size(), 29u);

    // With no item selected 29 + 2 > 30.
    SetSelection(Caret(5));
    Command(IDM_PASTE);
    EXPECT_EQ(boxes, (Texts{"Too many items."}));
    EXPECT_EQ(Names().size(), 29u);
    EXPECT_EQ(Selection(), Caret(5));
    // With one selected 29 + 2 - 1 = 30 is allowed.
    SetSelection(Range(5, 5));
    Command(IDM_PASTE);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Names().size(), 30u);
    EXPECT_EQ(Selection(), Caret(7));
    // And New Item is refused too.
    Key(VK_F3);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.back(), "Too many items.");
}

// ---- New Item -------------------------------------------------------------------------

TEST_F(Commands, NewItemThenCancelLeavesTheFolderAndTheCaretAsTheyWere) {
    UseItemDialog(0);
    StartOn(kFive);
    SetSelection(Caret(2));
    // The type dialog's Ok; the item dialog cancels.
    QueueKey(VK_F3);
    QueueKey(VK_RETURN);
    Pump();
    EXPECT_EQ(gEdits, 1);
    EXPECT_EQ(Names(), Items({0, 1, 2, 3, 4}));
    EXPECT_EQ(Selection(), Caret(2));
    EXPECT_FALSE(fModified);
    ExpectShowsAsPainted("after a cancelled new item");
    // Cancel in the type dialog: the item dialog never opens.
    QueueKey(VK_F3);
    QueueKey(VK_ESCAPE);
    Pump();
    EXPECT_EQ(gEdits, 1);
    EXPECT_EQ(Names().size(), 5u);
}

TEST_F(Commands, NewItemsOfBothKindsAndANewFolderOpensAtOnce) {
    UseItemDialog(1);
    StartOn(kFive);
    SetSelection(Caret(1));
    QueueKey(VK_F3);
    QueueKey(VK_RETURN);  // Program is checked at first
    Pump();
    EXPECT_EQ(Names().size(), 6u);
    EXPECT_EQ(FlagsOf(1), ITEM_PROGRAM);
    EXPECT_EQ(Selection(), Caret(2));
    EXPECT_TRUE(fModified);
    QueueKey(VK_F3);
    QueueKey(VK_DOWN);  // to Folder
    QueueKey(VK_RETURN);
    Pump();
    EXPECT_EQ(Names().size(), 7u);
    EXPECT_EQ(FlagsOf(2), ITEM_FOLDER);
    EXPECT_EQ(Selection(), Caret(3));
    ExpectShowsAsPainted("after new items");
    // The new folder is empty and opens at once; items go into it.
    SetSelection(Range(2, 2));
    Key(VK_RETURN);
    ASSERT_EQ(wTitleLevels, 2);
    EXPECT_TRUE(Names().empty());
    QueueKey(VK_F3);
    QueueKey(VK_RETURN);
    Pump();
    EXPECT_EQ(Names().size(), 1u);
    EXPECT_EQ(Selection(), Caret(1));
}

TEST_F(Commands, WithoutAnItemDialogANewItemStaysAsMade) {
    StartOn(kFive);
    SetSelection(Caret(5));
    QueueKey(VK_F3);
    QueueKey(VK_RETURN);
    Pump();
    EXPECT_EQ(Names().size(), 6u);
    EXPECT_EQ(Selection(), Caret(6));
    EXPECT_TRUE(fModified);
}

TEST_F(Commands, ANewItemThatRunsOutOfMemoryLeavesNothingBehind) {
    // Whichever allocation of a new folder item fails, the memory message
    // shows and the folder is as before, with no block left over; or the
    // item is made whole.
    UseItemDialog(1);
    StartOn(kFive);
    const auto globals = editortest::GlobalBlocks;
    int failures = 0;
    for (unsigned nth = 1; nth <= 8; ++nth) {
        SetSelection(Caret(2));
        const std::size_t before = globals();
        const std::size_t shown = boxes.size();
        QueueKey(VK_F3);
        QueueKey(VK_DOWN);
        QueueKey(VK_RETURN);
        qel::mem::FailAllocation(nth);
        Pump();
        qel::mem::ClearFaults();
        if (boxes.size() > shown) {
            ++failures;
            EXPECT_EQ(boxes.back().rfind("Insufficient memory.", 0), 0u) << boxes.back();
            EXPECT_EQ(Names().size(), 5u) << "allocation " << nth;
            EXPECT_EQ(globals(), before) << "allocation " << nth;
            EXPECT_EQ(Selection(), Caret(2)) << "allocation " << nth;
        } else {
            ASSERT_EQ(Names().size(), 6u) << "allocation " << nth;
            EXPECT_EQ(FlagsOf(2), ITEM_FOLDER);
            SetSelection(Range(2, 2));
            Command(IDM_CLEAR);
        }
        EXPECT_TRUE(qel::mem::LockedBlocks().empty()) << "allocation " << nth;
        ExpectShowsAsPainted("after a new item short of memory");
    }
    EXPECT_GT(failures, 0) << "no allocation of New Item was reached";
}

// ---- The Edit menu ---------------------------------------------------------------------

TEST_F(Commands, TheEditMenuFollowsTheSelection) {
    static const FolderDef inner{"Inner", {}};
    static const FolderDef top = [] {
        FolderDef f = editortest::Numbered("Top", 3);
        editortest::SetFolder(f, 1, &inner);
        return f;
    }();
    StartOn(top);
    const HMENU hMenu = GetMenu(hwndMain);
    auto text = [&] {
        char sz[64] = "";
        GetMenuString(hMenu, IDM_EDITITEM, sz, sizeof sz, MF_BYCOMMAND);
        return std::string(sz);
    };
    auto grayed = [&](WORD id) { return (GetMenuState(hMenu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    struct {
        Sel sel;
        const char* edit;
        bool editGrayed, rangeGrayed, newGrayed;
    } const cases[] = {
        {Caret(1), "Edit Item...\t^Enter", true, true, false},
        {Range(0, 0), "Edit Program Item...\t^Enter", false, false, true},
        {Range(1, 1), "Edit Folder Item...\t^Enter", false, false, true},
        {Range(0, 2), "Edit Item...\t^Enter", true, false, true},
    };
    for (const auto& c : cases) {
        SetSelection(c.sel);
        SendMessage(hwndMain, WM_INITMENU, hMenu, 0);
        EXPECT_EQ(text(), c.edit) << c.sel;
        EXPECT_EQ(grayed(IDM_EDITITEM), c.editGrayed) << c.sel;
        for (WORD id : {IDM_CUT, IDM_COPY, IDM_CLEAR}) EXPECT_EQ(grayed(id), c.rangeGrayed) << c.sel << " " << id;
        EXPECT_EQ(grayed(IDM_NEWITEM), c.newGrayed) << c.sel;
        EXPECT_TRUE(grayed(IDM_PASTE)) << "nothing copied yet";
        for (WORD id : {IDM_NEW, IDM_OPEN, IDM_SAVE, IDM_SETTINGS}) EXPECT_FALSE(grayed(id)) << id;
    }
    Command(IDM_COPY);
    SendMessage(hwndMain, WM_INITMENU, hMenu, 0);
    EXPECT_FALSE(grayed(IDM_PASTE));
    // The entry keeps its id whatever it reads.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(hMenu, 1), 5), IDM_EDITITEM);
}

// ---- The gate -----------------------------------------------------------------------

TEST_F(Commands, ShiftStopsEveryCommandAndCtrlAllButEditItem) {
    UseItemDialog(0);
    StartOn(kFive);
    SetSelection(Range(1, 1));
    for (WORD cmd : {IDM_CUT, IDM_CLEAR, IDM_EDITITEM, IDM_NEW}) {
        Hold(SHIFT, true);
        Pump();
        Command(cmd);
        Hold(SHIFT, false);
        Pump();
        EXPECT_EQ(Names().size(), 5u) << cmd;
        EXPECT_EQ(gEdits, 0) << cmd;
    }
    Hold(CTRL, true);
    Pump();
    Command(IDM_CUT);
    EXPECT_EQ(Names().size(), 5u);
    Command(IDM_EDITITEM);
    EXPECT_EQ(gEdits, 1);
    Hold(CTRL, false);
    Pump();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Commands, CommandsOutOfPlaceDoNothingWhateverSendsThem) {
    // The platform sends no command for a grayed entry's accelerator; Clear,
    // New Item and Edit Item check for themselves all the same.
    UseItemDialog(1);
    StartOn(kFive);
    SetSelection(Caret(2));
    for (WORD vk : {VK_DELETE, VK_F2, VK_INSERT}) Key(vk);
    Command(IDM_CLEAR);
    Command(IDM_CUT);
    Command(IDM_COPY);
    Command(IDM_EDITITEM);
    EXPECT_EQ(Names().size(), 5u);
    EXPECT_EQ(Selection(), Caret(2));
    EXPECT_EQ(hClip, HANDLE(0));
    EXPECT_EQ(gEdits, 0);
    SetSelection(Range(1, 2));
    Key(VK_F3);
    Command(IDM_NEWITEM);
    Command(IDM_EDITITEM);
    EXPECT_EQ(Names().size(), 5u);
    EXPECT_EQ(gEdits, 0);
    EXPECT_FALSE(fModified);
    EXPECT_TRUE(boxes.empty());
}

// ---- New, Open, Save ---------------------------------------------------------------------

TEST_F(Commands, NewAsksAboutUnsavedChangesAndAFailedSaveKeepsTheMenu) {
    StartOn(kFive);
    SetSelection(Range(0, 0));
    Command(IDM_CLEAR);
    ASSERT_TRUE(fModified);

    Answer(IDCANCEL);
    Command(IDM_NEW);
    EXPECT_EQ(boxes, (Texts{kSaveQuestion}));
    EXPECT_EQ(Names().size(), 4u);

    // Yes, and the save-as dialog is cancelled: the save fails, nothing goes.
    StoreHooks h = GetStoreHooks();
    h.SaveAsDialog = [] { return 0; };
    SetStoreHooks(h);
    Answer(IDYES);
    Command(IDM_NEW);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Names().size(), 4u);
    EXPECT_TRUE(fModified);

    // Yes and a save: the file is written, then the new menu.
    SaveAsName("SAVED");
    Answer(IDYES);
    Command(IDM_NEW);
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(fModified);
    EXPECT_FALSE(Bytes(Dir() + "/SAVED.CFG").empty());
    EXPECT_EQ(szCfgName[0], 0);
    char sz[80];
    GetWindowText(hwndMain, sz, sizeof sz);
    EXPECT_STREQ(sz, "Tessmar");

    // No: nothing saved, the new menu all the same.
    SetSelection(Caret(0));
    QueueKey(VK_F3);
    QueueKey(VK_RETURN);
    Pump();
    ASSERT_TRUE(fModified);
    Answer(IDNO);
    Command(IDM_NEW);
    EXPECT_EQ(boxes.size(), 4u);
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(fModified);
}

TEST_F(Commands, OpenAsksFirstThenChoosesAConfigurationFile) {
    StartOn(kFive);
    static const FolderDef other = editortest::Numbered("Other", 2);
    CfgDef otherDef;
    otherDef.top = &other;
    otherDef.caption = "Other menu";
    ASSERT_TRUE(WriteCfg(Dir() + "/OTHER.CFG", otherDef));
    SetSelection(Range(0, 1));
    Command(IDM_CUT);

    Answer(IDCANCEL);
    Command(IDM_OPEN);
    EXPECT_EQ(boxes, (Texts{kSaveQuestion}));
    EXPECT_EQ(Names().size(), 3u);

    // Yes with a save that fails: no chooser, nothing changes. (An Escape
    // waits for a chooser that should not come.)
    StoreHooks h = GetStoreHooks();
    h.SaveAsDialog = [] { return 0; };
    SetStoreHooks(h);
    Answer(IDYES);
    QueueKey(VK_ESCAPE);
    Command(IDM_OPEN);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_TRUE(fModified);

    // No, then the chooser: a name without extension gets ".CFG".
    Answer(IDNO);
    QueueType("C:\\OTHER");
    QueueKey(VK_RETURN);
    Command(IDM_OPEN);
    EXPECT_EQ(Names(), Items({0, 1}));
    EXPECT_FALSE(fModified);
    EXPECT_EQ(Selection(), Caret(0));
    char sz[80];
    GetWindowText(hwndMain, sz, sizeof sz);
    EXPECT_STREQ(sz, "Tessmar  -  Other menu");
    // The clipboard came along.
    EXPECT_EQ(ClipCount(), 2u);

    // A file that is no menu: said so, and the menu stays.
    std::ofstream(Dir() + "/BAD.CFG") << "not a menu at all";
    QueueType("C:\\BAD.CFG");
    QueueKey(VK_RETURN);
    Command(IDM_OPEN);
    EXPECT_EQ(boxes.back(), "Invalid configuration file.");
    EXPECT_EQ(Names(), Items({0, 1}));
}

TEST_F(Commands, ANewMenuSavedAtOnceIsTheSmallestFile) {
    Start(nullptr, "");
    EXPECT_TRUE(boxes.empty()) << "a missing default file starts a new menu without a word";
    EXPECT_TRUE(Names().empty());
    SaveAsName("FIRST");
    Command(IDM_SAVE);
    const auto b = Bytes(Dir() + "/FIRST.CFG");
    ASSERT_EQ(b.size(), 182u);  // settings 157, a folder header 14, "\0Main Menu\0"
    EXPECT_EQ(b[0] | b[1] << 8, CFG_MAGIC);
    EXPECT_NE(std::string(b.begin(), b.end()).find(std::string("\0Main Menu\0", 11)), std::string::npos);
    EXPECT_FALSE(fModified);
}

TEST_F(Commands, SavedOverItselfWithFoldersNeverOpenedEqualsSavedElsewhere) {
    static const FolderDef deep = editortest::Numbered("Deep", 3);
    static const FolderDef mid = [] {
        FolderDef f = editortest::Numbered("Middle", 2);
        editortest::SetFolder(f, 1, &deep);
        return f;
    }();
    static const FolderDef top = [] {
        FolderDef f = editortest::Numbered("Top", 4);
        editortest::SetFolder(f, 0, &mid);
        editortest::SetFolder(f, 2, &deep);
        return f;
    }();
    StartOn(top);
    const auto original = Bytes(Dir() + "/MENU.CFG");
    { std::ofstream(Dir() + "/COPY.CFG", std::ios::binary).write(reinterpret_cast<const char*>(original.data()), original.size()); }
    // One edit, folders left unopened: the last item to the front.
    auto edit = [&] {
        SetSelection(Range(3, 3));
        Command(IDM_CUT);
        SetSelection(Caret(0));
        Command(IDM_PASTE);
    };
    edit();
    SaveAsName("MENU");
    Command(IDM_SAVE);
    const auto overItself = Bytes(Dir() + "/MENU.CFG");
    ASSERT_TRUE(OpenConfigFile("C:\\COPY.CFG"));
    Pump();
    edit();
    SaveAsName("ELSEWHERE");
    Command(IDM_SAVE);
    EXPECT_EQ(overItself, Bytes(Dir() + "/ELSEWHERE.CFG"));
    EXPECT_NE(overItself, original);
}

// ---- Start-up ----------------------------------------------------------------------

TEST_F(Commands, ABadOrMissingFileNamedOnTheCommandLineStartsANewMenu) {
    Start(nullptr, "C:\\MISSING");
    EXPECT_EQ(boxes, (Texts{"Can't open configuration file."}));
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(szCfgName[0], 0);
    EXPECT_TRUE(IsWindowVisible(hwndMain));
}

TEST_F(Commands, ABadFileNamedOnTheCommandLineIsSaidToBeBad) {
    char tmpl[] = "/tmp/editor_bad_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::ofstream(std::string(tmpl) + "/BAD.CFG") << "no menu";
    Start(nullptr, std::string("Z:") + tmpl + "\\BAD.CFG");
    std::system((std::string("rm -rf ") + tmpl).c_str());
    EXPECT_EQ(boxes, (Texts{"Invalid configuration file."}));
    EXPECT_TRUE(Names().empty());
}

TEST_F(Commands, TheEditorAsksForTheEditorsPasswordAndNotTheShells) {
    static const FolderDef top = editortest::Numbered("Guarded", 2);
    def_.top = &top;
    def_.shellPassword = "shell";
    Start(&def_);
    EXPECT_EQ(Names().size(), 2u) << "the shell's password is not the editor's";
}

TEST_F(Commands, TheEditorsPasswordOpensTheFileAndCancelLeavesANewMenu) {
    static const FolderDef top = editortest::Numbered("Guarded", 2);
    def_.top = &top;
    def_.editorPassword = "edit";
    beforeStart = [this] {
        QueueType("edit");
        QueueKey(VK_RETURN);
    };
    Start(&def_);
    EXPECT_EQ(Names().size(), 2u);
    EXPECT_TRUE(boxes.empty());
    // Opened again, the prompt cancelled: the new menu.
    QueueKey(VK_ESCAPE);
    EXPECT_FALSE(OpenConfigFile("C:\\MENU.CFG"));
    Pump();
    EXPECT_EQ(Names().size(), 2u) << "a cancelled prompt keeps the menu shown";
}

// ---- Closing and the end of the session ---------------------------------------------------------

TEST_F(Commands, ClosingAndTheSessionsEndAskAboutUnsavedChanges) {
    StartOn(kFive);
    SetSelection(Range(2, 2));
    Command(IDM_CUT);
    auto endSession = [&] {
        qel::BackendEvent ev;
        ev.kind = qel::BackendEvent::Kind::EndSession;
        backend->Inject(ev);
        Pump();
    };
    // Cancel, and Yes with a save that fails: the editor stays.
    Answer(IDCANCEL);
    endSession();
    EXPECT_EQ(boxes, (Texts{kSaveQuestion}));
    EXPECT_TRUE(IsWindow(hwndMain));
    StoreHooks h = GetStoreHooks();
    h.SaveAsDialog = [] { return 0; };
    SetStoreHooks(h);
    Answer(IDYES);
    endSession();
    EXPECT_TRUE(IsWindow(hwndMain));
    Answer(IDCANCEL);
    SendMessage(hwndMain, WM_CLOSE, 0, 0);
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(IsWindow(hwndMain));
    // Yes with a save: saved, and the session may end.
    SaveAsName("ATEND");
    Answer(IDYES);
    endSession();
    EXPECT_EQ(boxes.size(), 4u);
    EXPECT_FALSE(IsWindow(hwndMain));
    EXPECT_FALSE(Bytes(Dir() + "/ATEND.CFG").empty());
    hwndMain = 0;
}

TEST_F(Commands, NoAndNoChangesCloseWithoutSaving) {
    StartOn(kFive);
    SendMessage(hwndMain, WM_CLOSE, 0, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(IsWindow(hwndMain));
    hwndMain = 0;
}

TEST_F(Commands, NoClosesWithUnsavedChanges) {
    StartOn(kFive);
    const auto before = Bytes(Dir() + "/MENU.CFG");
    SetSelection(Range(0, 0));
    Command(IDM_CLEAR);
    Answer(IDNO);
    SendMessage(hwndMain, WM_CLOSE, 0, 0);
    EXPECT_EQ(boxes, (Texts{kSaveQuestion}));
    EXPECT_FALSE(IsWindow(hwndMain));
    EXPECT_EQ(Bytes(Dir() + "/MENU.CFG"), before);
    hwndMain = 0;
}

}  // namespace
