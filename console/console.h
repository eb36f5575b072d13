// The console operations every screen and prompt goes through: the text position, plain
// output, the bell, boxes, keys and their raw codes, and answers read as lines or numbers
// with what a read leaves unconsumed kept pending. Menus and yes-or-no questions read
// their letter with read_choice (console/menu_choice.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/present_pacer.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "text/number.h"

enum BoxStyle : uint8_t { BOX_SINGLE = 0, BOX_DOUBLE = 1 };

// How a read of an answer line (or of a number in one) came out. The piped answers running
// out is not the input ending: with standard input redirected the answers come from it and
// the keys from the terminal, which goes on.
enum class LineRead : uint8_t {
    Read,             // a line, or a number, was read
    NothingAnswered,  // Ctrl+D on an empty line, or what was typed holds no number
    AnswersRanOut,    // the redirected standard input has no more lines; keys still come
    InputEnded,       // the terminal's input ended (input_end() says why): the run stops
};

class Console {
  public:
    // `decimal_separator` is read as the point in typed numbers besides '.' (',' for a
    // user whose locale writes 12,50); what is shown keeps the point.
    explicit Console(Terminal& terminal, char decimal_separator = '.');
    // What the terminal has not been shown yet (a bell rung in the last pass, a screen held
    // back while keys waited) goes to it before it is given back, unless input has ended.
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void set_cursor(int row, int column);
    Position get_cursor() const { return text_position_; }

    // Clears the whole screen (the first reset takes the terminal's full-screen mode);
    // the text position and the cursor go to (1,1).
    void reset_screen();
    void ring_bell();
    void draw_box(int top, int left, int bottom, int right, BoxStyle style);

    // Plain output of code page 437 bytes at the visible cursor.
    void write(std::string_view text);
    // Output of a record's text: every byte, a line feed too, is one cell showing its glyph,
    // so a text typed with Ctrl+J or held in a data file never breaks the screen's rows.
    void write_glyphs(std::string_view text);
    // Formatted plain output; numbers always with a decimal point.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The next key, or nothing once input has ended (input_end() says why).
    std::optional<KeyCode> next_key();
    // The next raw code 0-255, for what judges codes one by one: a key without a character
    // gives 0 and then its extended code. Nothing once input has ended.
    std::optional<int> next_raw_key();

    // Reads one line into text (room bytes, zero byte included). Pending characters are
    // taken first; when no line comes the text is left as it was.
    LineRead read_line(char* text, std::size_t room);
    // Reads a single-precision number after blanks, tabs and line ends (the decimal
    // separator read as the point); leaves the value unchanged when what follows cannot
    // begin a number (that text stays pending: NothingAnswered).
    LineRead read_number(float& value);
    // The same at double precision, for an amount that is judged before it is kept.
    LineRead read_number(double& value);
    void discard_pending_input();

    InputEnd input_end() const { return input_end_; }
    bool input_ended() const { return input_end_ != InputEnd::None; }

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    const Charset& charset() const { return terminal_.charset(); }
    char decimal_separator() const { return decimal_separator_; }
    bool screen_in_use() const { return screen_in_use_; }

    // Shows what the grid holds now, whatever input is waiting (before a slow step). The
    // console does this itself before every wait for input, unless input is already waiting.
    void present();

    // Runs `work` once, at the next wait for input, just after the screen is shown: what
    // only the keys read after it can make needed waits until the first screen is out.
    void when_first_waiting(std::function<void()> work) { waiting_work_ = std::move(work); }

  private:
    // How a line typed on the keyboard ended.
    enum class Edit { Line, EndOfRead, InputEnded };

    // Before a wait for input: the grid is shown unless input is already waiting (then the
    // screen after it is the one that counts), held back no longer than the pacer allows.
    void present_before_wait(Awaited what);

    // Fills pending_ with one more line (typed and edited, or from the stream), or says why
    // none came; `room` bounds what the line editor accepts.
    LineRead fill_pending_line(std::size_t room);
    // read_number's scan, at `precision`.
    LineRead read_scanned(NumberPrecision precision, double& value);
    Edit edit_line(std::string& line, std::size_t room);
    void erase_echoed_character();

    Terminal& terminal_;
    const char decimal_separator_;
    Screen screen_;
    Position text_position_;
    bool screen_in_use_ = false;
    PresentPacer pacer_;
    InputEnd input_end_ = InputEnd::None;
    // The extended code of a key whose 0 next_raw_key has given.
    std::optional<uint8_t> second_code_;
    // Characters a line read has taken in and no read has consumed; line ends kept as '\n'.
    std::string pending_;
    std::function<void()> waiting_work_;  // for the next wait, once
};
