// F3: the odometer reading at the start of the trip (kept with the sheet), and a mileage
// line in the current record from the end reading and a cost per mile or kilometre.
#include "calc/mileage.h"

#include "calc/mileage_line.h"
#include "editor/dialogue.h"

namespace {

// Waits for a or b (either case) as whole keys: every other key, function and cursor keys
// included, rings once.
Answer<char> read_a_or_b(Console& console) {
    return choose_letter(console, "AB", ChoiceKeys::Whole);
}

// Shows the question on a reading as now held, over the prompt row.
void show_reading(Console& console, const char* label, float value) {
    console.set_cursor(STATUS_AREA.upper_row, 1);
    console.print("%s: %.1f Change? (Y/N)", label, value);
}

// Reads a reading typed right behind "<label>: " (a text that holds no number keeps the
// value held) and shows the question on it.
Answer<> read_reading(Console& console, const char* label, float& value) {
    clear_status_rows(console);
    console.print("%s: ", label);
    Answer<float> typed = ask_number(console);
    if (typed.ended()) return ENDED;
    value = typed.value_or(value);
    show_reading(console, label, value);
    return ANSWERED;
}

// Asks until the answer is no: each yes opens the entry of the start reading at once.
Answer<> change_odometer_start(Console& console, ExpenseSheet& sheet) {
    clear_status_rows(console);
    show_reading(console, "Odometer start", sheet.odometer_start);
    for (;;) {
        Answer<bool> yes = ask_yes_no(console);
        if (yes.ended()) return ENDED;
        if (!*yes) return ANSWERED;
        if (read_reading(console, "Odometer start", sheet.odometer_start).ended()) return ENDED;
    }
}

// The end reading, the cost and the unit, into the run's values. A number prompt takes up
// first what the one before it left pending.
Answer<MileageUnit> ask_trip(Console& console, SessionValues& values) {
    for (;;) {
        if (read_reading(console, "Odometer end", values.odometer_end).ended()) return ENDED;
        Answer<bool> yes = ask_yes_no(console);
        if (yes.ended()) return ENDED;
        if (!*yes) break;
    }
    clear_status_rows(console);
    console.write("Cost per m/km?: $");
    Answer<float> cost = ask_number(console);
    if (cost.ended()) return ENDED;
    values.cost_per_unit = cost.value_or(values.cost_per_unit);

    clear_status_rows(console);
    console.write("Odometer unit?  a)miles  b)kilometers");
    Answer<char> letter = read_a_or_b(console);
    if (letter.ended()) return ENDED;
    return *letter == 'A' ? MileageUnit::Miles : MileageUnit::Kilometres;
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

Answer<CommandOutcome> mileage_command(Console& console, Session& session) {
    clear_status_rows(console);
    console.write("    a) Odometer start | b) Calculate");
    Answer<char> choice = read_a_or_b(console);
    if (choice.ended()) return ENDED;

    if (*choice == 'A') {
        if (change_odometer_start(console, session.sheet).ended()) return ENDED;
    } else {
        Answer<MileageUnit> unit = ask_trip(console, session.values);
        if (unit.ended()) return ENDED;
        write_mileage_line(console, session, *unit);
    }

    return CommandOutcome{AfterCommand::DateField};
}
