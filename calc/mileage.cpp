// F3: the odometer reading at the start of the trip (kept with the sheet), and a mileage
// line in the current record from the end reading and a cost per mile or kilometre.
#include "calc/mileage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/menu_choice.h"

namespace {

constexpr const char* PROMPT_BLANKS = "                                       ";  // 39

// Blanks columns 1 to 39 of rows 7 and 8, the prompt area, and starts again at (7,1).
void clear_prompt_rows(Console& console) {
    console.set_cursor(7, 1);
    console.write(PROMPT_BLANKS);
    console.write("\n");
    console.write(PROMPT_BLANKS);
    console.set_cursor(7, 1);
}

// Waits for a or b (either case) as whole keys and returns 'A' or 'B', or 0 once input has
// ended. Every other key, function and cursor keys included, rings once.
int read_a_or_b(Console& console) {
    return read_choice(console, "AB", ChoiceKeys::Whole).value_or(0);
}

// Reads a reading typed right behind "<label>: " and shows the question on the value now
// held, over the prompt row. False once input has ended.
bool read_reading(Console& console, const char* label, float& value) {
    clear_prompt_rows(console);
    console.print("%s: ", label);
    console.read_number(value);
    if (console.input_ended()) return false;
    console.set_cursor(7, 1);
    console.print("%s: %.1f Change? (Y/N)", label, value);
    return true;
}

// Asks until the answer is no: each yes opens the entry of the start reading at once.
// False once input has ended.
bool change_odometer_start(Console& console, ExpenseSheet& sheet) {
    clear_prompt_rows(console);
    console.print("Odometer start: %.1f Change? (Y/N)", sheet.odometer_start);
    for (;;) {
        bool yes = console.ask_yes_no();
        if (console.input_ended()) return false;
        if (!yes) return true;
        if (!read_reading(console, "Odometer start", sheet.odometer_start)) return false;
    }
}

// The end reading, the cost and the unit, into the run's values. False once input has
// ended. A number prompt takes up first what the one before it left pending.
bool ask_trip(Console& console, SessionValues& values, bool& miles) {
    for (;;) {
        if (!read_reading(console, "Odometer end", values.odometer_end)) return false;
        bool yes = console.ask_yes_no();
        if (console.input_ended()) return false;
        if (!yes) break;
    }
    clear_prompt_rows(console);
    console.write("Cost per m/km?: $");
    console.read_number(values.cost_per_unit);
    if (console.input_ended()) return false;

    clear_prompt_rows(console);
    console.write("Odometer unit?  a)miles  b)kilometers");
    int unit = read_a_or_b(console);
    miles = unit == 'A';
    return unit != 0;
}

// The mileage line: description, total, and no other part or tax. A total that is not
// finite rings the bell and leaves the record as it was.
void write_mileage_line(Console& console, Session& session, bool miles) {
    const double distance = double(session.values.odometer_end) - session.sheet.odometer_start;
    const double cost = session.values.cost_per_unit;
    const double total = distance * cost;
    if (!std::isfinite(total)) {
        console.ring_bell();
        return;
    }
    // entry_text holds the longest text two single-precision values make (95 characters);
    // only the first 25 characters reach the record in any case.
    std::snprintf(session.entry_text, ENTRY_TEXT_SIZE,
                  miles ? "%.1f m @ $%.2f/m" : "%.1f km @ $%.2f/km", distance, cost);
    ExpenseRecord& record = session.sheet.records[session.state.current_record];
    std::size_t length = field_text_length(session.entry_text, DESCRIPTION_SIZE - 1);
    // Like any text written into a record: what follows the zero byte stays as it was.
    std::memcpy(record.description, session.entry_text, length);
    record.description[length] = '\0';
    record.total = total;
    record.other = 0;
    record.tax_gst = 0;
    record.pst = 0;
}

}  // namespace

CommandOutcome mileage_command(Console& console, Session& session) {
    clear_prompt_rows(console);
    console.write("    a) Odometer start | b) Calculate");
    int choice = read_a_or_b(console);
    if (choice == 0) return {};

    if (choice == 'A') {
        if (!change_odometer_start(console, session.sheet)) return {};
    } else {
        bool miles = true;
        if (!ask_trip(console, session.values, miles)) return {};
        write_mileage_line(console, session, miles);
    }

    return {AfterCommand::DateField};
}
