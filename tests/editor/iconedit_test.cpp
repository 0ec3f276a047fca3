// The icon editor (dialog 18) and its pixel grid inside a test process:
// painting by mouse both ways and past the grid's edges, by keyboard
// alone, Clear, Reset and Cancel, and the grid's geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/itemdlg.h"
#include "frame/frame.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/blocklock.h"
#include "store/folderlock.h"
#include "store/store.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::EditorTest;
using editortest::Range;

// The test menu's icon (cfg_fixture) has rows 0 and 15 and 5 to 10 in the
// icon colour, the other rows only at both ends.
bool Black(HANDLE hIcon, int col, int row) {
    BlockLock<BYTE> lp(hIcon);
    return lp && (lp.Get()[4 + 4 * row + col / 8] & (0x80 >> (col % 8))) == 0;
}

class IconEditor : public EditorTest {
protected:
    void SetUp() override {
        static const FolderDef top = [] {
            FolderDef f{"Top", {}};
            ItemDef d;
            d.name = "Drawn";
            d.key = 'D';
            d.ownIcon = true;
            d.iconColour = RGB(255, 0, 0);
            f.items.push_back(d);
            return f;
        }();
        realDialogs = true;
        def_.top = &top;
        Start(&def_);
    }
    // Runs the icon editor from the item dialog; its steps come between.
    // The item dialog then ends with Ok.
    void EditIcon(const std::vector<editortest::DialogStep>& steps) {
        OnDialog([](HWND hDlg) { PostClick(hDlg, IDC_EDITICON); });
        for (const auto& s : steps) OnDialog(s);
        OnDialog([](HWND hDlg) { PostClick(hDlg, IDOK); });
        SetSelection(Range(0, 0));
        Command(IDM_EDITITEM);
        EXPECT_EQ(StepsLeft(), 0);
    }
    // The centre of cell (col, row) of the dialog's grid on the screen,
    // shifted by (dx, dy) pixels.
    static POINT CellPoint(HWND hDlg, int col, int row, int dx = 0, int dy = 0) {
        HWND hGrid = GetDlgItem(hDlg, IDC_ICONGRID);
        RECT rc;
        GetClientRect(hGrid, &rc);
        const int cx = rc.right / 32, cy = rc.bottom / 16;
        POINT pt{static_cast<std::int16_t>(col * cx + cx / 2 + dx), static_cast<std::int16_t>(row * cy + cy / 2 + dy)};
        ClientToScreen(hGrid, &pt);
        return pt;
    }
    // A press at the first cell, moves over the others, the release at the last.
    void Drag(HWND hDlg, const std::vector<POINT>& cells) {
        QueueMouse(cells.front(), -1);
        QueueMouse(cells.front(), 1);
        for (std::size_t i = 1; i < cells.size(); ++i) QueueMouse(cells[i], -1);
        QueueMouse(cells.back(), 0);
        (void)hDlg;
    }
    std::vector<BYTE> ItemIcon() {
        FolderLock dir(hCurDir);
        BlockLock<BYTE> lp(dir ? dir->entries[0].hIcon : 0);
        return lp ? std::vector<BYTE>(lp.Get(), lp.Get() + ICON_SIZE) : std::vector<BYTE>{};
    }
    CfgDef def_;
};

TEST_F(IconEditor, ADragPaintsEveryCellUnderThePointerTheWayThePressDecided) {
    EditIcon({
        [&](HWND hDlg) {
            EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDC_ICONGRID));
            // From a background cell: the icon colour, only where the
            // pointer was reported (cell 4 is passed over).
            Drag(hDlg, {CellPoint(hDlg, 1, 2), CellPoint(hDlg, 2, 2), CellPoint(hDlg, 3, 2), CellPoint(hDlg, 5, 2)});
            // From an icon-colour cell: background, over cells that are
            // background already.
            Drag(hDlg, {CellPoint(hDlg, 3, 6), CellPoint(hDlg, 3, 5), CellPoint(hDlg, 3, 4), CellPoint(hDlg, 3, 3)});
            // Past the edges: the nearest cell of the grid.
            Drag(hDlg, {CellPoint(hDlg, 20, 7), CellPoint(hDlg, 20, 15, 0, 60)});
            Drag(hDlg, {CellPoint(hDlg, 10, 3), CellPoint(hDlg, 0, 3, -40, 0), CellPoint(hDlg, 31, 12, 90, 0)});
        },
        [&](HWND hDlg) {
            struct Cell {
                int col, row;
                bool black;
            } const cells[] = {
                {1, 2, true}, {2, 2, true}, {3, 2, true}, {4, 2, false}, {5, 2, true}, {6, 2, false},
                {3, 6, false}, {3, 5, false}, {3, 4, false}, {3, 3, false}, {4, 6, true},
                {20, 7, false}, {20, 15, false}, {20, 14, false}, {21, 15, true},
                {10, 3, true}, {0, 3, true}, {31, 12, true}, {30, 12, false},
            };
            for (const Cell& c : cells)
                EXPECT_EQ(Black(hTempEditIcon, c.col, c.row), c.black) << "cell " << c.col << ", " << c.row;
            EXPECT_EQ(GetCapture(), 0) << "the release ends the paint";
            PostClick(hDlg, IDOK);
        },
    });
    const auto icon = ItemIcon();
    ASSERT_EQ(icon.size(), ICON_SIZE);
    EXPECT_EQ(icon[4 + 4 * 2], 0x0B) << "row 2's first eight cells as the item keeps them";
    COLORREF rgb;
    std::memcpy(&rgb, icon.data(), 4);
    EXPECT_EQ(rgb, RGB(255, 0, 0)) << "the colour passes through";
}

