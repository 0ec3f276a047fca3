// Menus: building and changing them, the system menu, tracking by keyboard
// and mouse with WM_INITMENU first, and accelerators.
#include "platform/kernel/resource.h"
#include "platform/user/hooks.h"
#include "platform/user/menu/menu_internal.h"
#include "tests/platform/user/dialogs/dialogs_fixture.h"

using namespace dlgtest;

namespace {

// The ids run on from each given start, so Open is 101, Save 102, Copy 201, Paste 202 and Edit
// Item 203. Literal ids the tests add later, such as 205 to 207 and 301, lie outside these runs
// and collide with none of them.
enum : WORD { CMD_NEW = 100, CMD_OPEN, CMD_SAVE, CMD_CUT = 200, CMD_COPY, CMD_PASTE, CMD_EDITITEM, CMD_HELP = 300 };

const MenuItemTemplate kFile[] = {
    {MF_STRING, CMD_NEW, "&New"},
    {MF_STRING, CMD_OPEN, "&Open..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_GRAYED, CMD_SAVE, "&Save..."},
};
// The text after the tab is just a label here; the keys that really work come from kAccel further
// down. The separator takes position 3, which puts Edit Item at position 4 in the tests by
// position.
const MenuItemTemplate kEdit[] = {
    {MF_STRING, CMD_CUT, "Cu&t\tDel"},
    {MF_STRING | MF_CHECKED, CMD_COPY, "&Copy\tF2"},
    {MF_STRING, CMD_PASTE, "&Paste\tIns"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, CMD_EDITITEM, "&Edit Item...\t^Enter"},
};
// The last number of each popup is its item count, written by hand. It has to follow any change to
// kFile or kEdit, and the position tests below count on 4 and 5.
const MenuItemTemplate kBar[] = {
    {MF_POPUP, 0, "&File", kFile, 4},
    {MF_POPUP, 0, "&Edit", kEdit, 5},
    {MF_STRING, CMD_HELP, "&Help"},
};
const MenuTemplate kMenu{kBar, 3};

// Fixture for menu tests: it owns the window and its bar and reads back the messages the parent
// window noted. The usual order is Open, then queue keys, then Drain, then Only to look at what
// arrived.
class Menus : public DlgTest {
protected:
    HWND w = 0;
    HMENU bar = 0;
    // The notes are cleared after the window is made, so messages from its creation don't turn up
    // in the counts the tests check.
    void Open() {
        bar = LoadMenuIndirect(&kMenu);
        ASSERT_NE(bar, 0);
        w = Parent("Menu Window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, bar);
        Notes().clear();
        // Tracking takes the keys in its own loop: queue them all, then let
        // one Drain() run it, with a quit ending a loop left waiting.
        holdInput = true;
    }
    // Call this after the last Press or Type. Open has set holdInput, so the keys are still
    // queued, and the dispatch of the first menu key starts a loop that takes the others from the
    // same queue.
    void Drain() {
        Script("");
        Pump();
    }
    // Keeps the order of arrival, so element 0 is the first such message sent. An empty result
    // means none came.
    std::vector<Note> Only(WORD msg) {
        std::vector<Note> out;
        for (const Note& n : Notes())
            if (n.msg == msg) out.push_back(n);
        return out;
    }
    void ClickScreen(POINT p) {
        Mouse(p);
        Mouse(p, 1, true);
        Mouse(p, 1, false);
        qel::clock::SetTo(qel::clock::Now() + 1000);
    }
    // The sums are made as int and cast back, since braces refuse a narrowing to the 16-bit fields
    // of POINT. Edges 10 and 50 give 30.
    POINT Mid(const RECT& r) {
        return POINT{static_cast<std::int16_t>((r.left + r.right) / 2), static_cast<std::int16_t>((r.top + r.bottom) / 2)};
    }
};

TEST_F(Menus, TemplatesBuildPopupsWithTheirStates) {
    Open();
    EXPECT_EQ(GetMenu(w), bar);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFF);  // a popup
    EXPECT_EQ(GetMenuItemID(bar, 2), CMD_HELP);
    EXPECT_EQ(GetMenuItemID(file, 1), CMD_OPEN);
    // The id is looked up from the bar although Save lies in the File popup: a search by command
    // goes down into popups, while one by position stays in the menu it is given.
    EXPECT_EQ(GetMenuState(bar, CMD_SAVE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(bar, CMD_COPY, MF_BYCOMMAND), MF_CHECKED);
    // For a popup the high byte holds its item count and the low byte its flags, so File with four
    // items gives 0x0400 combined with MF_POPUP.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (4 << 8) | MF_POPUP);
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), 0xFFFF);
    char buf[32];
    // The length counts the ampersand and the tab but not the closing zero: "Cu&t", the tab and
    // "Del" make 4 + 1 + 3 = 8.
    EXPECT_EQ(GetMenuString(bar, CMD_CUT, buf, sizeof buf, MF_BYCOMMAND), 8);
    EXPECT_STREQ(buf, "Cu&t\tDel");
    // A buffer of 4 has room for three characters and the zero, so "&New" is cut to "&Ne" and the
    // answer is 3, the length copied.
    EXPECT_EQ(GetMenuString(file, 0, buf, 4, MF_BYPOSITION), 3);
    EXPECT_STREQ(buf, "&Ne");
}

TEST_F(Menus, ItemsChangeInPlaceKeepingTheirIds) {
    Open();
    // Enable and check answer the state before.
    EXPECT_EQ(EnableMenuItem(bar, CMD_SAVE, MF_ENABLED), MF_GRAYED);
    // Getting MF_ENABLED back proves that the call before really changed the item. An unknown id
    // answers -1, which can't be mistaken for a state.
    EXPECT_EQ(EnableMenuItem(bar, CMD_SAVE, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(bar, CMD_COPY, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar, CMD_COPY, MF_BYCOMMAND), 0);
    // ChangeMenu with MF_CHANGE renames an item and keeps its id and place.
    HMENU edit = GetSubMenu(bar, 1);
    // ChangeMenu takes the text before the new id, while ModifyMenu below takes flags, id and
    // text. The id stands twice in each call: once to find the item and once as the id it has
    // afterwards.
    ASSERT_TRUE(ChangeMenu(edit, CMD_EDITITEM, "Edit Program Item...\t^Enter", CMD_EDITITEM, MF_CHANGE | MF_BYCOMMAND));
    char buf[64];
    GetMenuString(edit, 4, buf, sizeof buf, MF_BYPOSITION);
    EXPECT_STREQ(buf, "Edit Program Item...\t^Enter");
    EXPECT_EQ(GetMenuItemID(edit, 4), CMD_EDITITEM);
    // ModifyMenu sets the state along with the text, so MF_GRAYED in its flags is enough and no
    // EnableMenuItem call is needed.
    ASSERT_TRUE(ModifyMenu(edit, CMD_EDITITEM, MF_BYCOMMAND | MF_GRAYED, CMD_EDITITEM, "Edit Folder Item..."));
    EXPECT_EQ(GetMenuState(edit, CMD_EDITITEM, MF_BYCOMMAND), MF_GRAYED);
    // The other ChangeMenu operations.
    ASSERT_TRUE(ChangeMenu(edit, 0, "&Clear", 205, MF_APPEND));
    // Edit held positions 0 to 4, so an appended item lands at 5.
    EXPECT_EQ(GetMenuItemID(edit, 5), 205);
    // With MF_INSERT the first id names the item to insert before: Undo takes position 0 and
    // pushes Cut to 1. Deleting Undo then brings Cut back to 0.
    ASSERT_TRUE(ChangeMenu(edit, CMD_CUT, "&Undo", 206, MF_INSERT | MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemID(edit, 0), 206);
    EXPECT_EQ(GetMenuItemID(edit, 1), CMD_CUT);
    ASSERT_TRUE(ChangeMenu(edit, 206, nullptr, 0, MF_DELETE | MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemID(edit, 0), CMD_CUT);
    // A change to an id that isn't there fails; it doesn't add a new item.
    EXPECT_FALSE(ChangeMenu(edit, 999, "x", 1, MF_CHANGE | MF_BYCOMMAND));
    // Insert by position, append a separator, delete by position.
    ASSERT_TRUE(InsertMenu(edit, 0, MF_BYPOSITION | MF_STRING, 207, "&First"));
    EXPECT_EQ(GetMenuItemID(edit, 0), 207);
    ASSERT_TRUE(AppendMenu(edit, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(DeleteMenu(edit, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemID(edit, 0), CMD_CUT);
}

TEST_F(Menus, DeleteDestroysAPopupAndRemoveKeepsIt) {
    Open();
    HMENU file = GetSubMenu(bar, 0);
    HMENU edit = GetSubMenu(bar, 1);
    // Taking File out moves Edit down to position 0, which is why the DeleteMenu call below uses 0
    // again and hits Edit.
    ASSERT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(file), 4);  // still there, now the program's
    ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    // DeleteMenu destroyed the Edit popup with its item, so the old handle is no longer a menu and
    // the count is -1.
    EXPECT_EQ(GetMenuItemCount(edit), -1);
    // A removed popup belongs to whoever removed it and has to be destroyed by hand. The second
    // call fails because the handle is already gone.
    EXPECT_TRUE(DestroyMenu(file));
    EXPECT_FALSE(DestroyMenu(file));
}

TEST_F(Menus, MenusComeFromTheResources) {
    const qel::ResourceDef defs[] = {{RT_MENU, "mainmenu", &kMenu, sizeof kMenu}};
    qel::RegisterResources(1, defs);
    // The name was registered as "mainmenu", so finding it as "MainMenu" shows that the lookup
    // ignores case. A missing name gives 0.
    HMENU m = LoadMenu(1, "MainMenu");
    ASSERT_NE(m, 0);
    EXPECT_EQ(GetMenuItemCount(m), 3);
    EXPECT_EQ(LoadMenu(1, "nothing"), 0);
    DestroyMenu(m);
    qel::ClearResources();
}

TEST_F(Menus, TheKeyboardOpensMenusAfterWmInitMenu) {
    Open();
    Press(VK_MENU);        // Alt alone marks the bar
    Press(VK_DOWN);        // opens File with New marked
    Press(VK_DOWN);        // Open...
    Press(VK_RETURN);
    Drain();
    auto inits = Only(WM_INITMENU);
    // One WM_INITMENU covers the whole stretch of tracking, from Alt on the bar to Enter in the
    // popup, however many keys lie between.
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].wParam, bar);
    auto popups = Only(WM_INITMENUPOPUP);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].wParam, GetSubMenu(bar, 0));
    auto cmds = Only(WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wParam, CMD_OPEN);
    // A command from a menu carries 0 in lParam. The accelerator tests expect 1 in the high word,
    // which is how a program tells the two apart.
    EXPECT_EQ(cmds[0].lParam, 0);
    EXPECT_TRUE(qel::menus::OpenPopups().empty());
}

// The number 0x100 has two meanings here. In the first half of a pair it marks a typed character,
// so 0x100 + 'p' types a p; in the second half it is the Alt modifier, so {'E', 0x100} is Alt+E.
struct TrackCase {
    const char* name;
    std::vector<std::pair<WORD, WORD>> keys;  // vk (or 0x100 + char), modifiers
    int command;                               // -1: none
};

class MenuKeys : public Menus, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(MenuKeys, KeysChooseOrNot) {
    const TrackCase& c = GetParam();
    Open();
    for (auto [vk, mods] : c.keys) {
        // Characters go through Type and virtual keys through Press. Subtracting 0x100 gives back
        // the plain character: 0x170 becomes 0x70, which is 'p'.
        if (vk >= 0x100) Type(std::string(1, static_cast<char>(vk - 0x100)));
        else Press(vk, mods);
    }
    Drain();
    auto cmds = Only(WM_COMMAND);
    if (c.command < 0) {
        EXPECT_TRUE(cmds.empty());
    } else {
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].wParam, c.command);
    }
}

