// The record editor's loop: one pass per key. Browsing and moving between fields are the
// loop's own keys; characters go to the field entry; every other key is looked up in the
// table of commands the program hands in.
#include "editor/editor_loop.h"

#include <array>

#include "editor/field_entry.h"
#include "editor/main_screen.h"
#include "editor/record_fields.h"
#include "editor/undo_history.h"

namespace {
constexpr int16_t LAST_RECORD = RECORD_COUNT - 1;

void next_record(Console& console, Session& session) {
    if (session.state.current_record < LAST_RECORD) ++session.state.current_record;
    finish_command(console, session.state, {AfterCommand::DateField});
}
void last_record(Console& console, Session& session) {
    session.state.current_record = LAST_RECORD;
    finish_command(console, session.state, {AfterCommand::DateField});
}
void previous_record(Console& console, Session& session) {
    if (session.state.current_record > 0) --session.state.current_record;
    finish_command(console, session.state, {AfterCommand::DateField});
}
void first_record(Console& console, Session& session) {
    finish_command(console, session.state, {AfterCommand::FirstRecord});
}

// One step between fields: where the cursor stood at the top of the pass decides the field
// it leaves. A text field matches anywhere on its row, an amount only at its home; anywhere
// else the cursor and the active field stay.
void step_field(Console& console, EditorState& state, EditField (*step)(EditField)) {
    Position at = state.pass_cursor;
    for (const RecordField& field : RECORD_FIELDS) {
        if (field.home.row != at.row) continue;
        if (field.shown == FieldShown::Amount && field.home.column != at.column) continue;
        EditField to = step(field.field);
        place_cursor(console, state, field_home(to));
        state.active_field = to;
        return;
    }
}

void to_next_field(Console& console, Session& session) {
    step_field(console, session.state, next_field);
}
void to_previous_field(Console& console, Session& session) {
    step_field(console, session.state, previous_field);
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
    {KEY_TAB, to_next_field},
    {KEY_SHIFT_TAB, to_previous_field},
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
        finish_command(console, state, {AfterCommand::DateField});
    } else {
        console.ring_bell();
    }
}

void start_editor(Console& console, Session& session) {
    console.reset_screen();
    draw_main_screen(console, session.sheet.file_name);
    session.state.typed_count = 0;
    session.state.decimals_count = 0;
    finish_command(console, session.state, {AfterCommand::FirstRecord});
}
}  // namespace

void place_cursor(Console& console, EditorState& state, Position at) {
    console.set_cursor(at.row, at.column);
    state.cursor = at;
}

void finish_command(Console& console, EditorState& state, const CommandOutcome& outcome) {
    switch (outcome.next) {
        case AfterCommand::FirstRecord:
            state.current_record = 0;
            [[fallthrough]];
        case AfterCommand::DateField:
            place_cursor(console, state, field_home(FIELD_DATE));
            state.active_field = FIELD_DATE;
            break;
        case AfterCommand::Stay:
            // Where the command left the cursor is where the editor goes on from.
            state.cursor = console.get_cursor();
            break;
        case AfterCommand::End:
            break;
    }
}

int run_editor(Console& console, Session& session, std::span<const EditorCommand> commands) {
    EditorState& state = session.state;
    UndoHistory history;
    start_editor(console, session);
    for (;;) {
        state.pass_cursor = state.cursor;
        if (state.typed_count == 0) {
            show_record(console, session.sheet, state.current_record);
            place_cursor(console, state, state.pass_cursor);
        }
        std::optional<KeyCode> next = console.next_key();
        if (!next) break;
        KeyCode key = *next;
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
            if (outcome.next == AfterCommand::End) return outcome.status;
            finish_command(console, state, outcome);
            if (outcome.input_ended) break;
        } else if (key == KEY_ALT_BACKSPACE || key == KEY_F6) {
            undo_or_redo(console, session, history, key);
        } else {
            console.ring_bell();
        }
        if (state.typed_count == 0) history.settle(session.sheet);
    }
    return 0;
}
