// What the editor supplies to the shared subsystems and its own resources:
// the resources the frame loads by the program's names, one string table
// without clashes, the menu and the accelerators the commands rely on, and
// the gap cursor's picture.
#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>

#include "editor/editor.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"
#include "platform/user/menu/menu.h"
#include "platform/user/message.h"
#include "resources/editor/editor_resources.h"
#include "resources/frame/frame_resources.h"
#include "resources/itemlist/itemlist_resources.h"
#include "resources/launch/launch_resources.h"
#include "resources/store/store_resources.h"
#include "tessmar/program.h"
#include "tests/about/program_about.h"
#include "tests/frame/program_resources.h"

namespace {

TEST(EditorResources, TheProgramSuppliesWhatTheFrameLoadsByItsNames) {
    programresources::ExpectTheFrameFindsItsResources(kEditorFrame);
    const HINSTANCE h = qel::ThisInstance();
    const void* data = nullptr;
    std::size_t size = 0;
    EXPECT_TRUE(qel::FindResourceData(h, MAKEINTRESOURCE(DLG_ITEMTYPE), RT_DIALOG, &data, &size));
    EXPECT_TRUE(qel::FindResourceData(h, kTmCursor, RT_CURSOR, &data, &size));
}

TEST(EditorResources, NoTwoTablesGiveOneStringNumberTwoTexts) {
    const auto seen = programresources::ExpectNoStringClashes(
        {StoreStrings(), FrameStrings(), ItemListStrings(), LaunchStrings(), EditorStrings()});
    // What the commands show, whoever holds it.
    for (WORD id : {450, 451, 452, 453, 501, 502, 503}) EXPECT_TRUE(seen.count(id)) << id;
}

TEST(EditorResources, TheMenuAndTheAcceleratorsCarryTheCommands) {
    const HMENU hMenu = LoadMenuIndirect(&menuTessmar);
    ASSERT_TRUE(hMenu);
    struct {
        WORD id;
        const char* text;
    } const entries[] = {
        {IDM_NEW, "New"},
        {IDM_OPEN, "Open..."},
        {IDM_SAVE, "Save..."},
        {IDM_CUT, "Cut\tDel"},
        {IDM_COPY, "Copy\tF2"},
        {IDM_PASTE, "Paste\tIns"},
        {IDM_CLEAR, "Clear"},
        {IDM_EDITITEM, "Edit Item...\t^Enter"},
        {IDM_NEWITEM, "New Item...\tF3"},
        {IDM_SETTINGS, "Menu Settings..."},
    };
    for (const auto& e : entries) {
        char sz[64] = "";
        GetMenuString(hMenu, e.id, sz, sizeof sz, MF_BYCOMMAND);
        EXPECT_STREQ(sz, e.text) << e.id;
    }
    DestroyMenu(hMenu);
    std::map<WORD, WORD> keys;
    for (int i = 0; i < accTessmar.count; ++i) {
        const AccelEntry& a = accTessmar.entries[i];
        EXPECT_EQ(a.fVirt, FVIRTKEY) << "no modifiers";
        keys[a.key] = a.cmd;
    }
    EXPECT_EQ(keys, (std::map<WORD, WORD>{
                        {VK_DELETE, IDM_CUT}, {VK_F2, IDM_COPY}, {VK_INSERT, IDM_PASTE}, {VK_F3, IDM_NEWITEM}}));
}

// The cursor: a line across the hot spot with an arrow head at each end.
TEST(EditorResources, TheGapCursorIsAHorizontalDoubleArrowThroughItsHotSpot) {
    const CursorResource& c = cursorTm;
    EXPECT_EQ(c.xHotSpot, 16);
    EXPECT_EQ(c.yHotSpot, 14);
    auto bit = [](const BYTE* mask, int x, int y) { return (mask[y * 4 + x / 8] >> (7 - x % 8)) & 1; };
    auto black = [&](int x, int y) { return !bit(c.andMask, x, y) && !bit(c.xorMask, x, y); };
    auto clear = [&](int x, int y) { return bit(c.andMask, x, y) && !bit(c.xorMask, x, y); };
    int lineLength = 0;
    for (int x = 0; x < 32; ++x) lineLength += black(x, 14);
    EXPECT_EQ(lineLength, 30);
    EXPECT_TRUE(black(16, 14));
    // Heads: wider towards the tips' rows on both ends, nothing in the middle.
    for (int dy : {-3, -2, -1, 1, 2, 3}) {
        EXPECT_TRUE(black(5, 14 + dy) && black(26, 14 + dy)) << dy;
        EXPECT_FALSE(black(16, 14 + dy)) << dy;
    }
    EXPECT_TRUE(clear(16, 2) && clear(0, 0) && clear(31, 31));
}

TEST(EditorResources, TheAboutBoxHasItsDialogAndPictures) {
    programresources::ExpectTheAboutBox(kEditorFrame, DLG_ABOUT_EDITOR);
}

}  // namespace
