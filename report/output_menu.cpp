// F4: the output menu, the claim questionnaire, and a report written beside the data file
// under the data file's base name. The report replaces an earlier one only once it is
// whole on disk; it never takes the data file's own name, nor a file another Fernlowe
// holds as its sheet.
#include "report/output_menu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "console/menu_choice.h"
#include "editor/main_screen.h"
#include "report/claim_form.h"
#include "report/csv_file.h"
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

void report_failure(Console& console, const char* format, const std::string& name) {
    console.print(format, shown_name(name).c_str());
    wait_for_key(console);
}

// Names the report after the data file and writes it whole; on a failure the user is told
// at the cursor and presses a key. `file_name` holds the report's name from here until the
// return to the editor.
template <typename MakeBytes>
void write_report(Console& console, Session& session, std::string_view extension,
                  MakeBytes make_bytes) {
    const std::string data_name = session.sheet.file_name;
    std::string& output_name = session.sheet.file_name;
    replace_extension(output_name, extension);
    // A data file named like its own report would be replaced by the report.
    if (same_file(output_name, data_name)) {
        report_failure(console, "Unable to open %s\n", output_name);
        return;
    }
    // A report over a sheet another Fernlowe edits would be lost at that editor's save.
    long holder = file_holder(output_name);
    if (holder != 0 && holder != static_cast<long>(getpid())) {
        std::string process = holder > 0 ? std::to_string(holder) : "?";
        console.print("%s is open in another Fernlowe (process %s)\n",
                      shown_name(output_name).c_str(), process.c_str());
        wait_for_key(console);
        return;
    }
    SaveHooks hooks;
    hooks.rewrite_in_place = false;
    console.present();  // what the user chose stays on the terminal while the file is written
    if (replace_file(output_name, make_bytes(), hooks).result != SaveResult::Saved) {
        report_failure(console, "Unable to write %s\n", output_name);
    }
}

// Every way out of the command ends here: the main screen again under the data file's
// name, and record 1's date field.
CommandOutcome return_to_editor(Console& console, Session& session) {
    console.reset_screen();
    replace_extension(session.sheet.file_name, DEFAULT_EXTENSION);
    draw_main_screen(console, session.sheet.file_name);
    return {AfterCommand::FirstRecord};
}

void ask_text(Console& console, const char* prompt, char* text, std::size_t room) {
    console.write(prompt);
    console.read_line(text, room);
}

void claim_form_output(Console& console, Session& session, Charset charset) {
    ask_claim_details(console, session);
    if (console.input_ended()) return;
    console.reset_screen();
    write_report(console, session, ".TXT",
                 [&] { return write_claim_form(session.sheet, session.values.claim, charset); });
}

void csv_output(Console& console, Session& session, Charset charset) {
    write_report(console, session, ".CSV", [&] { return write_csv_file(session.sheet, charset); });
}

// The menu's entries, in the order shown. Adding a format is adding its line here.
struct OutputEntry {
    char letter;  // upper case; shown in lower case, typed in either
    const char* label;
    void (*write)(Console& console, Session& session, Charset charset);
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

void ask_claim_details(Console& console, Session& session) {
    ClaimDetails& claim = session.values.claim;
    for (;;) {
        // Emptied first, so an answer cut short by the end of input shows nothing older.
        claim.claimant_name[0] = '\0';
        claim.company_name[0] = '\0';
        claim.claim_date[0] = '\0';
        claim.travel_purpose[0] = '\0';

        console.reset_screen();
        ask_text(console, "Enter your name:\n", claim.claimant_name, sizeof claim.claimant_name);
        if (console.input_ended()) return;

        // Read into the scratch text with the company name's room, so it fits either.
        session.entry_text[0] = '\0';
        ask_text(console, "The company name:\n", session.entry_text, sizeof claim.company_name);
        if (console.input_ended()) return;
        for (char* c = session.entry_text; *c; ++c) {
            if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - ('a' - 'A'));
        }
        std::strcpy(claim.company_name, session.entry_text);

        ask_text(console, "The claim date:\n", claim.claim_date, sizeof claim.claim_date);
        if (console.input_ended()) return;
        ask_text(console, "The purpose of travel:\n", claim.travel_purpose,
                 sizeof claim.travel_purpose);
        if (console.input_ended()) return;
        console.write("Enter personnal expenses (0.0 if none):\n");
        console.read_number(claim.personal_expenses);
        if (console.input_ended()) return;

        console.reset_screen();
        console.print("%s\n%s\n%s\n%s\n%.2f\nIs this information OK? (Y/N)\n", claim.claimant_name,
                      claim.company_name, claim.claim_date, claim.travel_purpose,
                      static_cast<double>(claim.personal_expenses));
        bool confirmed = console.ask_yes_no();
        // What followed the number on its line must not answer the next name.
        console.discard_pending_input();
        if (confirmed || console.input_ended()) return;
    }
}

CommandOutcome output_command(Console& console, Session& session) {
    console.reset_screen();
    show_menu(console);
    if (const OutputEntry* entry = read_menu_entry(console, OUTPUTS)) {
        entry->write(console, session, console.charset());
    }
    return return_to_editor(console, session);
}
