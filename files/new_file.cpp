// A new file is written as a temporary, then linked to the first free numbered name (or to
// its own name alone), so it appears whole or not at all; where the file system has no hard
// links, each free name is created exclusively and written directly.
#include "files/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/numbered_name.h"
#include "files/replace_file.h"
#include "files/save_steps.h"
#include "files/temporaries.h"

using namespace save_steps;

namespace {

// The way without hard links: each free name opened exclusively and written directly; a
// failed write removes the half copy.
SaveOutcome create_in_turn(int dir, const std::string& leaf, int first_suffix, int last_suffix,
                           std::string_view bytes, mode_t mode, std::string& used_leaf,
                           const TemporaryNote& on_temporary) {
    for (int suffix = first_suffix; suffix <= last_suffix; ++suffix) {
        std::string candidate = numbered_name(leaf, suffix);
        int fd;
        do {
            fd = ::openat(dir, candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failure(SaveResult::CannotCreate, errno);
        }
        PendingTemporary copy(dir);
        copy.take(fd, candidate);
        if (on_temporary) on_temporary(dir, candidate.c_str(), false);
        SaveOutcome outcome = finish(fd, bytes, SaveHooks{});
        if (outcome.result != SaveResult::Saved || !hand_over(copy.file, SaveHooks{}, outcome)) {
            return outcome;
        }
        copy.placed();
        used_leaf = candidate;
        sync_directory(dir);
        return outcome;
    }
    return failure(SaveResult::CannotCreate, EEXIST);
}

// The file under the first free one of leaf, leaf.1 ... leaf.`last_suffix`.
SaveOutcome create_numbered_in(int folder, const std::string& leaf, int last_suffix,
                               std::string_view bytes, std::string& used_leaf, mode_t mode,
                               const TemporaryNote& on_temporary) {
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos) {
        return failure(SaveResult::CannotCreate, EINVAL);
    }
    // Told last, once the temporary below has gone or taken its name.
    struct Untold {
        const TemporaryNote& note;
        int folder;
        ~Untold() {
            if (note) note(folder, nullptr, false);
        }
    } untold{on_temporary, folder};
    // Linked to its free name at the end, and removed either way.
    PendingTemporary temp(folder);
    if (!temp.create(leaf)) return failure(SaveResult::CannotCreate, errno);
    if (on_temporary) on_temporary(folder, temp.name().c_str(), false);
    if (::fchmod(temp.file.get(), mode & ~current_umask()) != 0) {
        return failure(SaveResult::WriteFailed, errno);
    }
    SaveOutcome outcome = finish(temp.file.get(), bytes, SaveHooks{});
    // Marked whole: a run killed before the link leaves a copy the next start offers.
    if (outcome.result == SaveResult::Saved) mark_as_it_stands(temp.file.get(), temp.name());
    if (outcome.result != SaveResult::Saved || !hand_over(temp.file, SaveHooks{}, outcome)) {
        return outcome;
    }
    const FileStamp stamp = outcome.stamp;
    if (on_temporary) on_temporary(folder, temp.name().c_str(), true);

    // link never replaces a name and never follows one: a taken name fails with EEXIST.
    for (int suffix = 0; suffix <= last_suffix; ++suffix) {
        std::string candidate = numbered_name(leaf, suffix);
        if (::linkat(folder, temp.name().c_str(), folder, candidate.c_str(), 0) == 0) {
            used_leaf = candidate;
            sync_directory(folder);
            outcome = SaveOutcome{};
            outcome.stamp = stamp;
            return outcome;
        }
        if (errno == EPERM || errno == EOPNOTSUPP) {
            // A file system without hard links: create the name itself exclusively.
            ::unlinkat(folder, temp.name().c_str(), 0);
            temp.placed();
            return create_in_turn(folder, leaf, suffix, last_suffix, bytes, mode, used_leaf,
                                  on_temporary);
        }
        if (errno != EEXIST) return failure(SaveResult::CannotCreate, errno);
    }
    return failure(SaveResult::CannotCreate, EEXIST);
}

}  // namespace

SaveOutcome create_new_file(const std::string& base, std::string_view bytes, std::string& used_name,
                            mode_t mode, const TemporaryNote& on_temporary) {
    Place place;
    if (!place_of(base, place)) return failure(SaveResult::CannotCreate, errno);
    std::string used_leaf;
    SaveOutcome outcome =
        create_new_file_in(place.dir(), place.leaf, bytes, used_leaf, mode, on_temporary);
    if (outcome.result == SaveResult::Saved) used_name = beside(base, used_leaf);
    return outcome;
}

SaveOutcome create_new_file_in(int folder, const std::string& leaf, std::string_view bytes,
                               std::string& used_leaf, mode_t mode,
                               const TemporaryNote& on_temporary) {
    return create_numbered_in(folder, leaf, COPY_SUFFIX_MAX, bytes, used_leaf, mode, on_temporary);
}

SaveOutcome create_file(const std::string& name, std::string_view bytes, mode_t mode) {
    Place place;
    if (!place_of(name, place)) return failure(SaveResult::CannotCreate, errno);
    return create_file_in(place.dir(), place.leaf, bytes, mode);
}

SaveOutcome create_file_in(int folder, const std::string& leaf, std::string_view bytes,
                           mode_t mode) {
    std::string used_leaf;
    return create_numbered_in(folder, leaf, 0, bytes, used_leaf, mode, nullptr);
}
