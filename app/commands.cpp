// The record editor's table of commands. Adding a command is adding its line here.
#include "app/commands.h"

#include "app/save_quit.h"
#include "calc/mileage.h"
#include "calc/sales_tax.h"
#include "editor/main_screen.h"
#include "report/output_menu.h"

std::vector<EditorCommand> editor_commands(SaveContext& save, const Settings& settings,
                                           TakeNewName take_new_name) {
    auto with_save = [&save](auto command) {
        return [&save, command](Console& console, Session& session) {
            return command(console, session, save);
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
        command.action = [action = std::move(command.action), take_new_name](Console& console,
                                                                             Session& session) {
            Answer<CommandOutcome> done = action(console, session);
            // Given, or ended once the command had done what still counts (F4's new name):
            // the name is taken. Ended with nothing done: nothing to take. No command
            // answers kept.
            const CommandOutcome* taken = done.given() ? &*done : done.done_before_end();
            if (taken && !taken->new_name.empty()) take_new_name(session, taken->new_name);
            return done;
        };
    }
    return table;
}
