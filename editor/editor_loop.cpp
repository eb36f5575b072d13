// The record editor's loop: one pass per key. Browsing and moving between fields are the
// loop's own keys; characters go to the field entry; every other key is looked up in the
// table of commands the program hands in.
#include "editor/editor_loop.h"

#include <array>

#include "editor/field_entry.h"
#include "editor/main_screen.h"
#include "editor/undo_history.h"

namespace {
constexpr Position DATE_HOME{2, 31};
constexpr int16_t LAST_RECORD = RECORD_COUNT - 1;

void to_date_field(Console& console, EditorState& state) {
    console.set_cursor(DATE_HOME.row, DATE_HOME.column);
    state.active_field = FIELD_DATE;
}

void next_record(Console& console, Session& session) {
    if (session.state.current_record < LAST_RECORD) ++session.state.current_record;
    to_date_field(console, session.state);
}
void last_record(Console& console, Session& session) {
    session.state.current_record = LAST_RECORD;
    to_date_field(console, session.state);
}
void previous_record(Console& console, Session& session) {
    if (session.state.current_record > 0) --session.state.current_record;
    to_date_field(console, session.state);
}
void first_record(Console& console, Session& session) {
    session.state.current_record = 0;
    to_date_field(console, session.state);
}

// One step between fields: where the cursor stood at the top of the pass decides the field,
// so a text field matches anywhere on its row (column 0 stands for any column).
struct FieldStep {
    Position from;
    EditField to;
};

constexpr std::array<FieldStep, 6> NEXT_FIELD{{
    {{2, 0}, FIELD_DESCRIPTION},
    {{3, 0}, FIELD_TOTAL},
    {{5, 4}, FIELD_OTHER},
    {{5, 13}, FIELD_TAX_GST},
    {{5, 22}, FIELD_PST},
    {{5, 31}, FIELD_DATE},
}};

constexpr std::array<FieldStep, 6> PREVIOUS_FIELD{{
    {{2, 0}, FIELD_PST},
    {{5, 31}, FIELD_TAX_GST},
    {{5, 22}, FIELD_OTHER},
    {{5, 13}, FIELD_TOTAL},
    {{5, 4}, FIELD_DESCRIPTION},
    {{3, 0}, FIELD_DATE},
}};

// Anywhere else the cursor and the active field stay.
void step_field(Console& console, EditorState& state, const std::array<FieldStep, 6>& steps) {
    Position at = state.pass_cursor;
    for (const FieldStep& step : steps) {
        if (step.from.row != at.row) continue;
        if (step.from.column != 0 && step.from.column != at.column) continue;
        Position home = field_home(step.to);
        console.set_cursor(home.row, home.column);
        state.active_field = step.to;
        return;
    }
}

void next_field(Console& console, Session& session) {
    step_field(console, session.state, NEXT_FIELD);
}
void previous_field(Console& console, Session& session) {
    step_field(console, session.state, PREVIOUS_FIELD);
}
void enter_key(Console& console, Session& session) {
    enter_field_key(console, session, KEY_ENTER);
}

struct LoopKey {
    KeyCode key;
    void (*action)(Console&, Session&);
};

// Enter and Backspace arrive here only while an entry is under way; when idle the loop has
// already turned them into Tab and Shift+Tab.
constexpr std::array<LoopKey, 10> LOOP_KEYS{{
    {KEY_PGDN, next_record},
    {KEY_DOWN, next_record},
    {KEY_END, last_record},
    {KEY_PGUP, previous_record},
    {KEY_UP, previous_record},
    {KEY_HOME, first_record},
    {KEY_TAB, next_field},
    {KEY_SHIFT_TAB, previous_field},
    {KEY_ENTER, enter_key},
    {KEY_BACKSPACE, erase_typed_character},
}};

const LoopKey* find_loop_key(KeyCode key) {
    for (const LoopKey& entry : LOOP_KEYS) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

const EditorCommand* find_command(std::span<const EditorCommand> commands, KeyCode key) {
    for (const EditorCommand& command : commands) {
        if (command.key == key) return &command;
    }
    return nullptr;
}

// Alt+Backspace undoes; F6 redoes, and so does Alt+Shift+Backspace, which arrives as F6.
// The record the change was made on is shown, from its date field.
void undo_or_redo(Console& console, Session& session, UndoHistory& history, KeyCode key) {
    EditorState& state = session.state;
    bool done = key == KEY_ALT_BACKSPACE ? history.undo(session.sheet, state.current_record)
                                         : history.redo(session.sheet, state.current_record);
    if (done) {
        to_date_field(console, state);
    } else {
        console.ring_bell();
    }
}

void start_editor(Console& console, Session& session) {
    console.reset_screen();
    draw_main_screen(console, session.sheet.file_name);
    session.state.current_record = 0;
    session.state.active_field = FIELD_DATE;
    session.state.typed_count = 0;
    session.state.decimals_count = 0;
    console.set_cursor(DATE_HOME.row, DATE_HOME.column);
}
}  // namespace

int run_editor(Console& console, Session& session, std::span<const EditorCommand> commands) {
    EditorState& state = session.state;
    UndoHistory history;
    start_editor(console, session);
    while (!console.input_ended()) {
        state.pass_cursor = console.get_cursor();
        if (state.typed_count == 0) {
            show_record(console, session.sheet, state.current_record);
            console.set_cursor(state.pass_cursor.row, state.pass_cursor.column);
        }
        KeyCode key = console.read_key();
        if (console.input_ended()) break;
        console.discard_pending_input();

        bool entering = state.typed_count > 0;
        if (!entering && key == KEY_ENTER) key = KEY_TAB;
        if (!entering && key == KEY_BACKSPACE) key = KEY_SHIFT_TAB;
        if (entering && key < 0 && key != KEY_ENTER && key != KEY_BACKSPACE) {
            console.ring_bell();
            continue;
        }

        if (!entering) history.watch(session.sheet, state.current_record);
        if (key >= 0) {
            enter_field_key(console, session, key);
        } else if (const LoopKey* loop_key = find_loop_key(key)) {
            loop_key->action(console, session);
        } else if (const EditorCommand* command = find_command(commands, key)) {
            CommandOutcome outcome = command->action(console, session);
            if (outcome.ends) return outcome.status;
        } else if (key == KEY_ALT_BACKSPACE || key == KEY_F6) {
            undo_or_redo(console, session, history, key);
        } else {
            console.ring_bell();
        }
        if (state.typed_count == 0) history.settle(session.sheet);
    }
    return 0;
}
