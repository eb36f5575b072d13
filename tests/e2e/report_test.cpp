// The typical run from start to end under a real terminal: a new sheet, two records typed
// with their GST worked out, a save, the claim form, and save and quit. The files are then
// read back byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/report/crlf_lines.h"

namespace {

// Record n, counted from 0, starts at byte 3 + n * 70. The second record thus starts at byte 73,
// and its amount at offset 38 fills bytes 111 to 118.
constexpr std::size_t RECORD_START = 3;  // after "FLW"
constexpr std::size_t RECORD_SIZE = 70;

// Rebuilds a double stored low byte first. Going from byte 7 down to 0 shifts the high byte in
// first, so the host's own byte order plays no part in the loop. The index is not checked, so the
// test asserts the file's size before the first call.
double stored_amount(const std::string& file, int record, std::size_t offset) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        // Without the cast, a byte above 0x7F would be sign-extended where char is signed and
        // would overwrite the higher bits. 107.0 is 0x405AC00000000000, so its third highest byte,
        // 0xC0, is such a case.
        bits = bits << 8 |
               static_cast<unsigned char>(file[RECORD_START + record * RECORD_SIZE + offset + i]);
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Bytes after the first zero are dropped and so never compared. A field with no zero byte comes
// back at its full size, since find then gives npos.
std::string stored_text(const std::string& file, int record, std::size_t offset, std::size_t size) {
    std::string field = file.substr(RECORD_START + record * RECORD_SIZE + offset, size);
    return field.substr(0, field.find('\0'));
}

class TypicalRun {
  public:
    TypicalRun() {
        PtyOptions options;
        options.args = {"trip"};
        options.directory = dir.path();
        session = std::make_unique<PtySession>(options);
    }

    // Types `text`, then Enter unless empty, and waits for `next` on the screen.
    bool answer(const char* text, const char* next) {
        session->type(text);
        session->key(VTERM_KEY_ENTER);
        return wait_text(next);
    }
    // ADD_FAILURE records the screen without leaving the function, which a fatal ASSERT could not
    // do here because the function returns a value. The result lets the caller's ASSERT_TRUE stop
    // the test.
    bool wait_text(const char* text) {
        bool shown = session->wait_for_text(text);
        if (!shown) ADD_FAILURE() << "waiting for \"" << text << "\"\n" << session->screen_text();
        return shown;
    }
    // Cells of `row` from `first` on hold `text` (ASCII; a cell never written is blank).
    bool wait_cells(int row, int first, const std::string& text) {
        auto holds = [&] {
            for (std::size_t i = 0; i < text.size(); ++i) {
                char32_t cell = session->cell(row, first + static_cast<int>(i));
                // Spaces in the text are checked too: the leading blank of " 107.00" matches a
                // space or an untouched cell, but not a stray digit.
                if ((cell == 0 ? U' ' : cell) != static_cast<char32_t>(text[i])) return false;
            }
            return true;
        };
        bool shown = session->wait_for(holds);
        if (!shown) ADD_FAILURE() << "waiting for \"" << text << "\"\n" << session->screen_text();
        return shown;
    }
    // Date, description and total typed into the record shown, then F1 C for its GST.
    bool fill_record(const char* date, const char* description, const char* total,
                     const char* shown_total, const char* shown_gst) {
        session->type(date);
        session->key(VTERM_KEY_ENTER);
        session->type(description);
        session->key(VTERM_KEY_ENTER);
        session->type(total);
        session->key(VTERM_KEY_ENTER);
        // The total must appear formatted before F1 is sent, which shows that the typed entry was
        // taken.
        if (!wait_cells(5, 4, shown_total)) return false;
        session->function_key(1);
        if (!wait_text("A=One tax  B=GST+PST  C=GST only")) return false;
        session->type("C");
        // The total includes 7% GST: 107 / 1.07 = 100 leaves 7.00, and 53.50 / 1.07 = 50 leaves
        // 3.50. Waiting for F1=TAX as well keeps the caller's next key from arriving while the tax
        // menu is up.
        return wait_cells(5, 22, shown_gst) && wait_text("F1=TAX");
    }

