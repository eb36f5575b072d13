// F4: the output menu, the claim questionnaire, and a report written beside the data file
// under the data file's base name. The report replaces an earlier one only once it is
// whole on disk; it never takes the data file's own name, nor a file another Fernlowe
// holds as its sheet.
#include "report/output_menu.h"

#include <optional>

#include "editor/dialogue.h"
#include "files/file_stamp.h"
#include "files/replace_file.h"
#include "report/formats/claim_answers.h"
#include "report/formats/claim_form.h"
#include "report/formats/csv_file.h"
#include "report/formats/report_text.h"
#include "sheet/file_holder.h"
#include "sheet/sheet_name.h"
#include "text/shown_name.h"
#include "text/wording.h"

namespace {

// The report's name as the failures at the cursor show it.
std::string shown_on_screen(const Console& console, const std::string& name) {
    return shown_name(name, on_screen(console.charset()));
}

// The failure at the cursor, on a line, until a key.
Answer<> report_failure(Console& console, const std::string& message) {
    show_at_cursor(console, message + "\n");
    return wait_for_key(console);
}

// Writes the report named after the data file whole; on a failure the user is told at the
// cursor and presses a key.
template <typename MakeBytes>
Answer<> write_report(Console& console, const Session& session, std::string_view extension,
                      MakeBytes make_bytes) {
    const std::string& data_name = session.sheet.file_name;
    const std::string output_name = with_extension(data_name, extension);
    // A data file named like its own report would be replaced by the report.
    if (same_file(output_name, data_name)) {
        return report_failure(console, unable_to_open(shown_on_screen(console, output_name)));
    }
    // A report over a sheet another Fernlowe edits would be lost at that editor's save.
    if (const long holder = held_by_other(output_name)) {
        return report_failure(console, held_by_other_line(shown_on_screen(console, output_name),
                                                          holder_shown(holder)));
    }
    SaveHooks hooks;
    hooks.rewrite_in_place = false;
    console.present();  // what the user chose stays on the terminal while the file is written
    if (replace_file(output_name, make_bytes(), hooks).result != SaveResult::Saved) {
        const std::string shown = shown_on_screen(console, output_name);
        return report_failure(console, words_with(Wording::UnableToWrite, shown.c_str()));
    }
    return ANSWERED;
}

// Every way out of the command ends here: the main screen again, and record 1's date
// field. The output command has always left the sheet under the default extension,
// whatever it was loaded as: TRIP.DAT is named, shown and saved as TRIP.FLW from its first
// report on, beside TRIP.TXT and TRIP.CSV. Users' folders rely on that, so it stays.
CommandOutcome return_to_editor(const Session& session) {
    CommandOutcome back{AfterCommand::MainScreen};
    std::string named = with_extension(session.sheet.file_name, DEFAULT_EXTENSION);
    if (named != session.sheet.file_name) back.new_name = std::move(named);
    return back;
}

Answer<> claim_form_output(Console& console, Session& session, const Charset& charset,
                           const ClaimFormLayout& form) {
    if (ask_claim_details(console, session).ended()) return ENDED;
    console.reset_screen();
    return write_report(console, session, ".TXT", [&] {
        return write_claim_form(session.sheet, session.values.claim, charset, form);
    });
}

Answer<> csv_output(Console& console, Session& session, const Charset& charset,
                    const ClaimFormLayout&) {
    return write_report(console, session, ".CSV",
                        [&] { return write_csv_file(session.sheet, charset); });
}

// The menu's entries, in the order shown. Adding a format is adding its line here.
struct OutputEntry {
    char letter;  // upper case; shown in lower case, typed in either
    Wording label;
    Answer<> (*write)(Console& console, Session& session, const Charset& charset,
                      const ClaimFormLayout& form);
};

constexpr OutputEntry OUTPUTS[] = {
    {'A', Wording::OutputClaimForm, claim_form_output},
    {'B', Wording::OutputCsv, csv_output},
};

// The menu from the top of the cleared screen, its entries listed below the title and a
// blank line.
constexpr Prompt OUTPUT_MENU = at_cursor(Wording::OutputMenu, 2);

// The personal expenses: an amount single precision cannot hold to the cent rings the bell
// and the question is asked again, the rest of that answer's line dropped.
Answer<float> ask_personal_expenses(Console& console, const Prompt& prompt) {
    for (;;) {
        Answer<double> amount = ask_amount(console, prompt);
        if (!amount.given()) return amount.ended() ? Answer<float>(ENDED) : KEPT;
        if (std::optional<float> held = personal_expenses_from(*amount)) return *held;
        console.ring_bell();
        console.discard_pending_input();
    }
}

// The answers read back for confirmation, one a line, and the question below them.
std::string claim_summary(const ClaimDetails& claim) {
    return report_format("%s\n%s\n%s\n%s\n%.2f\n", claim.claimant_name, claim.company_name,
                         claim.claim_date, claim.travel_purpose,
                         static_cast<double>(claim.personal_expenses)) +
           std::string(words(Wording::ClaimConfirm)) + "\n";
}

}  // namespace

Answer<> ask_claim_details(Console& console, Session& session) {
    ClaimDetails& claim = session.values.claim;
    for (;;) {
        // Emptied first, so an answer cut short by the end of input shows nothing older.
        clear_claim_texts(claim);
        console.reset_screen();
        // Each text is typed with its field's room and taken as --form takes it; an amount
        // that holds no number keeps the one before.
        for (const ClaimQuestion& question : CLAIM_QUESTIONS) {
            const Prompt prompt = at_cursor(question.prompt, 1);
            if (question.field == ClaimField::PersonalExpenses) {
                Answer<float> amount = ask_personal_expenses(console, prompt);
                if (amount.ended()) return ENDED;
                claim.personal_expenses = amount.value_or(claim.personal_expenses);
            } else {
                Answer<std::string> text = ask_text(console, prompt, question.width);
                if (text.ended()) return ENDED;
                take_claim_text(question, text.value_or(""), claim);
            }
        }

        console.reset_screen();
        show_at_cursor(console, claim_summary(claim));
        Answer<bool> confirmed = ask_yes_no(console);
        // What followed the number on its line must not answer the next name.
        console.discard_pending_input();
        if (confirmed.ended()) return ENDED;
        if (*confirmed) return ANSWERED;
    }
}

Answer<CommandOutcome> output_command(Console& console, Session& session,
                                      const ClaimFormLayout& form) {
    console.reset_screen();
    Answer<const OutputEntry*> entry = choose_entry(console, OUTPUT_MENU, OUTPUTS);
    Answer<> written =
        entry.ended() ? ENDED : (*entry)->write(console, session, console.charset(), form);
    CommandOutcome back = return_to_editor(session);
    if (written.ended()) return Answer<CommandOutcome>::ended_after(back);
    return back;
}
