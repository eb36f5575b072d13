// Every way the program ends, as an exit status.
#pragma once

inline constexpr int EXIT_DONE = 0;          // Esc, then yes; --help, --version, --settings
inline constexpr int EXIT_USAGE = 1;         // not exactly one argument
inline constexpr int EXIT_CANNOT_OPEN = 2;   // no to the new-file question; unreadable file
inline constexpr int EXIT_NOT_A_SHEET = 3;   // the file is not a sheet file
inline constexpr int EXIT_NO_TERMINAL = 4;   // a key is needed and there is no terminal
inline constexpr int EXIT_SHEET_IN_USE = 5;  // another Fernlowe edits the sheet
inline constexpr int EXIT_WRITE_ERROR = 6;   // a command for scripts could not write its output
inline constexpr int EXIT_BAD_SETTINGS = 7;  // the settings file holds what is not understood
inline constexpr int EXIT_FILE_LIMIT = 8;    // the limit on open files is below a save's need
inline constexpr int EXIT_HANGUP = 129;      // the terminal went away
inline constexpr int EXIT_BREAK = 130;       // Ctrl+C
inline constexpr int EXIT_TERMINATED = 143;  // SIGTERM
