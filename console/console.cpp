// The console operations over a Terminal: output goes into the cell grid once the screen
// is in use (plainly to the terminal before that), keys come whole or as raw PC codes, and
// answers come as lines that are edited here when they are typed on the keyboard.
#include "console/console.h"

#include <cstdarg>
#include <cstring>
#include <utility>

#include "text/number.h"
#include "text/wording.h"

namespace {
// Room for a typed number: far more than any number needs, so nothing sensible is refused.
constexpr std::size_t NUMBER_LINE_ROOM = 256;

struct BoxChars {
    uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr BoxChars BOX_CHARS[] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // BOX_SINGLE
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // BOX_DOUBLE
};

Screen screen_for(Terminal& terminal, Language language) {
    TerminalSize size = terminal.size();
    return Screen(size.rows, size.columns, language);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
}  // namespace

Console::Console(Terminal& terminal, char decimal_separator, Language language)
    : terminal_(terminal),
      decimal_separator_(decimal_separator),
      screen_(screen_for(terminal, language)) {}

// The terminal sends only what it does not show yet, so a run whose last screen was shown
// ends without another write.
Console::~Console() {
    if (screen_in_use_ && !input_ended()) terminal_.present(screen_);
}

void Console::set_cursor(int row, int column) {
    text_position_ = Position{static_cast<int16_t>(row), static_cast<int16_t>(column)};
    screen_.move_cursor(text_position_);
}

void Console::reset_screen() {
    TerminalSize size = terminal_.size();
    screen_.resize(size.rows, size.columns);
    screen_.clear();
    screen_in_use_ = true;
    text_position_ = Position{};
}

void Console::ring_bell() {
    if (screen_in_use_) {
        screen_.ring_bell();
    } else {
        terminal_.plain_bell();
    }
}

void Console::draw_box(int top, int left, int bottom, int right, BoxStyle style) {
    const BoxChars& box = BOX_CHARS[style == BOX_DOUBLE ? 1 : 0];
    auto put_at = [this](int row, int column, uint8_t c) {
        set_cursor(row, column);
        char byte = static_cast<char>(c);
        write(std::string_view(&byte, 1));
    };
    put_at(top, left, box.top_left);
    put_at(bottom, left, box.bottom_left);
    for (int c = left + 1; c <= right - 1; ++c) {
        put_at(top, c, box.horizontal);
        put_at(bottom, c, box.horizontal);
    }
    put_at(top, right, box.top_right);
    put_at(bottom, right, box.bottom_right);
    for (int r = top + 1; r <= bottom - 1; ++r) {
        put_at(r, left, box.vertical);
        put_at(r, right, box.vertical);
    }
}

void Console::write(std::string_view text) {
    if (screen_in_use_) {
        screen_.put_text(text);
    } else {
        terminal_.write_plain(text);
    }
}

void Console::write_glyphs(std::string_view text) {
    if (!screen_in_use_) {
        terminal_.write_plain(text);
        return;
    }
    screen_.put_glyphs(text);
}

// LC_NUMERIC is never set in this program, so it stays "C" and numbers get a '.'.
void Console::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformatted(format, args);
    va_end(args);
    if (!text.empty()) write(text);
}

void Console::present() {
    pacer_.shown();
    if (screen_in_use_) terminal_.present(screen_);
}

void Console::present_before_wait(Awaited what) {
    if (screen_in_use_ &&
        pacer_.show_now(terminal_.input_waiting(what), PresentPacer::Clock::now())) {
        terminal_.present(screen_);
    }
    if (waiting_work_) std::exchange(waiting_work_, nullptr)();
}

std::optional<KeyCode> Console::next_key() {
    // A key half taken as raw codes: what is left of it comes as a code of its own.
    if (second_code_) return character_key(*std::exchange(second_code_, std::nullopt));
    if (input_ended()) return std::nullopt;
    present_before_wait(Awaited::Key);
    KeyRead read = terminal_.read_key();
    if (read.end != InputEnd::None) {
        input_end_ = read.end;
        return std::nullopt;
    }
    return read.key;
}

std::optional<int> Console::next_raw_key() {
    if (second_code_) return *std::exchange(second_code_, std::nullopt);
    std::optional<KeyCode> key = next_key();
    if (!key) return std::nullopt;
    RawKey raw = raw_for(*key);
    if (raw.count == 2) second_code_ = raw.codes[1];
    return raw.codes[0];
}

