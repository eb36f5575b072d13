// The record editor over the in-memory terminal: a blank sheet, scripted keys and typed
// text, then the screen read back as the user sees it once the keys have run out.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/save_quit.h"
#include "console/console.h"
#include "console/memory_terminal.h"
#include "editor/editor_loop.h"
#include "editor/main_screen.h"
#include "editor/session.h"
#include "sheet/sheet.h"

inline void PrintTo(const Position& p, std::ostream* os) {
    *os << "(" << p.row << "," << p.column << ")";
}

namespace editor_test {

inline CommandOutcome about(Console& console, Session& session) {
    about_command(console, session.sheet, session.state.pass_cursor);
    return {};
}

inline constexpr KeyCode KEY_LEFT = -75, KEY_RIGHT = -77, KEY_INS = -82, KEY_DEL = -83;
inline constexpr KeyCode KEY_F6 = -64, KEY_F10 = -68;

class Editor {
  public:
    explicit Editor(std::string file_name = "TRIP.FLW") : console_(terminal_) {
        make_blank_sheet(session_->sheet);
        session_->sheet.file_name = std::move(file_name);
    }

    Editor& keys(std::initializer_list<KeyCode> keys) {
        terminal_.press(keys);
        return *this;
    }
    // Typed byte for byte: "\r" is Enter, "\b" Backspace.
    Editor& text(std::string_view text) {
        terminal_.type(text);
        return *this;
    }
    // Runs the editor until a command ends it or the scripted keys run out.
    int run(std::span<const EditorCommand> commands) {
        return run_editor(console_, *session_, commands);
    }
    int run() { return run(commands_); }

    Session& session() { return *session_; }
    SaveContext& save_context() { return save_; }
    ExpenseSheet& sheet() { return session_->sheet; }
    ExpenseRecord& record(int index) { return session_->sheet.records[index]; }
    EditorState& state() { return session_->state; }
    Console& console() { return console_; }
    MemoryTerminal& terminal() { return terminal_; }

    // Columns first to last of a row (the main screen is 40 wide).
    std::string row(int r, int first = 1, int last = 40) const {
        return console_.screen().row_text(r).substr(first - 1, last - first + 1);
    }
    uint8_t cell(int r, int c) const { return console_.screen().cell(r, c); }
    Position cursor() const { return console_.screen().cursor(); }
    long bells() const { return console_.screen().bell_count(); }

  private:
    MemoryTerminal terminal_;
    Console console_;
    std::unique_ptr<Session> session_ = std::make_unique<Session>();
    SaveContext save_;
    // The commands these tests need; the others ring the bell like any unknown key.
    std::vector<EditorCommand> commands_{
        {KEY_F2, [this](Console& c, Session& s) { return save_command(c, s, save_); }},
        {KEY_F5, about},
        {KEY_ESC, [this](Console& c, Session& s) { return quit_command(c, s, save_); }},
    };
};

// A folder of its own for each test that writes files.
class TempDir {
  public:
    TempDir() {
        std::string pattern = std::filesystem::temp_directory_path() / "flowe-editor-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace editor_test
