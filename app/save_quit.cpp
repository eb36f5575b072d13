// F2 saves the sheet and goes on editing; Esc asks whether to save and whether to leave.
// A save that fails loses nothing: the user is told, and the sheet stays in memory as it
// was, to be saved again or left on purpose. Before anything is written, a save looks at
// what it would replace: a file another Fernlowe holds is never replaced, and a file
// other than the one this sheet last loaded or saved is replaced only when the user says so.
#include "app/save_quit.h"

#include <string>

#include "app/exit_status.h"
#include "editor/dialogue.h"
#include "files/file_path.h"
#include "sheet/file_holder.h"
#include "sheet/sheet_file.h"

namespace {
// Looks at the file now under the sheet's name (`now` gets it: the only file the save may
// then replace). Held by another Fernlowe: refused, one key. Not the file this sheet last
// loaded or saved: the user decides, asked by the name of the file a yes replaces (where
// the sheet's name leads when it is a link, which may have become one meanwhile). True:
// the save goes on.
Answer<bool> check_what_is_replaced(Console& console, const Session& session,
                                    const SaveContext& context, FileStamp& now) {
    const std::string& name = session.sheet.file_name;
    const std::string replaced = save_target(name);
    now = file_stamp(replaced);
    // Nothing to replace, or nothing a save would replace: the save itself says so.
    if (!now.exists || (now.device != 0 && !now.regular)) return true;
    if (const long holder = held_by_other(name)) {
        Answer<> pressed = wait_for_key(console, HELD_BY_OTHER, name, holder_shown(holder));
        if (pressed.ended()) return ENDED;
        return false;
    }
    if (now == context.stored_file) return true;
    return ask_yes_no(console, CHANGED_ON_DISK, replaced);
}

// Writes the sheet with its saving message shown once the new file exists. True: the file
// is whole on disk; false: the user has seen why (and pressed a key, or said no).
Answer<bool> save_with_message(Console& console, Session& session, SaveContext& context,
                               const SaveMessages& messages) {
    const SavingMessage saving = saving_message(console, messages, session.sheet.file_name);
    SaveHooks hooks;
    hooks.on_created = [&] {
        show_saving(console, saving);
        console.present();  // on the terminal while the file is written
    };
    hooks.before_rename = [&context](int fd) {
        return !context.before_rename || context.before_rename(fd);
    };
    SaveOutcome outcome;
    // What took the name between the look and the rename is found at the rename, and is
    // looked at (and asked about) in its turn.
    do {
        FileStamp looked_at;
        Answer<bool> go_on = check_what_is_replaced(console, session, context, looked_at);
        if (!go_on.given() || !*go_on) return go_on;
        hooks.expected = looked_at;
        outcome = save_sheet(session.sheet, hooks);
        clear_saving(console, saving);
        if (!outcome.kept_aside.empty() &&
            wait_for_key(console, KEPT_ASIDE, outcome.kept_aside).ended()) {
            return ENDED;
        }
    } while (outcome.result == SaveResult::Changed);
    if (outcome.result == SaveResult::Saved) {
        // A later hang-up then knows there is nothing new to keep, and a later save knows
        // the file it may replace.
        context.stored_image = serialize_sheet(session.sheet);
        context.stored_file = outcome.stamp;
        if (context.after_save) context.after_save();
        return true;
    }
    if (show_save_failed(console, saving).ended()) return ENDED;
    return false;
}
}  // namespace

Answer<CommandOutcome> save_command(Console& console, Session& session, SaveContext& context) {
    if (save_with_message(console, session, context, SAVING_ON_F2).ended()) {
        return ENDED;
    }
    return CommandOutcome{AfterCommand::FirstRecord};
}

Answer<CommandOutcome> quit_command(Console& console, Session& session, SaveContext& context) {
    Answer<bool> save = ask_yes_no(console, SAVE_QUESTION);
    if (save.ended()) return ENDED;
    if (*save) {
        Answer<bool> saved = save_with_message(console, session, context, SAVING_ON_ESC);
        if (saved.ended()) return ENDED;
        if (!*saved) return CommandOutcome{AfterCommand::FirstRecord};
    }
    Answer<bool> leave = ask_yes_no(console, EXIT_QUESTION);
    if (leave.ended()) return ENDED;
    if (*leave) {
        console.reset_screen();
        return CommandOutcome{AfterCommand::End, EXIT_DONE};
    }
    return CommandOutcome{AfterCommand::FirstRecord};
}
