// The parts of a path and the folders on the way to a file, opened one component at a
// time so that a link is followed only as the kernel's protected-links rule allows.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

// The folder part of a path ("." when it has none, "/" for a file in the root) and its
// final component.
std::string directory_of(const std::string& path);
std::string base_of(const std::string& path);
// The name `leaf` in `folder` as a path: `leaf` alone in the working folder ".", as the
// user would name it.
std::string path_in(const std::string& folder, std::string_view leaf);

// One folder `name` inside the open folder `at`, never through a link (a link there is the
// caller's to look at): an O_PATH descriptor for the *at calls, or -1 with errno set.
// Async-signal-safe.
int open_folder_component(int at, const char* name);

// Symbolic links followed before giving up, as the kernel does.
inline constexpr int LINK_HOPS_MAX = 40;

// What the link `name` in the open folder `dir` holds, however long it has grown since it
// was looked at (`size_hint`, its size then); false with errno set.
bool read_link(int dir, const std::string& name, off_t size_hint, std::string& target);

// The rule the kernel applies with fs.protected_symlinks: in a sticky folder that others
// may write, a link is followed only when its owner is this user or the folder's owner.
bool link_may_be_followed(const struct stat& folder, const struct stat& link);

// The file a save of `name` replaces: `name`, or where its symbolic links lead, each read
// as the kernel reads it (relative to the link's folder). `name` when it is no link.
std::string save_target(const std::string& name);
