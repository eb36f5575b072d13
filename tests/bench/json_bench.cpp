// Measures `flowe --json` over a folder of 1,000 sheets: the time per sheet of one run over
// all of them, against the time a run on one sheet takes (starting the program) and the
// time merely reading the 1,000 files takes. Prints one table; nothing is asserted.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sheet/sheet.h"
#include "sheet/sheet_file.h"
#include "tests/bench/program_measured.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int SHEETS = 1000;
constexpr int RUNS = 20;

double micros_since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty; with
// 20 values it returns index 10, the upper of the two middle ones.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A sheet as a traveller leaves it: most records filled, amounts with cents.
ExpenseSheet sample_sheet(int seed) {
    ExpenseSheet sheet;
    make_blank_sheet(sheet);
    for (int i = 0; i < 14; ++i) {
        ExpenseRecord& r = sheet.records[i];
        std::snprintf(r.date, DATE_SIZE, "%02d/%02d/95", 1 + i % 28, 1 + seed % 12);
        std::snprintf(r.description, DESCRIPTION_SIZE, "Caf\x82 %d, trip %d", i, seed);
        // Whole cents are wrapped below 500.00 before the division: seed 999 with i 13 gives
        // 50132, wrapped to 132, so 1.32.
        r.total = (seed * 37 + i * 1013) % 50000 / 100.0;
        // The 7 percent already contained in the total: 10.70 would hold 0.70.
        r.tax_gst = r.total - r.total / 1.07;
        r.pst = r.total * 0.08 / 1.15;
    }
    sheet.odometer_start = static_cast<float>(seed) * 12.3f;
    return sheet;
}

// Runs the program in `folder` with standard output to /dev/null; the microseconds taken.
double time_run(const std::vector<std::string>& args, const std::string& folder) {
    std::vector<std::string> words{program_measured()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `words`, so `words` must be complete before this
    // loop and stay unchanged until execv; adding to it later could move the strings.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The clock starts before fork and is read after waitpid, so process creation, loading and
    // exit all count.
    Clock::time_point start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        // Only the child changes directory, which lets the sheet names be passed without a path. A
        // relative program path would be looked up from `folder` too.
        if (chdir(folder.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and output buffers copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    double taken = micros_since(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "flowe --json failed (status %d)\n", status);
        std::exit(1);
    }
    return taken;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/flowe-json-bench-XXXXXX";
    // mkdtemp writes the final name over the X's, so `pattern` has to be a writable array.
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    std::vector<std::string> names;
    for (int i = 0; i < SHEETS; ++i) {
        ExpenseSheet sheet = sample_sheet(i);
        char name[32];
        std::snprintf(name, sizeof name, "T%04d.FLW", i);
        // The temporary stream closes at the end of this statement, so each file is written out
        // before any run starts.
        std::ofstream(folder + "/" + name, std::ios::binary) << serialize_sheet(sheet);
        names.push_back(name);
    }

    std::vector<double> all, one, reads;
    std::vector<std::string> all_args{"--json"}, one_args{"--json", names[0]};
    all_args.insert(all_args.end(), names.begin(), names.end());
    // Taking all three measurements in every round spreads a slow spell of the machine over them.
    for (int run = 0; run < RUNS; ++run) {
        all.push_back(time_run(all_args, folder));
        one.push_back(time_run(one_args, folder));
        Clock::time_point start = Clock::now();
        char bytes[4096];
        for (const std::string& name : names) {
            int fd = open((folder + "/" + name).c_str(), O_RDONLY);
            while (fd >= 0 && read(fd, bytes, sizeof bytes) > 0) {
            }
            if (fd >= 0) close(fd);
        }
        reads.push_back(micros_since(start));
    }
    std::filesystem::remove_all(folder);

    // Both medians contain one start-up and one sheet, so the difference covers 999 sheets: 41,960
    // less 2,000 gives 40 us each.
    const double per_sheet = (median(all) - median(one)) / (SHEETS - 1);
    std::printf("flowe --json over %d sheets (median of %d runs)\n", SHEETS, RUNS);
    std::printf("  %-44s %10.0f us\n", "one run over all the sheets", median(all));
    std::printf("  %-44s %10.0f us\n", "one run over one sheet (start-up)", median(one));
    std::printf("  %-44s %10.1f us  (goal: under 50)\n", "per sheet, start-up taken out",
                per_sheet);
    std::printf("  %-44s %10.1f us\n", "per sheet, only opening and reading the file",
                median(reads) / SHEETS);
    return 0;
}
