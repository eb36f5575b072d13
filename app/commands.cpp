// The record editor's table of commands. Adding a command is adding its line here.
#include "app/commands.h"

#include <utility>

#include "app/save_quit.h"
#include "calc/mileage.h"
#include "calc/sales_tax.h"
#include "editor/main_screen.h"
#include "report/output_menu.h"

namespace {
// What a command's outcome moves besides the editor: everything that goes by the sheet's
// name, and what was last saved.
void take_outcome(EditingRun& run, const CommandOutcome& outcome) {
    if (!outcome.new_name.empty()) run.take_new_name(outcome.new_name);
    if (outcome.saved) run.saved(*outcome.saved);
}
}  // namespace

std::vector<EditorCommand> editor_commands(EditingRun& run, const Settings& settings) {
    auto with_save = [&run](auto command) {
        return [&run, command](Console& console, Session& session) {
            return command(console, session, run.save_context());
        };
    };
    // Each command's settings are bound here once; a new setting in one of their values
    // reaches its command with nothing more to do.
    auto sales_tax = [f1 = settings.sales_tax](Console& console, Session& session) {
        return sales_tax_command(console, session, f1);
    };
    auto output = [form = settings.form](Console& console, Session& session) {
        return output_command(console, session, form);
    };
    std::vector<EditorCommand> table = {
        {KEY_F1, sales_tax},       {KEY_F2, with_save(save_command)},
        {KEY_F3, mileage_command}, {KEY_F4, output},
        {KEY_F5, about_command},   {KEY_ESC, with_save(quit_command)},
    };
    for (EditorCommand& command : table) {
        command.action = [action = std::move(command.action), &run](Console& console,
                                                                    Session& session) {
            Answer<CommandOutcome> done = action(console, session);
            if (done.given()) {
                take_outcome(run, *done);
            } else if (const CommandOutcome* before_end = done.done_before_end()) {
                // The input ended once the command had done what still counts: F4's new
                // name, a save made before Esc's exit question.
                take_outcome(run, *before_end);
            }
            // Ended with nothing done: nothing to take. No command answers kept.
            return done;
        };
    }
    return table;
}
