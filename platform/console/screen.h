// The text screen of the PC as its video BIOS keeps it: rows of cells, each
// a code page 437 character with its attribute, and the cursor. The
// console's devices show it; tests read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel::console {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;  // light grey on black
    bool operator==(const Cell&) const = default;
};

class TextScreen {
public:
    explicit TextScreen(int cols = 80, int rows = 25);

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    const Cell& At(int row, int col) const { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }

    // Function 06h: the window from (top, left) to (bottom, right) scrolled
    // up by `lines` (0: cleared), the rows that come in filled with blanks of
    // `attr`. Corners beyond the screen are clamped to it (a window of 43
    // rows on a screen of 25 is the whole screen); a window turned inside
    // out is nothing.
    void ScrollUp(int lines, std::uint8_t attr, int top, int left, int bottom, int right);
    // Functions 02h and 03h. Any place may be set; one outside the screen
    // (row 255, column 255) hides the cursor.
    void SetCursor(int row, int col);
    int CursorRow() const { return row_; }
    int CursorCol() const { return col_; }
    bool CursorShown() const { return row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_; }

    // One character as the BIOS teletype output writes it: 07h rings
    // (answers true), 08h moves left, 0Ah down a row, 0Dh to column 0,
    // anything else is shown and moves right, to the next row after the
    // last column; below the last row the screen scrolls up. A cursor
    // outside the screen writes from the last row, or from the next row
    // when it stands beyond the last column.
    bool Put(std::uint8_t ch);

    // A row as UTF-8, blanks at its end dropped.
    std::string RowText(int row) const;

private:
    Cell& CellAt(int row, int col) { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
    void LineFeed();

    int cols_, rows_;
    std::vector<Cell> cells_;
    int row_ = 0, col_ = 0;
};

}  // namespace qel::console
