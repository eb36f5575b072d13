// What a save answers: how it ended, the errno of the step that failed, the file it left.
#pragma once

#include <string>

#include "files/file_stamp.h"

// Changed: the name no longer held the file the caller expected there (SaveHooks::expected);
// nothing was replaced.
enum class SaveResult { Saved, CannotCreate, WriteFailed, Changed };

struct SaveOutcome {
    SaveResult result = SaveResult::Saved;
    int error = 0;  // errno of the step that failed
    // With SaveHooks::keep_descriptor, the finished file's open descriptor (the caller
    // closes it); -1 otherwise.
    int fd = -1;
    // The finished file as it stands under the name (when Saved).
    FileStamp stamp;
    // When a file put under the name by someone else came out at the rename and could not
    // go back there (a second one had taken the name meanwhile): where it is kept now, the
    // name's folder as the caller spelt it and a free numbered name (Changed).
    std::string kept_aside;
};