// An opened popup starts with its first item marked. For UpWrapsToTheLastItem, Alt+F marks New, Up
// wraps to Save, the second Up skips the separator to Open, and Enter sends CMD_OPEN. For
// DownWrapsPastTheLastItem, three Downs go Open, Save, New. F10 marks File on the bar, Right moves
// to Edit, and Down opens it on Cut. Help has no popup, so Alt+H sends its command at once, and
// Left from File wraps round to it.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    ::testing::Values(
        TrackCase{"AltMnemonicThenMnemonic", {{'E', 0x100}, {0x100 + 'p', 0}}, CMD_PASTE},
        TrackCase{"F10ThenRightOpensTheNext", {{VK_F10, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, CMD_CUT},
        TrackCase{"UpWrapsToTheLastItem", {{'F', 0x100}, {VK_UP, 0}, {VK_UP, 0}, {VK_RETURN, 0}}, CMD_OPEN},
        // New, Open, past the separator to the grayed Save: Enter sends nothing.
        TrackCase{"SeparatorsAreSkipped", {{'F', 0x100}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, -1},
        TrackCase{"DownWrapsPastTheLastItem", {{'F', 0x100}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, CMD_NEW},
        TrackCase{"GrayedCannotBeChosen", {{'F', 0x100}, {0x100 + 's', 0}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}}, -1},
        TrackCase{"EscapeClosesWithoutCommand", {{'F', 0x100}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}}, -1},
        TrackCase{"ABarCommandItself", {{'H', 0x100}}, CMD_HELP},
        TrackCase{"LeftWrapsRound", {{VK_MENU, 0}, {VK_LEFT, 0}, {VK_RETURN, 0}}, CMD_HELP}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menus, TheMouseOpensABarItemAndChoosesFromItsPopup) {
    Open();
    RECT edit = qel::menus::BarItemScreenRect(w, 1);
    // An empty rectangle would send the click somewhere meaningless, so the test stops here if the
    // bar has not been laid out.
    ASSERT_GT(edit.right, edit.left);
    // The press opens the popup and the tracking waits; the press is released on the bar.
    POINT p = Mid(edit);
    Mouse(p);
    Mouse(p, 1, true);
    Mouse(p, 1, false);
    // Then, from inside the loop, a click on "Copy".
    static POINT target;
    // The timer procedure is a plain function pointer, so the lambda can't capture locals; what it
    // needs is kept in statics and set again for each run.
    static HWND owner;
    owner = w;
    target = POINT{0, 0};
    // Tracking runs its own message loop inside the dispatch of the first click, so code after
    // that dispatch would wait for the menu to close. A timer is dispatched from within that loop
    // and can act while the popup is open.
    SetTimer(w, 9, 10, [](HWND, WORD, int, DWORD) -> WORD {
        // The timer is stopped first, so the click is injected once and not again at each later
        // tick.
        KillTimer(owner, 9);
        auto open = qel::menus::OpenPopups();
        if (open.size() != 1) return 0;
        // Item 1 of Edit is Copy. The rectangle is in the popup's client coordinates, while the
        // display reports the mouse in screen coordinates, hence the ClientToScreen call below.
        RECT r = qel::menus::PopupItemRect(open[0], 1);
        POINT c{static_cast<std::int16_t>((r.left + r.right) / 2), static_cast<std::int16_t>((r.top + r.bottom) / 2)};
        ClientToScreen(open[0], &c);
        target = c;
        auto* b = static_cast<qel::HeadlessBackend*>(qel::CurrentBackend());
        qel::BackendEvent ev;
        ev.kind = qel::BackendEvent::Kind::MouseMove;
        ev.pt = c;
        // The same event object is used three times. Move, press and release go in that order, and
        // the point set for the move stays valid for the button events.
        b->Inject(ev);
        ev.kind = qel::BackendEvent::Kind::MouseButton;
        ev.button = 1;
        ev.down = true;
        b->Inject(ev);
        ev.down = false;
        b->Inject(ev);
        return 0;
    });
    // The script waits 100 ms, well beyond the 10 ms timer, so the loop is still running when the
    // click comes.
    Script("wait 100\n");
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
        // The loop leaves as soon as a command is noted. Without one it ends when GetMessage takes
        // a quit, and the size check below then fails with the script's output.
        if (!Only(WM_COMMAND).empty()) break;
    }
    auto cmds = Only(WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u) << scriptOut;
    EXPECT_EQ(cmds[0].wParam, CMD_COPY);
    EXPECT_EQ(Only(WM_INITMENU).size(), 1u);
}

