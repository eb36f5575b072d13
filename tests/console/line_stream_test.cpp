// Answer lines cut from a redirected standard input, whatever pieces its bytes come in.
#include "console/line_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds the pieces in order, then the end when `ends`; every line given, and whether the
// stream then counts as finished.
std::vector<std::string> lines_of(const std::vector<std::string>& pieces, bool ends,
                                  bool* finished = nullptr) {
    LineStream stream;
    std::vector<std::string> lines;
    auto take = [&] {
        while (std::optional<std::string> line = stream.next_line()) lines.push_back(*line);
    };
    for (const std::string& piece : pieces) {
        stream.feed(piece);
        take();
    }
    if (ends) stream.end();
    take();
    if (finished) *finished = stream.finished();
    return lines;
}

TEST(LineStream, LinesComeWholeWhateverThePieces) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(lines_of({"14\n"}, false), (Lines{"14"}));
    EXPECT_EQ(lines_of({"1", "4", "\n2", "\n"}, false), (Lines{"14", "2"}));
    EXPECT_EQ(lines_of({"a\r\n\n"}, false), (Lines{"a", ""}));
    EXPECT_EQ(lines_of({"a\nlast"}, false), (Lines{"a"}));
    EXPECT_EQ(lines_of({"a\nlast"}, true), (Lines{"a", "last"}));
}

TEST(LineStream, ALineTooLongIsCutAndItsRestDropped) {
    const std::string longest(LineStream::LONGEST_LINE, 'x');
    std::vector<std::string> lines = lines_of({longest, "yyy", "yy\nnext\n"}, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longest);
    EXPECT_EQ(lines[1], "next");
}

TEST(LineStream, FinishedOnlyOnceEverythingIsTaken) {
    bool finished = false;
    lines_of({"a"}, false, &finished);
    EXPECT_FALSE(finished);
    lines_of({"a"}, true, &finished);
    EXPECT_TRUE(finished);
    lines_of({}, true, &finished);
    EXPECT_TRUE(finished);
}

}  // namespace
