/*
 * Keeps a grid of character cells and a cursor in memory and draws nothing itself. Put writes at
 * the cursor and moves it. Line feeds and the wrap after the last column go through LineFeed,
 * which scrolls the whole grid with ScrollUp once the bottom row is reached. RowText turns a row
 * back into UTF-8.
 */
#include "platform/console/screen.h"

#include <algorithm>

#include "platform/console/cp437.h"

namespace qel::console {

TextScreen::TextScreen(int cols, int rows)
    : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(cols * rows)) {}

void TextScreen::ScrollUp(int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, rows_ - 1);
    right = std::min(right, cols_ - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    // Goes from top to bottom, so that each row is copied up before it is overwritten.
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            CellAt(r, c) = r + lines <= bottom ? CellAt(r + lines, c) : Cell{' ', attr};
}

void TextScreen::SetCursor(int row, int col) {
    row_ = row;
    col_ = col;
}

void TextScreen::LineFeed() {
    if (row_ < rows_ - 1) {
        ++row_;
        return;
    }
    row_ = rows_ - 1;
    const std::uint8_t attr = CellAt(row_, 0).attr;
    ScrollUp(1, attr, 0, 0, rows_ - 1, cols_ - 1);
}

bool TextScreen::Put(std::uint8_t ch) {
    if (row_ < 0 || row_ >= rows_) row_ = rows_ - 1;
    if (col_ < 0) col_ = 0;
    switch (ch) {
    case 0x07: return true;
    case 0x08:
        if (col_ > 0) col_ = std::min(col_, cols_) - 1;
        return false;
    case 0x0A: LineFeed(); return false;
    case 0x0D: col_ = 0; return false;
    default: break;
    }
    if (col_ >= cols_) {
        col_ = 0;
        LineFeed();
    }
    CellAt(row_, col_).ch = ch;
    // Wraps at once: a character put in column 79 of 80 leaves the cursor in column 0.
    if (++col_ >= cols_) {
        col_ = 0;
        LineFeed();
    }
    return false;
}

std::string TextScreen::RowText(int row) const {
    int end = cols_;
    while (end > 0 && At(row, end - 1).ch == ' ') --end;
    std::string out;
    for (int c = 0; c < end; ++c) out += Utf8(Cp437ToUnicode(At(row, c).ch));
    return out;
}

}  // namespace qel::console
