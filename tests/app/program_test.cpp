// The program from the command line to its exit status, driven through the in-memory
// terminal: every start-up outcome, the lock, what a save checks before it replaces a file,
// paths as long as the system takes, and the hang-up copy.
#include "app/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/exit_status.h"
#include "app/kept_copy.h"
#include "app/sheet_lock.h"
#include "app/startup.h"
#include "console/testing/memory_terminal.h"
#include "files/file_lock.h"
#include "sheet/sheet.h"
#include "sheet/sheet_file.h"
#include "tests/support/files.h"
#include "tests/support/held_names.h"
#include "tests/support/left_temporary.h"
#include "tests/support/rename_call.h"

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Hands run_program a terminal the test keeps, so its output can be read afterwards.
class LentTerminal : public Terminal {
  public:
    LentTerminal(MemoryTerminal& to, std::function<void()> at_end,
                 std::function<void()> at_start = nullptr,
                 std::vector<std::string>* rows_8 = nullptr,
                 std::function<void(const Screen&)> on_present = nullptr)
        : to_(to), at_end_(at_end), at_start_(at_start), rows_8_(rows_8), on_present_(on_present) {}
    KeyRead read_key() override {
        if (at_start_) std::exchange(at_start_, nullptr)();
        if (to_.codes_left() == 0 && at_end_) std::exchange(at_end_, nullptr)();
        return to_.read_key();
    }
    bool lines_from_keyboard() const override { return to_.lines_from_keyboard(); }
    LineStatus read_stream_line(std::string& line) override { return to_.read_stream_line(line); }
    TerminalSize size() override { return to_.size(); }
    const Charset& charset() const override { return to_.charset(); }
    void present(const Screen& screen) override {
        if (rows_8_) {
            rows_8_->push_back(screen.row_text(8));
            for (int r = 1; r <= screen.rows(); ++r) rows_8_->back() += "\n" + screen.row_text(r);
        }
        if (on_present_) on_present_(screen);
        to_.present(screen);
    }
    void write_plain(std::string_view text) override { to_.write_plain(text); }
    void plain_bell() override { to_.plain_bell(); }

  private:
    MemoryTerminal& to_;
    std::function<void()> at_end_;      // runs once, when the scripted keys are used up
    std::function<void()> at_start_;    // runs once, before the first key is read
    std::vector<std::string>* rows_8_;  // row 8 of every screen shown, then all its rows
    std::function<void(const Screen&)> on_present_;  // sees every screen as it is shown
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    int run(std::vector<std::string> args, bool with_terminal = true) {
        ProgramIo io{
            [this](std::string_view text) { out_ += text; },
            [this](std::string_view text) { err_ += text; },
            [this, with_terminal]() -> std::unique_ptr<Terminal> {
                if (!with_terminal) return nullptr;
                return std::make_unique<LentTerminal>(terminal_, at_end_, at_start_, &rows_8_,
                                                      on_present_);
            },
        };
        io.standard_taken = standard_taken_;
        return run_program(args, io);
    }

    static bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

