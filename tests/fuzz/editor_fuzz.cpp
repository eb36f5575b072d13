// The whole record editor with the program's command table, from a fuzzed data file, under
// any keys and answer lines on a 25x80 or a 10x40 screen. The record view shows each text of
// the file within its field. Between two waits for input only the current record changes,
// never its date and description together, typing never reaches a text field's last byte
// except to end the text (undo may put back the byte the file held there), and no record
// number changes; the cursor stays on the grid; once
// the input has ended nothing more changes, in the sheet or on disk; the loop returns when
// the input ends; and a saved file holds what the session says it saved.
//
// Input: a flags byte (bit 0: a 10x40 terminal; bit 1: answers from a stream; bits 2-3: how
// input ends; bit 4: an ASCII terminal; bit 5: the stream ends), two bytes of data file
// length and the file, then raw key codes. With a stream, 0xFE, a length byte and that many
// bytes make an answer line.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/commands.h"
#include "app/editing_run.h"
#include "console/console.h"
#include "console/testing/memory_terminal.h"
#include "editor/editor_loop.h"
#include "editor/main_screen.h"
#include "editor/session.h"
#include "sheet/sheet_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* SHEET_NAME = "FUZZ.FLW";
constexpr uint8_t LINE_MARK = 0xFE;
constexpr std::size_t SHEET_LENGTH_MAX = 1600;

using Records = std::array<ExpenseRecord, RECORD_COUNT>;
using Files = std::map<std::string, std::string>;

Files files_in(const std::string& dir) {
    Files files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            fuzz::read_file(dir + "/" + name, files[name]);
        }
        closedir(d);
    }
    return files;
}

// The last byte of a text field is past its room for characters: typing writes only an
// ending zero byte there, and undo (or an entry erased to nothing) may put back the byte the
// data file held there (`loaded`).
bool last_byte_kept(const char* was, const char* is, const char* loaded, std::size_t width) {
    const char last = is[width - 1];
    return last == was[width - 1] || last == '\0' || last == loaded[width - 1];
}

// The records between two waits for input. A class of its own, apart from the terminal: it
// reads its members at every wait, and a polymorphic class's members would each be checked
// against its dynamic type.
class StepWatch {
  public:
    explicit StepWatch(const Session& session)
        : session_(session), loaded_(session.sheet.records), last_(session.sheet.records) {}

    // The changes since the last wait.
    void check() {
        const Records& now = session_.sheet.records;
        int16_t current = session_.state.current_record;
        if (fuzz::same_bytes(last_.data(), now.data(), sizeof last_)) {
            last_current_ = current;
            return;
        }
        for (int i = 0; i < RECORD_COUNT; ++i) {
            const ExpenseRecord& was = last_[i];
            const ExpenseRecord& is = now[i];
            const ExpenseRecord& loaded = loaded_[i];
            if (fuzz::same_bytes(&was, &is, sizeof was)) continue;
            FUZZ_CHECK(is.number == was.number);
            bool date_changed = !fuzz::same_bytes(was.date, is.date, DATE_SIZE);
            bool description_changed =
                !fuzz::same_bytes(was.description, is.description, DESCRIPTION_SIZE);
            if (!(i == last_current_ || i == current) || (date_changed && description_changed) ||
                !last_byte_kept(was.date, is.date, loaded.date, DATE_SIZE) ||
                !last_byte_kept(was.description, is.description, loaded.description,
                                DESCRIPTION_SIZE)) {
                std::fprintf(stderr, "record index %d (current %d, before %d):\n", i, current,
                             last_current_);
                show_bytes("date was", was.date, DATE_SIZE);
                show_bytes("date is", is.date, DATE_SIZE);
                show_bytes("description was", was.description, DESCRIPTION_SIZE);
                show_bytes("description is", is.description, DESCRIPTION_SIZE);
            }
            FUZZ_CHECK(i == last_current_ || i == current);
            FUZZ_CHECK(!(date_changed && description_changed));
            FUZZ_CHECK(last_byte_kept(was.date, is.date, loaded.date, DATE_SIZE));
            FUZZ_CHECK(last_byte_kept(was.description, is.description, loaded.description,
                                      DESCRIPTION_SIZE));
        }
        last_ = now;
        last_current_ = current;
    }

