// The renderer: the cells that differ from the shadow, cursor moves only where the
// terminal's cursor is not already, the bells rung since the last frame, and a whole
// repaint from a cleared terminal when the grid was cleared or the shadow is stale.
#include "console/frame_renderer.h"

#include <algorithm>

#include "text/wording.h"

namespace {
constexpr char CLEAR[] = "\x1b[H\x1b[2J";

// A cleared cell and a zero byte both show as a blank.
uint8_t shown(uint8_t byte) {
    return byte == 0 ? ' ' : byte;
}

void move_to(std::string& frame, Shadow& shadow, int row, int column) {
    frame += "\x1b[";
    frame += std::to_string(row);
    frame += ';';
    frame += std::to_string(column);
    frame += 'H';
    shadow.at = Position{static_cast<int16_t>(row), static_cast<int16_t>(column)};
    shadow.at_known = true;
}

void append_bells(const Screen& screen, Shadow& shadow, std::string& frame) {
    for (long bell = shadow.bells; bell < screen.bell_count(); ++bell) frame += '\a';
    shadow.bells = screen.bell_count();
}

// Sends the cells that differ from the shadow, within what the window shows.
void draw_changes(const Screen& screen, Shadow& shadow, TerminalSize window, const Charset& charset,
                  std::string& frame) {
    int rows = std::min(shadow.rows, window.rows);
    int columns = std::min(shadow.columns, window.columns);
    for (int row = 1; row <= rows; ++row) {
        // The shadow has the grid's size here, so each row is read whole from both.
        std::span<const uint8_t> cells = screen.row_cells(row);
        uint8_t* shown_row = shadow.cells.data() + static_cast<size_t>(row - 1) * shadow.columns;
        for (int column = 1; column <= columns; ++column) {
            uint8_t& was = shown_row[column - 1];
            uint8_t now = shown(cells[static_cast<size_t>(column - 1)]);
            if (was == now) continue;
            if (!shadow.at_known || shadow.at.row != row || shadow.at.column != column) {
                move_to(frame, shadow, row, column);
            }
            append_glyph(frame, now, charset);
            was = now;
            // After the last column the terminal's cursor waits to wrap: place it anew.
            shadow.at_known = column < window.columns;
            shadow.at.column = static_cast<int16_t>(column + 1);
        }
    }
}
}  // namespace

std::string small_window_notice(TerminalSize window) {
    std::string notice = words_with(Wording::WindowTooSmall, SCREEN_LEAST_COLUMNS,
                                    SCREEN_LEAST_ROWS, window.columns, window.rows);
    if (window.columns >= 0 && notice.size() > static_cast<size_t>(window.columns)) {
        notice.resize(static_cast<size_t>(window.columns));
    }
    return notice;
}

std::string render_frame(const Screen& screen, Shadow& shadow, TerminalSize window,
                         const Charset& charset) {
    std::string frame;
    if (window.rows < SCREEN_LEAST_ROWS || window.columns < SCREEN_LEAST_COLUMNS) {
        // Only the notice: the grid is kept as it is, to be drawn whole once there is room.
        bool shown_already = shadow.notice && shadow.notice_size.rows == window.rows &&
                             shadow.notice_size.columns == window.columns;
        if (!shown_already) {
            frame += CLEAR;
            frame += small_window_notice(window);
            shadow.notice = true;
            shadow.notice_size = window;
            shadow.valid = false;
            shadow.at_known = false;
        }
        append_bells(screen, shadow, frame);
        return frame;
    }
    if (!shadow.valid || shadow.notice || screen.clear_count() != shadow.clears ||
        screen.rows() != shadow.rows || screen.columns() != shadow.columns) {
        frame += CLEAR;
        shadow.valid = true;
        shadow.notice = false;
        shadow.clears = screen.clear_count();
        shadow.rows = screen.rows();
        shadow.columns = screen.columns();
        shadow.cells.assign(static_cast<size_t>(shadow.rows) * shadow.columns, ' ');
        shadow.at = Position{1, 1};
        shadow.at_known = true;
    }
    draw_changes(screen, shadow, window, charset, frame);

    Position cursor = screen.cursor();
    if (!shadow.at_known || !(shadow.at == cursor))
        move_to(frame, shadow, cursor.row, cursor.column);
    append_bells(screen, shadow, frame);
    return frame;
}
