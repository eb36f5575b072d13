// The copy of unsaved work that a crash handler writes itself, when the program cannot go
// on (a fault, an abort, SIGQUIT): prepared in advance, then made in the handler with plain
// system calls only. It mirrors the rules the rest of the program keeps by richer means:
// the first free name of NAME, NAME.1, NAME.2 ... taken exclusively and written whole or
// not at all (create_new_file), and a state folder used only when it is the user's own and
// no one else may write in it (the folder rule the hang-up copy is held to).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// What a crash keeps: the work's image, written by `write_image` from `source` on the
// handler's own stack, under the first free name of `beside` (NAME.save, NAME.save.1 ...),
// else of `state_leaf` in each of `state_folders` in turn, with `mode` less the umask. A
// state folder is judged by the folder rule (open_private_folder, missing folders made)
// when the crash comes, and the copy is made in the very folder judged. `write_image`
// must be async-signal-safe and give 0 when the room is too small.
using ImageWriter = std::size_t (*)(const void* source, char* out, std::size_t room);
struct CrashCopyPlan {
    std::string beside;            // "" for none
    std::string state_folders[2];  // "" for none
    std::string state_leaf;        // the copy's name in a state folder
    mode_t mode = 0600;
    ImageWriter write_image = nullptr;
    const void* source = nullptr;
    std::string shown_name;  // the work as the message after the crash names it
};
// Prepares what a crash keeps; false (and nothing is kept then) when the sheet's name or
// the copy's does not fit (a state folder whose name does not fit is left out).
bool prepare_crash_copy(const CrashCopyPlan& plan);
// The image on disk: a crash keeps nothing while the work's image equals it.
void note_crash_copy_saved(std::string_view image);
// After this a crash keeps nothing.
void forget_crash_copy();

// Room enough for any message crash_copy_message gives.
inline constexpr std::size_t CRASH_MESSAGE_MAX = 2 * 4096 + 64;

// Async-signal-safe, for the crash handler: keeps the work when it differs from what is on
// disk, giving up when it cannot be written within a quarter of a second, once per run.
void keep_crash_copy();
// Async-signal-safe: the line that says where keep_crash_copy kept the work, into `out`;
// its length (0 when there is nothing to say).
std::size_t crash_copy_message(char* out, std::size_t room);
