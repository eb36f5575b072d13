// The in-memory terminal: keys and answer lines scripted by a test, and what the program
// wrote before its screen was in use.
#include "console/testing/memory_terminal.h"

#include <algorithm>

MemoryTerminal::MemoryTerminal(TerminalSize size, Lines lines, const Charset& charset)
    : size_(size), lines_(lines), charset_(charset), window_(size) {}

void MemoryTerminal::resize(TerminalSize window) {
    resizes_.emplace_back(keys_read_ + static_cast<long>(keys_.size()), window);
}

void MemoryTerminal::press(std::initializer_list<KeyCode> keys) {
    for (KeyCode key : keys) press(key);
}

void MemoryTerminal::press(KeyCode key) {
    keys_.push_back(key);
}

void MemoryTerminal::press_together(std::initializer_list<KeyCode> keys) {
    for (const KeyCode& key : keys) {
        if (&key != keys.begin()) together_.push_back(keys_read_ + static_cast<long>(keys_.size()));
        press(key);
    }
}

void MemoryTerminal::press_raw(int code) {
    auto byte = static_cast<uint8_t>(code);
    if (extended_next_) {
        extended_next_ = false;
        keys_.push_back(extended_key(byte));
    } else if (byte == 0) {
        extended_next_ = true;
    } else {
        keys_.push_back(character_key(byte));
    }
}

void MemoryTerminal::type(std::string_view text) {
    for (char c : text) press_raw(static_cast<unsigned char>(c));
}

void MemoryTerminal::feed_line(std::string_view line) {
    stream_.emplace_back(line);
}

KeyRead MemoryTerminal::read_key() {
    while (!resizes_.empty() && resizes_.front().first <= keys_read_) {
        window_ = resizes_.front().second;
        resizes_.pop_front();
        size_ = TerminalSize{std::max(window_.rows, SCREEN_LEAST_ROWS),
                             std::max(window_.columns, SCREEN_LEAST_COLUMNS)};
        if (presents_ > 0) ++repaints_;
    }
    if (keys_.empty()) return {0, end_};
    ++keys_read_;
    KeyRead read{keys_.front(), InputEnd::None};
    keys_.pop_front();
    return read;
}

// The next key is waiting when it came together with the one read last, and no resize
// (which comes in a wait) stands before it. Lines fed to the stream come one at a time.
bool MemoryTerminal::input_waiting(Awaited what) {
    if (what != Awaited::Key || keys_.empty()) return false;
    while (!together_.empty() && together_.front() < keys_read_) together_.pop_front();
    bool resize_due = !resizes_.empty() && resizes_.front().first <= keys_read_;
    return !resize_due && !together_.empty() && together_.front() == keys_read_;
}

LineStatus MemoryTerminal::read_stream_line(std::string& line) {
    if (stream_.empty()) return stream_ended_ ? LineStatus::EndOfInput : LineStatus::Gone;
    line = std::move(stream_.front());
    stream_.pop_front();
    return LineStatus::Line;
}
