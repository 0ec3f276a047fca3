// List boxes: sorting, the LB_ messages, notifications from keys and the
// mouse, and directory listings over a test drive with DlgDirList.
#include <filesystem>
#include <cstring>
#include <fstream>

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "tests/platform/user/dialogs/dialogs_fixture.h"

using namespace dlgtest;

namespace {

// Reads the list back in its display order through the messages alone. The buffer holds 127
// characters and the zero, so longer items must not be read with it.
std::vector<std::string> Items(HWND lb) {
    std::vector<std::string> out;
    LONG n = SendMessage(lb, LB_GETCOUNT, 0, 0);
    for (LONG i = 0; i < n; ++i) {
        char buf[128] = {};
        SendMessage(lb, LB_GETTEXT, static_cast<WORD>(i), FarPtr(buf));
        out.push_back(buf);
    }
    return out;
}

// Returns the index the string got, which in a sorted list is its place in the order and not the
// end.
LONG Add(HWND lb, const char* s) { return SendMessage(lb, LB_ADDSTRING, 0, FarPtr(s)); }

TEST_F(DlgTest, ASortedListKeepsOrderWithoutRegardToCase) {
    HWND p = Parent();
    HWND lb = Control(p, "listbox", "", LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 3, 10, 10, 120, 100);
    // Each result is the place at that moment: "Apple" goes in at 0 and pushes "pear" to 1, then
    // "banana" takes 1 and "Cherry" 2.
    EXPECT_EQ(Add(lb, "pear"), 0);
    EXPECT_EQ(Add(lb, "Apple"), 0);
    EXPECT_EQ(Add(lb, "banana"), 1);
    EXPECT_EQ(Add(lb, "Cherry"), 2);
    EXPECT_EQ(Items(lb), (std::vector<std::string>{"Apple", "banana", "Cherry", "pear"}));
    // Insertion at a place does not sort.
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 1, FarPtr("zz")), 1);
    // An index of -1 appends. The list has five items by now, so the new one is number 5.
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, static_cast<WORD>(-1), FarPtr("end")), 5);
    EXPECT_EQ(Items(lb), (std::vector<std::string>{"Apple", "zz", "banana", "Cherry", "pear", "end"}));
    // Deleting returns how many items are left: "zz" goes and five of six remain. Index 9 is past
    // the end and removes nothing.
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 1, 0), 5);
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 9, 0), LB_ERR);
    // After the deletion, item 2 is "Cherry", 6 characters without the zero.
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 2, 0), 6);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 7, 0), LB_ERR);
}

TEST_F(DlgTest, SelectionAndSearchMessages) {
    HWND p = Parent();
    HWND lb = Control(p, "listbox", "", LBS_NOTIFY | WS_BORDER, 3, 10, 10, 120, 100);
    for (const char* s : {"alpha", "beta", "Bravo", "charlie"}) Add(lb, s);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    // An index out of range does more than fail: it clears the selection, as the next line shows.
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    // Prefix search after the start, without case, wrapping.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WORD>(-1), FarPtr("b")), 1);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 1, FarPtr("B")), 2);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 2, FarPtr("b")), 1);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WORD>(-1), FarPtr("x")), LB_ERR);
    // Searches like LB_FINDSTRING and also selects what it finds.
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, static_cast<WORD>(-1), FarPtr("CH")), 3);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
    // Messages from the program tell the parent nothing.
    EXPECT_TRUE(Commands().empty());
    // Emptying the list drops the selection with the items.
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
}

// One key pressed in a list of ten: the selection before it, the selection expected after it, and
// whether the parent should hear LBN_SELCHANGE.
struct ListKey {
    const char* name;
    int start;
    WORD key;  // a virtual key, or 0x100 + a character
    int cursel;
    bool notified;
};

class ListKeys : public DlgTest, public ::testing::WithParamInterface<ListKey> {};

TEST_P(ListKeys, KeysMoveTheSelectionAndNotify) {
    const ListKey& c = GetParam();
    HWND p = Parent();
    // Room for four rows of the ten.
    int rows = 4 * HIWORD(static_cast<DWORD>(GetDialogBaseUnits())) + 2;  // and the border
    HWND lb = Control(p, "listbox", "", LBS_NOTIFY | WS_BORDER, 3, 10, 10, 120, rows);
    for (const char* s : {"a1", "a2", "b1", "c1", "c2", "c3", "d1", "e1", "f1", "g1"}) Add(lb, s);
    SendMessage(lb, LB_SETCURSEL, static_cast<WORD>(c.start), 0);
    SetFocus(lb);
    // Taking the focus is itself reported to the parent; clearing here leaves only what the key
    // causes.
    Notes().clear();
    // The 0x100 keeps characters apart from virtual keys, which fit in a byte: 'c' is 0x63, also
    // the code of a number pad key, and is stored as 0x163.
    if (c.key >= 0x100) Type(std::string(1, static_cast<char>(c.key - 0x100)));
    else Press(c.key);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), c.cursel);
    bool told = false;
    // Other notifications may come as well; only a selection change from control 3 counts.
    for (const Cmd& cmd : Commands()) told = told || (cmd.id == 3 && cmd.code == LBN_SELCHANGE);
    EXPECT_EQ(told, c.notified);
}

