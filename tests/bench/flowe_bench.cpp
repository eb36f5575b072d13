// Measures Fernlowe in a pseudo-terminal over many runs: the time from start to the first
// full screen, and from one key to its finished screen update, with the bytes and write
// calls each key costs; and ten PgDn written at once, which should cost about what one PgDn
// does. Prints one table, then the burst beside one PgDn, and how far start-up and the
// resident memory with the first screen up are above their floors (below).
//
// Start-up is measured against a floor: printf exec'ed with the very bytes of Fernlowe's
// first screen, run the same way and interleaved with Fernlowe's runs, so what is left
// above the floor is Fernlowe's own start, whatever the machine's load. Memory has a floor
// of its own: cat showing those bytes from a file and then waiting on the terminal, as
// Fernlowe waits for a key, in the same locale; its peak resident set (VmHWM) is the C
// library's, the loader's and the locale's, so what Fernlowe holds above it is its own.
//
// Times run from the moment the harness forks (or writes the key) to the moment the
// screen it reads back shows the expected state; they include the harness's own reading
// of the output into the emulator, which is a few microseconds for these sizes. Write calls
// are the program's own, from the kernel's count (syscw in /proc/PID/io).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/bench/program_measured.h"
#include "tests/e2e/pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;
// Enough starts that the medians hold still to a few microseconds on a shared machine.
constexpr int START_RUNS = 1000;
constexpr int KEY_RUNS = 300;
constexpr std::string_view STATUS_LINE = "  PgUp,PgDn,Home,End to browse records";

