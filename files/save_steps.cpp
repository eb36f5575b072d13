// The steps every save takes: the umask of a new file, the syncs, the finished file's stamp
// and its descriptor handed over or closed.
#include "files/save_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/fd_io.h"

namespace save_steps {

SaveOutcome failure(SaveResult result, int error) {
    SaveOutcome outcome;
    outcome.result = result;
    outcome.error = error;
    return outcome;
}

// The umask can only be read by setting it, which for a moment changes it for every thread, so the
// kernel's status text is tried first.
mode_t current_umask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned int mask = 0;
            // The value is octal: a line giving 0022 yields 022, so a file asked for with 0666
            // gets 0644.
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(status);
                return static_cast<mode_t>(mask & 0777);
            }
        }
        std::fclose(status);
    }
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

bool sync_fd(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Opens the folder again through "." because fsync refuses an O_PATH descriptor; a failure here is
// not reported to the caller.
void sync_directory(int dir) {
    int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    sync_fd(fd);
    ::close(fd);
}

// The stamp is taken before the hook runs, so a change the hook makes to the file is not in it; a
// hook that refuses shows as ECANCELED.
SaveOutcome stamp_whole_file(int fd, const SaveHooks& hooks) {
    SaveOutcome outcome;
    struct stat st;
    if (::fstat(fd, &st) != 0) return failure(SaveResult::WriteFailed, errno);
    outcome.stamp = stamp_of(st);
    if (hooks.rename_watch && !hooks.rename_watch->before_rename(fd)) {
        return failure(SaveResult::WriteFailed, ECANCELED);
    }
    return outcome;
}

SaveOutcome finish(int fd, std::string_view bytes, const SaveHooks& hooks) {
    if (!write_all_at(fd, bytes, 0) || !sync_fd(fd)) return failure(SaveResult::WriteFailed, errno);
    return stamp_whole_file(fd, hooks);
}

// On success with keep_descriptor the caller owns outcome.fd; a failed close replaces the whole
// outcome, stamp included.
bool hand_over(Descriptor& file, const SaveHooks& hooks, SaveOutcome& outcome) {
    if (hooks.keep_descriptor) {
        outcome.fd = file.release();
        return true;
    }
    if (file.close()) return true;
    outcome = failure(SaveResult::WriteFailed, errno);
    return false;
}

SaveOutcome changed_meanwhile() {
    return failure(SaveResult::Changed, EEXIST);
}

// On Linux, renameat2 gives EINVAL where the file system lacks a flag and ENOSYS where the kernel
// lacks the call.
bool swap_unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace save_steps