TEST_F(IconEditor, TheKeyboardAloneMovesFromCellToCellAndSpacePaints) {
    auto cellOfPointer = [](HWND hDlg) {
        HWND hGrid = GetDlgItem(hDlg, IDC_ICONGRID);
        RECT rc;
        GetClientRect(hGrid, &rc);
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hGrid, &pt);
        return std::make_pair(pt.x / (rc.right / 32), pt.y / (rc.bottom / 16));
    };
    EditIcon({
        [&](HWND) {
            QueueKey(VK_HOME);
            QueueKey(VK_LEFT);  // at the edge: stays
            QueueKey(VK_UP);
        },
        [&](HWND hDlg) {
            EXPECT_EQ(cellOfPointer(hDlg), std::make_pair(0, 0));
            for (int i = 0; i < 3; ++i) QueueKey(VK_RIGHT);
            QueueKey(VK_SPACE);  // (3, 0) in the icon colour: background
            QueueKey(VK_DOWN);
            // Space held while the arrows move: (3, 1) and below in the
            // icon colour.
            QueueKeyEvent(VK_SPACE, true);
            QueueKey(VK_DOWN);
            QueueKeyEvent(VK_SPACE, true);  // a repeat
            QueueKey(VK_DOWN);
            QueueKeyEvent(VK_SPACE, false);
            QueueKey(VK_DOWN);  // no longer painting
        },
        [&](HWND hDlg) {
            EXPECT_EQ(cellOfPointer(hDlg), std::make_pair(3, 4));
            EXPECT_FALSE(Black(hTempEditIcon, 3, 0));
            for (int row : {1, 2, 3}) EXPECT_TRUE(Black(hTempEditIcon, 3, row)) << "row " << row;
            EXPECT_FALSE(Black(hTempEditIcon, 3, 4));
            EXPECT_EQ(GetCapture(), 0);
            QueueKey(VK_END);
            QueueKey(VK_RIGHT);
            QueueKey(VK_DOWN);
        },
        [&](HWND hDlg) {
            EXPECT_EQ(cellOfPointer(hDlg), std::make_pair(31, 15));
            PostClick(hDlg, IDOK);
        },
    });
}

TEST_F(IconEditor, ClearResetAndCancelGiveBackWhatTheyShould) {
    const auto original = ItemIcon();
    EditIcon({
        [&](HWND hDlg) { Drag(hDlg, {CellPoint(hDlg, 8, 2), CellPoint(hDlg, 9, 2)}); },
        [&](HWND hDlg) {
            EXPECT_TRUE(Black(hTempEditIcon, 8, 2));
            PostClick(hDlg, IDC_RESET);
        },
        [&](HWND hDlg) {
            EXPECT_FALSE(Black(hTempEditIcon, 8, 2)) << "Reset: the icon as it came";
            PostClick(hDlg, IDC_CLEAR);
        },
        [&](HWND hDlg) {
            for (int row = 0; row < 16; ++row)
                for (int col = 0; col < 32; ++col) ASSERT_FALSE(Black(hTempEditIcon, col, row));
            PostClick(hDlg, IDCANCEL);
        },
    });
    EXPECT_EQ(ItemIcon(), original) << "Clear, then Cancel";
}

TEST_F(IconEditor, TheGridShrinksToWholeCellsOfItsRequestedSize) {
    struct Case {
        int cx, cy;       // asked for, border included
        int cxGot, cyGot;  // 32 and 16 whole cells and the border
    } const cases[] = {{258, 130, 258, 130}, {100, 50, 98, 50}, {300, 200, 290, 194}, {64, 33, 66, 34}};
    for (const Case& c : cases) {
        HWND h = CreateWindow(kIconEditClass, "", WS_CHILD | WS_BORDER, 5, 7, c.cx, c.cy, hwndMain, 0, hInst, nullptr);
        ASSERT_NE(h, 0);
        RECT rc, rcClient;
        GetWindowRect(h, &rc);
        GetClientRect(h, &rcClient);
        EXPECT_EQ(rc.right - rc.left, c.cxGot) << c.cx;
        EXPECT_EQ(rc.bottom - rc.top, c.cyGot) << c.cy;
        EXPECT_EQ(rcClient.right % 32, 0);
        EXPECT_EQ(rcClient.bottom % 16, 0);
        POINT pt{0, 0};
        ClientToScreen(h, &pt);
        ScreenToClient(hwndMain, &pt);
        EXPECT_EQ(pt.x, 5 + 1) << "its place kept";
        DestroyWindow(h);
    }
}

}  // namespace
