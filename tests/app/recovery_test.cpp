// Recovery on its own, without the program around it: which kept copies find_kept_copies
// finds, in which order and which it removes, and what Recovery::offer asks on the plain
// screen of the in-memory terminal and does with each answer.
#include "app/recovery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/kept_copy.h"
#include "console/console.h"
#include "console/testing/memory_terminal.h"
#include "files/file_path.h"
#include "sheet/sheet_file.h"
#include "tests/support/files.h"
#include "tests/support/held_names.h"
#include "tests/support/left_temporary.h"

namespace {

using test_support::HeldNames;
using test_support::LeftMark;
using test_support::NameChange;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

using Names = std::vector<std::string>;

// A copy as the search finds it: named by its path, read through its folder held open.
FoundCopy found_copy(const std::string& name) {
    const int fd = ::open(directory_of(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << name;
    return FoundCopy(name, std::make_shared<const HeldFolder>(fd), base_of(name));
}

Names names_of(const std::vector<FoundCopy>& copies) {
    Names names;
    for (const FoundCopy& copy : copies) names.push_back(copy.name);
    return names;
}

// What an offer came to, by name, for the checks below.
enum class Told { NothingKept, Opened, Declined, InputEnded };
Told told(const Answer<bool>& answer) {
    if (answer.ended()) return Told::InputEnded;
    if (answer.kept()) return Told::NothingKept;
    return *answer ? Told::Opened : Told::Declined;
}

// A sheet whose record 1 is dated `date`, as bytes.
std::string sheet_dated(const char* date) {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    std::strcpy(sheet.records[0].date, date);
    return serialize_sheet(sheet);
}

// Writes `bytes` under `name`, last changed `seconds_ago`.
void write_aged(const std::string& name, const std::string& bytes, int seconds_ago) {
    write_file(name, bytes);
    struct timespec times[2] = {{std::time(nullptr) - seconds_ago, 0},
                                {std::time(nullptr) - seconds_ago, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
}

using test_support::exists;

TEST(FindKeptCopies, NewestFirstWithFilesThatAreNoSheetsApartAndCopiesEqualToTheSheetGone) {
    TempDir dir;
    write_file(dir / "TRIP.FLW", sheet_dated("1/1"));
    write_aged(dir / "TRIP.FLW.save", sheet_dated("2/2"), 300);
    write_aged(dir / "TRIP.FLW.save.12", sheet_dated("3/3"), 100);
    write_aged(dir / "TRIP.FLW.save.1", sheet_dated("1/1"), 50);  // nothing the sheet lacks
    write_aged(dir / "TRIP.FLW.save.2", "no sheet", 10);
    // Not copies by their names: left alone and never named.
    for (const char* other :
         {"TRIP.FLW.saved", "TRIP.FLW.save.", "TRIP.FLW.save.1a", "TRIP.FLW.sav"}) {
        write_file(dir / other, sheet_dated("4/4"));
    }

    FoundCopies found = find_kept_copies(dir / "TRIP.FLW", {});
    EXPECT_EQ(names_of(found.offered), (Names{dir / "TRIP.FLW.save.12", dir / "TRIP.FLW.save"}));
    EXPECT_EQ(found.not_sheets, Names{dir / "TRIP.FLW.save.2"});
    EXPECT_FALSE(exists(dir / "TRIP.FLW.save.1"));
    EXPECT_EQ(dir.names(),
              (Names{"TRIP.FLW", "TRIP.FLW.sav", "TRIP.FLW.save", "TRIP.FLW.save.",
                     "TRIP.FLW.save.12", "TRIP.FLW.save.1a", "TRIP.FLW.save.2", "TRIP.FLW.saved"}));
}

TEST(FindKeptCopies, ACopyEqualToANewerOneGoesWithoutAWordWhileItIsTheFileCompared) {
    // One run's work kept twice (a crash just after the hang-up's copy was whole), with the
    // sheet on disk and without it.
    for (bool sheet_on_disk : {true, false}) {
        SCOPED_TRACE(sheet_on_disk ? "with the sheet" : "without it");
        TempDir dir;
        if (sheet_on_disk) write_file(dir / "TRIP.FLW", sheet_dated("1/1"));
        write_aged(dir / "TRIP.FLW.save", sheet_dated("2/2"), 100);
        write_aged(dir / "TRIP.FLW.save.1", sheet_dated("2/2"), 50);
        write_aged(dir / "TRIP.FLW.save.2", sheet_dated("3/3"), 10);
        write_aged(dir / "TRIP.FLW.save.3", sheet_dated("3/3") + "\n", 5);  // not the same bytes
        FoundCopies found = find_kept_copies(dir / "TRIP.FLW", {});
        EXPECT_EQ(names_of(found.offered), (Names{dir / "TRIP.FLW.save.3", dir / "TRIP.FLW.save.2",
                                        dir / "TRIP.FLW.save.1"}));
        EXPECT_FALSE(exists(dir / "TRIP.FLW.save"));
    }
}

// The bytes under each of `names` in `dir`.
std::set<std::string> bytes_of(const TempDir& dir, const Names& names) {
    std::set<std::string> bytes;
    for (const std::string& name : names) bytes.insert(read_file(dir / name));
    return bytes;
}

TEST(FindKeptCopies, AHangUpsCopyLeftUnderItsTemporarysNameIsOfferedWhenWholeAndGoesWhenNot) {
    TempDir dir;
    write_file(dir / "TRIP.FLW", sheet_dated("1/1"));
    // Marked again once whole; marked by its name alone (written by an older run, or killed
    // before that mark) yet whole; cut short; held by a run that still writes it; and
    // another program's file under such a name, unmarked.
    test_support::write_left_temporary(dir.path(), ".TRIP.FLW.save.flowe-Whole1",
                                       sheet_dated("2/2"), LeftMark::AsItStood);
    test_support::write_left_temporary(dir.path(), ".TRIP.FLW.save.flowe-Named1",
                                       sheet_dated("3/3"));
    test_support::write_left_temporary(dir.path(), ".TRIP.FLW.save.flowe-Half01",
                                       sheet_dated("4/4").substr(0, 700));
    test_support::write_left_temporary(dir.path(), ".TRIP.FLW.save.flowe-Held01",
                                       sheet_dated("5/5").substr(0, 700));
    write_file(dir / ".TRIP.FLW.save.flowe-Theirs", sheet_dated("6/6"));
    int held = ::open((dir / ".TRIP.FLW.save.flowe-Held01").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_len = 1;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);

    FoundCopies found = find_kept_copies(dir / "TRIP.FLW", {});
    ::close(held);
    const Names offered = names_of(found.offered);
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()),
              (std::set<std::string>{dir / "TRIP.FLW.save", dir / "TRIP.FLW.save.1"}));
    EXPECT_EQ(bytes_of(dir, {"TRIP.FLW.save", "TRIP.FLW.save.1"}),
              (std::set<std::string>{sheet_dated("2/2"), sheet_dated("3/3")}));
    EXPECT_EQ(dir.names(), (Names{".TRIP.FLW.save.flowe-Held01", ".TRIP.FLW.save.flowe-Theirs",
                                  "TRIP.FLW", "TRIP.FLW.save", "TRIP.FLW.save.1"}));
}

TEST(FindKeptCopies, ACopyLeftAsideByAKilledRemovalIsPutBackAndJudgedLikeAnyCopy) {
    // Beside the sheet, and in a state folder, where a path this long is a name cut to the
    // room a name has.
    TempDir dir;
    const std::string folder = dir / std::string(200, 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "state").c_str(), 0700), 0);
    const std::string sheet = folder + "/TRIP.FLW";
    write_file(sheet, sheet_dated("1/1"));
    const std::string state = dir / "state";
    const std::string state_copy = state_copy_base(state, sheet) + ".save";
    const std::string state_leaf = base_of(state_copy);
    ASSERT_GT(state_leaf.size(), 200u);
    // A start killed as it removed a copy equal to the sheet, once the copy was aside.
    write_aged(folder + "/TRIP.FLW.save", sheet_dated("1/1"), 10);
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        HeldNames held([](const NameChange& change) {
            if (std::string_view(change.call) == "unlinkat" &&
                std::string_view(change.from).find(".flowe-aside-") != std::string_view::npos) {
                ::raise(SIGKILL);
            }
        });
        find_kept_copies(sheet, {});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(dir.names(std::string(200, 'd')).size(), 2u);
    ASSERT_FALSE(exists(folder + "/TRIP.FLW.save"));
    // Left by a removal after a save, the sheet saved again since; and in the state folder.
    write_aged(folder + "/.TRIP.FLW.save.3.flowe-aside-Aside1", sheet_dated("2/2"), 20);
    write_aged(state + "/." + state_leaf.substr(0, 200) + ".flowe-aside-Aside3",
               sheet_dated("3/3"), 30);

    FoundCopies found = find_kept_copies(sheet, {state});
    // Each under the first free copy's name when it was met; the one equal to the sheet then
    // went.
    ASSERT_EQ(found.offered.size(), 2u);
    EXPECT_EQ(read_file(found.offered[0].name), sheet_dated("2/2"));
    EXPECT_EQ(found.offered[1].name, state_copy);
    EXPECT_EQ(read_file(state_copy), sheet_dated("3/3"));
    EXPECT_EQ(dir.names(std::string(200, 'd')).size(), 2u);
}

TEST(FindKeptCopies, WithoutTheSheetEveryCopyIsOfferedAndNoneRemoved) {
    TempDir dir;
    write_file(dir / "TRIP.FLW.save", sheet_dated("1/1"));
    FoundCopies found = find_kept_copies(dir / "TRIP.FLW", {});
    EXPECT_EQ(names_of(found.offered), Names{dir / "TRIP.FLW.save"});
    EXPECT_TRUE(exists(dir / "TRIP.FLW.save"));
}

TEST(FindKeptCopies, StateFoldersAreLookedInOnlyWhenTheFolderRuleLetsThem) {
    TempDir dir;
    write_file(dir / "TRIP.FLW", sheet_dated("1/1"));
    ASSERT_EQ(::mkdir((dir / "mine").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "open").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
    const std::string mine = state_copy_base(dir / "mine", dir / "TRIP.FLW") + ".save";
    const std::string open = state_copy_base(dir / "open", dir / "TRIP.FLW") + ".save";
    write_aged(mine, sheet_dated("2/2"), 100);
    write_aged(open, sheet_dated("3/3"), 10);
    FoundCopies found = find_kept_copies(dir / "TRIP.FLW", {dir / "open", dir / "mine"});
    EXPECT_EQ(names_of(found.offered), Names{mine});
    EXPECT_TRUE(exists(open));
}

TEST(FindKeptCopies, EachStateFolderOffersItsOwnCopyUnderTheSameName) {
    TempDir dir;
    write_file(dir / "TRIP.FLW", sheet_dated("1/1"));
    for (const char* folder : {"xdg", "home"}) ASSERT_EQ(::mkdir((dir / folder).c_str(), 0700), 0);
    const std::string xdg = state_copy_base(dir / "xdg", dir / "TRIP.FLW") + ".save";
    const std::string home = state_copy_base(dir / "home", dir / "TRIP.FLW") + ".save";
    ASSERT_EQ(base_of(xdg), base_of(home));
    write_aged(xdg, sheet_dated("2/2"), 100);
    write_aged(home, sheet_dated("3/3"), 10);
    FoundCopies found = find_kept_copies(dir / "TRIP.FLW", {dir / "xdg", dir / "home"});
    EXPECT_EQ(names_of(found.offered), (Names{home, xdg}));
}

TEST(FindKeptCopies, TheSheetsOwnFileUnderACopysNameIsNeitherRemovedNorOffered) {
    // Each time the copy's bytes are the sheet's, since the two names hold one file.
    struct Case {
        const char* what;
        void (*make)(const TempDir& dir);
    };
    const Case cases[] = {
        {"the sheet a link to its copy",
         [](const TempDir& dir) {
             write_file(dir / "TRIP.FLW.save", sheet_dated("1/1"));
             ::symlink("TRIP.FLW.save", (dir / "TRIP.FLW").c_str());
         }},
        {"the copy a link to the sheet",
         [](const TempDir& dir) {
             write_file(dir / "TRIP.FLW", sheet_dated("1/1"));
             ::symlink("TRIP.FLW", (dir / "TRIP.FLW.save").c_str());
         }},
        {"the copy a second name of the sheet",
         [](const TempDir& dir) {
             write_file(dir / "TRIP.FLW", sheet_dated("1/1"));
             ::link((dir / "TRIP.FLW").c_str(), (dir / "TRIP.FLW.save").c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir);
        FoundCopies found = find_kept_copies(dir / "TRIP.FLW", {});
        EXPECT_TRUE(found.offered.empty());
        EXPECT_TRUE(found.not_sheets.empty());
        EXPECT_EQ(dir.names(), (Names{"TRIP.FLW", "TRIP.FLW.save"}));
        EXPECT_EQ(read_file(dir / "TRIP.FLW"), sheet_dated("1/1"));
    }
}

// Another program's file renamed over `name` (a full path) at once: a sheet dated 6/6.
void rename_theirs_over(const std::string& name) {
    const std::string theirs = name + ".theirs";
    write_file(theirs, sheet_dated("6/6"));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::rename(theirs.c_str(), name.c_str()), 0);
}

TEST(FindKeptCopies, AnEqualCopyGoesOnlyWhileItIsTheFileCompared) {
    TempDir dir;
    write_file(dir / "TRIP.FLW", sheet_dated("1/1"));
    write_file(dir / "TRIP.FLW.save", sheet_dated("1/1"));
    // Between the comparison and the removal, another program's file takes the name.
    // Once: the program's own later steps (putting a file back) go through.
    HeldNames held([&](const NameChange& change) {
        if (change.number == 1) rename_theirs_over(dir / "TRIP.FLW.save");
    });
    FoundCopies found = find_kept_copies(dir / "TRIP.FLW", {});
    EXPECT_GE(held.calls(), 1);
    EXPECT_TRUE(found.offered.empty());
    EXPECT_EQ(read_file(dir / "TRIP.FLW.save"), sheet_dated("6/6"));
    EXPECT_EQ(dir.names(), (Names{"TRIP.FLW", "TRIP.FLW.save"}));
}

TEST(FindKeptCopies, AnotherUsersCopyIsNeverOffered) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    TempDir dir;
    write_file(dir / "TRIP.FLW.save", sheet_dated("1/1"));
    ASSERT_EQ(::chown((dir / "TRIP.FLW.save").c_str(), 65534, 65534), 0);
    FoundCopies found = find_kept_copies(dir / "TRIP.FLW", {});
    EXPECT_TRUE(found.offered.empty());
    EXPECT_TRUE(found.not_sheets.empty());
}

// The in-memory terminal, with a step of the test's own run while the program waits for
// its next key: whatever another program does while a question is on the screen.
class WaitingTerminal : public MemoryTerminal {
  public:
    using MemoryTerminal::MemoryTerminal;
    KeyRead read_key() override {
        if (while_waiting) std::exchange(while_waiting, nullptr)();
        return MemoryTerminal::read_key();
    }
    std::function<void()> while_waiting;
};

// Recovery::offer over the in-memory terminal: the plain screen before the main one.
class RecoveryOffer : public ::testing::Test {
  protected:
    explicit RecoveryOffer(const Charset& charset = Charset::Utf8)
        : terminal_({25, 80}, MemoryTerminal::Lines::Keyboard, charset), console_(terminal_) {
        make_blank_sheet(sheet_);
        sheet_.file_name = dir_ / "TRIP.FLW";
    }
    // Copies named .save, .save.1 ... dated 2/1, 2/2 ..., the first the newest, made on
    // 2027-01-04 at 14:32, then a minute earlier each.
    FoundCopies copies(int count) {
        FoundCopies found;
        for (int i = 0; i < count; ++i) {
            std::string name = dir_ / "TRIP.FLW.save" + (i == 0 ? "" : "." + std::to_string(i));
            write_file(name, sheet_dated(("2/" + std::to_string(i + 1)).c_str()));
            EXPECT_TRUE(test_support::set_local_mtime(name, 2027, 1, 4, 14, 32 - i));
            found.offered.push_back(found_copy(name));
        }
        return found;
    }
    // The question about the copy `name` made at `when`, with `others` said between.
    static std::string question(const std::string& name, const char* when,
                                const std::string& others = "") {
        return "\nUnsaved work was kept in " + name + "\non " + when + others +
               "\nOpen it, leave it or delete it? (Y/N/D)\n";
    }
    std::string asked() const { return terminal_.plain_output(); }

    TempDir dir_;
    WaitingTerminal terminal_;
    Console console_;
    ExpenseSheet sheet_;
    Recovery recovery_;
};

TEST_F(RecoveryOffer, AsksAboutTheNewestAndSaysHowManyOthersThereAre) {
    struct Case {
        int copies;
        const char* others;
    };
    for (Case c : {Case{1, ""}, Case{2, "\n1 other copy is kept too"},
                   Case{3, "\n2 other copies are kept too"}}) {
        SCOPED_TRACE(c.copies);
        MemoryTerminal terminal;
        Console console(terminal);
        terminal.press('n');
        EXPECT_EQ(told(recovery_.offer(console, copies(c.copies), sheet_)), Told::Declined);
        EXPECT_EQ(terminal.plain_output(),
                  question(dir_ / "TRIP.FLW.save", "2027-01-04 14:32", c.others));
    }
}

TEST_F(RecoveryOffer, YesTakesTheCopysRecordsButNotItsName) {
    FoundCopies found = copies(2);
    write_file(found.offered[0].name, [] {
        ExpenseSheet kept;
        make_blank_sheet(kept);
        std::strcpy(kept.records[3].description, "Ferry");
        kept.odometer_start = 1234.5f;
        return serialize_sheet(kept);
    }());
    terminal_.press({'x', 'y'});  // a key that is no answer only rings
    EXPECT_EQ(told(recovery_.offer(console_, found, sheet_)), Told::Opened);
    EXPECT_EQ(terminal_.plain_bells(), 1);
    EXPECT_STREQ(sheet_.records[3].description, "Ferry");
    EXPECT_EQ(sheet_.odometer_start, 1234.5f);
    EXPECT_EQ(sheet_.file_name, dir_ / "TRIP.FLW");
}

TEST_F(RecoveryOffer, DeleteRemovesOnlyTheFileAskedAboutAndGoesOnWithTheSheet) {
    const std::string before = serialize_sheet(sheet_);
    FoundCopies found = copies(2);
    terminal_.press('d');
    EXPECT_EQ(told(recovery_.offer(console_, found, sheet_)), Told::Declined);
    EXPECT_EQ(serialize_sheet(sheet_), before);
    EXPECT_EQ(dir_.names(), Names{"TRIP.FLW.save.1"});

    // Another program's file renamed over the copy's name while the question waits stays.
    found = copies(1);
    terminal_.while_waiting = [&] { rename_theirs_over(found.offered[0].name); };
    terminal_.press('D');
    EXPECT_EQ(told(recovery_.offer(console_, found, sheet_)), Told::Declined);
    EXPECT_EQ(read_file(found.offered[0].name), sheet_dated("6/6"));
    EXPECT_EQ(serialize_sheet(sheet_), before);

    // In French, S for supprimer.
    MemoryTerminal terminal;
    Console french(terminal, '.', Language::French);
    ::unlink(found.offered[0].name.c_str());
    found = copies(1);
    terminal.press('s');
    EXPECT_EQ(told(recovery_.offer(french, found, sheet_)), Told::Declined);
    EXPECT_FALSE(exists(found.offered[0].name));
}

TEST_F(RecoveryOffer, NoAndTheEndOfInputLeaveTheSheetAsItWas) {
    const std::string before = serialize_sheet(sheet_);
    terminal_.press('N');
    EXPECT_EQ(told(recovery_.offer(console_, copies(1), sheet_)), Told::Declined);
    EXPECT_EQ(told(recovery_.offer(console_, copies(1), sheet_)), Told::InputEnded);
    EXPECT_EQ(serialize_sheet(sheet_), before);
    // Nothing was opened, so nothing goes.
    recovery_.forget_opened();
    EXPECT_TRUE(exists(dir_ / "TRIP.FLW.save"));
}

TEST_F(RecoveryOffer, FilesThatAreNoSheetsAreNamedAndNothingIsAskedWithoutACopy) {
    FoundCopies found;
    found.not_sheets = {dir_ / "TRIP.FLW.save.4"};
    EXPECT_EQ(told(recovery_.offer(console_, found, sheet_)), Told::NothingKept);
    EXPECT_EQ(asked(), "\nNot a Fernlowe file, left as it is: " + dir_ / "TRIP.FLW.save.4" + "\n");
    EXPECT_EQ(told(recovery_.offer(console_, FoundCopies{}, sheet_)), Told::NothingKept);
    EXPECT_EQ(asked(), "\nNot a Fernlowe file, left as it is: " + dir_ / "TRIP.FLW.save.4" + "\n");
}

TEST_F(RecoveryOffer, AnOldSheetWrittenToDuringAKilledSaveIsKeptNamedAndSaid) {
    write_file(dir_ / "TRIP.FLW", sheet_dated("1/1"));
    // The old sheet a killed save had swapped out and marked, written to since; beside it,
    // a temporary marked as it stood, which goes as it did.
    test_support::write_left_temporary(dir_.path(), ".TRIP.FLW.flowe-k3Xw9Q", "their work",
                                       LeftMark::WrittenSince);
    test_support::write_left_temporary(dir_.path(), ".TRIP.FLW.flowe-Ab12Cd", "old sheet",
                                       LeftMark::AsItStood);
    FoundCopies found = find_kept_copies(dir_ / "TRIP.FLW", {});
    EXPECT_EQ(found.written_during_save, Names{dir_ / "TRIP.FLW.1"});
    EXPECT_EQ(dir_.names(), (Names{"TRIP.FLW", "TRIP.FLW.1"}));
    EXPECT_EQ(read_file(dir_ / "TRIP.FLW.1"), "their work!");
    EXPECT_EQ(told(recovery_.offer(console_, found, sheet_)), Told::NothingKept);
    EXPECT_EQ(asked(), "\nAnother program wrote to " + dir_ / "TRIP.FLW" +
                           " while it was being saved; that file is kept as " +
                           dir_ / "TRIP.FLW.1" + "\n");
}

TEST_F(RecoveryOffer, TheCopyOpenedGoesOnceSavedOnlyWhileItIsTheFileThatWasOpened) {
    FoundCopies found = copies(2);
    terminal_.press('y');
    ASSERT_EQ(told(recovery_.offer(console_, found, sheet_)), Told::Opened);
    recovery_.forget_opened();
    EXPECT_FALSE(exists(found.offered[0].name));
    EXPECT_TRUE(exists(found.offered[1].name));

    // Changed since it was opened (another run kept new work under the name): it stays.
    found = copies(1);
    terminal_.press('y');
    ASSERT_EQ(told(recovery_.offer(console_, found, sheet_)), Told::Opened);
    write_file(found.offered[0].name, sheet_dated("9/9") + "\n");
    recovery_.forget_opened();
    EXPECT_EQ(read_file(found.offered[0].name), sheet_dated("9/9") + "\n");
}

TEST_F(RecoveryOffer, YesLoadsTheFileAskedAboutWhateverIsRenamedOverItsName) {
    FoundCopies found = copies(1);
    const std::string copy = found.offered[0].name;
    // In a folder open to all, another user puts her own file under the copy's name while
    // the question waits.
    terminal_.while_waiting = [&] { rename_theirs_over(copy); };
    terminal_.press('y');
    ASSERT_EQ(told(recovery_.offer(console_, found, sheet_)), Told::Opened);
    EXPECT_STREQ(sheet_.records[0].date, "2/1");
    // Her file is not the one opened: the save that takes the work in leaves it.
    recovery_.forget_opened();
    EXPECT_EQ(read_file(copy), sheet_dated("6/6"));
}

TEST_F(RecoveryOffer, ACopyThatChangedWhileAskedIsAskedAboutAgain) {
    FoundCopies found = copies(1);
    const std::string copy = found.offered[0].name;
    // The same file, written over in place while the question waits, the next morning.
    terminal_.while_waiting = [&] {
        std::ofstream(copy, std::ios::binary | std::ios::in | std::ios::out) << sheet_dated("7/7");
        test_support::set_local_mtime(copy, 2027, 1, 5, 9, 5);
    };
    terminal_.press({'y', 'y'});
    ASSERT_EQ(told(recovery_.offer(console_, found, sheet_)), Told::Opened);
    EXPECT_EQ(asked(), question(copy, "2027-01-04 14:32") + question(copy, "2027-01-05 09:05"));
    EXPECT_STREQ(sheet_.records[0].date, "7/7");
}

TEST_F(RecoveryOffer, TheCopyOpenedGoesOnlyWhileItIsTheFileOpened) {
    FoundCopies found = copies(1);
    terminal_.press('y');
    ASSERT_EQ(told(recovery_.offer(console_, found, sheet_)), Told::Opened);
    // Between the look at the name and the removal, another program's file takes it.
    HeldNames held([&](const NameChange& change) {
        if (change.number == 1) rename_theirs_over(found.offered[0].name);
    });
    recovery_.forget_opened();
    EXPECT_GE(held.calls(), 1);
    EXPECT_EQ(read_file(found.offered[0].name), sheet_dated("6/6"));
    EXPECT_EQ(dir_.names(), Names{"TRIP.FLW.save"});
}

class Latin1RecoveryOffer : public RecoveryOffer {
  protected:
    Latin1RecoveryOffer() : RecoveryOffer(Charset::for_codeset("ISO-8859-1")) {}
};

TEST_F(Latin1RecoveryOffer, NamesAreReadInTheTerminalsOwnSet) {
    // é in Latin-1; the plain screen holds code page 437 bytes, which the terminal shows
    // in its set again.
    const std::string name = dir_ / "CAF\xe9.FLW.save";
    write_file(name, sheet_dated("1/1"));
    FoundCopies found;
    found.offered = {found_copy(name)};
    found.not_sheets = {dir_ / "CR\xe8ME.FLW.save"};
    terminal_.press('n');
    told(recovery_.offer(console_, found, sheet_));
    EXPECT_NE(asked().find("left as it is: " + dir_ / "CR\x8aME.FLW.save\n"), std::string::npos)
        << asked();
    EXPECT_NE(asked().find("Unsaved work was kept in " + dir_ / "CAF\x82.FLW.save\n"),
              std::string::npos)
        << asked();
}

}  // namespace
