// F2 saves the sheet and goes on editing; Esc asks whether to save and whether to leave.
// A save that fails loses nothing: the user is told, and the sheet stays in memory as it
// was, to be saved again or left on purpose. Before anything is written, a save looks at
// what it would replace: a file another Fernlowe holds is never replaced, and a file
// other than the one this sheet last loaded or saved is replaced only when the user says so.
#include "app/save_quit.h"

#include <optional>
#include <string>
#include <utility>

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

// Writes the sheet with its saving message shown once the new file exists. Given with what
// was written once the file is whole on disk; given with nothing when the user has seen why
// it was not (and pressed a key, or said no). Ended only before anything was written.
Answer<std::optional<SavedFile>> save_with_message(Console& console, Session& session,
                                                   const SaveContext& context,
                                                   const SaveMessages& messages) {
    const SavingMessage saving = saving_message(console, messages, session.sheet.file_name);
    SaveHooks hooks;
    hooks.on_created = [&] {
        show_saving(console, saving);
        console.present();  // on the terminal while the file is written
    };
    hooks.rename_watch = context.rename_watch;
    SaveOutcome outcome;
    // What took the name between the look and the rename is found at the rename, and is
    // looked at (and asked about) in its turn.
    do {
        FileStamp looked_at;
        Answer<bool> go_on = check_what_is_replaced(console, session, context, looked_at);
        if (go_on.ended()) return ENDED;
        if (!*go_on) return std::optional<SavedFile>();
        hooks.expected = looked_at;
        outcome = save_sheet(session.sheet, hooks);
        clear_saving(console, saving);
        if (!outcome.kept_aside.empty() &&
            wait_for_key(console, KEPT_ASIDE, outcome.kept_aside).ended()) {
            return ENDED;
        }
    } while (outcome.result == SaveResult::Changed);
    if (outcome.result == SaveResult::Saved) {
        return std::optional<SavedFile>(SavedFile{serialize_sheet(session.sheet), outcome.stamp});
    }
    if (show_save_failed(console, saving).ended()) return ENDED;
    return std::optional<SavedFile>();
}
}  // namespace

Answer<CommandOutcome> save_command(Console& console, Session& session,
                                    const SaveContext& context) {
    Answer<std::optional<SavedFile>> saved =
        save_with_message(console, session, context, SAVING_ON_F2);
    if (saved.ended()) return ENDED;
    return CommandOutcome{.next = AfterCommand::FirstRecord, .saved = *saved};
}

Answer<CommandOutcome> quit_command(Console& console, Session& session,
                                    const SaveContext& context) {
    Answer<bool> save = ask_yes_no(console, SAVE_QUESTION);
    if (save.ended()) return ENDED;
    CommandOutcome done{.next = AfterCommand::FirstRecord};
    if (*save) {
        Answer<std::optional<SavedFile>> saved =
            save_with_message(console, session, context, SAVING_ON_ESC);
        if (saved.ended()) return ENDED;
        // A failed save asks nothing more: back to the editor.
        if (!*saved) return done;
        done.saved = *saved;
    }
    Answer<bool> leave = ask_yes_no(console, EXIT_QUESTION);
    if (leave.ended()) {
        // The file on disk is the sheet now, whatever comes next: that still counts.
        if (!done.saved) return ENDED;
        done.next = AfterCommand::Stay;
        return Answer<CommandOutcome>::ended_after(std::move(done));
    }
    if (*leave) {
        console.reset_screen();
        done.next = AfterCommand::End;
        done.status = EXIT_DONE;
    }
    return done;
}
