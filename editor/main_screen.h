// The main screen: the boxed frame with the title and labels, the record view with the two
// status lines, and the about box.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "editor/command.h"
#include "sheet/sheet.h"

void draw_main_screen(Console& console, std::string_view file_name);
void show_record(Console& console, const ExpenseSheet& sheet, int current_record);
// The about box until a key.
Answer<> show_about(Console& console);
// F5: the about box on a cleared screen until a key, then the main screen again with the
// cursor where it stood at the top of the pass.
Answer<CommandOutcome> about_command(Console& console, Session& session);

// The columns an amount has on the main screen.
constexpr int AMOUNT_COLUMNS = 7;
// An amount as the main screen shows it, right-aligned in AMOUNT_COLUMNS: "%7.2f" when that
// fits; else one decimal, then none, then the exponent form (1.2e+11, then 1e+300).
std::string amount_text(double amount);
