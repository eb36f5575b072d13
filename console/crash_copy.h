// The copy of unsaved work that a crash handler writes itself, when the program cannot go
// on (a fault, an abort, SIGQUIT): prepared in advance, then made in the handler with plain
// system calls only. It mirrors the rules the rest of the program keeps by richer means:
// the first free name of NAME, NAME.1, NAME.2 ... (numbered_name) taken exclusively
// (create_new_file), a half copy removed and a whole one never, and a state folder used
// only as the folder rule lets it (open_private_folder), judged when the copy is written,
// by the descriptor it is written in. What it says afterwards is what the hang-up copy
// says: where the work was kept, or what could not be kept and where it was tried.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "text/bounded_text.h"
#include "text/wording.h"

// What a crash keeps: the work's image, written by `write_image` from `source` on the
// handler's own stack, under the first free name of `beside` (NAME.save, NAME.save.1 ...),
// else of `state_leaf` in each of `state_folders` in turn, with `mode` less the umask.
// `write_image` must be async-signal-safe and give 0 when the room is too small.
using ImageWriter = std::size_t (*)(const void* source, char* out, std::size_t room);
using FileSync = int (*)(int fd);
struct CrashCopyPlan {
    std::string beside;            // "" for none
    std::string state_folders[2];  // "" for none
    std::string state_leaf;        // the copy's name in a state folder
    mode_t mode = 0600;
    ImageWriter write_image = nullptr;
    const void* source = nullptr;
    FileSync sync_file = nullptr;  // fsync, unless the test build slows it
    std::string shown_name;        // the work as the message after the crash names it
    bool utf8 = true;              // how the message shows the names it makes: in UTF-8 or not
    // The message's language, fixed now, and how its words are written in the terminal's set.
    Language language = Language::English;
    WordGlyphs glyphs;
};
// Prepares what a crash keeps; false (and nothing is kept then) when the sheet's name or
// the copy's does not fit (a state folder whose name does not fit is left out).
bool prepare_crash_copy(const CrashCopyPlan& plan);
// The image on disk: a crash keeps nothing while the work's image equals it. It outlives a
// new plan, so it may be noted before the first one is prepared, as it must be where a crash
// could come the moment that plan is armed.
void note_crash_copy_saved(std::string_view image);
// After this a crash keeps nothing.
void forget_crash_copy();
// The temporary the hang-up copy is being written to, in the open folder `folder`; nullptr
// once there is none. A crash meanwhile keeps the work itself and, once its own copy is
// whole, removes that temporary, so no half copy is left behind.
void note_copy_under_way(int folder, const char* temporary);

// Async-signal-safe, for the crash handler: keeps the work when it differs from what is on
// disk, once per run, giving up when it cannot be written within a quarter of a second; a
// copy written whole whose sync had not ended by then stays.
void keep_crash_copy();
// What the handler says after keep_crash_copy (empty when there was nothing to keep): the
// line the hang-up copy would say.
std::string_view crash_copy_message();

// The words said once a run that ended unasked has kept its work, or could not: one form
// for the hang-up copy and the crash copy. Names come as they are to be shown; `why` says
// why the copy could not go into `folder` ("" beside the sheet). A copy the disk had not
// confirmed (written whole, but not synced in time) is named with that said. The words are
// in `language`, as `glyphs` writes them. Async-signal-safe; each gives its length in `out`.
struct CopyRefused {
    std::string_view folder;
    std::string_view why;
};
std::size_t kept_message(std::string_view sheet, std::string_view copy, bool confirmed, char* out,
                         std::size_t room, Language language, const WordGlyphs* glyphs);
std::size_t not_kept_message(std::string_view sheet, std::string_view why_beside,
                             const CopyRefused* refused, std::size_t count, char* out,
                             std::size_t room, Language language, const WordGlyphs* glyphs);
