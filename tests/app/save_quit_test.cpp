// F2 and Esc: what is written, the messages on row 8, the two questions, and a failed save
// that loses nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/editor/editor_fixture.h"
#include "sheet/sheet_file.h"
#include "tests/support/rename_call.h"

namespace editor_test {
namespace {

using test_support::read_file;
using test_support::RenameCall;

bool exists(const std::string& name) {
    return std::filesystem::exists(name);
}

const std::string RECORD_ONE_ROW_2 = "\xB3RECORD:  1             DATE:          \xB3";

TEST(SaveCommand, NewSheetWritesTheBlankFileAndShowsRecordOne) {
    TempDir dir;
    Editor editor(dir / "TRIP.FLW");
    editor.keys({KEY_F2}).run();
    std::string bytes = read_file(dir / "TRIP.FLW");
    EXPECT_EQ(bytes.size(), 1411u);
    EXPECT_EQ(bytes, serialize_sheet(editor.sheet()));
    EXPECT_EQ(editor.editing_run().last_saved().image, bytes);
    EXPECT_EQ(editor.row(2), RECORD_ONE_ROW_2);
    // The saving message showed the whole path: only the columns of the status line are
    // written back.
    EXPECT_EQ(editor.row(8, 1, 39), "  PgUp,PgDn,Home,End to browse records ");
    EXPECT_EQ(editor.cursor(), (Position{2, 31}));
}

TEST(SaveCommand, FromRecordTwelveSavesAllAndGoesBackToRecordOne) {
    TempDir dir;
    Editor editor(dir / "TRIP.FLW");
    for (int i = 0; i < 11; ++i) editor.keys({KEY_PGDN});
    editor.keys({KEY_TAB}).text("Hotel\r").keys({KEY_F2}).run();
    EXPECT_EQ(editor.row(2, 10, 11), " 1");
    EXPECT_EQ(editor.cursor(), (Position{2, 31}));
    EXPECT_EQ(editor.state().active_field, FIELD_DATE);
    EXPECT_EQ(editor.state().current_record, 0);

    ExpenseSheet loaded;
    loaded.file_name = dir / "TRIP.FLW";
    ASSERT_EQ(load_sheet(loaded).result, LoadResult::Loaded);
    EXPECT_STREQ(loaded.records[11].description, "Hotel");
}

// F2 and Esc saving through `context` alone, as the run hands it to them.
std::vector<EditorCommand> saving_through(const SaveContext& context) {
    return {
        {KEY_F2, [&context](Console& c, Session& s) { return save_command(c, s, context); }},
        {KEY_ESC, [&context](Console& c, Session& s) { return quit_command(c, s, context); }},
    };
}

// The saving message is on the screen when the finished file is about to take its name.
struct SeenAtRename {
    std::string row_8;
    Position cursor;
};

// The messages show the name as given, so these tests work inside their folder.
class InFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override { std::filesystem::current_path(old_); }
    TempDir dir_;
    std::filesystem::path old_;
};

// Row 8 past the status line: a message longer than it (a long name, a save check) leaves
// nothing there once the editor is back.
TEST_F(InFolder, NothingOfALongerMessageStaysBesideTheStatusLine) {
    const std::string status = "  PgUp,PgDn,Home,End to browse records ";
    std::filesystem::create_directory("trips.d");
    Editor long_name("trips.d/A-LONG-NAME-FOR-A-TRIP.FLW");
    long_name.keys({KEY_F2}).run();
    EXPECT_EQ(long_name.row(8, 1, 80), status + std::string(41, ' '));

    std::ofstream("TRIP.FLW") << "another program's file";
    Editor changed("TRIP.FLW");
    changed.keys({KEY_F2, 'N'}).run();
    EXPECT_EQ(changed.row(8, 1, 80), status + std::string(41, ' '));
}

// "Saving NAME" on row 8 while the file is renamed, for F2 and for Esc: the name as given,
// in the screen's code page, cut from the left when it would not fit the row.
TEST_F(InFolder, SavingMessages) {
    // A path as long as the system takes, and a final component longer than the row.
    std::string folder;
    while (folder.size() < 4082) {
        folder += std::string(std::min<std::size_t>(4082 - folder.size() - 1, 250), 'd') + "/";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
    ASSERT_TRUE(std::filesystem::create_directory("d"));
    ASSERT_TRUE(std::filesystem::create_directory("trips.d"));
    const std::string long_final(196, 'T');
    const std::string f2_message = "          Saving TRIP.FLW              ";
    EXPECT_EQ(f2_message.size(), 39u);
    const auto whole_row = [](const std::string& shown) {
        return shown + std::string(80 - shown.size(), ' ');
    };
    struct Case {
        std::string name;
        KeyCode key;
        std::string row_8;               // how row 8 begins at the rename
        std::optional<Position> cursor;  // at the rename, where it is looked at
    };
    const Case cases[] = {
        {"TRIP.FLW", KEY_F2, f2_message + std::string(41, ' '), Position{8, 40}},
        {"TRIP.FLW", KEY_ESC, "          Saving TRIP.FLW         ", Position{8, 1}},
        // A longer name is shown whole, in the screen's code page.
        {"trips.d/R\xC3\xA9SUM\xC3\xA9-OF-TRIP.FLW", KEY_F2,
         "          Saving trips.d/R\x82SUM\x82-OF-TRIP.FLW          ", std::nullopt},
        {folder + "TRIP.FLW", KEY_F2, whole_row("          Saving .../TRIP.FLW          "),
         std::nullopt},
        {folder + "TRIP.FLW", KEY_ESC, whole_row("          Saving .../TRIP.FLW     "),
         std::nullopt},
        {"d/" + long_final + ".FLW", KEY_F2,
         whole_row("          Saving ..." + long_final.substr(0, 46) + ".FLW          "),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row_8);
        Editor editor(c.name);
        SeenAtRename seen;
        RenameCall watch([&editor, &seen](int) {
            seen = {editor.row(8, 1, 80), editor.cursor()};
            return true;
        });
        const SaveContext context{file_stamp(c.name), &watch};  // as when it was loaded
        editor.keys({c.key});
        if (c.key == KEY_ESC) editor.keys({'Y', 'N'});
        editor.run(saving_through(context));
        EXPECT_EQ(seen.row_8.substr(0, c.row_8.size()), c.row_8);
        if (c.cursor) {
            EXPECT_EQ(seen.cursor, *c.cursor);
        }
        EXPECT_EQ(editor.row(9, 1, 80), std::string(80, ' ')) << "nothing wrapped or scrolled";
        EXPECT_EQ(editor.row(1, 1, 13),
                  "\xDA"
                  "Fernlowe 1.2");
    }
    // Removed from inside, where no path of it is too long.
    std::filesystem::remove_all("d");
    std::filesystem::remove_all(folder.substr(0, folder.find('/')));
}

TEST(QuitCommand, QuestionsAndAnswers) {
    struct Case {
        const char* what;
        std::initializer_list<KeyCode> answers;
        bool written;
        bool ends;
        long bells;
    };
    const Case cases[] = {
        {"N N", {'N', 'N'}, false, false, 0},
        {"Y N", {'Y', 'N'}, true, false, 0},
        {"Y Y", {'Y', 'Y'}, true, true, 0},
        {"N Y", {'N', 'Y'}, false, true, 0},
        {"y n", {'y', 'n'}, true, false, 0},
        {"x Enter then n n", {'x', KEY_ENTER, 'n', 'n'}, false, false, 2},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Editor editor(dir / "TRIP.FLW");
        editor.keys({KEY_END, KEY_TAB, KEY_ESC}).keys(c.answers);
        int status = editor.run();
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(exists(dir / "TRIP.FLW"), c.written) << c.what;
        EXPECT_EQ(editor.bells(), c.bells) << c.what;
        // Ended by the command, not by running out of keys.
        EXPECT_EQ(!editor.console().input_ended(), c.ends) << c.what;
        if (c.ends) {
            for (int r = 1; r <= 8; ++r) EXPECT_EQ(editor.row(r), std::string(40, ' ')) << c.what;
            EXPECT_EQ(editor.cursor(), (Position{1, 1})) << c.what;
        } else {
            EXPECT_EQ(editor.row(2), RECORD_ONE_ROW_2) << c.what;
            EXPECT_EQ(editor.cursor(), (Position{2, 31})) << c.what;
            EXPECT_EQ(editor.state().active_field, FIELD_DATE) << c.what;
        }
    }
}

TEST(QuitCommand, QuestionWaitsOnRowEight) {
    Editor editor;
    editor.keys({KEY_ESC}).run();  // the keys run out while the question waits
    EXPECT_EQ(editor.row(8), "            Save file? (Y/N)            ");
    EXPECT_EQ(editor.cursor(), (Position{8, 30}));

    TempDir dir;
    Editor second(dir / "TRIP.FLW");
    second.keys({KEY_ESC, 'N'}).run();
    EXPECT_EQ(second.row(8), "        Exit Fernlowe? (Y/N)            ");
    EXPECT_EQ(second.cursor(), (Position{8, 30}));
    EXPECT_FALSE(exists(dir / "TRIP.FLW")) << "no answer is no yes";
}

// A save into a folder that does not exist fails whatever the sheet holds.
class FailedSave : public ::testing::Test {
  protected:
    void SetUp() override { editor_.keys({KEY_PGDN, KEY_PGDN, KEY_TAB}); }
    void expect_sheet_kept() {
        EXPECT_STREQ(editor_.record(2).description, "Dinner");
        EXPECT_EQ(serialize_sheet(editor_.sheet()), kept_);
        EXPECT_EQ(editor_.editing_run().last_saved().image, "");
        EXPECT_FALSE(exists(dir_.path() + "/missing"));
    }
    TempDir dir_;
    Editor editor_{dir_ / "missing/TRIP.FLW"};
    std::string kept_ = [this] {
        std::strcpy(editor_.record(2).description, "Dinner");
        return serialize_sheet(editor_.sheet());
    }();
};

TEST_F(FailedSave, F2ShowsTheMessageUntilAKey) {
    editor_.keys({KEY_F2}).run();
    EXPECT_EQ(editor_.row(8), "Cannot save file: write error           ");
    EXPECT_EQ(editor_.cursor(), (Position{8, 40}));
    expect_sheet_kept();
}

TEST_F(FailedSave, F2ThenAKeyGoesBackToTheEditor) {
    editor_.keys({KEY_F2, KEY_F1, KEY_PGDN}).run();
    EXPECT_EQ(editor_.row(2, 10, 11), " 2") << "the editor goes on";
    EXPECT_EQ(editor_.state().typed_count, 0) << "F1 was taken whole";
    expect_sheet_kept();

    Editor back(dir_ / "missing/TRIP.FLW");
    back.keys({KEY_PGDN, KEY_F2, 'x'}).run();
    EXPECT_EQ(back.row(2), RECORD_ONE_ROW_2);
    EXPECT_EQ(back.cursor(), (Position{2, 31}));
    EXPECT_EQ(back.state().active_field, FIELD_DATE);
}

TEST_F(FailedSave, EscShowsTheMessageWithTheCursorAtItsStart) {
    editor_.keys({KEY_ESC, 'Y'}).run();  // the keys run out while the message waits
    EXPECT_EQ(editor_.row(8), "Cannot save file: write error           ");
    EXPECT_EQ(editor_.cursor(), (Position{8, 1}));
    expect_sheet_kept();
}

TEST_F(FailedSave, EscDoesNotAskTheExitQuestion) {
    // Were the exit question asked, the last Y would end the program.
    editor_.keys({KEY_ESC, 'Y', 'x', 'Y'}).run();
    EXPECT_TRUE(editor_.console().input_ended());
    EXPECT_EQ(editor_.record(0).date[0], 'Y') << "typed into record 1's date";
    EXPECT_EQ(editor_.state().typed_count, 1);
    std::strcpy(editor_.record(0).date, "         ");
    expect_sheet_kept();
}

TEST_F(FailedSave, RefusedRenameIsAFailedSave) {
    editor_.session().sheet.file_name = dir_ / "TRIP.FLW";
    RenameCall refuse([](int) { return false; });
    const SaveContext context{FileStamp(), &refuse};
    editor_.keys({KEY_F2}).run(saving_through(context));
    EXPECT_EQ(editor_.row(8, 1, 39), "Cannot save file: write error          ");
    EXPECT_FALSE(exists(dir_ / "TRIP.FLW"));
}

}  // namespace
}  // namespace editor_test
