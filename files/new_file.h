// A file that did not exist, written whole under the first free name of base, base.1,
// base.2 ...: the kept copies and the crash copy's way of never replacing anything; or
// under its own name alone, for a file that is written once and never over another.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "files/save_outcome.h"

// Writes `bytes` to a file that did not exist: `base`, or when that is taken base.1,
// base.2 and so on. Never replaces anything and never follows a link; the file appears
// whole or not at all, with `mode` less the umask. `used_name` gets the name written. Its
// temporary is marked as it stands once every byte is synced, so a run killed before the
// name is taken leaves a copy a later start can tell whole (left_copies.h).
// `on_temporary`, when given, hears of the file while it is being written: its folder and
// name once it exists (`whole` false), again once every byte is written and synced (`whole`
// true), then nullptr once it has gone or taken its name.
using TemporaryNote = std::function<void(int folder, const char* temporary, bool whole)>;
SaveOutcome create_new_file(const std::string& base, std::string_view bytes, std::string& used_name,
                            mode_t mode = 0666, const TemporaryNote& on_temporary = nullptr);
// The same in the open folder `folder` (a descriptor the caller opened and judged, as
// open_private_folder gives), under `leaf` (a final component), so nothing but that very
// folder can take the file; `used_leaf` gets the name written there.
SaveOutcome create_new_file_in(int folder, const std::string& leaf, std::string_view bytes,
                               std::string& used_leaf, mode_t mode = 0666,
                               const TemporaryNote& on_temporary = nullptr);

// `bytes` as a file under `name` alone, in its folder as a save reaches it (a link on the
// way followed only as the protected rule allows): it appears whole or not at all, with
// `mode` less the umask. A name that is taken (by anything, a link too) fails with
// SaveResult::CannotCreate and EEXIST, and nothing is replaced.
SaveOutcome create_file(const std::string& name, std::string_view bytes, mode_t mode = 0666);
// The same under `leaf` in the open folder `folder`.
SaveOutcome create_file_in(int folder, const std::string& leaf, std::string_view bytes,
                           mode_t mode = 0666);
