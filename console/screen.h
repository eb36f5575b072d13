// The cell grid the console writes into: code page 437 bytes, a visible cursor and the
// bells rung. The real terminal sends what changed; tests read it back directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/wording.h"

struct Position {
    int16_t row = 1;
    int16_t column = 1;
    bool operator==(const Position&) const = default;
};

class Screen {
  public:
    // What the screen says is in `language`, and so is what a terminal shows in its place
    // (the notice of a window too small for it).
    Screen(int rows, int columns, Language language = Language::English);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    Language language() const { return language_; }

    // Blank every cell and put the cursor at (1,1).
    void clear();
    // Resize to the terminal's new size, keeping what fits.
    void resize(int rows, int columns);
    // Plain output at the visible cursor: a newline goes to column 1 of the next row, a
    // write past the last column goes on at column 1 of the next row, and either on the
    // bottom row scrolls the screen up one row.
    void put(uint8_t byte);
    // One cell: any byte, a line feed too, is shown as its glyph.
    void put_glyph(uint8_t byte);
    // Every byte as put_glyph shows it, a row's run at a time.
    void put_glyphs(std::string_view bytes);
    void put_text(std::string_view text);
    void move_cursor(Position position);  // clipped to the grid
    Position cursor() const { return cursor_; }

    // A cleared cell holds a blank; 0 off the grid. Inline: a frame reads every cell.
    uint8_t cell(int row, int column) const {
        if (row < 1 || row > rows_ || column < 1 || column > columns_) return 0;
        return cells_[index(row, column)];
    }
    std::string row_text(int row) const;  // the row's bytes, all columns; "" off the grid
    // The same in place; empty off the grid. A renderer reads a row at once, not cell by cell.
    std::span<const uint8_t> row_cells(int row) const {
        if (row < 1 || row > rows_) return {};
        return {cells_.data() + index(row, 1), static_cast<std::size_t>(columns_)};
    }
    void ring_bell() { ++bells_; }
    long bell_count() const { return bells_; }
    // Counts every clear, so a renderer knows when to start from a blank terminal.
    long clear_count() const { return clears_; }
    // Counts every scroll, so a screen drawn in place knows when its rows have moved.
    long scroll_count() const { return scrolls_; }

  private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row - 1) * columns_ + (column - 1);
    }
    void new_line();
    void scroll_up();

    int rows_;
    int columns_;
    Language language_;
    std::vector<uint8_t> cells_;
    Position cursor_;
    long bells_ = 0;
    long clears_ = 0;
    long scrolls_ = 0;
};
