// Fernlowe on a sheet in a fresh folder, for the end-to-end tests that walk the editor: the
// record and cursor the screen shows, the sheet files as the data file's own bytes, and how a
// run that lost its terminal may end.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "sheet/sheet.h"
#include "sheet/sheet_file.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/screen_texts.h"

using test_support::ABOUT;
using test_support::COPY_QUESTION;
using test_support::EXIT_QUESTION;
using test_support::MILEAGE_MENU;
using test_support::NEW_FILE_QUESTION;
using test_support::OUTPUT_MENU;
using test_support::SAVE_FAILED;
using test_support::SAVE_QUESTION;
using test_support::TAX_MENU;

// Columns first to last of a row, one character a cell (the cells read here are ASCII).
inline std::string cells(const PtySession& session, int row, int first, int last) {
    std::string text;
    for (int c = first; c <= last; ++c) {
        char32_t cell = session.cell(row, c);
        text += cell == 0 ? ' ' : static_cast<char>(cell);
    }
    return text;
}

inline bool shows_record(const PtySession& session, int number) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "RECORD: %2d", number);
    return session.row(2).find(expected) != std::string::npos;
}

// The editor idle on a record: its view and the status lines drawn, the cursor at `cursor`.
inline bool is_idle_on(const PtySession& session, int number,
                       std::pair<int, int> cursor = {2, 31}) {
    return shows_record(session, number) &&
           session.row(7) == "F1=TAX F2=SAVE F3=MILES F4=OUT F5=ABOUT" &&
           session.row(8).find("PgUp,PgDn") != std::string::npos && session.cursor() == cursor;
}
inline bool wait_idle_on(PtySession& session, int number, std::pair<int, int> cursor = {2, 31}) {
    return session.wait_for([&] { return is_idle_on(session, number, cursor); });
}

inline PtyOptions options_in(const TempDir& dir, std::string argument = "trip") {
    PtyOptions options;
    options.args = {std::move(argument)};
    options.directory = dir.path();
    return options;
}

// A blank sheet with its files as the program's own writer stores them.
inline ExpenseSheet blank_sheet() {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    return sheet;
}

// The file at `path` holds `sheet`, byte for byte as the data file's writer stores it.
inline bool holds(const std::string& path, const ExpenseSheet& sheet) {
    return read_file_bytes(path) == serialize_sheet(sheet);
}

// The names in `folder`; none when it cannot be read.
inline std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}
inline std::set<std::string> files_in(const TempDir& dir) {
    return files_in(dir.path());
}

// What field entry leaves in a text field: the typed bytes and a zero byte after them; what
// stood further on stays.
template <std::size_t N>
void typed_into(char (&field)[N], std::string_view text) {
    std::memcpy(field, text.data(), text.size());
    if (text.size() < N) field[text.size()] = '\0';
}

// Types `date` and Enter in record 1's date field and notes it in `sheet`, which then holds
// what the program holds; false when the cursor did not move on to the description.
inline bool enter_date(PtySession& session, ExpenseSheet& sheet, std::string_view date) {
    session.type(date);
    session.key(VTERM_KEY_ENTER);
    typed_into(sheet.records[0].date, date);
    return session.wait_for([&] { return session.cursor() == std::make_pair(3, 15); });
}

// Starts the program on `name` holding `sheet` and waits for record 1.
inline std::unique_ptr<PtySession> start_on_sheet(const TempDir& dir, const ExpenseSheet& sheet,
                                                  const std::string& name = "TRIP.FLW") {
    write_file_bytes(dir.file(name), serialize_sheet(sheet));
    auto session = std::make_unique<PtySession>(options_in(dir, name));
    if (!wait_idle_on(*session, 1)) return nullptr;
    return session;
}

// Waits up to five seconds for `path` to exist: a test build's hold says so where it waits.
inline bool file_appears(const std::string& path) {
    for (int waited_ms = 0; access(path.c_str(), F_OK) != 0; ++waited_ms) {
        if (waited_ms == 5000) return false;
        usleep(1000);
    }
    return true;
}

// Esc, then `save` (Y or N) at the save question and Y at the exit question: how the
// program ended, or nothing when a question did not come or it did not end.
inline std::optional<ExitStatus> quit_answering(PtySession& session, std::string_view save) {
    session.key(VTERM_KEY_ESCAPE);
    if (!session.wait_for_text(SAVE_QUESTION)) return std::nullopt;
    session.type(save);
    if (!session.wait_for_text(EXIT_QUESTION)) return std::nullopt;
    session.type("Y");
    return session.wait_exit();
}

// A run whose terminal went away ends by the hang-up signal, or with the hang-up status
// when the terminal ended without one.
inline bool ended_by_hang_up(const ExitStatus& status) {
    return status == ExitStatus::killed(SIGHUP) || status == ExitStatus::exited(129);
}
