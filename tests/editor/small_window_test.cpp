// A window of exactly 8 rows: the commands whose output reaches the last cell of the grid
// scroll it, as a PC console's teletype output would, and the main screen still comes back
// whole after each of them; the questionnaire's prompts are on the screen while they wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "editor/dialogue.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

// A 13-character name in folders whose path, cut to whole folders behind "...", makes the
// saving message fill row 8 of an 80-column window too.
const std::string SHEET = "pad/xxxxxxxxxxxxxxxxx/yyyyyyyyyyyyyyyyy/ABCDEFGHI.FLW";

// The editor with every command, on a sheet in a folder of its own, in a window of `size`.
class Window : public test_support::SessionFixture<Window, test_support::RecordingTerminal> {
  public:
    Window(const TempDir& dir, TerminalSize size) : SessionFixture(dir / SHEET, size) {
        std::filesystem::create_directories(std::filesystem::path(dir / SHEET).parent_path());
    }
    void run() {
        std::vector<EditorCommand> commands = editor_commands(run_, Settings{});
        run_editor(console(), session(), commands);
    }
    // The main screen: the box on rows 1 to 6 and the two status lines under it, its 40
    // columns (what a long answer left beyond them is no part of it).
    std::vector<std::string> main_screen() const {
        std::vector<std::string> rows;
        for (int r = 1; r <= 8; ++r) rows.push_back(row(r, 1, 40));
        return rows;
    }

  private:
    EditingRun run_{session(), SheetLock(), FileStamp(), {}, '.', Language::English};
};

struct Path {
    const char* name;
    std::function<void(Window&)> keys;
    bool file_on_disk = false;  // another file under the sheet's name: the changed-on-disk question
};

struct Ending {
    std::vector<std::string> main_screen;
    long scrolls = 0;
};

Ending run_in(const Path& path, TerminalSize size) {
    TempDir dir;
    Window window(dir, size);
    if (path.file_on_disk) std::ofstream(dir / SHEET) << "not this sheet";
    path.keys(window);
    window.run();
    return {window.main_screen(), window.console().screen().scroll_count()};
}

// Each path scrolls a grid of 8 rows and ends as in a tall window, where nothing scrolls.
TEST(SmallWindow, EveryCommandEndsWithTheMainScreenWhole) {
    const std::string long_rate = std::string(90, '0') + "5\r";
    const Path paths[] = {
        // The cost typed on the row below after an empty line.
        {"F3 b", [](Window& w) { w.keys({KEY_F3}).text("b100\rn\r0.5\ra"); }},
        {"F1 rate answer wrapping onto row 8",
         [&](Window& w) {
             w.keys({KEY_TAB, KEY_TAB}).text("114\r").keys({KEY_F1}).text("a" + long_rate);
         }},
        {"saving message of a 13-character name", [](Window& w) { w.keys({KEY_F2}); }},
        {"changed-on-disk question", [](Window& w) { w.keys({KEY_F2}).text("y"); }, true},
    };
    for (const Path& path : paths) {
        for (int columns : {40, 80}) {
            Ending tall = run_in(path, {25, columns});
            Ending small = run_in(path, {8, columns});
            EXPECT_GT(small.scrolls, 0) << path.name << " in " << columns << "x8";
            EXPECT_EQ(small.main_screen, tall.main_screen)
                << path.name << " in " << columns << "x8";
        }
    }
}

// An answer that wrapped past a status row's 39 columns leaves no character of it in the
// main screen's 40th once the command is done: the status lines cover all 40.
TEST(SmallWindow, NoCharacterOfAnAnswerStaysInTheMainScreensColumns) {
    const Path paths[] = {
        // "Odometer end: " and 39 digits reach column 40 of row 7 and wrap onto row 8.
        {"F3 reading of 39 digits",
         [](Window& w) { w.keys({KEY_F3}).text("b" + std::string(39, '2') + "\rn0.5\ra"); }},
        // Wide enough to cover row 8's column 40 too, in an 80-column window.
        {"F1 rate of 120 digits",
         [](Window& w) { w.keys({KEY_F1}).text("a" + std::string(119, '0') + "5\r"); }},
    };
    const std::string status_rows[] = {std::string(words(STATUS_LINES[0])) + " ",
                                       std::string(words(STATUS_LINES[1])) + " "};
    for (const Path& path : paths) {
        for (TerminalSize size : {TerminalSize{25, 40}, TerminalSize{25, 80}, TerminalSize{8, 40},
                                  TerminalSize{8, 80}}) {
            SCOPED_TRACE(std::string(path.name) + " in " + std::to_string(size.columns) + "x" +
                         std::to_string(size.rows));
            Ending ending = run_in(path, size);
            EXPECT_EQ(ending.main_screen[6], status_rows[0]);
            EXPECT_EQ(ending.main_screen[7], status_rows[1]);
        }
    }
}

// F4's questionnaire runs down a cleared screen past row 8: the rows scroll up as on a
// teletype, and each question stands above the cursor while its answer is awaited.
TEST(SmallWindow, TheQuestionnairesPromptsAreOnTheScreenWhileTheyWait) {
    const char* const prompts[] = {
        "Enter your name:",
        "The company name:",
        "The claim date:",
        "The purpose of travel:",
        "Enter personnal expenses (0.0 if none):",
        "Is this information OK? (Y/N)",
    };
    for (int columns : {40, 80}) {
        TempDir dir;
        Window window(dir, {8, columns});
        window.keys({KEY_F4}).text("a").text("Ann Lee\rAcme\r12/05/93\rSales visit\r12.5\ry");
        window.run();
        for (const char* prompt : prompts) {
            bool waited_under_it = false;
            for (const Screen& shown : window.terminal().shown()) {
                for (int r = 1; r < shown.rows(); ++r) {
                    waited_under_it |= shown.row_text(r).starts_with(prompt) &&
                                       shown.cursor() == Position{int16_t(r + 1), 1};
                }
            }
            EXPECT_TRUE(waited_under_it) << prompt << " in " << columns << "x8";
        }
        EXPECT_EQ(window.row(2, 1, 11), "\xB3RECORD:  1");  // and back to the main screen
    }
}

}  // namespace
}  // namespace editor_test
