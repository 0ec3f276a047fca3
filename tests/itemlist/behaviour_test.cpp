// The item list driven by a program of the test's own: the frame started
// with a FrameProgram that is neither the shell nor the editor, and a
// behaviour table that records what reaches it. What the list hands on,
// when, and what SelectItem does with the table's choices.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/backends/headless/headless.h"
#include "platform/dos/drives.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls/register.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "store/store.h"
#include "tests/corvane/cfg_fixture.h"
#include "tests/corvane/inproc_shell.h"

namespace {

// Drives the real item list window by sent and posted messages and by direct calls, and checks
// which table hooks it calls, with what values and in what order. Start builds a display, a drive
// C with a two-item configuration, and the frame's windows around the table it is given; TearDown
// takes them down again. The hooks append to one global record, which Start empties last, so a
// test sees just what it caused itself. A test with several phases empties the record again
// between them.
struct Call {
    std::string what;
    int a = 0, b = 0, c = 0;
    bool operator==(const Call&) const = default;
};
// Global because the hooks are lambdas without captures and have no other place to write to.
std::vector<Call> gCalls;
void Record(const char* what, int a = 0, int b = 0, int c = 0) { gCalls.push_back({what, a, b, c}); }

// Every hook records; keys and clicks say they used the message.
ItemListBehaviour RecordingTable() {
    ItemListBehaviour b;
    b.KeyDown = [](HWND, WORD k) -> BOOL { Record("key", k); return TRUE; };
    b.Enter = [](HWND) -> BOOL { Record("enter"); return TRUE; };
    b.ButtonDown = [](HWND, WORD keys, POINT pt) -> BOOL { Record("down", keys, pt.x, pt.y); return TRUE; };
    b.DoubleClick = [](HWND, WORD keys, POINT pt) -> BOOL { Record("double", keys, pt.x, pt.y); return TRUE; };
    // The message carries the index in wParam and the type in lParam, but the record puts the type
    // first: WM_SETLISTPOS with 3 and LISTPOS_ITEM is recorded as LISTPOS_ITEM, 3.
    b.SetPosition = [](HWND, WORD type, WORD index) { Record("position", type, index); };
    b.BeforePaint = [](HWND) { Record("before paint"); };
    b.PaintState = [](HWND, HDC, WORD rows) { Record("state", rows); };
    b.RunProgram = [](WORD i, BOOL shift, BOOL ctrl) { Record("run", i, shift, ctrl); };
    // Reads the level count at the moment of the call, so a record of 2 shows that the new folder
    // was already counted when the hook ran.
    b.FolderShown = [](HWND) { Record("folder shown", wTitleLevels); };
    b.GoUp = [](BOOL top) { Record("up", top); };
    return b;
}

ItemDef Item(const std::string& name, char key, DWORD flags = ITEM_PROGRAM, const FolderDef* sub = nullptr,
             const std::string& password = "") {
    ItemDef d;
    d.name = name;
    d.key = key;
    // The password flag follows from the text, so an item can't have one without the other.
    d.flags = flags | (password.empty() ? 0 : ITEM_PASSWORD);
    d.sub = sub;
    d.password = password;
    return d;
}

const FolderDef kInner{"Inner", {Item("Deep", 'd')}};
// The tests choose these items by index, 0 for "Prog" and 1 for "Locked", and the paint test
// expects their number, 2. Reordering or adding items changes those expectations.
const FolderDef kTop{"Top", {Item("Prog", 'p'), Item("Locked", 'l', ITEM_FOLDER, &kInner, "secret")}};

const FrameProgram kTestProgram = {
    .fEditor = FALSE,
    .szProduct = "Corvane",
    .szMainClass = "Test:Main",
    .szListClass = "Test:Child",
    .szMenu = nullptr,
    .fClassCursor = TRUE,
    .lpfnList = MYCHILDWNDPROC,
    .RegisterResources = nullptr,
    .hooks = {},
};

using inproc::Pump;

class ListWithTestTable : public ::testing::Test {
protected:
    void Start(const ItemListBehaviour& table) {
        char tmpl[] = "/tmp/itemlist_table_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
        std::ofstream(dir_ + "/win.ini") << "[windows]\n";
        // The last argument overwrites the value a former test left, which named a directory that
        // is now gone.
        setenv("QEL_WININI", (dir_ + "/win.ini").c_str(), 1);
        qel::profile::FlushCache();
        CfgDef d;
        d.top = &kTop;
        ASSERT_TRUE(WriteCfg(dir_ + "/TABLE.CFG", d));
        qel::clock::UseVirtual(0);
        qel::gdi::SetDisplay(640, 480, false);
        qel::SetCurrentBackend(std::make_unique<qel::HeadlessBackend>(640, 480, false));
        qel::RegisterStandardControls();
        qel::dos::ResetDrives();
        // Drive C is the scratch directory, so OpenConfig below finds the TABLE.CFG just written
        // there.
        qel::dos::SetDrive('C', dir_);

        ASSERT_TRUE(FrameStartup(qel::ThisInstance(), kTestProgram));
        ItemListStartup(qel::ThisInstance(), table);
        ASSERT_EQ(OpenConfig("C:\\TABLE.CFG"), 0);
        hwndMain = CreateWindow("Test:Main", "Test", WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                0, 0, 0, 0, 0, 0, qel::ThisInstance(), nullptr);
        ASSERT_TRUE(hwndMain);
        ASSERT_TRUE(LoadConfig());
        fStarting = TRUE;
        ShowWindow(hwndMain, SW_SHOWNORMAL);
        ASSERT_TRUE(CreateFrameWindows());
        StartFrameTimers();
        // Whatever start-up still has queued is delivered first; only then is the record emptied,
        // or its hook calls would show up in the test's own.
        Pump();
        gCalls.clear();
    }
    void TearDown() override {
        // The window goes before the classes, since Windows does not unregister a class that still
        // has a window.
        if (hwndMain) DestroyWindow(hwndMain);
        Pump();
        FrameShutdown();
        ItemListShutdown();
        UnregisterClass("Test:Main", qel::ThisInstance());
        UnregisterClass("Test:Child", qel::ThisInstance());
        // Both handles are globals that outlive the fixture. Zeroed, they keep a later TearDown
        // from destroying an old window when Start stopped before making a new one.
        hwndMain = hwndList = 0;
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string dir_;
};

TEST_F(ListWithTestTable, InputReachesTheTableOnlyWhileTheWindowsCanTakeIt) {
    Start(RecordingTable());
    // SendMessage runs the window procedure before it returns, so the record is complete without a
    // Pump. Return has a hook of its own and leaves no "key" entry.
    SendMessage(hwndList, WM_KEYDOWN, 'P', 0);
    SendMessage(hwndList, WM_KEYDOWN, VK_RETURN, 0);
    SendMessage(hwndList, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAMPOINT(40, 7));
    SendMessage(hwndList, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAMPOINT(41, 8));
    SendMessage(hwndList, WM_SETLISTPOS, 3, LISTPOS_ITEM);
    EXPECT_EQ(gCalls, (std::vector<Call>{{"key", 'P'},
                                         {"enter"},
                                         {"down", MK_LBUTTON | MK_SHIFT, 40, 7},
                                         {"double", MK_LBUTTON, 41, 8},
                                         {"position", LISTPOS_ITEM, 3}}));

    // The input gate: a press before both windows painted goes nowhere.
    gCalls.clear();
    // The record was emptied before this call, so the check below also requires that FolderChanged
    // calls no hook on its own.
    FolderChanged();
    fReady = FALSE;
    SendMessage(hwndList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAMPOINT(40, 7));
    EXPECT_TRUE(gCalls.empty());
    InvalidateRect(hwndMain, nullptr, TRUE);
    InvalidateRect(hwndList, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(fReady);

    // An iconic main window takes no keys, clicks or double clicks.
    ShowWindow(hwndMain, SW_SHOWMINIMIZED);
    // Pump comes before the clearing so that hooks called by minimizing are not taken for input.
    Pump();
    gCalls.clear();
    SendMessage(hwndList, WM_KEYDOWN, 'P', 0);
    SendMessage(hwndList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAMPOINT(40, 7));
    SendMessage(hwndList, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAMPOINT(40, 7));
    EXPECT_TRUE(gCalls.empty());
    ShowWindow(hwndMain, SW_SHOWNORMAL);
    Pump();
}

TEST_F(ListWithTestTable, PaintingAsksTheTableForTheRowsState) {
    Start(RecordingTable());
    InvalidateRect(hwndList, nullptr, TRUE);
    UpdateWindow(hwndList);
    EXPECT_EQ(gCalls, (std::vector<Call>{{"before paint"}, {"state", 2}}));
}

TEST_F(ListWithTestTable, ChoosingFollowsTheTablesChoices) {
    // No highlight and no item passwords: the protected folder opens at
    // once, and a program item goes to the table with its modifiers.
    Start(RecordingTable());
    // The key's release is posted, not sent, so it is still in the queue when SelectItem starts.
    PostMessage(hwndList, WM_KEYUP, 'L', 0);
    SelectItem(1, BY_KEYBOARD);
    EXPECT_EQ(wTitleLevels, 2);
    EXPECT_EQ(gCalls, (std::vector<Call>{{"folder shown", 2}}));
    EXPECT_FALSE(fHilite);

    // Back to the top folder, where index 0 is "Prog"; inside "Inner" it would be "Deep".
    ReturnToTitle(hTitleRoot);
    FolderChanged();
    Pump();
    gCalls.clear();
    PostMessage(hwndList, WM_KEYUP, 'P', 0);
    SelectItem(0, BY_KEYBOARD);
    EXPECT_EQ(gCalls, (std::vector<Call>{{"run", 0, FALSE, FALSE}}));
}

TEST_F(ListWithTestTable, TheShellsKeysGoUpThroughTheTable) {
    ItemListBehaviour table = RecordingTable();
    // Replaced before Start, which hands the table on. GoUp still only records and leaves the
    // folder as it is, so Backspace and then Escape each find a level to leave and give two "up"
    // entries.
    table.KeyDown = ListKeyDown;
    Start(table);
    // At the top folder Backspace does nothing; one level down it asks the
    // table, with Shift for the top.
    SendMessage(hwndList, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_TRUE(gCalls.empty());
    // Enters the top folder a second time, which is enough for a second level.
    ASSERT_TRUE(EnterFolder(hRootDir, "Again"));
    SendMessage(hwndList, WM_KEYDOWN, VK_BACK, 0);
    SendMessage(hwndList, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(gCalls, (std::vector<Call>{{"up", FALSE}, {"up", FALSE}}));
    ReturnToTitle(hTitleRoot);
}

}  // namespace