TEST_F(Menus, LosingTheActivationClosesTheMenu) {
    static HWND other;
    // The second window is made before Open, so that its own messages are cleared with the others
    // and w can then be made the active one.
    other = Parent("Other");
    Open();
    SetActiveWindow(w);
    // Pump carries out the activation before the key is queued, so the menu opens in a window that
    // is already active.
    Pump();
    ASSERT_EQ(GetActiveWindow(), w);
    Press(0x46, 0x100);  // Alt+F
    // Once File is open, the display says another window is active now.
    static HWND owner;
    // Phase 0 waits for the popup and injects the activation. Phase 1 is the next tick, which
    // records whether the popup has gone and stops the timer.
    static int phase;
    static bool closedInTime;
    owner = w;
    phase = 0;
    closedInTime = false;
    SetTimer(w, 9, 10, [](HWND, WORD, int, DWORD) -> WORD {
        if (phase == 1) {
            // The next turn, long before the script ends.
            closedInTime = qel::menus::OpenPopups().empty();
            KillTimer(owner, 9);
            return 0;
        }
        // File may not be open yet at this tick. The timer is left running, so the test just looks
        // again 10 ms later.
        if (qel::menus::OpenPopups().size() != 1) return 0;
        phase = 1;
        auto* b = static_cast<qel::HeadlessBackend*>(qel::CurrentBackend());
        qel::BackendEvent ev;
        ev.kind = qel::BackendEvent::Kind::Activate;
        ev.window = qel::user::Find(other)->bw;
        b->Inject(ev);
        return 0;
    });
    // The wait of 200 ms leaves room for many ticks, so closedInTime comes from the activation and
    // not from the quit that ends the script.
    Script("wait 200\n");
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // This keeps the checks below from passing for nothing: had the menu not opened at all, there
    // would be no popups and no command either.
    EXPECT_EQ(Only(WM_INITMENUPOPUP).size(), 1u) << "the menu was open";
    EXPECT_TRUE(closedInTime);
    EXPECT_TRUE(qel::menus::OpenPopups().empty());
    EXPECT_TRUE(Only(WM_COMMAND).empty());
    EXPECT_EQ(GetActiveWindow(), other);
    // Tracking holds the mouse capture, so both the window manager's record and the display's own
    // have to be released when the menu is closed from outside.
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(backend->Captured(), 0u);
}

