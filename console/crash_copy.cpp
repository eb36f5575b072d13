// The crash copy: what the handler needs, prepared before any signal can come, and the
// writer it runs, with plain system calls only.
#include "console/crash_copy.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/deadline.h"
#include "text/fd_io.h"
#include "text/private_folder.h"
#include "text/safe_file.h"

namespace {

// What a crash handler needs to keep the work, prepared by prepare_crash_copy and only
// read in the handler. The image is made there, on the handler's own stack, from the live
// work, so it is as fresh as the crash allows.
constexpr std::size_t CRASH_IMAGE_MAX = 8192;
// A folder, '/', a final component and ".NNNN".
constexpr std::size_t CRASH_NAME_MAX = PATH_MAX + NAME_MAX + 8;
constexpr int CRASH_SUFFIX_MAX = 999;
// A copy that cannot be written in this time is given up, so the terminal still comes back.
constexpr long CRASH_COPY_WAIT_MS = 250;
constexpr char CRASH_KEPT[] = "Unsaved changes to ";
constexpr char CRASH_KEPT_IN[] = " were kept in ";

struct CrashCopyState {
    volatile sig_atomic_t ready = 0;
    char beside[PATH_MAX] = {};
    char state_folders[2][PATH_MAX] = {};
    char state_leaf[NAME_MAX + 1] = {};
    mode_t mode = 0;  // set with the rest: all zeros, the state takes no page of the file
    ImageWriter write_image = nullptr;
    const void* source = nullptr;
    char shown_name[CRASH_NAME_MAX] = {};
    char saved[CRASH_IMAGE_MAX] = {};
    std::size_t saved_size = 0;
    char image[CRASH_IMAGE_MAX] = {};
    char written[CRASH_NAME_MAX] = {};  // the copy's name, once kept
};
CrashCopyState g_crash;

bool copy_into(char* out, std::size_t room, std::string_view text) {
    if (text.size() >= room || text.find('\0') != std::string_view::npos) return false;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

// Async-signal-safe: the image under the first free name of `base` in the folder `dir`
// (AT_FDCWD: `base` is a path), as create_new_file takes it: exclusively, never through a
// link, and whole or not at all. `leaf` gets the name written.
bool write_numbered(int dir, const char* base, const char* image, std::size_t size,
                    const timespec& deadline, char* leaf, std::size_t room) {
    for (int suffix = 0; suffix <= CRASH_SUFFIX_MAX; ++suffix) {
        if (ms_until(deadline) == 0 || !numbered_name(base, suffix, leaf, room)) return false;
        int fd =
            openat(dir, leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, g_crash.mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;  // this folder takes no copy
        bool whole = write_all(fd, std::string_view(image, size)) && ms_until(deadline) > 0 &&
                     fsync(fd) == 0;
        whole = close(fd) == 0 && whole && ms_until(deadline) > 0;
        if (whole) return true;
        unlinkat(dir, leaf, 0);
        return false;
    }
    return false;
}

// Async-signal-safe: the work beside the sheet, else in the first state folder that the
// folder rule lets it into, judged now, by the descriptor the copy is then made in.
bool write_crash_copy(const char* image, std::size_t size, const timespec& deadline) {
    if (g_crash.beside[0] && write_numbered(AT_FDCWD, g_crash.beside, image, size, deadline,
                                            g_crash.written, sizeof g_crash.written)) {
        return true;
    }
    for (const char* folder : g_crash.state_folders) {
        if (!folder[0] || ms_until(deadline) == 0) continue;
        FolderVerdict verdict;
        int dir = open_private_folder(folder, true, verdict);
        if (dir < 0) continue;
        char leaf[NAME_MAX + 8];
        bool kept =
            write_numbered(dir, g_crash.state_leaf, image, size, deadline, leaf, sizeof leaf);
        close(dir);
        if (kept) {
            std::size_t length = std::strlen(folder);
            std::memcpy(g_crash.written, folder, length);
            g_crash.written[length] = '/';
            std::memcpy(g_crash.written + length + 1, leaf, std::strlen(leaf) + 1);
            return true;
        }
    }
    g_crash.written[0] = '\0';
    return false;
}

void on_alarm_while_crashing(int) {}

}  // namespace

// A timer breaks a write or sync that hangs (where the file system lets it be interrupted)
// at the deadline.
void keep_crash_copy() {
    if (!g_crash.ready || !g_crash.write_image) return;
    g_crash.ready = 0;  // once, even if the copy itself faults
    const timespec deadline = later_by(CRASH_COPY_WAIT_MS);
    std::size_t size = g_crash.write_image(g_crash.source, g_crash.image, sizeof g_crash.image);
    if (size == 0 || ms_until(deadline) == 0) return;
    if (size == g_crash.saved_size && std::memcmp(g_crash.image, g_crash.saved, size) == 0) return;
    struct sigaction alarm_action {};
    alarm_action.sa_handler = on_alarm_while_crashing;
    sigemptyset(&alarm_action.sa_mask);
    sigaction(SIGALRM, &alarm_action, nullptr);
    itimerval timer{};
    timer.it_value.tv_usec = CRASH_COPY_WAIT_MS * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm_only, nullptr);
    write_crash_copy(g_crash.image, size, deadline);
    sigprocmask(SIG_BLOCK, &alarm_only, nullptr);
    timer = itimerval{};
    setitimer(ITIMER_REAL, &timer, nullptr);
}

namespace {
// Appends `text` to `out` while there is room (one byte is kept for the end).
void append(char* out, std::size_t room, std::size_t& size, const char* text) {
    for (; *text && size + 1 < room; ++text) out[size++] = *text;
}
}  // namespace

std::size_t crash_copy_message(char* out, std::size_t room) {
    if (!g_crash.written[0] || room == 0) return 0;
    std::size_t size = 0;
    append(out, room, size, CRASH_KEPT);
    append(out, room, size, g_crash.shown_name);
    append(out, room, size, CRASH_KEPT_IN);
    append(out, room, size, g_crash.written);
    append(out, room, size, "\n");
    return size;
}

bool prepare_crash_copy(const CrashCopyPlan& plan) {
    g_crash.ready = 0;
    if (!plan.write_image ||
        !copy_into(g_crash.shown_name, sizeof g_crash.shown_name, plan.shown_name) ||
        !copy_into(g_crash.beside, sizeof g_crash.beside, plan.beside) ||
        !copy_into(g_crash.state_leaf, sizeof g_crash.state_leaf, plan.state_leaf)) {
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (!copy_into(g_crash.state_folders[i], sizeof g_crash.state_folders[i],
                       plan.state_folders[i])) {
            g_crash.state_folders[i][0] = '\0';
        }
    }
    g_crash.mode = plan.mode;
    g_crash.write_image = plan.write_image;
    g_crash.source = plan.source;
    g_crash.written[0] = '\0';
    g_crash.ready = 1;
    return true;
}

void note_crash_copy_saved(std::string_view image) {
    if (image.size() > sizeof g_crash.saved) return;
    std::memcpy(g_crash.saved, image.data(), image.size());
    g_crash.saved_size = image.size();
}

void forget_crash_copy() {
    g_crash.ready = 0;
}
