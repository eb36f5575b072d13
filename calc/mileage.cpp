// F3: the odometer reading at the start of the trip (kept with the sheet), and a mileage
// line in the current record from the end reading and a cost per mile or kilometre.
#include "calc/mileage.h"

#include "calc/formulas/mileage_line.h"
#include "editor/dialogue.h"

namespace {

// Waits for a or b (either case) as whole keys: every other key, function and cursor keys
// included, rings once. Nothing once input has ended.
std::optional<char> read_a_or_b(Console& console) {
    return choose_letter(console, "AB", ChoiceKeys::Whole);
}

// Shows the question on a reading as now held, over the prompt row.
void show_reading(Console& console, const char* label, float value) {
    console.set_cursor(STATUS_AREA.upper_row, 1);
    console.print("%s: %.1f Change? (Y/N)", label, value);
}

// Reads a reading typed right behind "<label>: " (a text that holds no number keeps the
// value held) and shows the question on it. False once input has ended.
bool read_reading(Console& console, const char* label, float& value) {
    clear_status_rows(console);
    console.print("%s: ", label);
    if (ask_number(console, value) == Reply::Ended) return false;
    show_reading(console, label, value);
    return true;
}

// Asks until the answer is no: each yes opens the entry of the start reading at once.
// False once input has ended.
bool change_odometer_start(Console& console, ExpenseSheet& sheet) {
    clear_status_rows(console);
    show_reading(console, "Odometer start", sheet.odometer_start);
    for (;;) {
        std::optional<bool> yes = ask_yes_no(console);
        if (!yes) return false;
        if (!*yes) return true;
        if (!read_reading(console, "Odometer start", sheet.odometer_start)) return false;
    }
}

// The end reading, the cost and the unit, into the run's values. False once input has
// ended. A number prompt takes up first what the one before it left pending.
bool ask_trip(Console& console, SessionValues& values, MileageUnit& unit) {
    for (;;) {
        if (!read_reading(console, "Odometer end", values.odometer_end)) return false;
        std::optional<bool> yes = ask_yes_no(console);
        if (!yes) return false;
        if (!*yes) break;
    }
    clear_status_rows(console);
    console.write("Cost per m/km?: $");
    if (ask_number(console, values.cost_per_unit) == Reply::Ended) return false;

    clear_status_rows(console);
    console.write("Odometer unit?  a)miles  b)kilometers");
    std::optional<char> letter = read_a_or_b(console);
    unit = letter == 'A' ? MileageUnit::Miles : MileageUnit::Kilometres;
    return letter.has_value();
}

// The mileage line into the current record; a total that is not finite rings the bell
// and leaves the record as it was.
void write_mileage_line(Console& console, Session& session, MileageUnit unit) {
    MileageLine line = mileage_line(session.sheet.odometer_start, session.values.odometer_end,
                                    session.values.cost_per_unit, unit);
    if (!line.valid) {
        console.ring_bell();
        return;
    }
    put_mileage_line(line, session.sheet.records[session.state.current_record]);
}

}  // namespace

CommandOutcome mileage_command(Console& console, Session& session) {
    clear_status_rows(console);
    console.write("    a) Odometer start | b) Calculate");
    std::optional<char> choice = read_a_or_b(console);
    if (!choice) return INPUT_ENDED;

    if (*choice == 'A') {
        if (!change_odometer_start(console, session.sheet)) return INPUT_ENDED;
    } else {
        MileageUnit unit = MileageUnit::Miles;
        if (!ask_trip(console, session.values, unit)) return INPUT_ENDED;
        write_mileage_line(console, session, unit);
    }

    return {AfterCommand::DateField};
}
