// The program's own texts that tests wait for or look for on the screen.
#pragma once

namespace test_support {

inline constexpr const char* TAX_MENU = "A=One tax  B=GST+PST  C=GST only";
inline constexpr const char* MILEAGE_MENU = "a) Odometer start | b) Calculate";
inline constexpr const char* OUTPUT_MENU = "Type of output desired:";
inline constexpr const char* ABOUT = "Fernlowe 1.1";
inline constexpr const char* NEW_FILE_QUESTION = "Is it a new file? (Y/N)";
inline constexpr const char* COPY_QUESTION = "Open it, leave it or delete it? (Y/N/D)";
inline constexpr const char* SAVE_QUESTION = "Save file? (Y/N)";
inline constexpr const char* EXIT_QUESTION = "Exit Fernlowe? (Y/N)";
inline constexpr const char* SAVE_FAILED = "Cannot save file: write error";

}  // namespace test_support
