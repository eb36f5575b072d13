// The data file: "FLW", twenty 70-byte records and the odometer start as "%f" text.
// Loading never corrects a field; saving never reports success for a file not whole on disk.
#pragma once

#include <string>

#include "sheet/sheet.h"
#include "text/safe_file.h"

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

// The stored bytes of a sheet: 1403 bytes and the odometer text.
std::string serialize_sheet(const ExpenseSheet& sheet);

// Writes the sheet to sheet.file_name safely (replace_file): a temporary beside the
// file, synced and renamed over it, so a failure leaves the old file exactly as it was.
SaveOutcome save_sheet(const ExpenseSheet& sheet, const SaveHooks& hooks);

// The copy kept when the session ends unasked with unsaved changes: file_name + ".save",
// or ".save.1", ".save.2" ... when taken, with `mode` less the umask. Never replaces a
// file and never touches the data file. `copy_name` gets the name written.
SaveOutcome save_sheet_copy(const ExpenseSheet& sheet, std::string& copy_name,
                            mode_t mode = 0666);
// The same copy under `base` + ".save" (".save.1", ...) instead, wherever that is.
SaveOutcome save_sheet_copy(const ExpenseSheet& sheet, const std::string& base,
                            std::string& copy_name, mode_t mode = 0666);
