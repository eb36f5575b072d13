// A folder of the user's own that no one else may write in, judged as ssh judges the folders
// above its files: the one rule for the state folder that kept copies go to. The hang-up
// copy, recovery and the crash handler all hold a folder to it, and each uses the very
// descriptor that was judged, so nothing can be swapped in under the name between the
// look and the use. It makes no allocation, so a signal handler may use it.
#pragma once

#include <limits.h>

#include <cstddef>
#include <string>

#include "text/bounded_text.h"
#include "text/wording.h"

enum class FolderFault : unsigned char {
    None,
    Error,           // a system call failed; `error` says why
    OthersFolder,    // `at` belongs to someone other than this user (or root, on the way)
    OthersMayWrite,  // someone else may write in `at` (on the way: and it is not sticky)
    OthersLink,      // `at` is a link someone else made in a folder others may write
};

struct FolderVerdict {
    FolderFault fault = FolderFault::None;
    int error = 0;
    bool on_the_way = false;  // `at` is a folder above the one judged
    // The folder the fault is about, as the walk spelt it (links on the way followed);
    // without a fault, the folder opened, spelt so.
    char at[PATH_MAX] = {};
};

// Opens the folder `path` one folder at a time from the root (from the working folder when
// it is relative), each with O_DIRECTORY | O_NOFOLLOW and judged by fstat on the descriptor
// just opened: every folder on the way belongs to this user or to root and no one else may
// write in it unless it is sticky, and `path` itself belongs to this user and no one else
// may write in it. A link on the way is followed only where the kernel's protected-links
// rule would follow it, and its target is walked and judged the same way. With
// `make_missing`, a folder that is missing is made (mode 0700) as the walk comes to it.
// Gives the folder's descriptor (O_PATH: for the *at calls and fstat; the caller closes
// it) with its path in verdict.at, or -1 with `verdict` saying why.
int open_private_folder(const char* path, bool make_missing, FolderVerdict& verdict);

// What a message says of a refused folder ("it belongs to another user", "others may write
// in /srv/x", "Permission denied"), into `out` of `room` bytes with its zero byte; gives the
// length. A folder named is shown as printable_name shows it (`utf8`: the terminal's set),
// the words in `language` as `glyphs` writes them. Async-signal-safe.
std::size_t folder_fault_words(const FolderVerdict& verdict, bool utf8, char* out,
                               std::size_t room, Language language = Language::English,
                               const WordGlyphs* glyphs = nullptr);
// The same words in the locale's character set, for a message written outside a handler.
std::string folder_fault_message(const FolderVerdict& verdict, Language language);
