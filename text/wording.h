// Every text the program writes for a person, named: one table, in text/wording.cpp, holds
// each wording once, and every layer picks its texts from it, so a screen, a message or a
// report is written from the same words wherever it stands. Reading the table allocates
// nothing and takes no lock, so a signal handler reads it too.
//
// A row is the text as it is written (its blanks and margins included), without the line
// ends that separate it from what comes before and after; the line ends inside a text of
// several lines (--help, the usage) are part of it. A text with a value in it is a printf
// format (every row is a string literal, so words(id).data() ends in a zero byte); a text
// the layout cuts or places in pieces is one row a piece. A text for the screen or for a
// report is code page 437 bytes, one a cell; a message on standard output or error is
// written as it stands in English, and in the terminal's set otherwise (message_text in
// text/charset.h). Every English row is plain ASCII.
//
// Each row has its words in every language the program speaks, one column each, all of
// them compiled in: the English ones are the program's own, the others say the same in
// the same place (as wide as the place allows, an answer awaited where the English one
// is), with the same conversions in the same order.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// The languages the program speaks: English, its own, unless the user asks for another.
enum class Language : uint8_t {
    English,
    French,
    // French where the settings name Quebec: its provincial tax is the TVQ, not the TVP.
    FrenchQuebec,
};

// The language the settings and --language name "en" or "fr"; nothing for another code.
std::optional<Language> language_named(std::string_view code);
// The code that names `language` ("fr" for both French columns).
std::string_view language_code(Language language);
// The codes, as a fault message lists them.
inline constexpr const char* LANGUAGE_CODES = "en fr";
// The language a run speaks in the province `province` (its two-letter code, in either
// case; empty when none is known): French in Quebec names its sales tax the TVQ.
Language language_in_province(Language language, std::string_view province);

// The rows of the table, in its order; the comment on each group says where it is shown.
enum class Wording : uint16_t {
    // The status rows 7 and 8 under the main box.
    StatusKeys,
    StatusBrowse,
    TaxMenu,
    SalesTaxRate,
    PstRate,
    MileageMenu,
    OdometerStart,
    OdometerEnd,
    ReadingPrompt,
    ChangeReading,
    CostPrompt,
    UnitMenu,
    SaveQuestion,
    ExitQuestion,
    Saving,
    SaveFailed,
    ChangedOnDisk,
    KeptAside,
    OpenElsewhere,
    OpenElsewhereProcess,
    PressAKey,
    // The main screen and the about box.
    Title,
    TitleFile,
    RecordLabels,
    DescriptionLabel,
    AmountLabels,
    QuitHint,
    AboutTitle,
    AboutWhat,
    AboutTaxes,
    AboutReports,
    // F3's mileage line, stored as the record's description.
    MileageMiles,
    MileageKilometres,
    // At the cursor of a cleared screen: F4's menu and questionnaire.
    OutputMenu,
    OutputClaimForm,
    OutputCsv,
    ClaimName,
    ClaimCompany,
    ClaimDate,
    ClaimPurpose,
    ClaimPersonal,
    ClaimConfirm,
    UnableToWrite,
    // A file that cannot be used, on the screen or on standard output and error.
    UnableToOpen,
    NotASheet,
    NotASheetNamed,
    NamesAFolder,
    // At the cursor of the plain screen before the editor starts.
    NewFileQuestion,
    NotASheetLeft,
    WrittenDuringSave,
    WorkKeptIn,
    KeptOn,
    OneOtherCopy,
    OtherCopies,
    OpenCopy,
    // On standard output or error before a terminal is open.
    Usage,
    Help,
    NeedsCursorTerminal,
    NeedsKeysTerminal,
    TooFewFiles,
    StandardDescriptorUntaken,
    // The commands for scripts.
    ScriptUsage,
    UnknownOption,
    NotANumber,
    CentsNotHeld,
    NoTripForm,
    StandardOutputFailed,
    NoTotals,
    NamedMoreThanOnce,
    // --list's tables.
    ListNumber,
    ListDate,
    ListDescription,
    ListTotal,
    ListOther,
    ListTaxGst,
    ListPst,
    ListSheetTotal,
    ListGrandTotal,
    // --totals' table.
    TotalsKind,
    TotalsFile,
    TotalsProvince,
    TotalsRecords,
    TaxesHst,
    TaxesGstPst,
    TaxesGstRst,
    TaxesGstQst,
    TaxesGst,
    // The claim form.
    FormTitle,
    FormName,
    FormClaimDate,
    FormPurpose,
    FormHeading,
    FormTotalTaxGst,
    FormTotalPst,
    FormTotalExpenses,
    FormPersonal,
    FormTotalClaimed,
    FormSignature,
    // The settings file's faults and --settings' comments.
    SettingNoEquals,
    SettingNoKey,
    SettingUnknown,
    SettingAgain,
    SettingTakes,
    TakesPercentage,
    TakesPstBase,
    TakesYesNo,
    TakesProvince,
    TakesLanguage,
    SettingsCannotRead,
    SettingsNotRegular,
    SettingsTooLarge,
    SettingsNotRead,
    FirstVersionRules,
    SettingsForSheetIn,
    SettingsThisFolder,
    SettingsNoHome,
    SettingsNoFile,
    SettingsReadFrom,
    SettingsOverThem,
    SettingFromLine,
    SettingFromOption,
    SettingDefault,
    UnknownProvince,
    UnknownLanguage,
    ReadyFileThere,
    CannotWrite,
    NoSettingsFolder,
    // The kept copy of unsaved work, on standard error once the terminal is restored.
    ChangesKept,
    ChangesKeptUnconfirmed,
    ChangesNotKept,
    NorIn,
    CopyTookTooLong,
    NoStateFolder,
    NoStateFolderWhy,
    // Why a folder was refused for the kept copies, and a system error without words.
    FolderOthers,
    FolderOnTheWayOthers,
    OthersMayWriteInIt,
    OthersMayWriteIn,
    OthersMayWriteItsFolder,
    OthersLink,
    TheFileItself,
    UnknownError,
    // The notice of a window too small for the screen.
    WindowTooSmall,

    Count,  // no wording: how many there are
};

inline constexpr std::size_t WORDING_COUNT = static_cast<std::size_t>(Wording::Count);

// The words of `id`, in English or in `language`: code page 437 bytes ending in a zero
// byte. Async-signal-safe.
std::string_view words(Wording id);
std::string_view words(Wording id, Language language);

// The row `id` as a C string: a printf format, or a value for another's %s.
inline const char* format_of(Wording id) {
    return words(id).data();
}
inline const char* format_of(Wording id, Language language) {
    return words(id, language).data();
}

// printf into a string of the length it needs.
std::string formatted(const char* format, ...);
std::string vformatted(const char* format, va_list args);

// A format row with its values put in: numbers and C strings, as its conversions take them.
template <typename... Values>
std::string words_with(Wording id, Values... values) {
    static_assert(((std::is_arithmetic_v<Values> || std::is_pointer_v<Values>) && ...),
                  "a format takes numbers and C strings");
    return formatted(format_of(id), values...);
}
// The same in `language`.
template <typename... Values>
std::string words_in(Language language, Wording id, Values... values) {
    static_assert(((std::is_arithmetic_v<Values> || std::is_pointer_v<Values>) && ...),
                  "a format takes numbers and C strings");
    return formatted(format_of(id, language), values...);
}
