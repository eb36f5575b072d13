// Resizes between keys change nothing the program holds: the same keys with and without
// them leave the same grid, cursor, text position and sheet, through field entry, the
// about box, the save question and a window too small for the screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

// One step of the script: keys, typed text, or a resize before the next key.
struct Step {
    std::vector<KeyCode> keys;
    std::string text;
    std::optional<TerminalSize> window;
};

struct Outcome {
    std::vector<std::string> rows;
    Position cursor, text_position;
    long bells = 0;
    std::string description;
    std::string date;
    long repaints = 0;
};

Outcome run(const std::vector<Step>& steps, bool with_resizes) {
    Editor editor;
    for (const Step& step : steps) {
        if (step.window) {
            if (with_resizes) editor.terminal().resize(*step.window);
            continue;
        }
        for (KeyCode key : step.keys) editor.terminal().press(key);
        editor.text(step.text);
    }
    editor.run();
    Outcome out;
    for (int r = 1; r <= 25; ++r) out.rows.push_back(editor.console().screen().row_text(r));
    out.cursor = editor.cursor();
    out.text_position = editor.text_position();
    out.bells = editor.bells();
    out.date = editor.record(1).date;
    out.description = editor.record(1).description;
    out.repaints = editor.terminal().repaints();
    return out;
}

TEST(Resize, BetweenKeysChangesNothingTheProgramHolds) {
    const std::vector<Step> steps = {
        {{KEY_PGDN}, "", {}},
        {{}, "1/", {}},
        {{}, "", TerminalSize{30, 100}},  // an entry half typed
        {{}, "2\rHot", {}},
        {{}, "", TerminalSize{6, 30}},  // too small: keys still act
        {{}, "el\r", {}},
        {{KEY_F5}, "", {}},
        {{}, "", TerminalSize{8, 40}},  // in the about box
        {{}, "", TerminalSize{25, 80}},
        {{}, " ", {}},
        {{KEY_ESC}, "", {}},
        {{}, "", TerminalSize{7, 39}},  // at the save question
        {{}, "n", {}},
        {{}, "", TerminalSize{25, 80}},
    };
    Outcome plain = run(steps, false);
    Outcome resized = run(steps, true);
    EXPECT_EQ(resized.rows, plain.rows);
    EXPECT_EQ(resized.cursor, plain.cursor);
    EXPECT_EQ(resized.text_position, plain.text_position);
    EXPECT_EQ(resized.bells, plain.bells);
    EXPECT_EQ(plain.date, "1/2");
    EXPECT_EQ(resized.date, "1/2");
    EXPECT_EQ(resized.description, "Hotel");
    EXPECT_NE(plain.rows[7].find("Exit Fernlowe?"), std::string::npos) << plain.rows[7];
    EXPECT_EQ(plain.repaints, 0);
    EXPECT_EQ(resized.repaints, 6);
}

}  // namespace
}  // namespace editor_test
