// Reading a file that a folder holds for the sheets in it (their settings): only one that
// no one but its owner, the user or root, may write, in a folder no one else may write
// unless it is sticky, so that no other user can set what the program does with the
// user's sheets. Judged by the descriptors that are read, so nothing renamed in under the
// name between the look and the read is ever taken.
#pragma once

#include <cstddef>
#include <string>

struct FolderFileRead {
    enum Result {
        Read,        // `bytes` holds the file, cut at the limit
        Missing,     // no such file, or a folder this user cannot look in
        Refused,     // `refusal` says why
        NotRegular,  // a folder, FIFO, device or socket
        CannotRead,  // `error` says why
    } result = Missing;
    enum Refusal {
        None,
        OthersFile,            // it belongs to someone other than this user or root
        OthersMayWrite,        // someone else may write in it
        OthersMayWriteFolder,  // someone else may write in its folder, which is not sticky
        OthersLink,            // a link someone else made in a folder others may write
    } refusal = None;
    int error = 0;
    // The file looked at, as a path: the folder's path and the name, or where a link in it
    // leads (each link followed as the protected rule allows, its own folder judged too).
    std::string path;
};

// Reads `leaf` in the folder `folder` ("." for the working folder) into `bytes`, up to
// `limit` bytes. Opened without blocking (a FIFO answers at once) and never as a
// controlling terminal.
FolderFileRead read_folder_file(const std::string& folder, const std::string& leaf,
                                std::string& bytes, std::size_t limit);