LineRead Console::read_line(char* text, std::size_t room) {
    if (input_ended()) return LineRead::InputEnded;
    if (room == 0) return LineRead::NothingAnswered;
    if (pending_.empty()) {
        if (LineRead filled = fill_pending_line(room); filled != LineRead::Read) return filled;
    }
    std::size_t end = pending_.find('\n');
    std::size_t length = end == std::string::npos ? pending_.size() : end;
    // What does not fit in the caller's text is dropped with the rest of its line.
    std::size_t kept = length < room - 1 ? length : room - 1;
    std::memcpy(text, pending_.data(), kept);
    text[kept] = '\0';
    pending_.erase(0, end == std::string::npos ? length : end + 1);
    return LineRead::Read;
}

LineRead Console::read_number(float& value) {
    double scanned = 0;
    LineRead read = read_scanned(NumberPrecision::Single, scanned);
    if (read == LineRead::Read) value = static_cast<float>(scanned);
    return read;
}

LineRead Console::read_number(double& value) {
    return read_scanned(NumberPrecision::Double, value);
}

LineRead Console::read_scanned(NumberPrecision precision, double& value) {
    if (input_ended()) return LineRead::InputEnded;
    for (;;) {
        std::size_t start = 0;
        while (start < pending_.size() && is_blank(pending_[start])) ++start;
        pending_.erase(0, start);
        if (!pending_.empty()) break;
        if (LineRead filled = fill_pending_line(NUMBER_LINE_ROOM); filled != LineRead::Read) {
            return filled;
        }
    }
    NumberScan scan = scan_number(pending_, precision, decimal_separator_);
    if (!scan.found) return LineRead::NothingAnswered;
    value = scan.value;
    pending_.erase(0, scan.length);
    return LineRead::Read;
}

void Console::discard_pending_input() {
    pending_.clear();
}

LineRead Console::fill_pending_line(std::size_t room) {
    if (input_ended()) return LineRead::InputEnded;
    std::string line;
    if (terminal_.lines_from_keyboard()) {
        switch (edit_line(line, room)) {
            case Edit::Line:
                break;
            case Edit::EndOfRead:
                return LineRead::NothingAnswered;
            case Edit::InputEnded:
                return LineRead::InputEnded;
        }
    } else {
        present_before_wait(Awaited::StreamLine);  // the prompt is shown while it waits
        switch (terminal_.read_stream_line(line)) {
            case LineStatus::Line:
                // Taken from the locale's set as a typed line is, so a Latin-1 "é" is
                // stored as the code page's; a file written with CR LF line ends gives its
                // answers without the CR, which is a control.
                line = typed_line(line, terminal_.charset());
                break;
            case LineStatus::EndOfInput:
                return LineRead::AnswersRanOut;
            case LineStatus::Gone:
                input_end_ = terminal_.why_gone();
                return LineRead::InputEnded;
        }
    }
    pending_ += line;
    pending_ += '\n';
    return LineRead::Read;
}

// The console's own line editing: echo at the visible cursor, Backspace, Ctrl+U, Enter,
// Ctrl+D on an empty line; keys that are not characters ring the bell and add nothing.
Console::Edit Console::edit_line(std::string& line, std::size_t room) {
    for (;;) {
        std::optional<KeyCode> next = next_key();
        if (!next) return Edit::InputEnded;
        switch (KeyCode key = *next) {
            case KEY_ENTER:
                write("\n");
                return Edit::Line;
            case KEY_BACKSPACE:
                if (line.empty()) {
                    ring_bell();
                } else {
                    line.pop_back();
                    erase_echoed_character();
                }
                break;
            case ctrl_key('U'):
                while (!line.empty()) {
                    line.pop_back();
                    erase_echoed_character();
                }
                break;
            case ctrl_key('D'):
                if (line.empty()) return Edit::EndOfRead;
                ring_bell();
                break;
            default:
                // Keys without a character and control characters are no part of a line.
                if ((key < ' ' && key != KEY_TAB) || line.size() + 1 >= room) {
                    ring_bell();
                } else {
                    line += key == KEY_TAB ? '\t' : static_cast<char>(key);
                    // A tab is kept in the line but shown as one blank cell.
                    write(key == KEY_TAB ? std::string_view(" ")
                                         : std::string_view(&line.back(), 1));
                }
                break;
        }
    }
}

// Before the screen is in use the echo went to the terminal as plain text, which keeps no
// cells to blank again; the line itself is still edited.
void Console::erase_echoed_character() {
    if (!screen_in_use_) return;
    Position at = screen_.cursor();
    if (at.column > 1) {
        --at.column;
    } else if (at.row > 1) {
        --at.row;
        at.column = static_cast<int16_t>(screen_.columns());
    }
    screen_.move_cursor(at);
    screen_.put(' ');
    screen_.move_cursor(at);
}