TEST_F(Menus, TheSystemMenuHasTheWindowsTwoItemsAndProgramAdditions) {
    Open();
    HMENU sys = GetSystemMenu(w, FALSE);
    ASSERT_NE(sys, 0);
    // The 0 stands for the separator before Close, which reports id 0.
    const WORD ids[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
    ASSERT_EQ(GetMenuItemCount(sys), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(GetMenuItemID(sys, i), ids[i]) << i;
    // With MF_APPEND the position argument has no effect, so both additions go to the end and the
    // menu grows from 7 to 9 items.
    ChangeMenu(sys, 0, nullptr, 999, MF_APPEND | MF_SEPARATOR);
    ChangeMenu(sys, 0, "A&bout...", 301, MF_APPEND | MF_STRING);
    EXPECT_EQ(GetSystemMenu(w, FALSE), sys);
    // Alt+Space opens it; its mnemonic sends WM_SYSCOMMAND with the program's id.
    Press(VK_SPACE, 0x100);
    // The b is the mnemonic marked in "A&bout...".
    Type("b");
    Drain();
    auto sc = Only(WM_SYSCOMMAND);
    bool about = false;
    // Other system commands may be noted along with it, so the program's id is looked for among
    // all of them and no exact count is asked for.
    for (const Note& n : sc) about = about || n.wParam == 301;
    EXPECT_TRUE(about);
    auto inits = Only(WM_INITMENU);
    ASSERT_FALSE(inits.empty());
    EXPECT_EQ(inits[0].wParam, sys);
    // The items follow the window's state: a normal window has nothing to restore.
    EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The state is masked because it may carry other flags; just the gray bit matters here.
    EXPECT_EQ(GetMenuState(sys, SC_MOVE, MF_BYCOMMAND) & MF_GRAYED, 0);
    // Reverting drops the program's copy.
    EXPECT_EQ(GetSystemMenu(w, TRUE), 0);
    // The reverting call itself returns 0, and the next call makes a fresh menu: 7 items again,
    // without the separator and About.
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(w, FALSE)), 7);
}