  private:
    static void show_bytes(const char* what, const char* bytes, std::size_t width) {
        std::fprintf(stderr, "  %-16s", what);
        for (std::size_t i = 0; i < width; ++i) {
            std::fprintf(stderr, " %02x", static_cast<unsigned char>(bytes[i]));
        }
        std::fprintf(stderr, "\n");
    }

    const Session& session_;
    const Records loaded_;  // as the data file gave them
    Records last_;
    int16_t last_current_ = 0;
};

// Watches the session at every wait for input: the console shows the grid (present) before
// each one.
class WatchingTerminal : public MemoryTerminal {
  public:
    WatchingTerminal(TerminalSize size, Lines lines, const Charset& charset, const Session& session)
        : MemoryTerminal(size, lines, charset), session_(session), steps_(session) {}

    void present(const Screen& screen) override {
        Position at = screen.cursor();
        FUZZ_CHECK(at.row >= 1 && at.row <= screen.rows());
        FUZZ_CHECK(at.column >= 1 && at.column <= screen.columns());
        check_step();
        if (show_) show(screen);
        MemoryTerminal::present(screen);
    }
    KeyRead read_key() override {
        KeyRead read = MemoryTerminal::read_key();
        if (read.end != InputEnd::None) note_end();
        return read;
    }
    LineStatus read_stream_line(std::string& line) override {
        LineStatus status = MemoryTerminal::read_stream_line(line);
        if (status == LineStatus::Gone) note_end();
        return status;
    }

    // What the sheet and the folder held when input ended, if it has.
    const std::optional<std::string>& sheet_at_end() const { return sheet_at_end_; }
    const Files& files_at_end() const { return files_at_end_; }

    // The changes since the last wait.
    void check_step() { steps_.check(); }

  private:
    // FLOWE_FUZZ_SHOW set: every screen goes to standard error, to follow a finding.
    static void show(const Screen& screen) {
        std::fprintf(stderr, "--- cursor %d,%d\n", screen.cursor().row, screen.cursor().column);
        for (int row = 1; row <= screen.rows(); ++row) {
            std::fprintf(stderr, "%s\n", screen.row_text(row).c_str());
        }
    }

    void note_end() {
        if (sheet_at_end_) return;
        sheet_at_end_ = serialize_sheet(session_.sheet);
        files_at_end_ = files_in(".");
    }

    const bool show_ = std::getenv("FLOWE_FUZZ_SHOW") != nullptr;
    const Session& session_;
    StepWatch steps_;
    std::optional<std::string> sheet_at_end_;
    Files files_at_end_;
};

// Whether `cells` show the text of a field `width` bytes wide (its last byte is room for
// the zero byte only) up to its zero byte, and blanks after it.
bool shows_text(std::span<const uint8_t> cells, const char* field, std::size_t width) {
    char shown[DESCRIPTION_SIZE];
    std::size_t length = field_text_length(field, width - 1);
    std::memset(shown, ' ', width - 1);
    std::memcpy(shown, field, length);
    return cells.size() >= width - 1 && fuzz::same_bytes(cells.data(), shown, width - 1);
}

// However a data file fills a record's texts, the record view shows each within its field:
// the date in columns 31 to 39 of row 2, the description in 15 to 39 of row 3, up to the
// zero byte, and nothing of them from column 40 on. Records the same byte for byte as those
// in `checked` are passed over.
void check_record_view(const ExpenseSheet& sheet, const Records* checked = nullptr) {
    static_assert(DATE_SIZE <= DESCRIPTION_SIZE);
    constexpr std::size_t FRAME_COLUMN = 39;  // the frame's right side, counted from 0
    auto already_checked = [&](int i) {
        return checked &&
               fuzz::same_bytes(&sheet.records[i], &(*checked)[i], sizeof(ExpenseRecord));
    };
    int first = 0;
    while (first < RECORD_COUNT && already_checked(first)) ++first;
    if (first == RECORD_COUNT) return;

    MemoryTerminal terminal;
    Console console(terminal);
    console.reset_screen();
    draw_main_screen(console, SHEET_NAME);
    const Screen& screen = console.screen();
    const std::string row_2_end = screen.row_text(2).substr(FRAME_COLUMN);
    const std::string row_3_end = screen.row_text(3).substr(FRAME_COLUMN);
    for (int i = first; i < RECORD_COUNT; ++i) {
        if (already_checked(i)) continue;
        show_record(console, sheet, i);
        const ExpenseRecord& record = sheet.records[i];
        std::span<const uint8_t> row_2 = screen.row_cells(2);
        std::span<const uint8_t> row_3 = screen.row_cells(3);
        FUZZ_CHECK(shows_text(row_2.subspan(30), record.date, DATE_SIZE));
        FUZZ_CHECK(shows_text(row_3.subspan(14), record.description, DESCRIPTION_SIZE));
        FUZZ_CHECK(fuzz::same_bytes(&row_2[FRAME_COLUMN], row_2_end.data(), row_2_end.size()));
        FUZZ_CHECK(fuzz::same_bytes(&row_3[FRAME_COLUMN], row_3_end.data(), row_3_end.size()));
    }
}

