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
#include "app/save_quit.h"
#include "editor/editor_loop.h"
#include "editor/main_screen.h"
#include "tests/support/files.h"
#include "tests/support/session_fixture.h"

namespace editor_test {

using test_support::TempDir;

// The program's table of commands, saving through `save`. A new name moves only the
// sheet's name here: these tests hold no lock and keep no crash copy.
inline std::vector<EditorCommand> program_commands(SaveContext& save) {
    return editor_commands(save, {}, [](Session& session, const std::string& name) {
        session.sheet.file_name = name;
    });
}

class Editor : public test_support::SessionFixture<Editor> {
  public:
    explicit Editor(std::string file_name = "TRIP.FLW") : SessionFixture(std::move(file_name)) {}
    explicit Editor(test_support::TypedDecimals decimals) : SessionFixture("TRIP.FLW", decimals) {}
    explicit Editor(test_support::Spoken spoken) : SessionFixture("TRIP.FLW", spoken) {}

    // Runs the editor until a command ends it or the scripted keys run out.
    int run(std::span<const EditorCommand> commands) {
        return run_editor(console(), session(), commands);
    }
    int run() { return run(commands_); }

    SaveContext& save_context() { return save_; }

  private:
    SaveContext save_;
    // The commands these tests need; the others ring the bell like any unknown key.
    std::vector<EditorCommand> commands_{
        {KEY_F2, [this](Console& c, Session& s) { return save_command(c, s, save_); }},
        {KEY_F5, about_command},
        {KEY_ESC, [this](Console& c, Session& s) { return quit_command(c, s, save_); }},
    };
};

}  // namespace editor_test
