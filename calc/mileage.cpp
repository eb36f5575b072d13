// F3: the odometer reading at the start of the trip (kept with the sheet), and a mileage
// line in the current record from the end reading and a cost per mile or kilometre.
#include "calc/mileage.h"

#include "calc/formulas/mileage_line.h"
#include "editor/dialogue.h"

namespace {

// Waits for a or b (either case) after the menu, as whole keys: every other key, function
// and cursor keys included, rings once.
Answer<char> choose_a_or_b(Console& console, const Prompt& menu) {
    return choose_letter(console, menu, "AB", ChoiceKeys::Whole);
}

// A reading typed at its prompt into `value` (a text that holds no number keeps the value
// held), then the question on it as now held: yes opens the entry again at once.
Answer<> take_reading(Console& console, Wording label, float& value) {
    for (;;) {
        Answer<float> typed = ask_reading(console, label);
        if (typed.ended()) return ENDED;
        value = typed.value_or(value);
        Answer<bool> again = ask_to_change_reading(console, label, value);
        if (again.ended()) return ENDED;
        if (!*again) return ANSWERED;
    }
}

// The start reading as held, and the question on it; each yes opens its entry.
Answer<> change_odometer_start(Console& console, ExpenseSheet& sheet) {
    clear_status_rows(console);
    Answer<bool> change = ask_to_change_reading(console, ODOMETER_START, sheet.odometer_start);
    if (change.ended()) return ENDED;
    if (!*change) return ANSWERED;
    return take_reading(console, ODOMETER_START, sheet.odometer_start);
}

// The end reading, the cost and the unit, into the run's values. A number prompt takes up
// first what the one before it left pending.
Answer<MileageUnit> ask_trip(Console& console, SessionValues& values) {
    if (take_reading(console, ODOMETER_END, values.odometer_end).ended()) return ENDED;
    Answer<float> cost = ask_number(console, COST_PROMPT);
    if (cost.ended()) return ENDED;
    values.cost_per_unit = cost.value_or(values.cost_per_unit);
    Answer<char> letter = choose_a_or_b(console, UNIT_MENU);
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
    Answer<char> choice = choose_a_or_b(console, MILEAGE_MENU);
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
