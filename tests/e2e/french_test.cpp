// Fernlowe in French, as a Quebec user sets it (language = fr in the settings file), in a
// pseudo-terminal: every screen of F1 to F5 and Esc, the new-file and recovery questions
// and the small-window notice hold no English word of the program's own table and fit the
// 40 columns; O answers yes and N no at each question; the claim form is French in the
// English form's very lines and columns; --help is French.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/sheet_session.h"
#include "tests/support/made_locale.h"
#include "text/wording.h"

namespace {

// Words French shares with English, and so may show: names, units, and words that are
// both languages' (DATE, TOTAL, Signature, taxes).
const std::set<std::string> SHARED = {"fernlowe", "date", "total", "km",
                                      "csv",      "signature", "taxes"};

// The words of a text, lower-cased: runs of letters, a byte above ASCII counting as one
// (é in UTF-8), so "Début" is one word and no part of it is taken for another.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> found;
    std::string word;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte) || byte >= 0x80) {
            word += static_cast<char>(std::tolower(byte));
            continue;
        }
        if (word.size() >= 2) found.push_back(word);
        word.clear();
    }
    if (word.size() >= 2) found.push_back(word);
    return found;
}

// Every word of the English column of the wording table but those French shares.
const std::set<std::string>& english_words() {
    static const std::set<std::string> english = [] {
        std::set<std::string> all;
        for (std::size_t i = 0; i < WORDING_COUNT; ++i) {
            for (std::string& w : words_of(words(static_cast<Wording>(i)))) all.insert(w);
        }
        for (const std::string& w : SHARED) all.erase(w);
        return all;
    }();
    return english;
}

