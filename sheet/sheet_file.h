// The data file: "FLW", twenty 70-byte records and the odometer start as "%f" text.
// Loading never corrects a field; saving never reports success for a file not whole on disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/file_stamp.h"
#include "files/new_file.h"
#include "files/replace_file.h"
#include "sheet/sheet.h"

// CannotOpen: no such file. CannotRead: it exists but could not be opened or read.
enum class LoadResult { Loaded, CannotOpen, NotASheetFile, CannotRead };

struct LoadOutcome {
    LoadResult result = LoadResult::Loaded;
    int error = 0;    // errno for CannotOpen and CannotRead
    FileStamp stamp;  // the file read, when Loaded: what a later save expects to replace
};

// Reads sheet.file_name into the sheet's records and odometer_start. The records start
// from the blank form, so what a short file does not supply whole stays blank. The sheet
// changes only when the result is Loaded; odometer_start stays as it was when the file
// holds no number there. A name that is not a regular file (a folder, a FIFO, a device, a
// socket) is NotASheetFile, at once.
LoadOutcome load_sheet(ExpenseSheet& sheet);
// The same from a file's bytes already read whole: Loaded (its stamp left for the caller,
// who read the file) or NotASheetFile.
LoadOutcome load_sheet_image(std::string_view bytes, ExpenseSheet& sheet);

// The odometer text is at most this long: the largest float has 39 integer digits.
inline constexpr std::size_t ODOMETER_TEXT_MAX = 64;
inline constexpr std::size_t SHEET_IMAGE_MAX = SHEET_ODOMETER_OFFSET + ODOMETER_TEXT_MAX;

// The stored bytes of a sheet: 1403 bytes and the odometer text.
std::string serialize_sheet(const ExpenseSheet& sheet);
// The same bytes into `out`, which has `room` bytes (SHEET_IMAGE_MAX at least; else 0 is
// given): their count. It allocates nothing and reads no locale, so a signal handler may
// call it.
std::size_t write_sheet_image(const ExpenseSheet& sheet, char* out, std::size_t room);
// The same with `record` in place of the sheet's record `index`.
std::size_t write_sheet_image(const ExpenseSheet& sheet, const ExpenseRecord& record, int index,
                              char* out, std::size_t room);

// Writes the sheet to sheet.file_name safely (replace_file): a temporary beside the
// file, synced and renamed over it, so a failure leaves the old file exactly as it was.
SaveOutcome save_sheet(const ExpenseSheet& sheet, const SaveHooks& hooks);

// The copy kept when the session ends unasked with unsaved changes: file_name + ".save",
// or ".save.1", ".save.2" ... when taken, with `mode` less the umask. Never replaces a
// file and never touches the data file. `copy_name` gets the name written; `on_temporary`
// hears of the file while it is written (create_new_file).
SaveOutcome save_sheet_copy(const ExpenseSheet& sheet, std::string& copy_name, mode_t mode = 0666,
                            const TemporaryNote& on_temporary = nullptr);
// The same copy under `stem` + ".save" (".save.1", ...) in the open folder `folder`
// instead (create_new_file_in); `copy_leaf` gets the name written there.
SaveOutcome save_sheet_copy_in(const ExpenseSheet& sheet, int folder, const std::string& stem,
                               std::string& copy_leaf, mode_t mode = 0666,
                               const TemporaryNote& on_temporary = nullptr);
