// A small program over the console and the real terminal, for testing the terminal alone:
// it draws a box, shows the raw codes of every key, rings the bell for B, reads a line for
// L and ends for Q (a code after a 0 is a key's second code, never one of these). Its first
// argument (code page 437 bytes) is shown inside the box.
#include <signal.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/posix_terminal.h"

namespace {
constexpr int EXIT_NO_TERMINAL = 4;
constexpr int EXIT_HANGUP = 129;

void show_codes(Console& console, const std::string& codes) {
    console.set_cursor(5, 1);
    console.print("codes:%-72s", codes.c_str());
}
}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    std::unique_ptr<Terminal> terminal = open_posix_terminal().terminal;
    if (!terminal) {
        std::fputs("no terminal\n", stderr);
        return EXIT_NO_TERMINAL;
    }
    InputEnd end = InputEnd::None;
    {
        Console console(*terminal);
        // A key before the screen is in use, as the new-file question takes it.
        console.write("\nPress a key\n");
        int first = console.next_raw_key().value_or(-1);
        console.reset_screen();
        console.draw_box(1, 1, 3, 40, BOX_SINGLE);
        console.set_cursor(2, 2);
        console.write(argc > 1 ? argv[1] : "key echo");
        std::string codes = " " + std::to_string(first);
        show_codes(console, codes);
        int previous = first;
        while (std::optional<int> next = console.next_raw_key()) {
            int code = *next;
            bool command = previous != 0;
            previous = code;
            if (command && code == 'Q') break;
            if (command && code == 'B') console.ring_bell();
            if (command && code == 'L') {
                char line[40] = "";
                console.set_cursor(6, 1);
                console.write("line? ");
                console.read_line(line, sizeof line);
                console.set_cursor(7, 1);
                console.print("line:[%s]", line);
            }
            codes += " " + std::to_string(code);
            if (codes.size() > 60) codes.erase(0, codes.size() - 60);
            show_codes(console, codes);
        }
        end = console.input_end();
    }
    terminal.reset();
    if (int signal_number = terminal_signal_received()) terminal_exit_by_signal(signal_number);
    if (end == InputEnd::Break) terminal_exit_by_signal(SIGINT);
    // The terminal went away before its hang-up signal came: said as flowe says it.
    if (end == InputEnd::Hangup) return EXIT_HANGUP;
    return 0;
}
