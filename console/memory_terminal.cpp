// The in-memory terminal: raw codes and answer lines scripted by a test, and what the
// program wrote before its screen was in use.
#include "console/memory_terminal.h"

MemoryTerminal::MemoryTerminal(TerminalSize size, Lines lines, Charset charset)
    : size_(size), lines_(lines), charset_(charset) {}

void MemoryTerminal::press(std::initializer_list<KeyCode> keys) {
    for (KeyCode key : keys) press(key);
}

void MemoryTerminal::press(KeyCode key) {
    RawKey raw = raw_for(key);
    for (int i = 0; i < raw.count; ++i) codes_.push_back(raw.codes[i]);
}

void MemoryTerminal::press_raw(int code) {
    codes_.push_back(code);
}

void MemoryTerminal::type(std::string_view text) {
    for (char c : text) codes_.push_back(static_cast<unsigned char>(c));
}

void MemoryTerminal::feed_line(std::string_view line) {
    stream_.emplace_back(line);
}

CodeRead MemoryTerminal::read_code() {
    if (codes_.empty()) return {0, end_};
    CodeRead read{codes_.front(), InputEnd::None};
    codes_.pop_front();
    return read;
}

LineStatus MemoryTerminal::read_stream_line(std::string& line) {
    if (stream_.empty()) return stream_ended_ ? LineStatus::EndOfInput : LineStatus::Gone;
    line = std::move(stream_.front());
    stream_.pop_front();
    return LineStatus::Line;
}
