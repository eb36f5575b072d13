// What a command of the record editor looks like: one entry of the loop's table of keys.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "editor/answer.h"
#include "editor/session.h"
#include "files/file_stamp.h"

// Where the editor goes once a command is done; the editor takes that way in one place.
enum class AfterCommand {
    Stay,         // the cursor and the active field stay as the command left them
    DateField,    // the date field of the current record
    FirstRecord,  // record 1, its date field
    MainScreen,   // the screen cleared and the main screen drawn again, then record 1
    End,          // the program ends with `status`
};

// What a save wrote: the sheet's stored bytes as they went to disk, and the file that then
// held its name.
struct SavedFile {
    std::string image;
    FileStamp file;
};

// What a command changed besides the sheet's records and the run's values, which it
// stores itself: where the editor goes on, the sheet's new name, and what a save wrote.
// The program takes the name and the save in one place, before the editor takes the way
// back.
struct CommandOutcome {
    AfterCommand next = AfterCommand::Stay;
    int status = 0;
    // The name the sheet takes from now on ("" when it keeps its own), with everything
    // that goes by the name.
    std::string new_name = {};
    // The sheet as saved, when the command saved it: what the next save may replace without
    // asking, and what a hang-up or a crash compares the work with.
    std::optional<SavedFile> saved = {};
};

// A command gets the console and the editing session; what else it needs (what the run
// last saved, say) the program binds in when it builds the table. It answers with its
// outcome; when its dialogue says the input ended it answers ENDED (nothing it did counts,
// the cursor stays where it is), or ended_after the outcome of what it did before the end
// and still counts (F4's way back, a save before Esc's exit question), and the editor
// stops there, the screen as the command left it. No command answers KEPT.
using CommandAction = std::function<Answer<CommandOutcome>(Console& console, Session& session)>;

struct EditorCommand {
    KeyCode key;
    CommandAction action;
};

// Puts the cursor at `at` and notes it as the editor's own text position.
void place_cursor(Console& console, EditorState& state, Position at);

// Takes the way back a command's outcome names (End is left to the caller); the main
// screen is drawn under the sheet's name as it is then.
void finish_command(Console& console, Session& session, const CommandOutcome& outcome);
