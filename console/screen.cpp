// The cell grid: plain output applied the way a PC console's teletype output does it, with
// the wrap taken as soon as the last column is written.
#include "console/screen.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t BLANK = ' ';
}

// Both sizes are raised to at least 1, so the cursor's start at (1,1) is a real cell and scroll_up
// has a row to blank.
Screen::Screen(int rows, int columns, Language language)
    : rows_(std::max(rows, 1)),
      columns_(std::max(columns, 1)),
      language_(language),
      cells_(static_cast<std::size_t>(rows_) * columns_, BLANK) {}

void Screen::clear() {
    std::fill(cells_.begin(), cells_.end(), BLANK);
    cursor_ = Position{};
    ++clears_;
}

// Keeps the top left part. Rows are copied one by one because a new width moves where each row
// starts: from 3x4 to 2x6, two runs of 4 cells are copied and each is followed by 2 blanks.
void Screen::resize(int rows, int columns) {
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    if (rows == rows_ && columns == columns_) return;
    std::vector<uint8_t> cells(static_cast<std::size_t>(rows) * columns, BLANK);
    for (int r = 0; r < std::min(rows, rows_); ++r) {
        std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(r) * columns_,
                    std::min(columns, columns_),
                    cells.begin() + static_cast<std::ptrdiff_t>(r) * columns);
    }
    cells_ = std::move(cells);
    rows_ = rows;
    columns_ = columns;
    // Clamps against the new sizes, so it must follow their assignment; a cursor outside a smaller
    // grid lands on its edge.
    move_cursor(cursor_);
}

void Screen::put(uint8_t byte) {
    if (byte == '\n') {
        new_line();
        return;
    }
    put_glyph(byte);
}

void Screen::put_glyph(uint8_t byte) {
    cells_[index(cursor_.row, cursor_.column)] = byte;
    if (cursor_.column < columns_) {
        ++cursor_.column;
    } else {
        new_line();
    }
}

void Screen::put_glyphs(std::string_view bytes) {
    while (!bytes.empty()) {
        // Counts the cursor's own cell: at column 78 of 80 there is room for 3 bytes, so the copy
        // cannot run into the next row.
        const std::size_t room = static_cast<std::size_t>(columns_ - cursor_.column + 1);
        const std::size_t run = std::min(bytes.size(), room);
        std::memcpy(&cells_[index(cursor_.row, cursor_.column)], bytes.data(), run);
        bytes.remove_prefix(run);
        if (run == room) {
            new_line();  // the last column written, as put_glyph does
        } else {
            cursor_.column = static_cast<int16_t>(cursor_.column + run);
        }
    }
}

void Screen::put_text(std::string_view text) {
    while (!text.empty()) {
        // Without a newline, find gives npos and min turns it into the text's size. "ab\ncd" gives
        // 2, and 3 bytes are then removed, leaving "cd".
        const std::size_t line_end = std::min(text.find('\n'), text.size());
        put_glyphs(text.substr(0, line_end));
        if (line_end == text.size()) return;
        // Text that exactly fills the row has already wrapped, so its newline moves down a second
        // row.
        new_line();
        text.remove_prefix(line_end + 1);
    }
}

void Screen::move_cursor(Position position) {
    cursor_.row = static_cast<int16_t>(std::clamp<int>(position.row, 1, rows_));
    cursor_.column = static_cast<int16_t>(std::clamp<int>(position.column, 1, columns_));
}

std::string Screen::row_text(int row) const {
    std::span<const uint8_t> cells = row_cells(row);
    return std::string(cells.begin(), cells.end());
}

void Screen::new_line() {
    cursor_.column = 1;
    if (cursor_.row < rows_) {
        ++cursor_.row;
    } else {
        scroll_up();
    }
}

void Screen::scroll_up() {
    // The ranges overlap, but a forward copy to an earlier place is well defined. With one row
    // nothing is copied and the fill blanks it.
    std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
    std::fill(cells_.end() - columns_, cells_.end(), BLANK);
    ++scrolls_;
}
