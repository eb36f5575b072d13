// Answer lines from a redirected standard input: bytes go in as they are read, whole lines
// come out. A line longer than any answer needs is cut, and the rest of it dropped as it
// comes, so a stream without line ends (say /dev/zero) cannot fill the memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class LineStream {
  public:
    static constexpr std::size_t LONGEST_LINE = 4096;

    // Bytes read from the stream, and its end (end of file or a read error).
    void feed(std::string_view bytes);
    void end() { ended_ = true; }

    // The next line, without its line end (a CR before it too); at the end of the stream
    // a last line without a line end. Nothing while more must be read first, or once the
    // stream has ended with nothing left (then finished() is true).
    std::optional<std::string> next_line();
    bool finished() const { return ended_ && taken_.empty(); }
    // True when next_line() gives a line, or finished() is true, without more bytes.
    bool line_ready() const {
        return ended_ || taken_.size() >= LONGEST_LINE || taken_.find('\n') != std::string::npos;
    }

  private:
    std::string taken_;  // read and not yet given as lines
    bool ended_ = false;
    bool dropping_line_rest_ = false;
};
