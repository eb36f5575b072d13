// The record editor's loop: one pass per key. Browsing, moving between fields, undo and
// redo are the loop's own keys; characters go to the field entry; every other key is
// looked up in the table of commands the program hands in.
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
    finish_command(console, session, {AfterCommand::DateField});
}
void last_record(Console& console, Session& session) {
    session.state.current_record = LAST_RECORD;
    finish_command(console, session, {AfterCommand::DateField});
}
void previous_record(Console& console, Session& session) {
    if (session.state.current_record > 0) --session.state.current_record;
    finish_command(console, session, {AfterCommand::DateField});
}
void first_record(Console& console, Session& session) {
    finish_command(console, session, {AfterCommand::FirstRecord});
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

// Alt+Backspace undoes; F6 redoes, and so does Alt+Shift+Backspace, which arrives as F6.
// The record the change was made on is shown, from its date field.
void show_undone(Console& console, Session& session, bool done) {
    if (done) {
        finish_command(console, session, {AfterCommand::DateField});
    } else {
        console.ring_bell();
    }
}
void undo(Console& console, Session& session, UndoHistory& history) {
    show_undone(console, session, history.undo(session.sheet, session.state.current_record));
}
void redo(Console& console, Session& session, UndoHistory& history) {
    show_undone(console, session, history.redo(session.sheet, session.state.current_record));
}

// A key of the loop's own; most of them leave the undo history alone.
struct LoopKey {
    KeyCode key;
    void (*action)(Console&, Session&, UndoHistory&);
};
template <void (*action)(Console&, Session&)>
void without_history(Console& console, Session& session, UndoHistory&) {
    action(console, session);
}

// Enter and Backspace arrive here only while an entry is under way; when idle the loop has
// already turned them into Tab and Shift+Tab.
constexpr std::array<LoopKey, 12> LOOP_KEYS{{
    {KEY_PGDN, without_history<next_record>},
    {KEY_DOWN, without_history<next_record>},
    {KEY_END, without_history<last_record>},
    {KEY_PGUP, without_history<previous_record>},
    {KEY_UP, without_history<previous_record>},
    {KEY_HOME, without_history<first_record>},
    {KEY_TAB, without_history<to_next_field>},
    {KEY_SHIFT_TAB, without_history<to_previous_field>},
    {KEY_ENTER, without_history<enter_key>},
    {KEY_BACKSPACE, without_history<erase_typed_character>},
    {KEY_ALT_BACKSPACE, undo},
    {KEY_F6, redo},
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

void start_editor(Console& console, Session& session) {
    session.state.typed_count = 0;
    session.state.decimals_count = 0;
    finish_command(console, session, {AfterCommand::MainScreen});
}
}  // namespace

void place_cursor(Console& console, EditorState& state, Position at) {
    console.set_cursor(at.row, at.column);
    state.cursor = at;
}

void finish_command(Console& console, Session& session, const CommandOutcome& outcome) {
    EditorState& state = session.state;
    switch (outcome.next) {
        case AfterCommand::MainScreen:
            console.reset_screen();
            draw_main_screen(console, session.sheet.file_name);
            [[fallthrough]];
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
    long drawn_scrolls = console.screen().scroll_count();
    for (;;) {
        state.pass_cursor = state.cursor;
        if (state.typed_count == 0) {
            // In a window no taller than the main screen, output that reached its last cell
            // scrolled the frame and labels away with it: the pass draws them all again.
            if (console.screen().scroll_count() != drawn_scrolls) {
                console.reset_screen();
                draw_main_screen(console, session.sheet.file_name);
                drawn_scrolls = console.screen().scroll_count();
            }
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
            loop_key->action(console, session, history);
        } else if (const EditorCommand* command = find_command(commands, key)) {
            Answer<CommandOutcome> done = command->action(console, session);
            if (done.given()) {
                const CommandOutcome& outcome = *done;
                if (outcome.next == AfterCommand::End) return outcome.status;
                finish_command(console, session, outcome);
            } else if (const CommandOutcome* before_end = done.done_before_end()) {
                // The input ended after the command did what still counts: its way back
                // is taken (F4's main screen under the new name), then the editor stops.
                finish_command(console, session, *before_end);
                break;
            } else {
                // Ended with nothing done: the editor stops, the screen as the command left
                // it. No command answers kept.
                break;
            }
        } else {
            console.ring_bell();
        }
        if (state.typed_count == 0) history.settle(session.sheet);
    }
    return 0;
}