// Columns a UTF-8 row takes, a character a cell.
std::size_t columns_of(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The English words the screen shows (file names left out), and every row wider than the
// main screen's 40 columns: both empty on a screen that is French and fits.
std::string english_or_too_wide(const PtySession& s, const std::vector<std::string>& names = {}) {
    std::string faults;
    for (int r = 1; r <= 25; ++r) {
        std::string row = s.row(r);
        if (columns_of(row) > 40) faults += "row " + std::to_string(r) + " is too wide; ";
        for (const std::string& name : names) {
            for (std::size_t at = row.find(name); at != std::string::npos; at = row.find(name)) {
                row.erase(at, name.size());
            }
        }
        for (const std::string& w : words_of(row)) {
            if (english_words().count(w)) faults += "\"" + w + "\" on row " + std::to_string(r) + "; ";
        }
    }
    return faults;
}

// The settings of a French-speaking user, for the pseudo-terminal's runs and the plain ones.
struct FrenchUser {
    TempDir config;
    FrenchUser() {
        mkdir(config.file("flowe").c_str(), 0700);
        write_file_bytes(config.file("flowe/flowe.conf"), "language = fr\n");
    }
    PtyOptions options(const TempDir& dir, std::string argument = "trip") const {
        PtyOptions options = options_in(dir, std::move(argument));
        options.environment = {"XDG_CONFIG_HOME=" + config.path()};
        return options;
    }
};

const std::string STATUS_KEYS = "F1=TAXE F2=SAUV F3=KM F4=SORTIE F5=INFO";

bool idle_in_french(const PtySession& s) {
    return s.row(7) == STATUS_KEYS && s.row(2).find("FICHE :  1") != std::string::npos &&
           s.cursor() == std::make_pair(2, 31);
}

// Waits for `text`, then checks the screen; the test stops at the first screen that fails.
#define EXPECT_FRENCH_SCREEN(s, text, ...)                                         \
    do {                                                                           \
        ASSERT_TRUE((s).wait_for_text(text)) << (s).screen_text();                 \
        (s).settle();                                                              \
        EXPECT_EQ(english_or_too_wide((s), ##__VA_ARGS__), "") << (s).screen_text(); \
    } while (0)

TEST(French, EveryScreenOfTheEditorAndItsAnswers) {
    FrenchUser user;
    TempDir dir;
    PtySession s(user.options(dir));
    const std::vector<std::string> name = {"TRIP.FLW"};
    // The words looked for are the English screens' own.
    for (const char* w : {"save", "exit", "record", "description", "other", "browse"}) {
        ASSERT_TRUE(english_words().count(w)) << w;
    }

    // The new-file question: N would end the run, O starts the sheet.
    EXPECT_FRENCH_SCREEN(s, "Est-ce un nouveau fichier? (O/N)", name);
    EXPECT_TRUE(s.screen_contains("Impossible d'ouvrir TRIP.FLW"));
    s.type("o");
    ASSERT_TRUE(s.wait_for([&] { return idle_in_french(s); })) << s.screen_text();
    EXPECT_FRENCH_SCREEN(s, "parcourir", name);
    EXPECT_EQ(s.row(1), "\u250c" "Fernlowe 1.2\u2500\u2500\u2500\u2500Fichier : TRIP.FLW"
                        "\u2500\u2500\u2500\u2500\u2510");
    EXPECT_EQ(s.row(4), "\u2502   TOTAL    AUTRE  TAXE/TPS    TVP    \u2502");
    EXPECT_EQ(s.row(8), " PgPr\u00e9c,PgSuiv,D\u00e9but,Fin : parcourir");

    s.type("100\r");  // the date
    s.type("Hotel\r114\r");
    ASSERT_TRUE(s.wait_for([&] { return s.cursor() == std::make_pair(5, 13); }));
    // F1: the menu keeps its letters; A asks the rate where the English prompt does.
    s.function_key(1);
    EXPECT_FRENCH_SCREEN(s, "A=Une taxe  B=TPS+TVP  C=TPS seule", name);
    s.type("a");
    EXPECT_FRENCH_SCREEN(s, "Taux de la taxe :", name);
    EXPECT_EQ(s.cursor(), std::make_pair(7, 23));
    s.type("14\r");
    ASSERT_TRUE(s.wait_for([&] { return idle_in_french(s); })) << s.screen_text();
    EXPECT_EQ(cells(s, 5, 22, 28), "  14.00");
    s.function_key(1);
    ASSERT_TRUE(s.wait_for_text("C=TPS seule"));
    s.type("b");
    EXPECT_FRENCH_SCREEN(s, "Taux de TVP :", name);
    EXPECT_EQ(s.cursor(), std::make_pair(7, 17));
    s.type("0\r");
    ASSERT_TRUE(s.wait_for([&] { return idle_in_french(s); })) << s.screen_text();

    // F3 a: the start reading, O changes it and N leaves it.
    s.function_key(3);
    EXPECT_FRENCH_SCREEN(s, "a) Odom\u00e8tre au d\u00e9part | b) Calcul", name);
    s.type("a");
    EXPECT_FRENCH_SCREEN(s, "Relev\u00e9 d\u00e9but : 0.0 Changer? (O/N)", name);
    s.type("O");
    EXPECT_FRENCH_SCREEN(s, "Relev\u00e9 d\u00e9but :", name);
    EXPECT_EQ(s.cursor(), std::make_pair(7, 17));  // where the English reading is typed
    s.type("100\r");
    ASSERT_TRUE(s.wait_for_text("Relev\u00e9 d\u00e9but : 100.0 Changer? (O/N)"));
    s.type("n");
    ASSERT_TRUE(s.wait_for([&] { return idle_in_french(s); })) << s.screen_text();
    // F3 b: the end reading, the cost and the unit write a French mileage line.
    s.key(VTERM_KEY_PAGEDOWN);
    s.function_key(3);
    ASSERT_TRUE(s.wait_for_text("b) Calcul"));
    s.type("b");
    EXPECT_FRENCH_SCREEN(s, "Relev\u00e9 fin :", name);
    s.type("250\r");
    ASSERT_TRUE(s.wait_for_text("Relev\u00e9 fin : 250.0 Changer? (O/N)"));
    s.type("N");
    EXPECT_FRENCH_SCREEN(s, "Co\u00fbt mi/km ($) :", name);
    s.type("0.5\r");
    EXPECT_FRENCH_SCREEN(s, "Unit\u00e9?  a)milles  b)kilom\u00e8tres", name);
    s.type("b");
    ASSERT_TRUE(s.wait_for_text("150.0 km \u00e0 0.50 $/km")) << s.screen_text();

    // F5: the about box, and a key back.
    s.function_key(5);
    EXPECT_FRENCH_SCREEN(s, "Appuyez sur une touche...", name);
    EXPECT_TRUE(s.screen_contains("Un voyage par feuille de d\u00e9penses"));
    s.type("x");
    ASSERT_TRUE(s.wait_for_text("F1=TAXE")) << s.screen_text();

    // F4 A: the menu, the questionnaire, N asks it all again and O writes the form.
    s.function_key(4);
    EXPECT_FRENCH_SCREEN(s, "Document \u00e0 produire :", name);
    EXPECT_TRUE(s.screen_contains("a) Demande de remboursement de frais"));
    s.type("a");
    EXPECT_FRENCH_SCREEN(s, "Votre nom :", name);
    s.type("Zo\u00e9 Tremblay\rAcme\r2026-03-31\rSalon \u00e0 Montr\u00e9al\r12.5\r");
    EXPECT_FRENCH_SCREEN(s, "Renseignements exacts? (O/N)", name);
    EXPECT_TRUE(s.screen_contains("12.50"));
    s.type("n");
    ASSERT_TRUE(s.wait_for_text("Votre nom :"));
    s.type("Zo\u00e9 Tremblay\rAcme\r2026-03-31\rSalon \u00e0 Montr\u00e9al\r12.5\r");
    ASSERT_TRUE(s.wait_for_text("Renseignements exacts? (O/N)"));
    s.type("o");
    ASSERT_TRUE(s.wait_for_text("F1=TAXE")) << s.screen_text();
    ASSERT_TRUE(file_appears(dir.file("TRIP.TXT")));

    // Esc: N to both questions leaves the editor as it was; O to both saves and quits.
    s.key(VTERM_KEY_ESCAPE);
    EXPECT_FRENCH_SCREEN(s, "Sauvegarder? (O/N)", name);
    EXPECT_EQ(s.cursor(), std::make_pair(8, 30));
    s.type("n");
    EXPECT_FRENCH_SCREEN(s, "Quitter Fernlowe? (O/N)", name);
    EXPECT_EQ(s.cursor(), std::make_pair(8, 30));
    s.type("N");
    ASSERT_TRUE(s.wait_for([&] { return idle_in_french(s); })) << s.screen_text();
    EXPECT_NE(access(dir.file("TRIP.FLW").c_str(), F_OK), 0);
    s.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.wait_for_text("Sauvegarder? (O/N)"));
    s.type("O");
    ASSERT_TRUE(s.wait_for_text("Quitter Fernlowe? (O/N)"));
    s.type("o");
    std::optional<ExitStatus> status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_text();
    EXPECT_EQ(*status, ExitStatus::exited(0));
    EXPECT_TRUE(file_appears(dir.file("TRIP.FLW")));

    // The form F4 wrote: French, in the lines and columns of the English form of the same
    // sheet and answers.
    const std::string french = read_file_bytes(dir.file("TRIP.TXT"));
    setenv("LC_ALL", "C.UTF-8", 1);
    PlainRun english = run_without_terminal(
        {"--form", "trip", "--name", "Zo\u00e9 Tremblay", "--company", "Acme", "--date",
         "2026-03-31", "--purpose", "Salon \u00e0 Montr\u00e9al", "--personal", "12.5"},
        dir.path());
    unsetenv("LC_ALL");
    ASSERT_EQ(english.status, ExitStatus::exited(0)) << english.err;
    auto lines = [](const std::string& form) {
        std::vector<std::string> all;
        for (std::size_t at = 0; at <= form.size();) {
            const std::size_t end = std::min(form.find("\r\n", at), form.size());
            all.push_back(form.substr(at, end - at));
            at = end + 2;
        }
        return all;
    };
    const std::vector<std::string> french_lines = lines(french);
    const std::vector<std::string> english_lines = lines(english.out);
    ASSERT_EQ(french_lines.size(), english_lines.size()) << french;
    EXPECT_EQ(french_lines[1], "  Demande de remboursement de frais de voyage");
    for (std::size_t i = 7; i < 30; ++i) {
        EXPECT_EQ(columns_of(french_lines[i]), columns_of(english_lines[i])) << french_lines[i];
    }
    EXPECT_EQ(french_lines[30], "  Total TAXE/TPS : 7.46");  // F1 B after A; C.UTF-8 writes a point
    EXPECT_EQ(french_lines[32], "  D\u00e9penses personnelles : 12.50");
    EXPECT_EQ(french_lines.back(), english_lines.back());
}

TEST(French, RecoveryQuestionAndTheSmallWindow) {
    FrenchUser user;
    TempDir dir;
    ExpenseSheet sheet = blank_sheet();
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(sheet));
    typed_into(sheet.records[0].description, "Kept");
    write_file_bytes(dir.file("TRIP.FLW.save"), serialize_sheet(sheet));
    {
        // N opens the sheet as it is on disk; the copy stays.
        PtySession s(user.options(dir));
        EXPECT_FRENCH_SCREEN(s, "Ouvrir, laisser ou supprimer? (O/N/S)", {"TRIP.FLW.save"});
        EXPECT_TRUE(s.screen_contains("Travail non sauvegard\u00e9 : TRIP.FLW.save"));
        s.type("N");
        ASSERT_TRUE(s.wait_for([&] { return idle_in_french(s); })) << s.screen_text();
        EXPECT_EQ(cells(s, 3, 15, 18), "    ");
        // Too small a window: only the notice, in French, cut no sooner than the English.
        s.resize(6, 30);
        ASSERT_TRUE(s.wait_for_text("Fernlowe exige 40x8 (ici 30x6)")) << s.screen_text();
        EXPECT_EQ(english_or_too_wide(s), "");
        s.resize(25, 80);
        ASSERT_TRUE(s.wait_for([&] { return idle_in_french(s); })) << s.screen_text();
        s.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(s.wait_for_text("Sauvegarder? (O/N)"));
        s.type("n");
        ASSERT_TRUE(s.wait_for_text("Quitter Fernlowe? (O/N)"));
        s.type("o");
        ASSERT_TRUE(s.wait_exit().has_value());
    }
    // O opens the copy.
    PtySession s(user.options(dir));
    ASSERT_TRUE(s.wait_for_text("Ouvrir, laisser ou supprimer? (O/N/S)")) << s.screen_text();
    s.type("o");
    ASSERT_TRUE(s.wait_for([&] { return idle_in_french(s); })) << s.screen_text();
    EXPECT_EQ(cells(s, 3, 15, 18), "Kept");
}

TEST(French, HelpAndUsageOfAFrenchUser) {
    FrenchUser user;
    TempDir dir;
    setenv("XDG_CONFIG_HOME", user.config.path().c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    PlainRun help = run_without_terminal({"--help"}, dir.path());
    PlainRun usage = run_without_terminal({}, dir.path());
    PlainRun english = run_without_terminal({"--language", "en", "--help"}, dir.path());
    unsetenv("LC_ALL");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(help.status, ExitStatus::exited(0));
    EXPECT_TRUE(help.out.starts_with("Usage : FLOWE [--language fr|en] <fichier>\n\n"
                                     "Fernlowe tient les frais d'un voyage"))
        << help.out;
    EXPECT_NE(help.out.find("F3 kilom\u00e9trage"), std::string::npos) << help.out;
    EXPECT_EQ(usage.status, ExitStatus::exited(1));
    EXPECT_EQ(usage.out, "\nUsage : FLOWE [--language fr|en] <fichier>\n");
    EXPECT_TRUE(english.out.starts_with("Usage: FLOWE <filename>\n\nFernlowe keeps")) << english.out;
}

// A trip folder of its own in Quebec and in French (Quebec's ready file, then language =
// fr), the user having no settings of their own: the editor there is French and names the
// TVQ where French says TVP elsewhere, --language en goes back to English, and --form
// writes that folder's sheet in French and another folder's in English.
TEST(French, AQuebecTripFolderOfItsOwn) {
    TempDir dir;
    for (const char* folder : {"montreal", "ottawa"}) {
        mkdir(dir.file(folder).c_str(), 0755);
        write_file_bytes(dir.file(std::string(folder) + "/TRIP.FLW"),
                         serialize_sheet(blank_sheet()));
    }
    setenv("XDG_CONFIG_HOME", dir.file("no-config").c_str(), 1);
    PlainRun ready =
        run_without_terminal({"--settings", "--province", "QC", "--write", "montreal"}, dir.path());
    ASSERT_EQ(ready.status, ExitStatus::exited(0)) << ready.err;
    const std::string conf = dir.file("montreal/flowe.conf");
    ASSERT_NE(read_file_bytes(conf).find("\nprovince = QC\n"), std::string::npos);
    write_file_bytes(conf, read_file_bytes(conf) + "language = fr\n");

    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "--language en" : "the folder's French");
        PtyOptions options = options_in(dir, "montreal/trip");
        if (english) options.args.insert(options.args.begin(), {"--language", "en"});
        PtySession s(options);
        ASSERT_TRUE(s.wait_for_text(english ? "F1=TAX " : STATUS_KEYS)) << s.screen_text();
        EXPECT_EQ(s.row(4), english ? "\u2502   TOTAL    OTHER   TAX/GST    PST    \u2502"
                                    : "\u2502   TOTAL    AUTRE  TAXE/TPS    TVQ    \u2502");
        s.function_key(1);
        ASSERT_TRUE(s.wait_for_text(english ? "A=One tax  B=GST+PST  C=GST only"
                                            : "A=Une taxe  B=TPS+TVQ  C=TPS seule"))
            << s.screen_text();
        s.type("c");
        ASSERT_TRUE(s.wait_for([&] { return s.row(7).starts_with("F1=TAX"); }));
        s.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(s.wait_for_text(english ? "Save file? (Y/N)" : "Sauvegarder? (O/N)"));
        s.type("n");
        ASSERT_TRUE(s.wait_for_text(english ? "Exit Fernlowe? (Y/N)" : "Quitter Fernlowe? (O/N)"));
        s.type(english ? "y" : "o");
        EXPECT_EQ(s.wait_exit(), ExitStatus::exited(0));
    }

    setenv("LC_ALL", "C.UTF-8", 1);
    PlainRun quebec = run_without_terminal({"--form", "montreal/trip"}, dir.path());
    PlainRun ottawa = run_without_terminal({"--form", "ottawa/trip"}, dir.path());
    PlainRun asked =
        run_without_terminal({"--form", "montreal/trip", "--language", "en"}, dir.path());
    unsetenv("LC_ALL");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(quebec.status, ExitStatus::exited(0)) << quebec.err;
    EXPECT_NE(quebec.out.find("\r\n  Demande de remboursement de frais de voyage\r\n"),
              std::string::npos)
        << quebec.out;
    EXPECT_NE(quebec.out.find("TAXE/TPS      TVQ    AUTRE"), std::string::npos) << quebec.out;
    EXPECT_NE(ottawa.out.find("\r\n  Travel expense claim form\r\n"), std::string::npos)
        << ottawa.out;
    EXPECT_EQ(asked.out, ottawa.out);
}

