// The editing selection in the editor's list, driven as a user drives it:
// keys, clicks, drags and double clicks, each checked against the state it
// leaves and against the screen (what the list shows must be what its
// painting draws for that state, so no highlight is lost or doubled).
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "store/store.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::Caret;
using editortest::EditorTest;
using editortest::Range;
using editortest::Sel;

constexpr WORD SHIFT = MK_SHIFT;
constexpr WORD CTRL = MK_CONTROL;

const FolderDef kFive = editortest::Numbered("Five", 5);
const FolderDef kEmpty{"Nothing here", {}};
const FolderDef kInner = editortest::Numbered("Inner", 2);

FolderDef WithFolder() {
    FolderDef f = editortest::Numbered("Top", 4);
    editortest::SetFolder(f, 1, &kInner);
    f.items[1].name = "Sub";
    f.items[1].key = 'S';
    f.items[3].key = '7';
    return f;
}
const FolderDef kWithFolder = WithFolder();

class EditSelection : public EditorTest {
protected:
    void StartOn(const FolderDef& top, int cyScreen = 480) {
        def_.top = &top;
        Start(&def_, "C:\\MENU.CFG", cyScreen);
    }
    CfgDef def_;
};

// ---- Keys ------------------------------------------------------------------------

struct KeyCase {
    Sel from;
    WORD vk;
    WORD mods;
    Sel to;
};

TEST_F(EditSelection, CursorKeysMoveTheCaretAndShiftExtendsAsTheTableSays) {
    StartOn(kFive);
    ASSERT_EQ(Selection(), Caret(0));
    const KeyCase cases[] = {
        // From the caret: Shift selects the item beside it in the key's direction.
        {Caret(2), VK_DOWN, SHIFT, Range(2, 2)},
        {Caret(2), VK_RIGHT, SHIFT, Range(2, 2)},
        {Caret(2), VK_UP, SHIFT, Range(1, 1)},
        {Caret(2), VK_HOME, SHIFT, Range(1, 0)},
        {Caret(2), VK_END, SHIFT, Range(2, 4)},
        {Caret(4), VK_END, SHIFT, Range(4, 4)},
        // No item beyond the caret: nothing.
        {Caret(0), VK_HOME, SHIFT, Caret(0)},
        {Caret(0), VK_UP, SHIFT, Caret(0)},
        {Caret(5), VK_END, SHIFT, Caret(5)},
        {Caret(5), VK_DOWN, SHIFT, Caret(5)},
        // Plain keys move the caret, within 0..N.
        {Caret(2), VK_UP, 0, Caret(1)},
        {Caret(2), VK_LEFT, 0, Caret(1)},
        {Caret(2), VK_DOWN, 0, Caret(3)},
        {Caret(0), VK_UP, 0, Caret(0)},
        {Caret(5), VK_DOWN, 0, Caret(5)},
        {Caret(3), VK_HOME, 0, Caret(0)},
        {Caret(1), VK_END, 0, Caret(5)},
        // Inside a range: Up puts the caret above the moving end, Down below it.
        {Range(1, 3), VK_UP, 0, Caret(3)},
        {Range(1, 3), VK_DOWN, 0, Caret(4)},
        {Range(3, 1), VK_UP, 0, Caret(1)},
        {Range(3, 1), VK_DOWN, 0, Caret(2)},
        {Range(4, 4), VK_DOWN, 0, Caret(5)},
        {Range(1, 3), VK_HOME, 0, Caret(0)},
        {Range(1, 3), VK_END, 0, Caret(5)},
        // Shift moves the range's end, the anchor stays, across it too.
        {Range(1, 3), VK_DOWN, SHIFT, Range(1, 4)},
        {Range(1, 4), VK_DOWN, SHIFT, Range(1, 4)},
        {Range(1, 3), VK_UP, SHIFT, Range(1, 2)},
        {Range(1, 1), VK_UP, SHIFT, Range(1, 0)},
        {Range(2, 3), VK_HOME, SHIFT, Range(2, 0)},
        {Range(2, 0), VK_END, SHIFT, Range(2, 4)},
        // Ctrl scrolls and leaves the selection.
        {Range(1, 3), VK_DOWN, CTRL, Range(1, 3)},
        {Caret(2), VK_HOME, CTRL, Caret(2)},
        {Caret(2), VK_NEXT, 0, Caret(2)},
    };
    for (const KeyCase& c : cases) {
        SetSelection(c.from);
        Key(c.vk, c.mods);
        EXPECT_EQ(Selection(), c.to) << "key " << c.vk << " mods " << c.mods << " from " << c.from;
        ExpectShowsAsPainted("after a key");
    }
}

