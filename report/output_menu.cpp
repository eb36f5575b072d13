// F4: the output menu, the claim questionnaire, and a report written beside the data file
// under the data file's base name. The report replaces an earlier one only once it is
// whole on disk; it never takes the data file's own name, nor a file another Fernlowe
// holds as its sheet.
#include "report/output_menu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "editor/dialogue.h"
#include "editor/main_screen.h"
#include "report/formats/claim_answers.h"
#include "report/formats/claim_form.h"
#include "report/formats/csv_file.h"
#include "sheet/file_holder.h"
#include "text/safe_file.h"
#include "text/shown_name.h"

namespace {

// The same file under two names: the same name, or one a link to the other.
bool same_file(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// False once input has ended at the key.
bool report_failure(Console& console, const char* format, const std::string& name) {
    console.print(format, shown_name(name, on_screen(console.charset())).c_str());
    return wait_for_key(console);
}

// Writes the report named after the data file whole; on a failure the user is told at the
// cursor and presses a key. False once input has ended.
template <typename MakeBytes>
bool write_report(Console& console, const Session& session, std::string_view extension,
                  MakeBytes make_bytes) {
    const std::string& data_name = session.sheet.file_name;
    const std::string output_name = with_extension(data_name, extension);
    // A data file named like its own report would be replaced by the report.
    if (same_file(output_name, data_name)) {
        return report_failure(console, "Unable to open %s\n", output_name);
    }
    // A report over a sheet another Fernlowe edits would be lost at that editor's save.
    long holder = file_holder(output_name);
    if (holder != 0 && holder != static_cast<long>(getpid())) {
        std::string process = holder > 0 ? std::to_string(holder) : "?";
        console.print("%s is open in another Fernlowe (process %s)\n",
                      shown_name(output_name, on_screen(console.charset())).c_str(),
                      process.c_str());
        return wait_for_key(console);
    }
    SaveHooks hooks;
    hooks.rewrite_in_place = false;
    console.present();  // what the user chose stays on the terminal while the file is written
    if (replace_file(output_name, make_bytes(), hooks).result != SaveResult::Saved) {
        return report_failure(console, "Unable to write %s\n", output_name);
    }
    return true;
}

// The output command has always left the sheet under the default extension, whatever it
// was loaded as: TRIP.DAT is named, shown and saved as TRIP.FLW from its first report on,
// beside TRIP.TXT and TRIP.CSV. Users' folders rely on that, so it stays.
void take_default_extension(ExpenseSheet& sheet) {
    replace_extension(sheet.file_name, DEFAULT_EXTENSION);
}

// Every way out of the command ends here: the main screen again under the data file's
// name, and record 1's date field.
CommandOutcome return_to_editor(Console& console, Session& session) {
    console.reset_screen();
    take_default_extension(session.sheet);
    draw_main_screen(console, session.sheet.file_name);
    return {AfterCommand::FirstRecord};
}

// A prompt on its own line of the cleared screen; the answer is typed on the line below.
Reply ask_line(Console& console, const char* prompt, char* text, std::size_t room) {
    console.write(prompt);
    return ask_text(console, text, room);
}

bool claim_form_output(Console& console, Session& session, const Charset& charset) {
    if (!ask_claim_details(console, session)) return false;
    console.reset_screen();
    return write_report(console, session, ".TXT", [&] {
        return write_claim_form(session.sheet, session.values.claim, charset);
    });
}

bool csv_output(Console& console, Session& session, const Charset& charset) {
    return write_report(console, session, ".CSV",
                        [&] { return write_csv_file(session.sheet, charset); });
}

// The menu's entries, in the order shown. Adding a format is adding its line here.
struct OutputEntry {
    char letter;  // upper case; shown in lower case, typed in either
    const char* label;
    // False once input has ended.
    bool (*write)(Console& console, Session& session, const Charset& charset);
};

constexpr OutputEntry OUTPUTS[] = {
    {'A', "Expense claim form", claim_form_output},
    {'B', "Comma delimited (separated) format", csv_output},
};

void show_menu(Console& console) {
    console.write("Type of output desired:\n\n");
    for (const OutputEntry& entry : OUTPUTS) {
        console.print("%c) %s\n", entry.letter - 'A' + 'a', entry.label);
    }
}

}  // namespace

std::string with_extension(std::string_view file_name, std::string_view extension) {
    std::string name(file_name);
    replace_extension(name, extension);
    return name;
}

void replace_extension(std::string& file_name, std::string_view extension) {
    // Only the final path component: a folder's name may hold a point.
    std::size_t start = file_name.rfind('/');
    start = start == std::string::npos ? 0 : start + 1;
    while (start < file_name.size() && file_name[start] == '.') ++start;
    // The extension follows the last point: TRIP.2024.FLW keeps TRIP.2024 as its base.
    std::size_t point = file_name.rfind('.');
    if (point != std::string::npos && point >= start) file_name.erase(point);
    file_name += extension;
}

bool ask_claim_details(Console& console, Session& session) {
    ClaimDetails& claim = session.values.claim;
    for (;;) {
        // Emptied first, so an answer cut short by the end of input shows nothing older.
        take_claim_answers({"", "", "", "", std::nullopt}, claim);

        // Each answer is typed with its field's room and taken as --form takes it.
        console.reset_screen();
        char name[sizeof claim.claimant_name] = {};
        if (ask_line(console, "Enter your name:\n", name, sizeof name) == Reply::Ended)
            return false;
        take_claim_answers({.claimant_name = name}, claim);

        char company[sizeof claim.company_name] = {};
        if (ask_line(console, "The company name:\n", company, sizeof company) == Reply::Ended) {
            return false;
        }
        take_claim_answers({.company_name = company}, claim);

        char date[sizeof claim.claim_date] = {};
        if (ask_line(console, "The claim date:\n", date, sizeof date) == Reply::Ended) return false;
        take_claim_answers({.claim_date = date}, claim);

        char purpose[sizeof claim.travel_purpose] = {};
        if (ask_line(console, "The purpose of travel:\n", purpose, sizeof purpose) ==
            Reply::Ended) {
            return false;
        }
        take_claim_answers({.travel_purpose = purpose}, claim);

        // "personnal" is the questionnaire's own spelling, kept on purpose.
        console.write("Enter personnal expenses (0.0 if none):\n");
        float personal = claim.personal_expenses;
        if (ask_number(console, personal) == Reply::Ended) return false;
        take_claim_answers({.personal_expenses = personal}, claim);

        console.reset_screen();
        console.print("%s\n%s\n%s\n%s\n%.2f\nIs this information OK? (Y/N)\n", claim.claimant_name,
                      claim.company_name, claim.claim_date, claim.travel_purpose,
                      static_cast<double>(claim.personal_expenses));
        std::optional<bool> confirmed = ask_yes_no(console);
        // What followed the number on its line must not answer the next name.
        console.discard_pending_input();
        if (!confirmed) return false;
        if (*confirmed) return true;
    }
}

CommandOutcome output_command(Console& console, Session& session) {
    console.reset_screen();
    show_menu(console);
    const OutputEntry* entry = read_menu_entry(console, OUTPUTS);
    bool goes_on = entry != nullptr && entry->write(console, session, console.charset());
    CommandOutcome back = return_to_editor(console, session);
    back.input_ended = !goes_on;
    return back;
}