// In fr_CA, which writes 12,50, the French form's amounts do too; --csv keeps the point.
TEST(French, TheFormOfAQuebecTravellerWritesItsAmountsAsFrCaDoes) {
    const test_support::MadeLocale locale("fr_CA", "UTF-8");
    ASSERT_TRUE(locale.made()) << locale.cannot_make();
    TempDir dir;
    ExpenseSheet sheet = blank_sheet();
    sheet.records[0].total = 229.95;
    sheet.records[0].tax_gst = 10;
    sheet.records[0].pst = 19.95;
    write_file_bytes(dir.file("TRIP.FLW"), serialize_sheet(sheet));
    setenv("LOCPATH", locale.folder().c_str(), 1);
    setenv("LC_ALL", locale.name().c_str(), 1);
    PlainRun form = run_without_terminal(
        {"--form", "trip", "--personal", "12,50", "--language", "fr"}, dir.path());
    PlainRun csv = run_without_terminal({"--language", "fr", "--csv", "trip"}, dir.path());
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
    ASSERT_EQ(form.status, ExitStatus::exited(0)) << form.err;
    EXPECT_NE(form.out.find("     10,00    19,95     0,00   229,95\r\n"), std::string::npos)
        << form.out;
    EXPECT_NE(form.out.find("  D\u00e9penses personnelles : 12,50\r\n"), std::string::npos);
    EXPECT_NE(form.out.find("  Total r\u00e9" "clam\u00e9 : 217,45\r\n"), std::string::npos);
    EXPECT_NE(csv.out.find("\"10.00\",\"19.95\",\"0.00\",\"229.95\""), std::string::npos)
        << csv.out;
}

}  // namespace
