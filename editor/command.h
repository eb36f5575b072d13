// What a command of the record editor looks like: one entry of the loop's table of keys.
#pragma once

#include <functional>
#include <string>

#include "console/console.h"
#include "editor/answer.h"
#include "editor/session.h"

// Where the editor goes once a command is done; the editor takes that way in one place.
enum class AfterCommand {
    Stay,         // the cursor and the active field stay as the command left them
    DateField,    // the date field of the current record
    FirstRecord,  // record 1, its date field
    MainScreen,   // the screen cleared and the main screen drawn again, then record 1
    End,          // the program ends with `status`
};

// What a command changed besides the sheet's records and the run's values, which it
// stores itself: where the editor goes on, and the sheet's new name.
struct CommandOutcome {
    AfterCommand next = AfterCommand::Stay;
    int status = 0;
    // The name the sheet takes from now on ("" when it keeps its own). The program takes
    // it, with everything that goes by the name, before the editor takes the way back.
    std::string new_name = {};
};

// A command gets the console and the editing session; what else it needs (the program's
// lock on the sheet, say) the program binds in when it builds the table. It answers with
// its outcome; when its dialogue says the input ended it answers ENDED (the cursor stays
// where it is), or ended_after the way back it still takes, and the editor stops there,
// the screen as the command left it.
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
