// The crash copy: what the handler needs, prepared before any signal can come, the writer it
// runs with plain system calls only, and the words it says afterwards.
#include "console/crash_copy.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "files/fd_io.h"
#include "files/numbered_name.h"
#include "files/private_folder.h"
#include "text/bounded_text.h"
#include "text/deadline.h"
#include "text/wording.h"

namespace {

// What a crash handler needs to keep the work, prepared by prepare_crash_copy and only
// read in the handler. The image is made there, on the handler's own stack, from the live
// work, so it is as fresh as the crash allows.
constexpr std::size_t CRASH_IMAGE_MAX = 8192;
// A folder, '/', a final component and ".NNNN".
constexpr std::size_t CRASH_NAME_MAX = PATH_MAX + NAME_MAX + 8;
constexpr std::size_t WHY_MAX = CRASH_NAME_MAX + 64;
constexpr int CRASH_SUFFIX_MAX = 999;
// A copy that cannot be written in this time is given up, so the terminal still comes back.
constexpr long CRASH_COPY_WAIT_MS = 250;
constexpr int TIMED_OUT = -1;  // what a place gave when the time ran out there
// Beside the sheet, then each state folder.
constexpr int PLACES_MAX = 3;
constexpr std::size_t MESSAGE_MAX = CRASH_NAME_MAX + PLACES_MAX * (CRASH_NAME_MAX + WHY_MAX) + 128;

// A place the copy could not go, and why.
struct Refusal {
    char folder[CRASH_NAME_MAX] = {};  // as the message shows it; "" beside the sheet
    char why[WHY_MAX] = {};
};

// All zeros until prepare_crash_copy fills it, so it lies in the zeroed data: a start writes
// the pages it fills instead of mapping the whole state from the program file. What a start
// fills comes first and is packed (the names back to back, the image on disk after them), so
// it takes one page or two rather than one for each room a name could need. Nothing is read
// before `ready` or `pending` says it was set.
constexpr std::size_t PREPARED_NAMES_MAX =
    PATH_MAX + 2 * PATH_MAX + (NAME_MAX + 1) + CRASH_NAME_MAX;
struct CrashCopyState {
    volatile sig_atomic_t ready = 0;
    mode_t mode = 0;
    bool utf8 = false;
    ImageWriter write_image = nullptr;
    const void* source = nullptr;
    FileSync sync_file = nullptr;
    std::size_t message_size = 0;
    // In `prepared`: each name ends in '\0'; "" for a state folder left out.
    const char* beside = nullptr;
    const char* state_folders[2] = {};
    const char* state_leaf = nullptr;
    const char* shown_name = nullptr;
    std::size_t saved_at = 0;  // where the image on disk starts in `prepared`
    std::size_t saved_size = 0;
    char prepared[PREPARED_NAMES_MAX + CRASH_IMAGE_MAX] = {};
    // The hang-up copy's temporary, while it is being written.
    volatile sig_atomic_t pending = 0;
    int pending_folder = 0;
    char pending_name[NAME_MAX + 1] = {};
    // The handler's own: the image made from the live work, and what it did with it (the
    // copy's name once it is whole on disk, else where it tried).
    char image[CRASH_IMAGE_MAX] = {};
    char written[CRASH_NAME_MAX] = {};
    Refusal refused[PLACES_MAX];
    int refused_count = 0;
    char message[MESSAGE_MAX] = {};
};
CrashCopyState g_crash;

// Whether `text` fits `room` as a C string: shorter than it, with no zero byte of its own.
bool fits(std::string_view text, std::size_t room) {
    return text.size() < room && text.find('\0') == std::string_view::npos;
}

bool copy_into(char* out, std::size_t room, std::string_view text) {
    if (!fits(text, room)) return false;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

// `folder` "/" `leaf` into `out`.
void join(char* out, std::size_t room, const char* folder, const char* leaf) {
    BoundedText path(out, room);
    path.add(folder);
    path.add("/");
    path.add(leaf);
}

// Async-signal-safe: the image under the first free name of `base` in the folder `dir`
// (AT_FDCWD: `base` is a path), as create_new_file takes it: exclusively, never through a
// link, and whole or not at all. `leaf` gets the name tried last. 0 once it is whole on
// disk, else the errno of the step that failed, or TIMED_OUT.
int write_numbered(int dir, const char* base, const char* image, std::size_t size,
                   const timespec& deadline, char* leaf, std::size_t room) {
    for (int suffix = 0; suffix <= CRASH_SUFFIX_MAX; ++suffix) {
        if (ms_until(deadline) == 0) return TIMED_OUT;
        if (!numbered_name(base, suffix, leaf, room)) return ENAMETOOLONG;
        int fd =
            openat(dir, leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, g_crash.mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return ms_until(deadline) == 0 ? TIMED_OUT : errno;
        int error = 0;
        if (!write_all(fd, std::string_view(image, size))) {
            error = errno;
        } else if (ms_until(deadline) == 0) {
            error = TIMED_OUT;
        } else if (g_crash.sync_file(fd) != 0) {
            error = errno;
        }
        if (close(fd) != 0 && error == 0) error = errno;
        // A sync that ends past the deadline, or that the timer broke, kept nothing in time.
        if (ms_until(deadline) == 0) error = TIMED_OUT;
        if (error == 0) return 0;
        unlinkat(dir, leaf, 0);
        return error;
    }
    return EEXIST;
}

// The next place noted as refused, `folder` (nullptr: beside the sheet) shown in it; nullptr
// when all are noted.
Refusal* refusal_of(const char* folder) {
    if (g_crash.refused_count == PLACES_MAX) return nullptr;
    Refusal& refusal = g_crash.refused[g_crash.refused_count++];
    BoundedText shown(refusal.folder, sizeof refusal.folder);
    if (folder) shown.add_name(folder, g_crash.utf8);
    return &refusal;
}

// Notes that the copy could not go to `folder` for `error`, a result of write_numbered;
// `tried` is the name it tried there.
void refuse(const char* folder, int error, const char* tried) {
    Refusal* refusal = refusal_of(folder);
    if (!refusal) return;
    BoundedText why(refusal->why, sizeof refusal->why);
    if (error != TIMED_OUT) {
        why.add(error_text(error));
        return;
    }
    why.add_with_name(words(Wording::CopyTookTooLong), tried, g_crash.utf8);
}

// Async-signal-safe: the work beside the sheet, else in the first state folder the folder
// rule lets it into, judged now, by the descriptor the copy is then made in.
bool write_crash_copy(const char* image, std::size_t size, const timespec& deadline) {
    int error = write_numbered(AT_FDCWD, g_crash.beside, image, size, deadline, g_crash.written,
                               sizeof g_crash.written);
    if (error == 0) return true;
    refuse(nullptr, error, error == ENAMETOOLONG ? g_crash.beside : g_crash.written);
    for (const char* folder : g_crash.state_folders) {
        if (error == TIMED_OUT) break;
        if (!folder[0]) continue;
        FolderVerdict verdict;
        int dir = open_private_folder(folder, true, verdict);
        if (dir < 0) {
            if (Refusal* refusal = refusal_of(folder)) {
                folder_fault_words(verdict, g_crash.utf8, refusal->why, sizeof refusal->why);
            }
            continue;
        }
        char leaf[NAME_MAX + 8];
        error = write_numbered(dir, g_crash.state_leaf, image, size, deadline, leaf, sizeof leaf);
        close(dir);
        // Named where it is: the folder judged, whatever its name leads to by now.
        join(g_crash.written, sizeof g_crash.written, verdict.at, leaf);
        if (error == 0) return true;
        refuse(folder, error, g_crash.written);
    }
    g_crash.written[0] = '\0';
    return false;
}

void on_alarm_while_crashing(int) {}

// Says what keep_crash_copy did, as the hang-up copy would say it.
void compose_message() {
    char copy[CRASH_NAME_MAX];
    if (g_crash.written[0]) {
        BoundedText shown(copy, sizeof copy);
        shown.add_name(g_crash.written, g_crash.utf8);
        g_crash.message_size =
            kept_message(g_crash.shown_name, copy, g_crash.message, sizeof g_crash.message);
        return;
    }
    if (g_crash.refused_count == 0) return;
    CopyRefused further[PLACES_MAX];
    for (int i = 1; i < g_crash.refused_count; ++i) {
        further[i - 1] = {g_crash.refused[i].folder, g_crash.refused[i].why};
    }
    g_crash.message_size = not_kept_message(g_crash.shown_name, g_crash.refused[0].why, further,
                                            static_cast<std::size_t>(g_crash.refused_count - 1),
                                            g_crash.message, sizeof g_crash.message);
}

}  // namespace

// A timer breaks a write or sync that hangs (where the file system lets it be interrupted)
// at the deadline.
void keep_crash_copy() {
    if (!g_crash.ready || !g_crash.write_image) return;
    g_crash.ready = 0;  // once, even if the copy itself faults
    g_crash.written[0] = '\0';
    g_crash.refused_count = 0;
    const timespec deadline = later_by(CRASH_COPY_WAIT_MS);
    std::size_t size = g_crash.write_image(g_crash.source, g_crash.image, sizeof g_crash.image);
    if (size == 0) return;
    if (size == g_crash.saved_size &&
        std::memcmp(g_crash.image, g_crash.prepared + g_crash.saved_at, size) == 0) {
        return;
    }
    if (ms_until(deadline) == 0) {
        refuse(nullptr, TIMED_OUT, g_crash.beside);
    } else {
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
        // The hang-up copy under way, if any, is left to this one, and goes once it is whole.
        if (write_crash_copy(g_crash.image, size, deadline) && g_crash.pending) {
            unlinkat(g_crash.pending_folder, g_crash.pending_name, 0);
        }
        sigprocmask(SIG_BLOCK, &alarm_only, nullptr);
        timer = itimerval{};
        setitimer(ITIMER_REAL, &timer, nullptr);
    }
    compose_message();
}

std::string_view crash_copy_message() {
    return {g_crash.message, g_crash.message_size};
}

std::size_t kept_message(std::string_view sheet, std::string_view copy, char* out,
                         std::size_t room) {
    BoundedText message(out, room);
    message.add_filled(words(Wording::ChangesKept), {sheet, copy});
    message.add("\n");
    return message.size();
}

std::size_t not_kept_message(std::string_view sheet, std::string_view why_beside,
                             const CopyRefused* refused, std::size_t count, char* out,
                             std::size_t room) {
    BoundedText message(out, room);
    message.add_filled(words(Wording::ChangesNotKept), {sheet, why_beside});
    for (std::size_t i = 0; i < count; ++i) {
        message.add_filled(words(Wording::NorIn), {refused[i].folder, refused[i].why});
    }
    message.add("\n");
    return message.size();
}

bool prepare_crash_copy(const CrashCopyPlan& plan) {
    g_crash.ready = 0;
    // Each name within the room it had on its own; a state folder that does not fit is left
    // out.
    std::string_view folders[2];
    for (int i = 0; i < 2; ++i) {
        if (fits(plan.state_folders[i], PATH_MAX)) folders[i] = plan.state_folders[i];
    }
    const std::string_view names[] = {plan.beside, folders[0], folders[1], plan.state_leaf,
                                      plan.shown_name};
    const std::size_t rooms[] = {PATH_MAX, PATH_MAX, PATH_MAX, NAME_MAX + 1, CRASH_NAME_MAX};
    std::size_t names_size = 0;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (!fits(names[i], rooms[i])) return false;
        names_size += names[i].size() + 1;
    }
    if (!plan.write_image) return false;
    // The image on disk moves to just after the new names before they are written over it.
    std::memmove(g_crash.prepared + names_size, g_crash.prepared + g_crash.saved_at,
                 g_crash.saved_size);
    g_crash.saved_at = names_size;
    const char** places[] = {&g_crash.beside, &g_crash.state_folders[0], &g_crash.state_folders[1],
                             &g_crash.state_leaf, &g_crash.shown_name};
    char* next = g_crash.prepared;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        copy_into(next, names[i].size() + 1, names[i]);
        *places[i] = next;
        next += names[i].size() + 1;
    }
    g_crash.mode = plan.mode;
    g_crash.write_image = plan.write_image;
    g_crash.source = plan.source;
    g_crash.sync_file = plan.sync_file ? plan.sync_file : fsync;
    g_crash.utf8 = plan.utf8;
    g_crash.message_size = 0;
    g_crash.ready = 1;
    return true;
}

void note_crash_copy_saved(std::string_view image) {
    if (image.size() > CRASH_IMAGE_MAX) return;
    std::memcpy(g_crash.prepared + g_crash.saved_at, image.data(), image.size());
    g_crash.saved_size = image.size();
}

void forget_crash_copy() {
    g_crash.ready = 0;
}

void note_copy_under_way(int folder, const char* temporary) {
    g_crash.pending = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!temporary || !copy_into(g_crash.pending_name, sizeof g_crash.pending_name, temporary)) {
        return;
    }
    g_crash.pending_folder = folder;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_crash.pending = 1;
}