TEST_F(EditSelection, AnEmptyFolderHasOnlyTheCaretAtZero) {
    StartOn(kEmpty);
    for (WORD vk : {VK_UP, VK_DOWN, VK_HOME, VK_END})
        for (WORD mods : {WORD(0), SHIFT}) {
            Key(vk, mods);
            EXPECT_EQ(Selection(), Caret(0)) << vk << " " << mods;
        }
    Click(Gap(0));
    EXPECT_EQ(Selection(), Caret(0));
    ExpectShowsAsPainted("empty folder");
    EXPECT_NE(CaretText(), "none");
}

TEST_F(EditSelection, SelectionKeysFindTheFirstItemInEitherCaseAndOnTheKeypad) {
    StartOn(kWithFolder);  // keys A, S, C, 7
    Key('C');
    EXPECT_EQ(Selection(), Range(2, 2));
    Key('S');
    EXPECT_EQ(Selection(), Range(1, 1));
    Key(VK_NUMPAD7);
    EXPECT_EQ(Selection(), Range(3, 3));
    Key('7');
    EXPECT_EQ(Selection(), Range(3, 3));
    // With Shift the range extends to it.
    Key('A', SHIFT);
    EXPECT_EQ(Selection(), Range(3, 0));
    ExpectShowsAsPainted("after Shift+letter");
    // A key no item has changes nothing.
    Key('Q');
    EXPECT_EQ(Selection(), Range(3, 0));
}

TEST_F(EditSelection, LowerCaseKeysAreFoundToo) {
    FolderDef f = editortest::Numbered("Lower", 3);
    f.items[2].key = 'x';
    StartOn(f);
    Key('X');
    EXPECT_EQ(Selection(), Range(2, 2));
}

// ---- The mouse ---------------------------------------------------------------------

TEST_F(EditSelection, ClicksSelectItemsAndPutTheCaretInGaps) {
    StartOn(kFive);
    Click(Row(2));
    EXPECT_EQ(Selection(), Range(2, 2));
    Click(Row(4), SHIFT);
    EXPECT_EQ(Selection(), Range(2, 4));
    ExpectShowsAsPainted("Shift+click");
    Click(Row(0), SHIFT | CTRL);  // Ctrl: alone, Shift or not
    EXPECT_EQ(Selection(), Range(0, 0));
    Click(Gap(3));
    EXPECT_EQ(Selection(), Caret(3));
    Click(Gap(0));
    EXPECT_EQ(Selection(), Caret(0));
    Click(Gap(5));
    EXPECT_EQ(Selection(), Caret(5));
    ExpectShowsAsPainted("caret by click");
    // From the caret Shift+click on an item takes in the items between.
    Click(Gap(1));
    Click(Row(3), SHIFT);
    EXPECT_EQ(Selection(), Range(1, 3));
}

TEST_F(EditSelection, ShiftClickInAGapSelectsWhatLiesBetweenTheGaps) {
    StartOn(kFive);
    struct {
        WORD caret, gap;
        Sel to;
    } const cases[] = {
        {1, 4, Range(1, 3)},
        {4, 1, Range(3, 1)},
        {2, 3, Range(2, 2)},
        {0, 5, Range(0, 4)},
        {3, 3, Caret(3)},  // the caret's own gap: nothing between
    };
    for (const auto& c : cases) {
        SetSelection(Caret(c.caret));
        Click(Gap(c.gap), SHIFT);
        EXPECT_EQ(Selection(), c.to) << "caret " << c.caret << " gap " << c.gap;
        ExpectShowsAsPainted("Shift+click in a gap");
    }
}