TEST_F(Menus, TheDumpDescribesTheBar) {
    Open();
    std::string out;
    // The hook is checked first, since calling one that isn't set would end the run and not just
    // fail this test.
    ASSERT_TRUE(qel::GetMenuHooks().describeMenuBar);
    qel::GetMenuHooks().describeMenuBar(w, out);
    // Popup items stand in brackets, a separator is a bare dash, and states follow the text. A tab
    // is written out as a backslash and a t, which keeps the dump on one line.
    EXPECT_EQ(out,
              "\"&File\" [ \"&New\" \"&Open...\" - \"&Save...\" grayed ] "
              "\"&Edit\" [ \"Cu&t\\tDel\" \"&Copy\\tF2\" checked \"&Paste\\tIns\" - \"&Edit Item...\\t^Enter\" ] "
              "\"&Help\"");
    EXPECT_GT(qel::GetMenuHooks().menuBarHeight(w, 500), 0);
}

// ---- Accelerators ------------------------------------------------------------------------

const AccelEntry kAccel[] = {
    {FVIRTKEY, VK_DELETE, CMD_CUT},
    {FVIRTKEY, VK_F2, CMD_COPY},
    {FVIRTKEY | FSHIFT, VK_INSERT, CMD_PASTE},
    {FVIRTKEY | FCONTROL, 'S', CMD_SAVE},
    {FVIRTKEY | FALT, VK_F4, 900},
    {0, 'n', CMD_NEW},
    {FALT, 'h', CMD_HELP},
};
// The count is taken from the array, so new entries need no second change. Entries with FVIRTKEY
// match a key with exactly the modifiers named; the two without it match a character.
const AccelTable kAccTable{kAccel, static_cast<int>(std::size(kAccel))};