    // Declared before the session, so it exists when the constructor asks for its path and is
    // destroyed only after the session that runs in it.
    TempDir dir;
    std::unique_ptr<PtySession> session;
};

TEST(Reports, TypicalRunWritesTheSheetAndTheClaimForm) {
    TypicalRun run;
    PtySession& s = *run.session;
    ASSERT_TRUE(run.wait_text("Is it a new file? (Y/N)"));
    s.type("Y");
    ASSERT_TRUE(run.wait_text("PgUp,PgDn"));
    ASSERT_TRUE(run.fill_record("05/11/94", "Hotel", "107", " 107.00", "   7.00"));
    s.key(VTERM_KEY_PAGEDOWN);
    ASSERT_TRUE(run.wait_text("RECORD:  2"));
    ASSERT_TRUE(run.fill_record("06/11/94", "Dinner", "53.50", "  53.50", "   3.50"));
    s.function_key(2);
    ASSERT_TRUE(run.wait_text("RECORD:  1"));
    // The cursor gets its own wait because the record number can be on the screen before the
    // cursor has reached its place.
    ASSERT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(2, 31); }));

    s.function_key(4);
    ASSERT_TRUE(run.wait_text("Type of output desired:"));
    s.type("A");
    ASSERT_TRUE(run.wait_text("Enter your name:"));
    // Each answer waits for the question after it, so no text is typed ahead of its prompt.
    ASSERT_TRUE(run.answer("Jo Smith", "The company name:"));
    ASSERT_TRUE(run.answer("acme tools", "The claim date:"));
    ASSERT_TRUE(run.answer("12/11/94", "The purpose of travel:"));
    ASSERT_TRUE(run.answer("Trade fair", "Enter personnal expenses (0.0 if none):"));
    ASSERT_TRUE(run.answer("20", "Is this information OK? (Y/N)"));
    EXPECT_EQ(s.row(1), "Jo Smith");
    EXPECT_EQ(s.row(2), "ACME TOOLS");
    EXPECT_EQ(s.row(5), "20.00");
    s.type("Y");
    ASSERT_TRUE(run.wait_text("PgUp,PgDn"));
    EXPECT_NE(s.row(1).find("File: TRIP.FLW"), std::string::npos) << s.screen_text();
    EXPECT_NE(s.row(2).find("RECORD:  1"), std::string::npos) << s.screen_text();
    EXPECT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(2, 31); }));

    s.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(run.wait_text("Save file? (Y/N)"));
    s.type("Y");
    ASSERT_TRUE(run.wait_text("Exit Fernlowe? (Y/N)"));
    s.type("Y");
    std::optional<ExitStatus> status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_text();
    EXPECT_EQ(*status, ExitStatus::exited(0));

    std::string sheet = read_file_bytes(run.dir.file("TRIP.FLW"));
    // Fatal, because the reads below index fixed offsets without a check of their own.
    ASSERT_EQ(sheet.size(), 1411u);
    EXPECT_EQ(sheet.substr(0, 3), "FLW");
    EXPECT_EQ(stored_text(sheet, 0, 2, 10), "05/11/94");
    EXPECT_EQ(stored_text(sheet, 0, 12, 26), "Hotel");
    EXPECT_EQ(stored_amount(sheet, 0, 38), 107.0);
    // GST is the result of a calculation, so it gets a tolerance. The typed totals 107 and 53.5
    // are exact in binary and can be compared for equality.
    EXPECT_NEAR(stored_amount(sheet, 0, 54), 7.0, 1e-9);
    EXPECT_EQ(stored_text(sheet, 1, 2, 10), "06/11/94");
    EXPECT_EQ(stored_text(sheet, 1, 12, 26), "Dinner");
    EXPECT_EQ(stored_amount(sheet, 1, 38), 53.5);
    EXPECT_NEAR(stored_amount(sheet, 1, 54), 3.5, 1e-9);

    std::vector<std::string> form =
        report_test::crlf_lines(read_file_bytes(run.dir.file("TRIP.TXT")));
    // Also fatal, as lines up to form[39] are indexed below.
    ASSERT_EQ(form.size(), 40u);
    EXPECT_EQ(form[0], "  ACME TOOLS");
    EXPECT_EQ(form[1], "  Travel expense claim form");
    EXPECT_EQ(form[2], "  Name: Jo Smith");
    EXPECT_EQ(form[3], "  Claim date: 12/11/94");
    EXPECT_EQ(form[5], "  Trade fair");
    EXPECT_EQ(form[9],
              "  05/11/94    1  Hotel                         7.00     0.00     0.00   107.00");
    EXPECT_EQ(form[10],
              "  06/11/94    2  Dinner                        3.50     0.00     0.00    53.50");
    // The third record was never filled in, yet its row is printed with its number after a blank
    // date.
    EXPECT_EQ(form[11].substr(0, 16), "              3 ");
    // The sums come from the two records: 7.00 + 3.50 = 10.50 and 107.00 + 53.50 = 160.50. Taking
    // off the 20.00 of personal expenses leaves 140.50.
    EXPECT_EQ(std::vector<std::string>(form.begin() + 30, form.begin() + 34),
              (std::vector<std::string>{"  Total TAX/GST: 10.50", "  Total expenses: 160.50",
                                        "  Personnal expenses: 20.00", "  Total claimed: 140.50"}));
    EXPECT_EQ(form[39], std::string(44, ' ') + "Signature");
}

}  // namespace