TEST_F(EditSelection, DraggingExtendsRowByRowAndAcrossTheAnchor) {
    StartOn(kFive);
    Press(Row(2));
    Move(Row(4));
    EXPECT_EQ(Selection(), Range(2, 4));
    ExpectShowsAsPainted("dragged down");
    // Back past the anchor: the old side goes, the anchor stays highlighted.
    Move(Row(0));
    EXPECT_EQ(Selection(), Range(2, 0));
    ExpectShowsAsPainted("dragged across the anchor");
    Move(Row(2));
    EXPECT_EQ(Selection(), Range(2, 2));
    Release(Row(2));
    EXPECT_FALSE(fDragging);
    // After the release a move only sets the cursor.
    Move(Row(4));
    EXPECT_EQ(Selection(), Range(2, 2));
}

TEST_F(EditSelection, ADragFromAGapSelectsNothingUntilARowIsReached) {
    StartOn(kFive);
    Press(Gap(1));
    EXPECT_EQ(Selection(), Caret(1));
    Move(Gap(1));
    EXPECT_EQ(Selection(), Caret(1));
    // The first row reached becomes the anchor.
    Move(Row(1));
    EXPECT_EQ(Selection(), Range(1, 1));
    Move(Row(3));
    EXPECT_EQ(Selection(), Range(1, 3));
    ExpectShowsAsPainted("dragged from a gap");
    Release(Row(3));
}

TEST_F(EditSelection, AFastDragMissesNoRowAndStopsAtTheWindowsEdges) {
    // Twelve rows in a short window: some lie below it; scrolled one page.
    const FolderDef twelve = editortest::Numbered("Twelve", 12);
    StartOn(twelve, 300);
    RECT rc;
    GetClientRect(hwndList, &rc);
    ASSERT_LT(aItemRows[11].rcHit.top, 1000);
    ASSERT_GT(aItemRows[11].rcHit.top, rc.bottom) << "the last rows must lie below the window";
    Key(VK_NEXT, 0);  // scroll, the selection stays
    ASSERT_GT(wTopRow, 0);
    const int top = wTopRow;
    Press(Row(top));
    // One jump far below the window: the list follows it a row at a time
    // through its own steps, without scrolling.
    Move(POINT{200, static_cast<std::int16_t>(aItemRows[11].rcHit.bottom + 40)});
    EXPECT_EQ(Selection(), Range(top, 11));
    EXPECT_EQ(wTopRow, top);
    ExpectShowsAsPainted("fast drag down");
    // Above the window the pointer does nothing.
    Move(POINT{200, -30});
    EXPECT_EQ(Selection(), Range(top, 11));
    // Back up to the first visible row, in one jump again.
    Move(Row(top));
    EXPECT_EQ(Selection(), Range(top, top));
    ExpectShowsAsPainted("fast drag back");
    Release(Row(top));
}

TEST_F(EditSelection, ACtrlOrShiftPressStartsADragThatExtendsLikeAPlainOne) {
    StartOn(kFive);
    Click(Row(1));
    Press(Row(3), SHIFT);
    EXPECT_EQ(Selection(), Range(1, 3));
    Move(Row(4), SHIFT);
    EXPECT_EQ(Selection(), Range(1, 4));
    Release(Row(4), SHIFT);
    Press(Row(2), CTRL);
    EXPECT_EQ(Selection(), Range(2, 2));
    Move(Row(0), CTRL);
    EXPECT_EQ(Selection(), Range(2, 0));
    Release(Row(0), CTRL);
    ExpectShowsAsPainted("modified drags");
}

TEST_F(EditSelection, TheCursorTellsRowsFromGaps) {
    StartOn(kFive);
    const HCURSOR hArrow = LoadCursor(0, IDC_ARROW);
    Move(Gap(2));
    const HCURSOR hGap = GetCursor();
    EXPECT_NE(hGap, hArrow);
    EXPECT_NE(hGap, HCURSOR(0));
    Move(Row(1));
    EXPECT_EQ(GetCursor(), hArrow);
    Move(Gap(5));
    EXPECT_EQ(GetCursor(), hGap);
}

// ---- Double clicks, Enter and Backspace -------------------------------------------------

