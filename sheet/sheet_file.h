// The data file: "FLW", twenty 70-byte records and the odometer start as "%f" text.
// Loading never corrects a field; saving never reports success for a file not whole on disk.
#pragma once

#include <functional>
#include <string>

#include "sheet/sheet.h"

enum class LoadResult { Loaded, CannotOpen, NotASheetFile, CannotRead };

struct LoadOutcome {
    LoadResult result = LoadResult::Loaded;
    int error = 0;  // errno for CannotOpen and CannotRead
};

// Reads sheet.file_name into the sheet's records and odometer_start. The records start
// from the blank form, so what a short file does not supply whole stays blank.
LoadOutcome load_sheet(ExpenseSheet& sheet);

enum class SaveResult { Saved, CannotCreate, WriteFailed };

struct SaveOutcome {
    SaveResult result = SaveResult::Saved;
    int error = 0;  // errno of the step that failed
};

struct SaveHooks {
    // Runs once the new file exists and before anything is written to it.
    std::function<void()> on_created;
    // Runs with the finished, synced file's descriptor just before it takes the name;
    // false abandons the save (the old file stays). Used to move the editor's lock.
    std::function<bool(int fd)> before_rename;
};

// The stored bytes of a sheet: 1403 bytes and the odometer text.
std::string serialize_sheet(const ExpenseSheet& sheet);

// Writes the sheet to sheet.file_name safely: a temporary beside the file, synced and
// renamed over it, so a failure leaves the old file exactly as it was.
SaveOutcome save_sheet(const ExpenseSheet& sheet, const SaveHooks& hooks);