// Page Down goes from 0 to 3, the last of the four visible rows. 'c' finds c1 at 3, and pressed
// again on c1 moves to c2 at 4; 'a' from c3 wraps round to a1. Where the selection stays put, no
// notification is expected.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListKeys,
    ::testing::Values(ListKey{"Down", 0, VK_DOWN, 1, true}, ListKey{"UpAtTopStays", 0, VK_UP, 0, false},
                      ListKey{"End", 2, VK_END, 9, true}, ListKey{"Home", 5, VK_HOME, 0, true},
                      ListKey{"PageDown", 0, VK_NEXT, 3, true}, ListKey{"FirstLetter", 0, 0x100 + 'c', 3, true},
                      ListKey{"SameLetterMovesOn", 3, 0x100 + 'c', 4, true},
                      ListKey{"LetterWraps", 5, 0x100 + 'a', 0, true},
                      ListKey{"NoSuchLetter", 1, 0x100 + 'z', 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DlgTest, TheMouseSelectsAndADoubleClickIsTold) {
    HWND p = Parent();
    HWND lb = Control(p, "listbox", "", LBS_NOTIFY | WS_BORDER, 3, 10, 10, 120, 100);
    for (const char* s : {"one", "two", "three"}) Add(lb, s);
    int row = HIWORD(static_cast<DWORD>(GetDialogBaseUnits()));
    // One and a half rows down is the middle of the second row, item 1.
    ClickAt(lb, 10, row + row / 2);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    // The click brings the focus first and then the selection, and the order is part of what is
    // checked.
    EXPECT_EQ(Commands(), (std::vector<Cmd>{{3, LBN_SETFOCUS}, {3, LBN_SELCHANGE}}));
    Notes().clear();
    // Two pixels into the third row, item 2. The cast is there because POINT holds 16-bit values.
    POINT pt{10, static_cast<std::int16_t>(2 * row + 2)};
    ClientToScreen(lb, &pt);
    Mouse(pt);
    // Two quick presses at one spot make the double click. The first changes the selection from 1
    // to 2; the second finds it already there, so it gives LBN_DBLCLK alone. The focus is not
    // reported again, as the list already has it.
    for (int i = 0; i < 2; ++i) {
        Mouse(pt, 1, true);
        Mouse(pt, 1, false);
    }
    Pump();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    std::vector<WORD> codes;
    for (const Cmd& c : Commands()) codes.push_back(c.code);
    EXPECT_EQ(codes, (std::vector<WORD>{LBN_SELCHANGE, LBN_DBLCLK}));
}

TEST_F(DlgTest, WithoutNotifyTheParentHearsNothing) {
    HWND p = Parent();
    HWND lb = Control(p, "listbox", "", WS_BORDER, 3, 10, 10, 120, 100);
    for (const char* s : {"one", "two"}) Add(lb, s);
    SetFocus(lb);
    Press(VK_DOWN);
    // Down still works, from no selection to item 0; only the messages to the parent are missing.
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DlgTest, TheScrollBarFollowsTheItemsAndTheTopIndex) {
    HWND p = Parent();
    int row = HIWORD(static_cast<DWORD>(GetDialogBaseUnits()));
    HWND lb = Control(p, "listbox", "", LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 3, 10, 10, 120, 3 * row + 2);
    for (int i = 0; i < 10; ++i) Add(lb, ("item" + std::to_string(i)).c_str());
    int lo = 0, hi = 0;
    GetScrollRange(lb, SB_VERT, &lo, &hi);
    // With ten items and three visible rows the top item can be 7 at most, as 7, 8 and 9 then fill
    // the view.
    EXPECT_EQ(hi, 7);
    SendMessage(lb, LB_SETTOPINDEX, 4, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 4);
    EXPECT_EQ(GetScrollPos(lb, SB_VERT), 4);
    SendMessage(lb, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 3);
    SendMessage(lb, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 7);
    // Selecting below the view scrolls it there.
    SendMessage(lb, WM_VSCROLL, SB_TOP, 0);
    SendMessage(lb, LB_SETCURSEL, 9, 0);
    // Item 9 comes into view as the last row, which puts 7 at the top.
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 7);
}

// ---- Directory listings ---------------------------------------------------------------

