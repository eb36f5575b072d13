// An in-memory terminal for tests: scripted keys and answer lines, a record of the plain
// output and bells written before the screen was in use.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/keys.h"
#include "console/terminal.h"

class MemoryTerminal : public Terminal {
  public:
    // Lines typed on the keyboard (edited and echoed by the console), or read from a
    // redirected standard input.
    enum class Lines { Keyboard, Stream };

    explicit MemoryTerminal(TerminalSize size = {25, 80}, Lines lines = Lines::Keyboard,
                            const Charset& charset = Charset::Utf8);

    // Keys, in order: characters and KeyCodes. Each comes by itself, once the program
    // waits for it.
    void press(std::initializer_list<KeyCode> keys);
    void press(KeyCode key);
    // Keys that arrive together, as keys typed ahead: all but the first are already
    // waiting when the program is done with the one before.
    void press_together(std::initializer_list<KeyCode> keys);
    // A raw code as a PC keyboard delivers it: a 0 and the code after it are one key.
    void press_raw(int code);
    // Types text on the keyboard, byte for byte as raw codes (use "\r" for Enter).
    void type(std::string_view text);
    // The window takes `window` after the keys scripted so far, before the next one is read,
    // as a resize in the wait: the screen last presented is repainted at once. The grid's
    // size (size()) then follows the window but never goes below 40x8, as on a real one.
    void resize(TerminalSize window);
    // A line of the redirected standard input (Lines::Stream).
    void feed_line(std::string_view line);
    // After the scripted keys: how input ends (Hangup by default, as a closed terminal).
    // `why` is never None: a script that runs out always ends the input.
    void end_input(InputEnd why) { end_ = why == InputEnd::None ? InputEnd::Hangup : why; }
    // After the fed lines the stream reaches its end (end of file). Without it, a stream
    // that runs out behaves as a terminal that went away.
    void end_stream() { stream_ended_ = true; }

    // The keys scripted and not yet read.
    std::size_t codes_left() const { return keys_.size(); }
    const std::string& plain_output() const { return plain_; }
    long plain_bells() const { return plain_bells_; }
    long presents() const { return presents_; }
    long repaints() const { return repaints_; }
    TerminalSize window() const { return window_; }

    KeyRead read_key() override;
    bool input_waiting(Awaited what) override;
    bool lines_from_keyboard() const override { return lines_ == Lines::Keyboard; }
    LineStatus read_stream_line(std::string& line) override;
    TerminalSize size() override { return size_; }
    const Charset& charset() const override { return charset_; }
    void present(const Screen&) override { ++presents_; }
    void write_plain(std::string_view text) override { plain_ += text; }
    void plain_bell() override { ++plain_bells_; }

  private:
    TerminalSize size_;
    Lines lines_;
    Charset charset_;
    std::deque<KeyCode> keys_;
    long keys_read_ = 0;
    // The keys, counted from the first, that arrive together with the key before them.
    std::deque<long> together_;
    bool extended_next_ = false;  // press_raw had a 0: the next code is an extended code
    // Scripted resizes, each with the number of keys read before it comes.
    std::deque<std::pair<long, TerminalSize>> resizes_;
    TerminalSize window_;
    long repaints_ = 0;
    std::deque<std::string> stream_;
    bool stream_ended_ = false;
    InputEnd end_ = InputEnd::Hangup;
    std::string plain_;
    long plain_bells_ = 0;
    long presents_ = 0;
};
