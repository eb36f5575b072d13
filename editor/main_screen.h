// The main screen: the boxed frame with the title and labels, the record view with the two
// status lines, and the about box.
#pragma once

#include <string_view>

#include "console/console.h"
#include "sheet/sheet.h"

void draw_main_screen(Console& console, std::string_view file_name);
void show_record(Console& console, const ExpenseSheet& sheet, int current_record);
void show_about(Console& console);
void about_command(Console& console, const ExpenseSheet& sheet, Position position);