// The mods field mixes the MK_ flags with 0x100 for Alt, and ch is the character the key press
// carries, 0 where the case needs none.
struct AccelCase {
    const char* name;
    WORD vk;
    WORD mods;
    std::uint8_t ch;
    int command;  // -1: not translated
};

class Accelerators : public Menus, public ::testing::WithParamInterface<AccelCase> {};

TEST_P(Accelerators, KeysBecomeCommands) {
    const AccelCase& c = GetParam();
    Open();
    // Save starts out grayed, and a grayed item's accelerator sends no command, so Ctrl+S would
    // fail here without this.
    EnableMenuItem(bar, CMD_SAVE, MF_ENABLED);
    HACCEL acc = LoadAcceleratorsIndirect(&kAccTable);
    ASSERT_NE(acc, 0);
    // The modifier keys go down before the key itself, so that the key state already shows them
    // when the accelerator is looked up.
    if (c.mods & MK_CONTROL) Key(VK_CONTROL, true, MK_CONTROL);
    if (c.mods & 0x100) Key(VK_MENU, true, c.mods & 0x100);
    if (c.mods & MK_SHIFT) Key(VK_SHIFT, true, c.mods);
    Key(c.vk, true, c.mods, c.ch);
    MSG m;
    int translated = 0;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        // The table comes before TranslateMessage, and a key it takes goes no further. A character
        // that TranslateMessage posts comes round this loop again and is offered to the table too,
        // which gives the character entries their chance.
        if (TranslateAccelerator(w, acc, &m)) {
            ++translated;
            continue;
        }
        TranslateMessage(&m);
        // Leave the keys themselves alone: a stray Alt would open the menu.
        if (m.message != WM_SYSKEYDOWN && m.message != WM_SYSCHAR) DispatchMessage(&m);
    }
    auto cmds = Only(WM_COMMAND);
    if (c.command < 0) {
        EXPECT_EQ(translated, 0);
        EXPECT_TRUE(cmds.empty());
    } else {
        // Exactly one: a key and the character made from it must not both count.
        EXPECT_EQ(translated, 1);
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].wParam, c.command);
        EXPECT_EQ(cmds[0].lParam, MAKELONG(0, 1));
    }
}

