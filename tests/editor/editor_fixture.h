// The record editor over the in-memory terminal: a blank sheet, scripted keys and typed
// text, then the screen read back as the user sees it once the keys have run out.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/editing_run.h"
#include "app/save_quit.h"
#include "app/settings.h"
#include "editor/editor_loop.h"
#include "editor/main_screen.h"
#include "tests/support/files.h"
#include "tests/support/session_fixture.h"

namespace editor_test {

using test_support::TempDir;

class Editor : public test_support::SessionFixture<Editor> {
  public:
    explicit Editor(std::string file_name = "TRIP.FLW") : SessionFixture(std::move(file_name)) {}
    explicit Editor(test_support::TypedDecimals decimals) : SessionFixture("TRIP.FLW", decimals) {}

    // Runs the editor until a command ends it or the scripted keys run out.
    int run(std::span<const EditorCommand> commands) {
        return run_editor(console(), session(), commands);
    }
    int run() { return run(commands_); }

    // The program's whole table, its outcomes taken by this editor's run: a new sheet
    // loaded from nothing, its saves held as the program holds them. It keeps no crash copy
    // (that is prepared at the first wait of EditingRun::edit, which these tests skip).
    std::vector<EditorCommand> program_commands() { return editor_commands(run_, Settings{}); }
    const EditingRun& editing_run() const { return run_; }

  private:
    EditingRun run_{session(), SheetLock(), FileStamp(), {}, '.'};
    // The program's commands these tests need; the others ring the bell like any unknown key.
    std::vector<EditorCommand> commands_ = [this] {
        std::vector<EditorCommand> needed;
        for (EditorCommand& command : program_commands()) {
            if (command.key == KEY_F2 || command.key == KEY_F5 || command.key == KEY_ESC) {
                needed.push_back(std::move(command));
            }
        }
        return needed;
    }();
};

}  // namespace editor_test