TEST_F(EditSelection, DoubleClickOpensAFolderAndTheCaretStartsBeforeItsFirstItem) {
    StartOn(kWithFolder);
    DoubleClick(Row(1));
    EXPECT_EQ(wTitleLevels, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Item 0", "Item 1"}));
    EXPECT_EQ(Selection(), Caret(0));
    ExpectShowsAsPainted("opened folder");
    // Backspace goes back, the caret again before the first item.
    Click(Row(1));
    Key(VK_BACK);
    EXPECT_EQ(wTitleLevels, 1);
    EXPECT_EQ(Selection(), Caret(0));
    ExpectShowsAsPainted("back at the top");
}

TEST_F(EditSelection, EnterActsOnOneSelectedItemOnly) {
    StartOn(kWithFolder);
    // At the caret, and with two items selected, Enter does nothing.
    Key(VK_RETURN);
    EXPECT_EQ(wTitleLevels, 1);
    Click(Row(0));
    Click(Row(1), SHIFT);
    Key(VK_RETURN);
    EXPECT_EQ(wTitleLevels, 1);
    // Shift+Enter on a folder: nothing; plain Enter opens it.
    Click(Row(1));
    Key(VK_RETURN, SHIFT);
    EXPECT_EQ(wTitleLevels, 1);
    Key(VK_RETURN);
    EXPECT_EQ(wTitleLevels, 2);
    EXPECT_EQ(Selection(), Caret(0));
    // Shift+Escape goes to the top.
    Key(VK_ESCAPE, SHIFT);
    EXPECT_EQ(wTitleLevels, 1);
}

TEST_F(EditSelection, CtrlEditsTheItemByEnterDoubleClickOrItsKey) {
    static int gEdits;
    static WORD gKind;
    static WORD gItem;
    gEdits = 0;
    EditorDialogs d;
    d.EditItem = [](HWND, WORD wKind) {
        ++gEdits;
        gKind = wKind;
        gItem = wAnchor;
        return 0;
    };
    SetEditorDialogs(d);
    StartOn(kWithFolder);
    Click(Row(2));
    Key(VK_RETURN, CTRL);
    EXPECT_EQ(gEdits, 1);
    EXPECT_EQ(gKind, EDIT_PROGRAM);
    DoubleClick(Row(1), CTRL);
    EXPECT_EQ(gEdits, 2);
    EXPECT_EQ(gKind, EDIT_FOLDER);
    EXPECT_EQ(wTitleLevels, 1);  // edited, not opened
    Key('7', CTRL);
    EXPECT_EQ(gEdits, 3);
    EXPECT_EQ(gItem, 3);
    EXPECT_EQ(Selection(), Range(3, 3));
}

// ---- Focus ---------------------------------------------------------------------------

TEST_F(EditSelection, LosingTheFocusHidesTheSelectionAndRegainingItShowsItAgain) {
    StartOn(kFive);
    Click(Row(1));
    Click(Row(3), SHIFT);
    const qel::Surface shown = backend->Composite();
    SetFocus(0);
    Pump();
    EXPECT_FALSE(fListFocus);
    // Without the focus the list shows no range, as its painting draws none.
    ExpectShowsAsPainted("without the focus");
    SetFocus(hwndList);
    Pump();
    EXPECT_TRUE(fListFocus);
    EXPECT_EQ(Selection(), Range(1, 3));
    const qel::Surface again = backend->Composite();
    EXPECT_EQ(shown.pixels, again.pixels);
    // The caret goes with the focus and comes back with it.
    Click(Gap(2));
    const std::string where = CaretText();
    ASSERT_NE(where, "none");
    SetFocus(0);
    Pump();
    EXPECT_EQ(CaretText(), "none");
    SetFocus(hwndList);
    Pump();
    EXPECT_EQ(CaretText(), where);
}

TEST_F(EditSelection, TheCaretStandsInTheGapAboveItsItem) {
    StartOn(kFive);
    for (WORD k = 0; k <= 5; ++k) {
        SetSelection(Caret(k));
        const int y = std::stoi(CaretText());
        if (k > 0) {
            EXPECT_GE(y, aItemRows[k - 1].rcHit.bottom) << k;
        }
        if (k < 5) {
            EXPECT_LT(y, aItemRows[k].rcHit.top) << k;
        }
        EXPECT_EQ(y, k == 0 ? wRowGap / 3 : aItemRows[k - 1].rcHit.bottom + wRowGap / 3);
    }
}

}  // namespace
