// The copy of unsaved work when it cannot go beside the sheet: a read-only folder, a full
// disk, a name too long for ".save". It goes to the user's state folder, named from the
// sheet's full path, and the message says where.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "tests/e2e/sheet_session.h"

namespace {

const char* flowe_binary() {
    const char* built = std::getenv("FLOWE_BINARY");
    return built ? built : "flowe";
}

// The one file in a folder, or "" when it holds none or more.
std::string only_file_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    return names.size() == 1 ? names[0] : "";
}

// The state-folder name of a path as the manual describes it, for paths that need no hash.
std::string escaped(const std::string& full_path) {
    std::string out;
    for (char c : full_path.substr(1)) out += c == '/' ? std::string("%2F") : std::string(1, c);
    return out;
}

std::string real(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// Changes record 1's date, ends the run with SIGTERM (so what it says stays readable) or
// by closing the terminal, and checks how it ended. Returns the sheet it held.
ExpenseSheet change_and_terminate(PtySession& session, ExpenseSheet sheet, bool hang_up = false) {
    EXPECT_TRUE(enter_date(session, sheet, "1/2")) << session.screen_text();
    if (hang_up) {
        session.hang_up();
        std::optional<ExitStatus> status = session.wait_exit();
        EXPECT_TRUE(status && ended_by_hang_up(*status));
        return sheet;
    }
    kill(session.pid(), SIGTERM);
    std::optional<ExitStatus> status = session.wait_exit();
    EXPECT_EQ(status, ExitStatus::killed(SIGTERM));
    EXPECT_TRUE(session.modes_restored());
    return sheet;
}

// The copy is the one file in `folder`, holds the sheet, and (unless the terminal was
// gone) the last message names it.
void expect_kept_in(const PtySession& session, const std::string& folder,
                    const std::string& sheet_name, const ExpenseSheet& sheet, bool said = true) {
    std::string copy = only_file_in(folder);
    ASSERT_FALSE(copy.empty()) << folder;
    EXPECT_TRUE(copy.ends_with(".save")) << copy;
    EXPECT_LE(copy.size(), static_cast<std::size_t>(NAME_MAX));
    EXPECT_EQ(read_file_bytes(folder + "/" + copy), serialize_sheet(sheet));
    if (!said) return;
    EXPECT_NE(session.output().find("Unsaved changes to " + sheet_name + " were kept in " + folder +
                                    "/" + copy),
              std::string::npos)
        << session.screen_text();
}

TEST(FallbackCopy, NameTooLongForTheCopyBesideIt) {
    for (std::size_t length : {251u, 253u, 255u}) {
        SCOPED_TRACE(length);
        TempDir dir;
        const std::string name = std::string(length - 4, 'T') + ".FLW";
        PtyOptions options = options_in(dir, name);
        options.environment = {"XDG_STATE_HOME=" + dir.file("state")};
        write_file_bytes(dir.file(name), serialize_sheet(blank_sheet()));
        PtySession session(options);
        ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
        const bool hang_up = length == 253;
        ExpenseSheet now = change_and_terminate(session, blank_sheet(), hang_up);
        expect_kept_in(session, dir.file("state/flowe"), name, now, !hang_up);
        // Too long to be the path spelt out: cut, after the hash, keeping its end.
        std::string copy = only_file_in(dir.file("state/flowe"));
        EXPECT_EQ(copy.find('-'), 16u) << copy;
        EXPECT_TRUE(copy.ends_with("TTTT.FLW.save")) << copy;
    }
}

TEST(FallbackCopy, StateFolderFromHomeIsMadeOwnerOnly) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("sheets"));
    write_file_bytes(dir.file("sheets/TRIP.FLW"), serialize_sheet(blank_sheet()));
    // A read-only folder: root may write anywhere, so the run is an ordinary user's then.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.file("sheets").c_str(), 0555), 0);
    // The user's own home, which no one else may write in (the folder rule judges every
    // folder on the way to the state folder).
    std::filesystem::create_directory(dir.file("home"));
    ASSERT_EQ(chmod(dir.file("home").c_str(), 0755), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.file("home").c_str(), 65534, 65534), 0);
    }
    PtyOptions options = options_in(dir, "TRIP.FLW");
    options.directory = dir.file("sheets");
    options.environment = {"HOME=" + dir.file("home"), "XDG_STATE_HOME="};
    if (geteuid() == 0) {
        options.binary = "/usr/bin/setpriv";
        options.args = {"--reuid=65534", "--regid=65534", "--clear-groups", flowe_binary(),
                        "TRIP.FLW"};
    }
    PtySession session(options);
    ASSERT_TRUE(wait_idle_on(session, 1)) << session.screen_text();
    ExpenseSheet now = change_and_terminate(session, blank_sheet());
    chmod(dir.file("sheets").c_str(), 0755);

    const std::string folder = dir.file("home/.local/state/flowe");
    expect_kept_in(session, folder, "TRIP.FLW", now);
    EXPECT_EQ(only_file_in(folder), escaped(real(dir.file("sheets")) + "/TRIP.FLW") + ".save");
    for (const char* made : {"home/.local", "home/.local/state", "home/.local/state/flowe"}) {
        struct stat st {};
        ASSERT_EQ(stat(dir.file(made).c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    EXPECT_EQ(only_file_in(dir.file("sheets")), "TRIP.FLW");
}

// Runs Fernlowe on TRIP.FLW in `folder` with a small file system of its own mounted there
// (in a mount namespace of its own, so nothing outside sees it): `size` bytes, "ro" after
// the sheet is in place, or full with the sheet. False when this machine lets no one mount.
std::unique_ptr<PtySession> start_on_own_mount(const TempDir& dir, const std::string& folder,
                                               const std::string& size, bool read_only) {
    std::vector<std::string> namespaces = {"--mount", "--propagation", "private"};
    if (geteuid() != 0) namespaces.insert(namespaces.begin(), {"--user", "--map-root-user"});
    std::string probe = "/usr/bin/unshare";
    for (const std::string& word : namespaces) probe += " " + word;
    probe += " sh -c 'mount -t tmpfs -o size=4k none \"$0\"' " + folder + " 2>/dev/null";
    if (std::system(probe.c_str()) != 0) return nullptr;

    write_file_bytes(dir.file("TRIP.SRC"), serialize_sheet(blank_sheet()));
    const std::string script =
        "mount -t tmpfs -o size=\"$2\" none \"$1\" && cp \"$1/../TRIP.SRC\" \"$1/TRIP.FLW\" && "
        "{ [ \"$3\" = rw ] || mount -o remount,ro \"$1\"; } && cd \"$1\" && exec \"$0\" TRIP.FLW";
    PtyOptions options = options_in(dir, "TRIP.FLW");
    options.binary = "/usr/bin/unshare";
    options.args = namespaces;
    for (std::string word :
         {std::string("sh"), std::string("-c"), script, std::string(flowe_binary()), folder, size,
          std::string(read_only ? "ro" : "rw")}) {
        options.args.push_back(word);
    }
    options.environment = {"XDG_STATE_HOME=" + dir.file("state")};
    auto session = std::make_unique<PtySession>(options);
    EXPECT_TRUE(wait_idle_on(*session, 1)) << session->screen_text();
    return session;
}

TEST(FallbackCopy, ReadOnlyAndFullFileSystems) {
    struct Case {
        const char* name;
        const char* size;
        bool read_only;
    };
    // One page holds the 1411-byte sheet and nothing more.
    const Case cases[] = {{"read-only", "64k", true}, {"full", "4k", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir.file("sheets"));
        auto session = start_on_own_mount(dir, dir.file("sheets"), c.size, c.read_only);
        if (!session) GTEST_SKIP() << "no file system can be mounted here";
        ExpenseSheet now = change_and_terminate(*session, blank_sheet());
        const std::string folder = dir.file("state/flowe");
        expect_kept_in(*session, folder, "TRIP.FLW", now);
        EXPECT_EQ(only_file_in(folder), escaped(real(dir.file("sheets")) + "/TRIP.FLW") + ".save");
    }
}

}  // namespace