// Modifiers have to match both ways: Insert without Shift misses the Shift+Insert entry, and
// Delete with Shift misses the plain Delete entry. Character entries compare the character itself,
// so 'N' does not match 'n'.
INSTANTIATE_TEST_SUITE_P(
    Keys, Accelerators,
    ::testing::Values(AccelCase{"PlainVirtualKey", VK_DELETE, 0, 0, CMD_CUT},
                      AccelCase{"FunctionKey", VK_F2, 0, 0, CMD_COPY},
                      AccelCase{"ShiftWanted", VK_INSERT, MK_SHIFT, 0, CMD_PASTE},
                      AccelCase{"ShiftMissing", VK_INSERT, 0, 0, -1},
                      AccelCase{"ExtraShiftIsAnotherKey", VK_DELETE, MK_SHIFT, 0, -1},
                      AccelCase{"Ctrl", 'S', MK_CONTROL, 0, CMD_SAVE},
                      AccelCase{"AltVirtualKey", VK_F4, 0x100, 0, 900},
                      AccelCase{"Character", 'N', 0, 'n', CMD_NEW},
                      AccelCase{"CharacterCaseMatters", 'N', MK_SHIFT, 'N', -1},
                      AccelCase{"AltCharacter", 'H', 0x100, 'h', CMD_HELP},
                      AccelCase{"UnknownKey", VK_F9, 0, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menus, AGrayedItemsAcceleratorSendsNothingButCounts) {
    Open();
    HACCEL acc = LoadAcceleratorsIndirect(&kAccTable);
    // The program grays Cut when the menu is brought up to date.
    EnableMenuItem(bar, CMD_CUT, MF_ENABLED);
    // The WM_INITMENU handler changes the item during the TranslateAccelerator call, so the call
    // has to send that message before it looks at the item's state. Cut is enabled until then.
    ParentHandler() = [](HWND, WORD msg, WORD wParam, LONG) {
        if (msg == WM_INITMENU) EnableMenuItem(wParam, CMD_CUT, MF_GRAYED);
    };
    MSG m{};
    m.hwnd = w;
    m.message = WM_KEYDOWN;
    m.wParam = VK_DELETE;
    // The answer is true even though no command was sent: the key counts as used, and the caller
    // must not pass it on as ordinary input.
    EXPECT_TRUE(TranslateAccelerator(w, acc, &m));
    EXPECT_TRUE(Only(WM_COMMAND).empty());
    ASSERT_EQ(Only(WM_INITMENU).size(), 1u);
    EXPECT_EQ(Only(WM_INITMENU)[0].wParam, bar);
}

}  // namespace

namespace {

// The system menu's Minimize and Maximize follow the boxes the frame shows.
TEST_F(Menus, SystemMenuBoxItemsFollowTheBoxesShown) {
    // The two flags say whether Minimize and Maximize should be enabled. The second style names
    // neither box but is not a popup, and both are expected; the third has the same frame as a
    // popup and gets neither.
    struct Case {
        DWORD style;
        bool min, max;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW | WS_VISIBLE, true, true},
        {WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, true, true},  // the shell's window
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, false, false},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, true, false},
    };
    for (const Case& c : cases) {
        HWND h = Parent("Boxes", c.style);
        HMENU sys = GetSystemMenu(h, FALSE);
        ASSERT_NE(sys, 0);
        // Called directly, so the states can be checked without opening the menu.
        qel::menus::UpdateSystemMenu(h, sys);
        // A clear gray bit means the item is enabled, so the comparison with 0 yields a bool to
        // set against the expected one.
        EXPECT_EQ((GetMenuState(sys, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED) == 0, c.min) << std::hex << c.style;
        EXPECT_EQ((GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED) == 0, c.max) << std::hex << c.style;
        DestroyWindow(h);
    }
}

}  // namespace