    TempDir temp_;
    const std::string dir_ = temp_.path();
    std::string out_, err_;
    bool standard_taken_ = true;  // as main found the standard descriptors
    // Whether row 8 of a screen shown during the run held `text`.
    bool showed_on_row_8(const std::string& text) const {
        for (const std::string& shown : rows_8_) {
            if (shown.substr(0, shown.find('\n')).find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Whether any row of a screen shown during the run held `text`.
    bool showed(const std::string& text) const {
        for (const std::string& shown : rows_8_) {
            if (shown.find(text) != std::string::npos) return true;
        }
        return false;
    }

    MemoryTerminal terminal_;
    std::function<void()> at_end_;
    std::function<void()> at_start_;
    std::vector<std::string> rows_8_;
    // Runs with every screen shown: a save shows its message between its look at the name
    // and its rename, so what runs there races the save for certain.
    std::function<void(const Screen&)> on_present_;
};

TEST_F(ProgramTest, UsageHelpAndVersionNeedNoTerminal) {
    EXPECT_EQ(run({}, false), 1);
    EXPECT_EQ(out_, "\nUsage: FLOWE <filename>\n");
    out_.clear();
    EXPECT_EQ(run({"a", "b"}, false), 1);
    EXPECT_EQ(out_, "\nUsage: FLOWE <filename>\n");
    out_.clear();
    EXPECT_EQ(run({"--help"}, false), 0);
    EXPECT_EQ(out_.rfind("Usage: FLOWE <filename>\n", 0), 0u);
    const std::string help = out_;
    out_.clear();
    EXPECT_EQ(run({"-h"}, false), 0);
    EXPECT_EQ(out_, help);
    out_.clear();
    // a sheet named -h, with its folder before it: not the help but that sheet
    write_file(path("-H.FLW"), "not a sheet");
    EXPECT_EQ(run({path("-h")}, false), 3);
    EXPECT_EQ(out_, "\aThis is not a Fernlowe file\n");
    out_.clear();
    EXPECT_EQ(run({"--version"}, false), 0);
    EXPECT_EQ(out_, "Fernlowe 1.2\n");
}

TEST_F(ProgramTest, NotASheetFileIsLeftAlone) {
    write_file(path("TRIP.FLW"), "flw and more");
    EXPECT_EQ(run({path("trip")}, false), 3);
    EXPECT_EQ(out_, "\aThis is not a Fernlowe file\n");
    EXPECT_EQ(read_file(path("TRIP.FLW")), "flw and more");
}

// The editor opens a kept copy by its own name: the file read is the copy (here not a
// sheet), not a missing TRIP.FLW.SAVE that would be offered as a new sheet.
TEST_F(ProgramTest, AKeptCopyOpensByItsOwnName) {
    write_file(path("TRIP.FLW.save"), "not a sheet");
    EXPECT_EQ(run({path("TRIP.FLW.save")}, false), 3);
    EXPECT_EQ(out_, "\aThis is not a Fernlowe file\n");
}

TEST_F(ProgramTest, NamesThatAreNotFilesAreNotSheets) {
    ASSERT_EQ(mkfifo(path("PIPE.FLW").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("DIR.FLW").c_str(), 0700), 0);
    // A socket cannot even be opened.
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socket_name = path("SOCK.FLW");
    ASSERT_LT(socket_name.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_name.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nobody writes to the FIFO: opening it for reading must not wait for a writer.
    for (const char* name : {"pipe", "dir", "sock"}) {
        out_.clear();
        EXPECT_EQ(run({path(name)}, false), 3) << name;
        EXPECT_EQ(out_, "\aThis is not a Fernlowe file\n") << name;
    }
    close(sock);
}

TEST_F(ProgramTest, NameEndingInASlashIsRefusedAndMakesNoHiddenFile) {
    ASSERT_EQ(mkdir(path("trips").c_str(), 0700), 0);
    terminal_.press({'y', KEY_F2});
    EXPECT_EQ(run({path("trips/")}), 3);
    EXPECT_EQ(out_, "\aThis is not a Fernlowe file: " + path("trips/") + " names a folder\n");
    EXPECT_FALSE(exists(path("trips/.FLW")));
}

TEST_F(ProgramTest, NewFileQuestion) {
    terminal_.press({'x', 'N'});
    EXPECT_EQ(run({path("trip")}), 2);
    EXPECT_EQ(terminal_.plain_output(),
              "\nUnable to open " + path("TRIP.FLW") + "\nIs it a new file? (Y/N)");
    EXPECT_EQ(terminal_.plain_bells(), 1);
    EXPECT_FALSE(exists(path("TRIP.FLW")));
}

TEST_F(ProgramTest, NewSheetQuitWithoutSavingLeavesNoFile) {
    terminal_.press({'y', KEY_ESC, 'N', 'Y'});
    EXPECT_EQ(run({path("trip")}), 0);
    EXPECT_FALSE(exists(path("TRIP.FLW")));
}

TEST_F(ProgramTest, NoTerminalWhereAKeyIsNeeded) {
    EXPECT_EQ(run({path("trip")}, false), 4);
    EXPECT_NE(err_.find("terminal"), std::string::npos);
    EXPECT_FALSE(exists(path("TRIP.FLW")));
}

TEST_F(ProgramTest, ControlBytesOfANameNeverReachTheTerminal) {
    EXPECT_EQ(run({path("a\x1b[2Jb")}, false), 4);
    EXPECT_NE(err_.find("A?[2JB.FLW"), std::string::npos) << err_;
    EXPECT_EQ(err_.find('\x1b'), std::string::npos);
}

TEST_F(ProgramTest, EightBitControlBytesOfANameNeverReachTheTerminal) {
    struct Case {
        const char* locale;
        const char* argument;
        const char* shown;
    };
    // \x9b alone is CSI on terminals that take 8-bit controls; \xc2\x9b is U+009B; \xc3\x9b
    // is a letter in UTF-8 but in another locale two bytes, the second of them CSI.
    const Case cases[] = {
        {"C.UTF-8",
         "a\x9b"
         "2J",
         "A?2J.FLW"},
        {"C.UTF-8",
         "a\xc2\x9b"
         "2J",
         "A?2J.FLW"},
        {"C.UTF-8", "a\xc3\x9b", "A\xc3\x9b.FLW"},
        {"C.UTF-8", "a\x80\x9f\xa0", "A??\xa0.FLW"},
        {"C",
         "a\x9b"
         "2J",
         "A?2J.FLW"},
        {"C", "a\xc3\x9b", "A\xc3?.FLW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.argument);
        ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr);
        err_.clear();
        EXPECT_EQ(run({path(c.argument)}, false), 4);
        EXPECT_NE(err_.find(path(c.shown)), std::string::npos) << err_;
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST_F(ProgramTest, UnreadableExistingFileIsNotReplaced) {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    const std::string bytes = serialize_sheet(sheet);
    write_file(path("TRIP.FLW"), bytes);
    ASSERT_EQ(chmod(path("TRIP.FLW").c_str(), 0), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    // Root reads any file: run the program as an ordinary user in a child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(90);
        int status = run({path("trip")});
        bool said = out_ == "\nUnable to open " + path("TRIP.FLW") + ": Permission denied\n";
        _exit(status == 2 && said ? 0 : 91);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    chmod(path("TRIP.FLW").c_str(), 0600);
    EXPECT_EQ(read_file(path("TRIP.FLW")), bytes);
}

class SavedSheetTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        make_blank_sheet(sheet_);
        sheet_.file_name = path("TRIP.FLW");
        ASSERT_EQ(save_sheet(sheet_, {}).result, SaveResult::Saved);
        bytes_ = read_file(path("TRIP.FLW"));
    }
    ExpenseSheet sheet_;
    std::string bytes_;
};

TEST_F(SavedSheetTest, AStandardDescriptorNothingCouldTakeStopsTheStartBeforeTheSheet) {
    standard_taken_ = false;
    EXPECT_EQ(run({path("trip")}), EXIT_FILE_LIMIT);
    EXPECT_EQ(err_,
              "Fernlowe cannot start: a closed standard input, output or error could be opened "
              "on neither /dev/null nor a pipe\n");
    EXPECT_TRUE(rows_8_.empty()) << "no screen";
    EXPECT_EQ(read_file(path("TRIP.FLW")), bytes_);
}

TEST_F(SavedSheetTest, SecondEditorIsRefused) {
    SheetLock other;
    ASSERT_EQ(other.acquire(path("TRIP.FLW")).result, LockResult::Locked);
    EXPECT_EQ(run({path("trip")}, false), 5);
    EXPECT_EQ(out_, path("TRIP.FLW") + " is open in another Fernlowe (process " +
                        std::to_string(getpid()) + ")\n");
}

TEST_F(SavedSheetTest, AHolderThatHasNotMarkedItselfYetIsShownAsAQuestionMark) {
    // The lock byte taken, the process's mark not yet set, as just after another start.
    const int fd = ::open(path("TRIP.FLW").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(lock_byte(fd, LOCK_BYTE));
    EXPECT_EQ(run({path("trip")}, false), 5);
    EXPECT_EQ(out_, path("TRIP.FLW") + " is open in another Fernlowe (process ?)\n");
    ::close(fd);
}

TEST_F(SavedSheetTest, AReadLockNeverKeepsTheOwnerOut) {
    // Anyone who may read the sheet can take a read lock: it is no editor's, so the owner
    // opens, edits and saves, and her saved sheet is held as usual.
    int reader = open(path("TRIP.FLW").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    struct flock forged = {};
    forged.l_type = F_RDLCK;
    forged.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(reader, F_OFD_SETLK, &forged), 0);
    terminal_.press({'7', KEY_ENTER, KEY_F2});
    LockOutcome meanwhile;
    at_end_ = [&] { meanwhile = SheetLock().acquire(path("TRIP.FLW")); };
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_EQ(read_file(path("TRIP.FLW")).substr(5, 2), std::string("7\0", 2));
    EXPECT_EQ(meanwhile.result, LockResult::HeldByOther);
    close(reader);
}

TEST_F(SavedSheetTest, AFernloweThatMayOnlyReadTakesNoLock) {
    // A viewer who may only read the sheet holds nothing while it has it open: the owner
    // still gets it. As root, the viewer is the user nobody.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path("TRIP.FLW").c_str(), geteuid() == 0 ? 0644 : 0444), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t viewer = fork();
    ASSERT_GE(viewer, 0);
    if (viewer == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(90);
        SheetLock lock;
        char result = lock.acquire(path("TRIP.FLW")).result == LockResult::Locked ? 'L' : 'F';
        if (write(ready[1], &result, 1) != 1) _exit(91);
        for (;;) pause();
    }
    close(ready[1]);
    char result = 0;
    EXPECT_EQ(read(ready[0], &result, 1), 1);
    close(ready[0]);
    EXPECT_EQ(result, 'L');
    chmod(path("TRIP.FLW").c_str(), 0644);
    SheetLock owner;
    EXPECT_EQ(owner.acquire(path("TRIP.FLW")).result, LockResult::Locked);
    kill(viewer, SIGKILL);
    waitpid(viewer, nullptr, 0);
}

TEST_F(SavedSheetTest, LockFollowsTheSheetAcrossSaves) {
    // After a save has replaced the file, the new file is held too.
    terminal_.press({'9', KEY_ENTER, KEY_F2, KEY_ENTER});
    LockOutcome meanwhile;
    at_end_ = [&] { meanwhile = SheetLock().acquire(path("TRIP.FLW")); };
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_EQ(meanwhile.result, LockResult::HeldByOther);
    EXPECT_EQ(meanwhile.holder, getpid());
    EXPECT_NE(read_file(path("TRIP.FLW")), bytes_);
    SheetLock after;
    EXPECT_EQ(after.acquire(path("TRIP.FLW")).result, LockResult::Locked);
}

TEST_F(SavedSheetTest, HeldSheetIsStillSavedInAFolderThatTakesNoNewFile) {
    // The file is rewritten in place there, so the lock already on it must not refuse it.
    ASSERT_EQ(chmod(path("TRIP.FLW").c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    // Root writes in any folder: run the program as an ordinary user in a child. A failed
    // F2 would take Esc as its key press, and the run would not end with status 0.
    terminal_.press({'9', KEY_ENTER, KEY_F2, KEY_ESC, 'Y', 'Y'});
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(90);
        if (access(dir_.c_str(), W_OK) == 0) _exit(92);  // else the test proves nothing
        _exit(run({path("trip")}));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(dir_.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(path("TRIP.FLW")).substr(5, 2), std::string("9\0", 2));
}

TEST_F(SavedSheetTest, HangUpKeepsChangesBesideTheSheet) {
    terminal_.press({'0', '1', '/', '0', '2', KEY_ENTER});
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_EQ(read_file(path("TRIP.FLW")), bytes_);  // the data file is not touched
    std::string copy = read_file(path("TRIP.FLW.save"));
    ASSERT_EQ(copy.size(), bytes_.size());
    EXPECT_EQ(copy.substr(5, 5), "01/02");
    EXPECT_NE(err_.find("TRIP.FLW.save"), std::string::npos);

    // A second hang-up never replaces the first copy (offered at the start, and declined).
    terminal_ = MemoryTerminal();
    terminal_.press({'n', 'X', KEY_ENTER});
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_EQ(read_file(path("TRIP.FLW.save")), copy);
    EXPECT_TRUE(exists(path("TRIP.FLW.save.1")));
}

TEST_F(SavedSheetTest, UnchangedSheetLeavesNoCopy) {
    terminal_.press({KEY_PGDN, KEY_TAB});
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_FALSE(exists(path("TRIP.FLW.save")));
}

TEST_F(SavedSheetTest, TerminateAndBreak) {
    terminal_.press({'A', KEY_ENTER});
    terminal_.end_input(InputEnd::Terminate);
    EXPECT_EQ(run({path("trip")}), 143);
    EXPECT_TRUE(exists(path("TRIP.FLW.save")));

    terminal_ = MemoryTerminal();
    terminal_.press({'B', KEY_ENTER});
    terminal_.end_input(InputEnd::Break);
    EXPECT_EQ(run({path("trip")}), 130);  // the user chose to drop it: no copy
    EXPECT_FALSE(exists(path("TRIP.FLW.save.1")));
}

// What a save finds under the sheet's name decides whether it asks, refuses or just saves.
// Record 1's date is typed as 7 before each save; `file` afterwards holds that edit or not.
struct SaveCheckCase {
    const char* what;
    const char* argument;
    std::function<void(ProgramTest&)> before;     // files in place before the run
    std::function<void(ProgramTest&)> meanwhile;  // done after start-up, before any key
    std::vector<KeyCode> keys;
    const char* asked;  // shown on row 8 ("" when nothing is asked)
    const char* file;
    bool replaced;
    const char* untouched;  // a file that must keep OTHER_WORK ("" none)
    // Done once, between the save's look at the name and its rename.
    std::function<void(ProgramTest&)> within = nullptr;
};

void PrintTo(const SaveCheckCase& c, std::ostream* os) {
    *os << c.what;
}

const std::string OTHER_WORK = "FLW another program's work";

class SaveChecks : public ProgramTest, public testing::WithParamInterface<SaveCheckCase> {
  public:
    void write_sheet(const std::string& name) {
        ExpenseSheet sheet;
        make_blank_sheet(sheet);
        sheet.file_name = path(name);
        ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    }
    void write_other(const std::string& name) { write_file(path(name), OTHER_WORK); }
    void rename_other_over(const std::string& name) {
        write_other("ELSEWHERE");
        ASSERT_EQ(rename(path("ELSEWHERE").c_str(), path(name).c_str()), 0);
    }
    void append_to(const std::string& name) {
        std::ofstream(path(name), std::ios::binary | std::ios::app) << "x";
    }
    void link_to_other(const std::string& name, const std::string& other) {
        write_other(other);
        ASSERT_EQ(unlink(path(name).c_str()), 0);
        ASSERT_EQ(symlink(other.c_str(), path(name).c_str()), 0);
    }
    bool holds_the_edit(const std::string& name) {
        return read_file(path(name)).substr(5, 2) == std::string("7\0", 2);
    }
};

TEST_P(SaveChecks, AskOrRefuseBeforeReplacingAnotherFile) {
    const SaveCheckCase& c = GetParam();
    if (c.before) c.before(*this);
    at_start_ = [&] {
        if (c.meanwhile) c.meanwhile(*this);
    };
    bool raced = false;
    on_present_ = [&](const Screen& screen) {
        if (c.within && !raced && screen.row_text(8).find("Saving") != std::string::npos) {
            raced = true;
            c.within(*this);
        }
    };
    for (KeyCode key : c.keys) terminal_.press(key);
    run({path(c.argument)});
    if (*c.asked) {
        EXPECT_TRUE(showed_on_row_8(c.asked)) << c.asked;
    } else {
        EXPECT_FALSE(showed_on_row_8("changed on disk"));
    }
    EXPECT_EQ(holds_the_edit(c.file), c.replaced);
    if (*c.untouched) {
        EXPECT_EQ(read_file(path(c.untouched)), OTHER_WORK);
    }
}

const std::vector<KeyCode> TYPE_7 = {'7', KEY_ENTER};
std::vector<KeyCode> keys(std::vector<KeyCode> first, std::vector<KeyCode> then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}
auto sheet_at(const char* name) {
    return [name](ProgramTest& t) { static_cast<SaveChecks&>(t).write_sheet(name); };
}
auto other_at(const char* name) {
    return [name](ProgramTest& t) { static_cast<SaveChecks&>(t).write_other(name); };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveChecks,
    testing::Values(
        SaveCheckCase{"NewSheetWhereNoFileAppeared", "new", nullptr, nullptr,
                      keys({'y'}, keys(TYPE_7, {KEY_F2})), "", "NEW.FLW", true, ""},
        SaveCheckCase{"NewSheetWhereAFileAppearedNo", "new", nullptr, other_at("NEW.FLW"),
                      keys({'y'}, keys(TYPE_7, {KEY_F2, 'n'})),
                      "NEW.FLW changed on disk. Replace it? (Y/N)", "NEW.FLW", false, ""},
        SaveCheckCase{"NewSheetWhereAFileAppearedYes", "new", nullptr, other_at("NEW.FLW"),
                      keys({'y'}, keys(TYPE_7, {KEY_F2, 'Y'})), "NEW.FLW changed on disk",
                      "NEW.FLW", true, ""},
        SaveCheckCase{"UnchangedSheet", "trip", sheet_at("TRIP.FLW"), nullptr,
                      keys(TYPE_7, {KEY_F2}), "", "TRIP.FLW", true, ""},
        SaveCheckCase{
            "RenamedOverFromOutside", "trip", sheet_at("TRIP.FLW"),
            [](ProgramTest& t) { static_cast<SaveChecks&>(t).rename_other_over("TRIP.FLW"); },
            keys(TYPE_7, {KEY_F2, 'N'}), "TRIP.FLW changed on disk", "TRIP.FLW", false, ""},
        SaveCheckCase{"ChangedByAnotherProgramEscNo", "trip", sheet_at("TRIP.FLW"),
                      [](ProgramTest& t) { static_cast<SaveChecks&>(t).append_to("TRIP.FLW"); },
                      keys(TYPE_7, {KEY_ESC, 'Y', 'N'}), "TRIP.FLW changed on disk", "TRIP.FLW",
                      false, ""},
        SaveCheckCase{"DatSheetAfterF4OverAnExistingFlw", "trip.dat",
                      [](ProgramTest& t) {
                          static_cast<SaveChecks&>(t).write_sheet("TRIP.DAT");
                          static_cast<SaveChecks&>(t).write_other("TRIP.FLW");
                      },
                      nullptr, keys(TYPE_7, {KEY_F4, 'b', KEY_F2, 'N'}), "TRIP.FLW changed on disk",
                      "TRIP.DAT", false, "TRIP.FLW"},
        SaveCheckCase{"SeveralPointsKeepTheirNameAfterF4", "trip.2024.flw",
                      [](ProgramTest& t) {
                          static_cast<SaveChecks&>(t).write_sheet("TRIP.2024.FLW");
                          static_cast<SaveChecks&>(t).write_other("TRIP.FLW");
                      },
                      nullptr, keys(TYPE_7, {KEY_F4, 'b', KEY_F2}), "", "TRIP.2024.FLW", true,
                      "TRIP.FLW"},
        // Within the save: between its look at the name and its rename.
        SaveCheckCase{"NewSheetAnotherFernloweSavedAndQuitWithin", "new", nullptr, nullptr,
                      keys({'y'}, keys(TYPE_7, {KEY_F2, 'n'})),
                      "NEW.FLW changed on disk. Replace it? (Y/N)", "NEW.FLW", false, "",
                      sheet_at("NEW.FLW")},
        SaveCheckCase{"NewSheetAnotherSavedWithinThenYes", "new", nullptr, nullptr,
                      keys({'y'}, keys(TYPE_7, {KEY_F2, 'y'})), "NEW.FLW changed on disk",
                      "NEW.FLW", true, "", sheet_at("NEW.FLW")},
        SaveCheckCase{
            "RewrittenByAnotherProgramWithin", "trip", sheet_at("TRIP.FLW"), nullptr,
            keys(TYPE_7, {KEY_F2, 'N'}), "TRIP.FLW changed on disk", "TRIP.FLW", false, "",
            [](ProgramTest& t) { static_cast<SaveChecks&>(t).rename_other_over("TRIP.FLW"); }},
        // The question names the file a yes would replace: where the link now leads.
        SaveCheckCase{"MadeALinkToAnotherFileWithin", "trip", sheet_at("TRIP.FLW"), nullptr,
                      keys(TYPE_7, {KEY_F2, 'N'}), "NOTES.TXT changed on disk", "TRIP.FLW", false,
                      "NOTES.TXT",
                      [](ProgramTest& t) {
                          static_cast<SaveChecks&>(t).link_to_other("TRIP.FLW", "NOTES.TXT");
                      }},
        SaveCheckCase{
            "MadeALinkToAnotherFileWithinThenYes", "trip", sheet_at("TRIP.FLW"), nullptr,
            keys(TYPE_7, {KEY_F2, 'Y'}), "NOTES.TXT changed on disk. Replace it? (Y/N)",
            "NOTES.TXT", true, "",
            [](ProgramTest&
                   t) { static_cast<SaveChecks&>(t).link_to_other("TRIP.FLW", "NOTES.TXT"); }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SaveChecks, AFileThatCouldNotGoBackUnderTheNameIsKeptAndNamed) {
    write_sheet("TRIP.FLW");
    // One program's file takes the name before the rename, a second one's before the
    // swap back that returns the first.
    bool raced = false;
    on_present_ = [&](const Screen& screen) {
        if (!raced && screen.row_text(8).find("Saving") != std::string::npos) {
            raced = true;
            rename_other_over("TRIP.FLW");
        }
    };
    int exchanges = 0;
    test_support::HeldNames held([&](const test_support::NameChange& change) {
        if (change.flags != RENAME_EXCHANGE || ++exchanges != 2) return;
        write_file(path("SECOND"), "the second program's work");
        ASSERT_EQ(rename(path("SECOND").c_str(), path("TRIP.FLW").c_str()), 0);
    });
    terminal_.press({'7', KEY_ENTER, KEY_F2, ' ', 'N'});
    run({path("trip")});
    EXPECT_TRUE(showed_on_row_8(path("TRIP.FLW.1") + " holds another program's file"));
    EXPECT_TRUE(showed_on_row_8(path("TRIP.FLW") + " changed on disk"));
    EXPECT_EQ(read_file(path("TRIP.FLW")), OTHER_WORK);
    EXPECT_EQ(read_file(path("TRIP.FLW.1")), "the second program's work");
}

TEST_F(SavedSheetTest, DatSheetSavedAsFlwAfterAYes) {
    // TRIP.DAT becomes TRIP.FLW after F4 as it always did, once the user says yes.
    write_file(path("TRIP.DAT"), bytes_);
    terminal_.press({'7', KEY_ENTER, KEY_F4, 'b', KEY_F2, 'Y'});
    run({path("trip.dat")});
    EXPECT_TRUE(showed_on_row_8("TRIP.FLW changed on disk"));
    EXPECT_EQ(read_file(path("TRIP.FLW")).substr(5, 2), std::string("7\0", 2));
    EXPECT_EQ(read_file(path("TRIP.DAT")), bytes_);
    EXPECT_TRUE(exists(path("TRIP.CSV")));
}

TEST_F(SavedSheetTest, LockMovesWithTheNameF4Gives) {
    // TRIP.DAT's sheet is TRIP.FLW's once F4 has named it so: the file it no longer saves
    // to is let go at once, and the one its next save replaces is held.
    write_file(path("TRIP.DAT"), bytes_);
    terminal_.press({KEY_F4, 'b'});
    LockOutcome old_name;
    LockOutcome new_name;
    at_end_ = [&] {
        old_name = SheetLock().acquire(path("TRIP.DAT"));
        new_name = SheetLock().acquire(path("TRIP.FLW"));
    };
    EXPECT_EQ(run({path("trip.dat")}), 129);
    EXPECT_EQ(old_name.result, LockResult::Locked);
    EXPECT_EQ(new_name.result, LockResult::HeldByOther);
    EXPECT_EQ(new_name.holder, getpid());
}

// Runs a second Fernlowe's part in a child: it saves NEW.FLW and holds it until killed.
pid_t other_fernlowe_holding(const std::string& name) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        ExpenseSheet sheet;
        make_blank_sheet(sheet);
        sheet.file_name = name;
        SheetLock lock;
        test_support::RenameCall lock_moves([&](int fd) { return lock.adopt(fd, name); });
        SaveHooks hooks;
        hooks.rename_watch = &lock_moves;
        char done = save_sheet(sheet, hooks).result == SaveResult::Saved ? 'S' : 'F';
        if (write(ready[1], &done, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char done = 0;
    if (read(ready[0], &done, 1) != 1 || done != 'S') pid = -1;
    close(ready[0]);
    return pid;
}

TEST_F(ProgramTest, TwoNewSheetsTheSecondSaveIsRefused) {
    const std::string other_bytes = [] {
        ExpenseSheet sheet;
        make_blank_sheet(sheet);
        return serialize_sheet(sheet);
    }();
    pid_t other = -1;
    at_start_ = [&] { other = other_fernlowe_holding(path("NEW.FLW")); };
    // One key after the refusal, then Esc: a refused save asks nothing more.
    terminal_.press({'y', '7', KEY_ENTER, KEY_F2, 'x', KEY_ESC, 'N', 'Y'});
    EXPECT_EQ(run({path("new")}), 0);
    ASSERT_GT(other, 0);
    EXPECT_TRUE(showed_on_row_8("NEW.FLW is open in another Fernlowe (process " +
                                std::to_string(other) + ")"));
    EXPECT_EQ(read_file(path("NEW.FLW")), other_bytes);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

TEST_F(ProgramTest, NameF4GivesThatAnotherFernloweHoldsIsNeverSavedOver) {
    // The lock cannot move onto a file another Fernlowe holds: the save under the new name
    // is refused as any is, and the work stays in memory, to be kept when the run ends.
    ExpenseSheet dat;
    make_blank_sheet(dat);
    dat.file_name = path("TRIP.DAT");
    ASSERT_EQ(save_sheet(dat, {}).result, SaveResult::Saved);
    const std::string dat_bytes = read_file(path("TRIP.DAT"));
    pid_t other = other_fernlowe_holding(path("TRIP.FLW"));
    ASSERT_GT(other, 0);
    const std::string held_bytes = read_file(path("TRIP.FLW"));
    terminal_.press({'7', KEY_ENTER, KEY_F4, 'b', KEY_F2, 'x'});
    EXPECT_EQ(run({path("trip.dat")}), 129);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    EXPECT_TRUE(showed_on_row_8("TRIP.FLW is open in another Fernlowe (process " +
                                std::to_string(other) + ")"));
    EXPECT_EQ(read_file(path("TRIP.FLW")), held_bytes);
    EXPECT_EQ(read_file(path("TRIP.DAT")), dat_bytes);
    EXPECT_EQ(read_file(path("TRIP.FLW.save")).substr(5, 2), std::string("7\0", 2));
}

// In a window of 40 columns the refusal cannot follow the name on one row: the name and
// what holds it stand on row 7, the process on row 8, and the status lines come back.
TEST_F(ProgramTest, RefusalInAFortyColumnWindowTakesBothStatusRows) {
    terminal_ = MemoryTerminal({8, 40});
    pid_t other = -1;
    at_start_ = [&] { other = other_fernlowe_holding(path("NEW.FLW")); };
    terminal_.press({'y', KEY_F2, 'x', KEY_ESC, 'N', 'Y'});
    EXPECT_EQ(run({path("new")}), 0);
    ASSERT_GT(other, 0);
    const std::string process = "(process " + std::to_string(other) + ")";
    bool refused = false;
    bool status_lines_back = false;
    for (const std::string& shown : rows_8_) {
        if (shown.find("\n.../NEW.FLW is open in another Fernlowe \n" + process) !=
            std::string::npos) {
            refused = true;
        } else if (refused &&
                   shown.find("\nF1=TAX F2=SAVE F3=MILES F4=OUT F5=ABOUT") != std::string::npos) {
            status_lines_back = true;
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(status_lines_back);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

TEST_F(SavedSheetTest, ReportNeverReplacesASheetAnotherFernloweHolds) {
    const std::string csv = path("TRIP.CSV");
    pid_t other = other_fernlowe_holding(csv);  // someone edits TRIP.CSV as a sheet
    ASSERT_GT(other, 0);
    const std::string held_bytes = read_file(csv);
    terminal_.press({KEY_F4, 'b', 'x'});
    run({path("trip")});
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    EXPECT_TRUE(
        showed(csv + " is open in another Fernlowe (process " + std::to_string(other) + ")"));
    EXPECT_EQ(read_file(csv), held_bytes);
}

TEST_F(SavedSheetTest, StartUpRemovesTheSheetsLeftoverTemporaries) {
    test_support::write_left_temporary(dir_, ".TRIP.FLW.flowe-k3Xw9Q",
                                       "half a sheet from a killed save");
    terminal_.press({KEY_F5});
    run({path("trip")});
    EXPECT_FALSE(exists(path(".TRIP.FLW.flowe-k3Xw9Q")));
    EXPECT_EQ(read_file(path("TRIP.FLW")), bytes_);
}

// The leftovers lie beside the file the name leads to: beside a link's target when the sheet
// is named through a link into another folder, and the copy kept beside the link is still
// offered. A run that finds no terminal removes them too.
TEST_F(SavedSheetTest, StartUpRemovesLeftoverTemporariesBesideALinksTargetAndWithoutATerminal) {
    std::filesystem::create_directory(path("elsewhere"));
    std::filesystem::rename(path("TRIP.FLW"), path("elsewhere/TRIP.FLW"));
    std::filesystem::create_symlink("elsewhere/TRIP.FLW", path("TRIP.FLW"));
    test_support::write_left_temporary(dir_ + "/elsewhere", ".TRIP.FLW.flowe-k3Xw9Q",
                                       "half a sheet from a killed save");
    ExpenseSheet kept = sheet_;
    kept.file_name = path("TRIP.FLW.save");
    std::strcpy(kept.records[0].description, "Ferry");
    ASSERT_EQ(save_sheet(kept, {}).result, SaveResult::Saved);
    terminal_.press({'n', KEY_F5});
    run({path("trip")});
    EXPECT_FALSE(exists(path("elsewhere/.TRIP.FLW.flowe-k3Xw9Q")));
    EXPECT_NE(terminal_.plain_output().find("Unsaved work was kept in " + path("TRIP.FLW.save") +
                                            "\non "),
              std::string::npos)
        << terminal_.plain_output();

    test_support::write_left_temporary(dir_ + "/elsewhere", ".TRIP.FLW.flowe-Zz9Q2a",
                                       "another killed save");
    EXPECT_EQ(run({path("trip")}, false), 4);
    EXPECT_FALSE(exists(path("elsewhere/.TRIP.FLW.flowe-Zz9Q2a")));
}

TEST_F(SavedSheetTest, ARunWithoutATerminalSaysWhereAFileWrittenDuringAKilledSaveIsKept) {
    test_support::write_left_temporary(dir_, ".TRIP.FLW.flowe-k3Xw9Q", "their work",
                                       test_support::LeftMark::WrittenSince);
    EXPECT_EQ(run({path("trip")}, false), 4);
    EXPECT_EQ(read_file(path("TRIP.FLW.1")), "their work!");
    EXPECT_TRUE(err_.starts_with("Another program wrote to " + path("TRIP.FLW") +
                                 " while it was being saved; that file is kept as " +
                                 path("TRIP.FLW.1") + "\n"))
        << err_;
}

TEST_F(ProgramTest, NewSheetIsHeldFromItsFirstSave) {
    terminal_.press({'y', KEY_F2});
    LockOutcome meanwhile;
    at_end_ = [&] { meanwhile = SheetLock().acquire(path("NEW.FLW")); };
    EXPECT_EQ(run({path("new")}), 129);
    EXPECT_EQ(meanwhile.result, LockResult::HeldByOther);
    EXPECT_EQ(meanwhile.holder, getpid());
}

// A path as long as the system takes: the folders are made one by one from inside.
class LongPathTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        while (folder_.size() + 1 + 8 < 4090) {
            std::size_t part = std::min<std::size_t>(4090 - 8 - folder_.size() - 1, 250);
            folder_ += std::string(part, 'd') + "/";
            ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
        }
        name_ = folder_ + "TRIP.FLW";
        ASSERT_EQ(name_.size(), 4090u);
        ExpenseSheet sheet;
        make_blank_sheet(sheet);
        sheet.file_name = name_;
        ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_.substr(0, folder_.find('/')));
        std::filesystem::current_path(old_);
        ProgramTest::TearDown();
    }
    std::filesystem::path old_;
    std::string folder_, name_;
};

TEST_F(LongPathTest, SavesReportsAndTheHangUpCopyAllWork) {
    terminal_.press({'7', KEY_ENTER, KEY_F2, KEY_F4, 'b', '8', KEY_ENTER});
    EXPECT_EQ(run({folder_ + "trip"}), 129);
    EXPECT_EQ(read_file(name_).substr(5, 2), std::string("7\0", 2));
    EXPECT_TRUE(exists(folder_ + "TRIP.CSV"));
    EXPECT_EQ(read_file(name_ + ".save").substr(5, 2), std::string("8\0", 2));
}

TEST_F(ProgramTest, HangUpCopyIsNoMoreOpenThanTheSheet) {
    // Whoever may not read the sheet may not read its copy: the sheet's bits at most, and
    // owner-only for a sheet not yet on disk.
    struct Case {
        mode_t sheet;  // 0: no sheet on disk, the new-file question answered yes
        mode_t copy;
    };
    const mode_t mask = umask(022);
    for (Case c : {Case{0600, 0600}, Case{0640, 0640}, Case{0644, 0644}, Case{0, 0600}}) {
        SCOPED_TRACE(c.sheet);
        std::system(("rm -f '" + dir_ + "'/*").c_str());
        if (c.sheet) {
            ExpenseSheet sheet;
            make_blank_sheet(sheet);
            sheet.file_name = path("TRIP.FLW");
            ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
            ASSERT_EQ(chmod(sheet.file_name.c_str(), c.sheet), 0);
        }
        terminal_ = MemoryTerminal();
        if (!c.sheet) terminal_.press('y');
        terminal_.press({'7', KEY_ENTER});
        EXPECT_EQ(run({path("trip")}), 129);
        struct stat st {};
        ASSERT_EQ(stat(path("TRIP.FLW.save").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.copy);
    }
    umask(mask);
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(ProgramTest, StateFolderOthersCouldReadOrWriteIsNeverUsed) {
    // The copy cannot go beside a sheet whose name leaves no room for ".save". A state
    // folder must be the user's own and writable by no one else; the one under HOME is
    // next, and when both fail nothing is written anywhere and the message says why.
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        bool xdg_others_write;
        bool xdg_anothers;  // made by another user (needs root)
        bool home_others_write;
        const char* said;  // why the first folder was refused, when both were
    };
    const Case cases[] = {
        {"others may write in it", true, false, false, "others may write in it"},
        {"another user's", false, true, false, "it belongs to another user"},
        {"both refused", true, false, true, "others may write in it"},
        {"another user's, and the other refused", false, true, true, "it belongs to another user"},
    };
    const std::string name = std::string(251, 'T') + ".FLW";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.xdg_anothers && !root) continue;  // only root may give a folder away
        std::system(("rm -rf '" + dir_ + "'/*").c_str());
        ExpenseSheet sheet;
        make_blank_sheet(sheet);
        sheet.file_name = path(name);
        ASSERT_EQ(save_sheet(sheet, {}).result, SaveResult::Saved);
        const std::string shared = path("shared");
        ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        ASSERT_EQ(mkdir((shared + "/flowe").c_str(), 0700), 0);
        if (c.xdg_others_write) {
            ASSERT_EQ(chmod((shared + "/flowe").c_str(), 0777), 0);
        }
        if (c.xdg_anothers) {
            ASSERT_EQ(chown((shared + "/flowe").c_str(), 65534, 65534), 0);
        }
        const std::string home_state = path("home/.local/state/flowe");
        std::filesystem::create_directories(home_state);
        if (c.home_others_write) {
            ASSERT_EQ(chmod(home_state.c_str(), 0777), 0);
        }
        ScopedEnv xdg("XDG_STATE_HOME", shared);
        ScopedEnv home("HOME", path("home"));

        terminal_ = MemoryTerminal();
        terminal_.press({'7', KEY_ENTER});
        err_.clear();
        EXPECT_EQ(run({path(name)}), 129);
        EXPECT_TRUE(std::filesystem::is_empty(shared + "/flowe"));
        if (c.home_others_write) {
            EXPECT_TRUE(std::filesystem::is_empty(home_state));
            EXPECT_NE(err_.find("nor in " + shared + "/flowe: " + c.said), std::string::npos)
                << err_;
            EXPECT_NE(err_.find("nor in " + home_state + ": others may write in it"),
                      std::string::npos)
                << err_;
        } else {
            EXPECT_FALSE(std::filesystem::is_empty(home_state));
            EXPECT_NE(err_.find("were kept in " + home_state), std::string::npos) << err_;
        }
    }
}

// Kept copies found at the start: the newest is offered before the main screen, opened
// as the sheet's unsaved state on yes, left for next time on no.
class RecoveryTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        xdg_ = std::make_unique<ScopedEnv>("XDG_STATE_HOME", path("state"));
    }
    void TearDown() override {
        xdg_.reset();
        ProgramTest::TearDown();
    }
    // A sheet whose record 1 is dated `date`, as bytes.
    static std::string sheet_dated(const char* date) {
        ExpenseSheet sheet;
        make_blank_sheet(sheet);
        std::strcpy(sheet.records[0].date, date);
        return serialize_sheet(sheet);
    }
    std::string date_in(const std::string& name) const { return read_file(name).substr(5, 3); }
    std::unique_ptr<ScopedEnv> xdg_;
};

TEST_F(RecoveryTest, YesOpensTheNewestCopyAndItsSaveRemovesOnlyThatCopy) {
    write_file(path("TRIP.FLW"), sheet_dated("1/1"));
    write_file(path("TRIP.FLW.save"), sheet_dated("2/2"));
    write_file(path("TRIP.FLW.save.1"), sheet_dated("3/3"));
    ASSERT_TRUE(test_support::set_local_mtime(path("TRIP.FLW.save.1"), 2027, 1, 4, 14, 32));
    ASSERT_TRUE(test_support::set_local_mtime(path("TRIP.FLW.save"), 2026, 12, 31, 9, 0));
    // Yes, then F2: the copy's record goes into TRIP.FLW through the save's checks.
    terminal_.press({'y', KEY_F2});
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_EQ(terminal_.plain_output(),
              "\nUnsaved work was kept in " + path("TRIP.FLW.save.1") +
                  "\non 2027-01-04 14:32\n1 other copy is kept too\nOpen it, leave it or delete it? "
                  "(Y/N/D)\n");
    EXPECT_TRUE(showed("File: TRIP.FLW"));
    EXPECT_EQ(date_in(path("TRIP.FLW")), "3/3");
    EXPECT_FALSE(exists(path("TRIP.FLW.save.1")));
    EXPECT_EQ(date_in(path("TRIP.FLW.save")), "2/2");
}

TEST_F(RecoveryTest, YesUnsavedIsKeptAgainAndNoLeavesTheSheetAndTheCopies) {
    write_file(path("TRIP.FLW"), sheet_dated("1/1"));
    write_file(path("TRIP.FLW.save"), sheet_dated("2/2"));
    // Yes and nothing more: the work is still unsaved, so the hang-up keeps it again.
    terminal_.press('Y');
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_EQ(date_in(path("TRIP.FLW")), "1/1");
    EXPECT_EQ(date_in(path("TRIP.FLW.save")), "2/2");
    EXPECT_EQ(date_in(path("TRIP.FLW.save.1")), "2/2");

    // No: the sheet as on disk. The same work kept twice is asked about once, and one copy
    // of it stays to be offered next time.
    terminal_ = MemoryTerminal();
    terminal_.press({'x', 'n', KEY_ESC, 'N', 'Y'});
    EXPECT_EQ(run({path("trip")}), 0);
    EXPECT_EQ(terminal_.plain_output().find("other copy"), std::string::npos);
    EXPECT_EQ(date_in(path("TRIP.FLW")), "1/1");
    EXPECT_NE(exists(path("TRIP.FLW.save")), exists(path("TRIP.FLW.save.1")));
}

TEST_F(RecoveryTest, ACopyEqualToTheSheetGoesWithoutAWord) {
    write_file(path("TRIP.FLW"), sheet_dated("1/1"));
    write_file(path("TRIP.FLW.save"), sheet_dated("1/1"));
    terminal_.press(KEY_F5);
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_EQ(terminal_.plain_output(), "");
    EXPECT_FALSE(exists(path("TRIP.FLW.save")));
}

TEST_F(RecoveryTest, NewSheetStartsFromTheCopyWithNoNewFileQuestion) {
    write_file(path("TRIP.FLW.save"), sheet_dated("4/4"));
    terminal_.press({'y', KEY_F2});
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_EQ(terminal_.plain_output().find("Is it a new file"), std::string::npos);
    EXPECT_EQ(date_in(path("TRIP.FLW")), "4/4");
    EXPECT_FALSE(exists(path("TRIP.FLW.save")));

    // No: the new-file question follows as usual.
    std::system(("rm -f '" + dir_ + "'/*").c_str());
    write_file(path("TRIP.FLW.save"), sheet_dated("4/4"));
    terminal_ = MemoryTerminal();
    terminal_.press({'n', 'n'});
    EXPECT_EQ(run({path("trip")}), 2);
    EXPECT_NE(terminal_.plain_output().find("(Y/N/D)\n\nUnable to open"), std::string::npos)
        << terminal_.plain_output();
    EXPECT_TRUE(exists(path("TRIP.FLW.save")));
}

TEST_F(RecoveryTest, StateFolderCopyIsNamedByItsPathAndForeignFilesAreNamedAndLeft) {
    write_file(path("TRIP.FLW"), sheet_dated("1/1"));
    const std::string folder = path("state/flowe");
    std::filesystem::create_directories(folder);
    chmod(folder.c_str(), 0700);
    const std::string copy = state_copy_base(folder, path("TRIP.FLW")) + ".save";
    write_file(copy, sheet_dated("5/5"));
    write_file(path("TRIP.FLW.save.3"), "not a sheet at all");
    terminal_.press({'y', KEY_F2});
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_NE(terminal_.plain_output().find("Not a Fernlowe file, left as it is: " +
                                            path("TRIP.FLW.save.3")),
              std::string::npos)
        << terminal_.plain_output();
    EXPECT_NE(terminal_.plain_output().find("Unsaved work was kept in " + copy + "\non "),
              std::string::npos)
        << terminal_.plain_output();
    EXPECT_EQ(date_in(path("TRIP.FLW")), "5/5");
    EXPECT_FALSE(exists(copy));
    EXPECT_EQ(read_file(path("TRIP.FLW.save.3")), "not a sheet at all");
}

TEST_F(RecoveryTest, AnotherUsersCopyOrLinkIsNeverOffered) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    write_file(path("TRIP.FLW"), sheet_dated("1/1"));
    write_file(path("TRIP.FLW.save"), sheet_dated("6/6"));
    ASSERT_EQ(chown(path("TRIP.FLW.save").c_str(), 65534, 65534), 0);
    // In a shared sticky folder, another user's link to a copy of ours is not followed.
    write_file(path("MINE"), sheet_dated("7/7"));
    ASSERT_EQ(chmod(dir_.c_str(), 01777), 0);
    ASSERT_EQ(chown(dir_.c_str(), 0, 0), 0);
    ASSERT_EQ(symlink("MINE", path("TRIP.FLW.save.1").c_str()), 0);
    ASSERT_EQ(lchown(path("TRIP.FLW.save.1").c_str(), 65534, 65534), 0);
    terminal_.press(KEY_F5);
    EXPECT_EQ(run({path("trip")}), 129);
    EXPECT_EQ(terminal_.plain_output(), "");
    EXPECT_TRUE(exists(path("TRIP.FLW.save")));
}

TEST(StateCopyFolder, XdgStateHomeThenHome) {
    EXPECT_EQ(state_copy_folder("/x/state", "/home/u"), "/x/state/flowe");
    // A relative XDG_STATE_HOME is not to be used.
    EXPECT_EQ(state_copy_folder("state", "/home/u"), "/home/u/.local/state/flowe");
    EXPECT_EQ(state_copy_folder("", "/home/u"), "/home/u/.local/state/flowe");
    EXPECT_EQ(state_copy_folder(nullptr, "/home/u"), "/home/u/.local/state/flowe");
}

TEST(StateCopyStem, PathSpeltOutOrCutWithAHash) {
    EXPECT_EQ(state_copy_stem("/home/u/trips/TRIP.FLW"), "home%2Fu%2Ftrips%2FTRIP.FLW");
    EXPECT_EQ(state_copy_stem("/.trips/100%/T.FLW"), "%2Etrips%2F100%25%2FT.FLW");

    // Long paths: 200 bytes at most, a hash first, the end of the path kept, and paths that
    // differ only where they were cut still give different names.
    const std::string end = "/" + std::string(240, 'x') + "/TRIP.FLW";
    std::string a = state_copy_stem("/a" + end);
    std::string b = state_copy_stem("/b" + end);
    EXPECT_LE(a.size(), 200u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), 16u) << a;
    EXPECT_EQ(a[16], '-');
    EXPECT_TRUE(a.ends_with("xxx%2FTRIP.FLW")) << a;
    // Never cut inside an escape or a UTF-8 character.
    std::string slashes = state_copy_stem(std::string(300, '/') + "T");
    EXPECT_TRUE(slashes.substr(17).starts_with("%2F")) << slashes;
    std::string accents = state_copy_stem("/" + std::string(150, 'x') + [] {
        std::string e;
        for (int i = 0; i < 100; ++i) e += "\xc3\xa9";
        return e;
    }());
    EXPECT_TRUE(accents.substr(17).starts_with("\xc3\xa9")) << accents;
}

}  // namespace