// The blank form of every record, which is what a data file too short to reach a record
// leaves in it. Its view is the same for every input: it is checked once, on the first.
const Records& blank_records() {
    static const Records blank = [] {
        ExpenseSheet sheet;
        make_blank_sheet(sheet);
        check_record_view(sheet);
        return sheet.records;
    }();
    return blank;
}

// Each input starts in an empty folder of its own, which is the working folder: F2 and F4
// write there.
void enter_empty_folder() {
    static const bool entered = [] {
        FUZZ_CHECK(chdir(fuzz::scratch_dir().c_str()) == 0);
        return true;
    }();
    (void)entered;
    fuzz::empty_dir(fuzz::scratch_dir());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_empty_folder();
    fuzz::Input input(data, size);
    uint8_t flags = input.byte();
    const TerminalSize terminal_size = flags & 1 ? TerminalSize{10, 40} : TerminalSize{25, 80};
    const bool from_stream = flags & 2;
    const InputEnd end = (flags >> 2 & 3) == 2   ? InputEnd::Terminate
                         : (flags >> 2 & 3) == 3 ? InputEnd::Break
                                                 : InputEnd::Hangup;
    const Charset charset = flags & 16 ? Charset::Ascii : Charset::Utf8;

    auto session = std::make_unique<Session>();
    session->sheet.file_name = SHEET_NAME;
    std::size_t sheet_length = input.byte();
    sheet_length = (sheet_length | input.byte() << 8) % SHEET_LENGTH_MAX;
    make_blank_sheet(session->sheet);
    // The file's bytes go to the loader as it takes them once read from disk: writing each
    // input out and reading it back would cost system calls and test nothing more here.
    if (sheet_length > 0) load_sheet_image(input.take(sheet_length), session->sheet);
    check_record_view(session->sheet, &blank_records());

    WatchingTerminal terminal(
        terminal_size,
        from_stream ? MemoryTerminal::Lines::Stream : MemoryTerminal::Lines::Keyboard, charset,
        *session);
    while (!input.empty()) {
        uint8_t code = input.byte();
        if (from_stream && code == LINE_MARK) {
            terminal.feed_line(input.take(input.byte()));
        } else {
            terminal.press_raw(code);
        }
    }
    terminal.end_input(end);
    if (flags & 32) terminal.end_stream();

    Console console(terminal);
    // Loaded from a file that is gone now: whatever is on disk at the end, a save wrote.
    EditingRun run(*session, SheetLock(), FileStamp(), {}, '.', Language::English);
    run_editor(console, *session, editor_commands(run, {}));
    terminal.check_step();

    if (terminal.sheet_at_end()) {
        // Once input has ended, a command changes nothing more and writes no file.
        FUZZ_CHECK(console.input_ended());
        FUZZ_CHECK(serialize_sheet(session->sheet) == *terminal.sheet_at_end());
        FUZZ_CHECK(files_in(".") == terminal.files_at_end());
    }
    std::string on_disk;
    if (session->sheet.file_name == SHEET_NAME && fuzz::read_file(SHEET_NAME, on_disk)) {
        FUZZ_CHECK(on_disk == run.last_saved().image);
    }
    return 0;
}
