// Start-up: the command line, the sheet's name, loading it (and locking it) or starting a
// new one once the user says so.
#pragma once

#include <span>
#include <string>

#include "app/program.h"
#include "app/settings.h"
#include "app/sheet_lock.h"
#include "console/console.h"
#include "editor/answer.h"
#include "files/file_stamp.h"
#include "sheet/sheet.h"

struct StartupOutcome {
    bool ends = false;  // the program ends now with `status`; its message is written
    int status = 0;
    bool is_new = false;    // no such file: ask_new_sheet comes once a terminal is open
    FileStamp loaded_file;  // the file loaded: what a save expects to replace
    Settings settings;      // in force for the sheet's folder, read before the sheet
    // The editor's: --language, else the settings', in their province.
    Language language = Language::English;
};

// Usage, --help, --version and a folder's name end the program here, in the language the
// command line (--language) or the settings ask for. Otherwise the sheet's name is resolved
// into `sheet` and the sheet loaded and held by `lock`, or found missing; the temporaries
// of saves killed earlier go.
StartupOutcome start_up(std::span<const std::string> args, ProgramIo& io, ExpenseSheet& sheet,
                        SheetLock& lock);

// The new-file question for a missing sheet; on yes (true) the sheet is made blank.
Answer<bool> ask_new_sheet(Console& console, ExpenseSheet& sheet);