// A field of /proc/PID/status, such as VmRSS, in kB; -1 when it cannot be read.
long status_kb(pid_t pid, std::string_view field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() &&
            line[field.size()] == ':') {
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

long write_calls(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long value = 0;
    while (io >> name >> value) {
        if (name == "syscw:") return value;
    }
    return -1;
}

struct Row {
    std::string what;
    std::vector<double> micros;
    double bytes = 0;   // per run
    double writes = 0;  // per run
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

PtyOptions options_for(const std::string& directory) {
    PtyOptions options;
    options.binary = program_measured();
    options.args = {"trip"};
    options.directory = directory;
    return options;
}

bool main_screen_up(const PtySession& session) {
    return session.row(8) == STATUS_LINE && session.row(1).find("TRIP.FLW") != std::string::npos;
}

// A saved blank sheet, so every start goes straight to the editor.
bool make_sheet(const std::string& directory) {
    PtySession session(options_for(directory));
    if (!session.wait_for_text("Is it a new file?")) return false;
    session.send("y");
    if (!session.wait_for([&] { return main_screen_up(session); })) return false;
    session.function_key(2);
    bool saved = session.wait_for(
        [&] { return std::filesystem::exists(std::filesystem::path(directory) / "TRIP.FLW"); });
    session.key(VTERM_KEY_ESCAPE);
    session.wait_for_text("Save file?");
    session.send("n");
    session.wait_for_text("Exit Fernlowe?");
    session.send("y");
    return saved && session.wait_exit().has_value();
}

struct StartRows {
    Row floor;
    Row flowe;
    std::vector<double> resident_kb;  // VmRSS with the first screen up
    std::vector<double> peak_kb;      // VmHWM by then
    std::vector<double> cat_peak_kb;  // cat's VmHWM with the same screen up
};

// One start, timed from the fork to the first full screen; adds its figures to `row`.
// `then` sees the session with that screen up, before anything more is taken in.
template <typename Then>
void time_start(const PtyOptions& options, Row& row, Then then) {
    Clock::time_point start = Clock::now();
    PtySession session(options);
    if (!session.wait_for([&] { return main_screen_up(session); })) return;
    row.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    then(session);
    session.settle(10);
    row.bytes += static_cast<double>(session.output().size());
    row.writes += static_cast<double>(write_calls(session.pid()));
}

void average_per_run(Row& row) {
    row.bytes /= static_cast<double>(std::max<size_t>(row.micros.size(), 1));
    row.writes /= static_cast<double>(std::max<size_t>(row.micros.size(), 1));
}

StartRows measure_start(const std::string& directory) {
    StartRows rows{{"floor: printf of that screen", {}, 0, 0},
                   {"start -> first full screen", {}, 0, 0},
                   {},
                   {},
                   {}};
    // The floor writes what Fernlowe writes up to its first key read.
    std::string first_screen;
    {
        PtySession session(options_for(directory));
        if (!session.wait_for([&] { return main_screen_up(session); })) return rows;
        session.settle(10);
        first_screen = session.output();
    }
    PtyOptions floor = options_for(directory);
    floor.binary = FLOOR_PRINTF;
    floor.args = {"%s", first_screen};
    std::ofstream(std::filesystem::path(directory) / "first-screen", std::ios::binary)
        << first_screen;
    PtyOptions cat = options_for(directory);
    cat.binary = FLOOR_CAT;
    cat.args = {"first-screen", "-"};
    Row cat_row{"cat", {}, 0, 0};

    for (int run = 0; run < START_RUNS; ++run) {
        // Which goes first turns round, so none always follows another's exit.
        for (int turn = 0; turn < 3; ++turn) {
            switch ((run + turn) % 3) {
                case 0:
                    time_start(floor, rows.floor, [](PtySession&) {});
                    break;
                case 1:
                    time_start(options_for(directory), rows.flowe, [&](PtySession& session) {
                        rows.resident_kb.push_back(
                            static_cast<double>(status_kb(session.pid(), "VmRSS")));
                        rows.peak_kb.push_back(
                            static_cast<double>(status_kb(session.pid(), "VmHWM")));
                    });
                    break;
                default:
                    time_start(cat, cat_row, [&](PtySession& session) {
                        rows.cat_peak_kb.push_back(
                            static_cast<double>(status_kb(session.pid(), "VmHWM")));
                    });
            }
        }
    }
    average_per_run(rows.floor);
    average_per_run(rows.flowe);
    return rows;
}

// One kind of key, pressed KEY_RUNS times in one session. `press` sends the key and gives
// the state to wait for; `between` puts things back, unmeasured, when needed.
Row measure_key(const std::string& directory, const std::string& what,
                const std::function<std::function<bool()>(PtySession&, int)>& press,
                const std::function<void(PtySession&, int)>& between) {
    Row row{what, {}, 0, 0};
    PtySession session(options_for(directory));
    if (!session.wait_for([&] { return main_screen_up(session); })) return row;
    session.settle(10);
    for (int run = 0; run < KEY_RUNS; ++run) {
        size_t bytes_before = session.output().size();
        long writes_before = write_calls(session.pid());
        Clock::time_point start = Clock::now();
        std::function<bool()> done = press(session, run);
        if (!session.wait_for(done)) break;
        row.micros.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        session.settle(5);
        row.bytes += static_cast<double>(session.output().size() - bytes_before);
        row.writes += static_cast<double>(write_calls(session.pid()) - writes_before);
        between(session, run);
    }
    average_per_run(row);
    return row;
}

std::string record_label(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "RECORD: %2d", number);
    return text;
}

// PgDn towards record `next`, giving the state to wait for; Home back to record 1.
std::function<bool()> page_down_to(PtySession& s, int next) {
    s.key(VTERM_KEY_PAGEDOWN);
    return [&s, next] { return s.row(2).find(record_label(next)) != std::string::npos; };
}
void home(PtySession& s) {
    s.key(VTERM_KEY_HOME);
    s.wait_for([&s] { return s.row(2).find(record_label(1)) != std::string::npos; });
}

// How many of the program's pages a start maps depends on how they came into the page
// cache: the linker's writes leave them otherwise than a start from the disk does, as an
// installed program's come in. Dropped first, they come in the second way.
void drop_from_page_cache(const char* file) {
    int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

}  // namespace

int main() {
    drop_from_page_cache(program_measured());
    TempDir dir;
    if (!make_sheet(dir.path())) {
        std::fprintf(stderr, "flowe_bench: could not start %s\n", program_measured());
        return 1;
    }

    std::vector<Row> rows;
    StartRows start = measure_start(dir.path());
    rows.push_back(start.floor);
    rows.push_back(start.flowe);

    rows.push_back(measure_key(
        dir.path(), "typed character",
        [](PtySession& s, int run) {
            // A different letter each time, so the cell really changes: Backspace leaves
            // the erased letter stored and shown.
            char32_t letter = U'a' + static_cast<char32_t>(run % 26);
            s.send(std::string(1, static_cast<char>(letter)));
            return std::function<bool()>([&s, letter] {
                return s.cell(2, 31) == letter && s.cursor() == std::make_pair(2, 32);
            });
        },
        [](PtySession& s, int) {
            s.key(VTERM_KEY_BACKSPACE);  // back to an idle editor
            s.wait_for([&s] { return s.cursor() == std::make_pair(2, 31); });
            s.settle(5);
        }));

    rows.push_back(measure_key(
        dir.path(), "PgDn", [](PtySession& s, int run) { return page_down_to(s, run % 19 + 2); },
        [](PtySession& s, int run) {
            if (run % 19 != 18) return;
            home(s);
            s.settle(5);
        }));

    // Keys typed ahead: ten PgDn in one write, from record 1 to record 11's screen.
    rows.push_back(measure_key(
        dir.path(), "ten PgDn written at once",
        [](PtySession& s, int) {
            std::string ten;
            for (int i = 0; i < 10; ++i) ten += "\x1b[6~";
            s.send(ten);
            return std::function<bool()>(
                [&s] { return s.row(2).find(record_label(11)) != std::string::npos; });
        },
        [](PtySession& s, int) {
            home(s);
            s.settle(5);
        }));
    const std::size_t one_pgdn_row = rows.size() - 2, burst_row = rows.size() - 1;

    rows.push_back(measure_key(
        dir.path(), "Tab",
        [](PtySession& s, int run) {
            static const std::pair<int, int> homes[] = {{3, 15}, {5, 4},  {5, 13},
                                                        {5, 22}, {5, 31}, {2, 31}};
            std::pair<int, int> next = homes[run % 6];
            s.key(VTERM_KEY_TAB);
            return std::function<bool()>([&s, next] { return s.cursor() == next; });
        },
        [](PtySession&, int) {}));

    // A resize: from the window's new size to the whole screen drawn again, with no key.
    // Its write calls include the signal handler's one write to the program's wake descriptor.
    auto resize = [](PtySession& s, int run) {
        bool smaller = run % 2 == 0;
        size_t before = s.output().size();
        s.resize(smaller ? 20 : 25, smaller ? 60 : 80);
        return std::function<bool()>([&s, before] {
            return s.output().find("\x1b[2J", before) != std::string::npos && main_screen_up(s);
        });
    };
    rows.push_back(measure_key(dir.path(), "resize -> repainted screen", resize,
                               [](PtySession& s, int) { s.settle(5); }));

    rows.push_back(measure_key(
        dir.path(), "PgDn after a resize",
        [](PtySession& s, int run) { return page_down_to(s, run % 2 + 2); },
        [&resize](PtySession& s, int run) {
            if (run % 2 == 1) home(s);
            s.wait_for(resize(s, run));
            s.settle(5);
        }));

    std::printf("%-28s %6s %10s %10s %10s %10s %8s\n", "measure", "runs", "median us", "p90 us",
                "max us", "bytes", "writes");
    for (const Row& row : rows) {
        std::printf("%-28s %6zu %10.0f %10.0f %10.0f %10.1f %8.2f\n", row.what.c_str(),
                    row.micros.size(), percentile(row.micros, 0.5), percentile(row.micros, 0.9),
                    percentile(row.micros, 1.0), row.bytes, row.writes);
    }
    const Row& one_pgdn = rows[one_pgdn_row];
    const Row& burst = rows[burst_row];
    std::printf(
        "\nfirst screen: %.0f bytes; ten PgDn at once: %.1f bytes in %.2f writes, "
        "one PgDn: %.1f bytes in %.2f writes (burst / one PgDn: %.2f)\n",
        start.flowe.bytes, burst.bytes, burst.writes, one_pgdn.bytes, one_pgdn.writes,
        one_pgdn.bytes > 0 ? burst.bytes / one_pgdn.bytes : 0.0);
    const double start_us = percentile(start.flowe.micros, 0.5);
    const double floor_us = percentile(start.floor.micros, 0.5);
    std::printf(
        "start above the floor: %.0f us (%.0f us, printf of that screen %.0f us; "
        "medians)\n",
        start_us - floor_us, start_us, floor_us);
    const double peak_kb = percentile(start.peak_kb, 0.5);
    const double cat_kb = percentile(start.cat_peak_kb, 0.5);
    std::printf(
        "resident memory with the first screen up: %.0f kB above cat's (peak %.0f kB, "
        "cat %.0f kB; median VmHWM), %.0f kB now (median VmRSS)\n",
        peak_kb - cat_kb, peak_kb, cat_kb, percentile(start.resident_kb, 0.5));
    return 0;
}
