// The program from the command line to its exit status, driven through the in-memory
// terminal: the name rules, every start-up outcome, the lock and the hang-up copy.
#include "app/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/kept_copy.h"
#include "app/sheet_lock.h"
#include "app/startup.h"
#include "console/memory_terminal.h"
#include "sheet/sheet.h"
#include "sheet/sheet_file.h"

namespace {

TEST(ResolveFileName, FinalComponentOnly) {
    struct Case {
        const char* argument;
        const char* name;
    };
    const Case cases[] = {
        {"trip", "TRIP.FLW"},
        {"Trip.Dat", "TRIP.DAT"},
        {"trip.", "TRIP."},
        {"..\\trip", "..\\TRIP"},
        {"./trip", "./TRIP.FLW"},
        {"trips/berlin", "trips/BERLIN.FLW"},
        {"trips.d/berlin", "trips.d/BERLIN.FLW"},
        {"a.b/c.d/x", "a.b/c.d/X.FLW"},
        {"r\xc3\xa9sum\xc3\xa9", "R\xc3\xa9SUM\xc3\xa9.FLW"},
        {"12-3_x", "12-3_X.FLW"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_file_name(c.argument), c.name) << c.argument;
}

// Hands run_program a terminal the test keeps, so its output can be read afterwards.
class LentTerminal : public Terminal {
  public:
    LentTerminal(MemoryTerminal& to, std::function<void()> at_end) : to_(to), at_end_(at_end) {}
    CodeRead read_code() override {
        if (to_.codes_left() == 0 && at_end_) std::exchange(at_end_, nullptr)();
        return to_.read_code();
    }
    bool lines_from_keyboard() const override { return to_.lines_from_keyboard(); }
    LineStatus read_stream_line(std::string& line) override { return to_.read_stream_line(line); }
    TerminalSize size() override { return to_.size(); }
    Charset charset() const override { return to_.charset(); }
    void present(const Screen& screen) override { to_.present(screen); }
    void write_plain(std::string_view text) override { to_.write_plain(text); }
    void plain_bell() override { to_.plain_bell(); }

  private:
    MemoryTerminal& to_;
    std::function<void()> at_end_;  // runs once, when the scripted keys are used up
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/flowe-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    int run(std::vector<std::string> args, bool with_terminal = true) {
        ProgramIo io{
            [this](std::string_view text) { out_ += text; },
            [this](std::string_view text) { err_ += text; },
            [this, with_terminal]() -> std::unique_ptr<Terminal> {
                if (!with_terminal) return nullptr;
                return std::make_unique<LentTerminal>(terminal_, at_end_);
            },
        };
        return run_program(args, io);
    }

    static std::string read_file(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

    std::string dir_;
    std::string out_, err_;
    MemoryTerminal terminal_;
    std::function<void()> at_end_;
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

TEST_F(ProgramTest, NamesThatAreNotFilesAreNotSheets) {
    ASSERT_EQ(mkfifo(path("PIPE.FLW").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("DIR.FLW").c_str(), 0700), 0);
    // Nobody writes to the FIFO: opening it for reading must not wait for a writer.
    EXPECT_EQ(run({path("pipe")}, false), 3);
    EXPECT_EQ(run({path("dir")}, false), 3);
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

TEST_F(SavedSheetTest, SecondEditorIsRefused) {
    SheetLock other;
    ASSERT_EQ(other.acquire(path("TRIP.FLW")).result, LockResult::Locked);
    EXPECT_EQ(run({path("trip")}, false), 5);
    EXPECT_EQ(out_, path("TRIP.FLW") + " is open in another Fernlowe (process " +
                        std::to_string(getpid()) + ")\n");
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

    // A second hang-up never replaces the first copy.
    terminal_ = MemoryTerminal();
    terminal_.press({'X', KEY_ENTER});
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