const DialogItem kDirItems[] = {
    {"listbox", 19, nullptr, 4, 4, 80, 80, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"static", 20, nullptr, 90, 4, 60, 8, SS_CENTER},
};
// List 19 takes the names and static 20 the directory's path, the two ids the tests give to
// DlgDirList.
const DialogTemplate kDirDialog{WS_POPUP | WS_DLGFRAME, 10, 10, 160, 90, nullptr, kDirItems, 2};

// Maps drive Q to a fresh temporary directory with known files, and B to a floppy drive without a
// disk, then creates a dialog to list them in. The drive table and the current drive are shared by
// the whole process, so each test sets them up anew.
class DirList : public DlgTest {
protected:
    std::filesystem::path root;
    HWND d = 0;
    int oldDrive = 0;
    void SetUp() override {
        DlgTest::SetUp();
        std::string tmpl = (std::filesystem::temp_directory_path() / "dlgdir-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs the string's own
        // writable buffer.
        root = mkdtemp(tmpl.data());
        for (const char* f : {"readme.txt", "notes.txt", "prog.exe", "data.dat"})
            std::ofstream(root / f) << "x";
        std::filesystem::create_directory(root / "sub");
        std::ofstream(root / "sub" / "inner.txt") << "x";
        std::ofstream(root / "locked.txt") << "x";
        // Without the owner's write permission the file counts as read-only, which keeps it out of
        // listings that do not ask for such files.
        std::filesystem::permissions(root / "locked.txt", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        qel::dos::ResetDrives();
        // Goes over all the letters first, so that the settings for Q and B below are not
        // overwritten.
        for (char c = 'A'; c <= 'Z'; ++c) qel::dos::SetDrive(c, "");
        qel::dos::SetDrive('Q', root.string());
        qel::dos::SetDrive('B', (root / "missing").string(), true);  // a floppy drive with no disk
        // Drives are numbered from 0 for A, so Q is 16.
        DosSelectDisk('Q' - 'A');
        HWND p = Parent();
        d = CreateDialogIndirect(1, &kDirDialog, p, RecordingDlgProc);
    }
    void TearDown() override {
        qel::dos::ResetDrives();
        std::error_code ec;
        // Gives back the permission taken in SetUp. The error_code forms do not throw, so the base
        // class's TearDown runs even when cleaning up fails.
        std::filesystem::permissions(root / "locked.txt", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root, ec);
        DlgTest::TearDown();
    }
    std::string Shown() {
        char buf[128] = {};
        GetDlgItemText(d, 20, buf, sizeof buf);
        return buf;
    }
};

TEST_F(DirList, FilesOfThePatternThenDirectoriesAndDrives) {
    // An array and not a literal, as DlgDirList writes the bare pattern back over the path.
    char path[100] = "Q:\\*.TXT";
    // The order comes from sorting: "[" follows the capital letters, so bracketed entries come
    // last, and "-" precedes "S", so drives come before "[SUB]". LOCKED.TXT is left out, being
    // read-only.
    ASSERT_TRUE(DlgDirList(d, path, 19, 20, DDL_DIRECTORY | DDL_DRIVES));
    EXPECT_EQ(Items(GetDlgItem(d, 19)),
              (std::vector<std::string>{"NOTES.TXT", "README.TXT", "[-B-]", "[-Q-]", "[SUB]"}));
    EXPECT_STREQ(path, "*.TXT");
    EXPECT_EQ(Shown(), "Q:\\");
    // With read-only files asked for, the locked one shows too.
    char spec2[100] = "*.TXT";
    // No drive is named here: the first call left Q's root current. Without the directory and
    // drive flags only files are listed.
    ASSERT_TRUE(DlgDirList(d, spec2, 19, 20, DDL_READONLY));
    EXPECT_EQ(Items(GetDlgItem(d, 19)), (std::vector<std::string>{"LOCKED.TXT", "NOTES.TXT", "README.TXT"}));
}

TEST_F(DirList, ADirectoryNameListsThatDirectoryAndItsParent) {
    // A path that names a directory and has no pattern is taken as all files in it, so "*.*" comes
    // back. Being below the root, it also offers "[..]".
    char path[100] = "Q:\\SUB";
    ASSERT_TRUE(DlgDirList(d, path, 19, 20, DDL_DIRECTORY));
    EXPECT_EQ(Items(GetDlgItem(d, 19)), (std::vector<std::string>{"INNER.TXT", "[..]"}));
    EXPECT_EQ(Shown(), "Q:\\SUB");
    EXPECT_STREQ(path, "*.*");
}

TEST_F(DirList, ABadPathFailsAndChangesNothing) {
    char first[100] = "Q:\\*.EXE";
    // A good listing first, so that there is something a failed call could spoil.
    ASSERT_TRUE(DlgDirList(d, first, 19, 20, 0));
    // A directory that does not exist, the floppy drive without a disk, and a letter with no
    // drive.
    const char* bad[] = {"Q:\\NOWHERE\\*.*", "B:*.*", "R:\\*.*"};
    for (const char* b : bad) {
        char path[100];
        std::strcpy(path, b);
        EXPECT_FALSE(DlgDirList(d, path, 19, 20, 0)) << b;
        // After a failure the caller's path, the list, the shown directory and the current drive
        // must all be as they were.
        EXPECT_STREQ(path, b);
        EXPECT_EQ(Items(GetDlgItem(d, 19)), (std::vector<std::string>{"PROG.EXE"}));
        EXPECT_EQ(Shown(), "Q:\\");
        EXPECT_EQ(DosGetCurrentDisk(), 'Q' - 'A');
    }
}

TEST_F(DirList, DlgDirSelectNamesTheSelection) {
    char path[100] = "Q:\\*.TXT";
    ASSERT_TRUE(DlgDirList(d, path, 19, 20, DDL_DIRECTORY | DDL_DRIVES));
    struct Case {
        const char* item;
        const char* text;
        BOOL isDir;
    };
    // The brackets are taken off so that the result can go in front of a file name: a directory
    // gets a backslash and a drive its colon.
    const Case cases[] = {{"NOTES.TXT", "NOTES.TXT", FALSE}, {"[SUB]", "SUB\\", TRUE}, {"[-B-]", "B:", TRUE}};
    HWND lb = GetDlgItem(d, 19);
    for (const Case& c : cases) {
        SendMessage(lb, LB_SELECTSTRING, static_cast<WORD>(-1), FarPtr(c.item));
        char out[100] = "junk";
        EXPECT_EQ(DlgDirSelect(d, out, 19), c.isDir) << c.item;
        EXPECT_STREQ(out, c.text);
    }
    // Clears the selection. With nothing selected the call reports no directory, and "junk" must
    // have become an empty string.
    SendMessage(lb, LB_SETCURSEL, static_cast<WORD>(-1), 0);
    char out[100] = "junk";
    EXPECT_FALSE(DlgDirSelect(d, out, 19));
    EXPECT_STREQ(out, "");
}

// A long host name comes back whole where it fits (the file chooser's
// buffers hold 99 characters), and not at all where it does not: a cut
// name would be another file.
TEST_F(DirList, DlgDirSelectNeverCutsAName) {
    // Both names are listed in capitals, as the expected items below show.
    const std::string fits(90, 'f'), tooLong(120, 'g');
    std::ofstream(root / fits) << "x";
    std::ofstream(root / tooLong) << "x";
    std::filesystem::create_directory(root / std::string(99, 'd'));
    char path[100] = "Q:\\*.*";
    ASSERT_TRUE(DlgDirList(d, path, 19, 20, DDL_DIRECTORY));
    HWND lb = GetDlgItem(d, 19);
    struct Case {
        std::string item;
        // The size passed as the buffer's length, terminating zero included.
        int cb;
        std::string text;
        BOOL isDir;
    };
    // A name of 90 characters needs 91 bytes, so 90 is one too few. The directory's 99 characters
    // need 101, for the backslash and the zero. Where the name does not fit, FALSE is expected
    // even for a directory.
    const Case cases[] = {
        {"F" + std::string(89, 'F'), 100, "F" + std::string(89, 'F'), FALSE},
        {"F" + std::string(89, 'F'), 90, "", FALSE},  // no room for the zero
        {"G" + std::string(119, 'G'), 100, "", FALSE},
        {"[" + std::string(99, 'D') + "]", 100, "", FALSE},  // the "\" does not fit
        {"[" + std::string(99, 'D') + "]", 101, std::string(99, 'D') + "\\", TRUE},
    };
    for (const Case& c : cases) {
        // Also proves that the list holds the name in full: the search matches beginnings, so a
        // shortened item would not be found.
        ASSERT_GE(SendMessage(lb, LB_SELECTSTRING, static_cast<WORD>(-1), FarPtr(c.item.c_str())), 0) << c.item;
        // Larger than any size passed below, so the limit tested is the argument and not the
        // array.
        char out[128] = "junk";
        EXPECT_EQ(DlgDirSelectEx(d, out, c.cb, 19), c.isDir) << c.item << " in " << c.cb;
        EXPECT_EQ(std::string(out), c.text) << c.cb;
    }
    // The classic call keeps its 80 bytes.
    SendMessage(lb, LB_SELECTSTRING, static_cast<WORD>(-1), FarPtr(("F" + std::string(89, 'F')).c_str()));
    char out[128] = "junk";
    // 90 characters do not fit in 80 bytes, though the array here is larger, so the result is
    // empty and not the first 79.
    EXPECT_FALSE(DlgDirSelect(d, out, 19));
    EXPECT_STREQ(out, "");
}

}  // namespace
