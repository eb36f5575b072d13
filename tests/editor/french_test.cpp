// The editor in French: the main screen, the about box and the status rows cell for cell,
// as wide as in English, and the questions answered with O for oui.
#include <gtest/gtest.h>

#include <string>

#include "editor/dialogue.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

using test_support::Spoken;

TEST(French, MainScreenAndAboutBoxCellForCell) {
    Editor editor(Spoken{Language::French});
    editor.console().reset_screen();
    editor.keys({'x'});
    show_about(editor.console());
    EXPECT_EQ(editor.row(3, 14, 25), "Fernlowe 1.1");
    EXPECT_EQ(editor.row(4, 5, 37), "Un voyage par feuille de d\x82penses");
    EXPECT_EQ(editor.row(8), "Appuyez sur une touche..." + std::string(15, ' '));

    Editor main(Spoken{Language::French});
    main.run();
    const std::string expected[] = {
        // The rule gives way to the longer word: the name stands in column 28 as in English.
        "\xDA" "Fernlowe 1.2\xC4\xC4\xC4\xC4" "Fichier : TRIP.FLW\xC4\xC4\xC4\xC4\xBF",
        "\xB3" "FICHE :  1            DATE :          \xB3",
        "\xB3" "LIBELL\x90 :                             \xB3",
        "\xB3   TOTAL    AUTRE  TAXE/TPS    TVP    \xB3",
        "\xB3     0.00     0.00     0.00     0.00  \xB3",
        "\xC0" + std::string(10, '\xC4') + "< \x90" "chap pour quitter >" +
            std::string(6, '\xC4') + "\xD9",
        "F1=TAXE F2=SAUV F3=KM F4=SORTIE F5=INFO ",
        " PgPr\x82" "c,PgSuiv,D\x82" "but,Fin : parcourir    ",
    };
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(main.row(r), expected[r - 1]) << "row " << r;
    EXPECT_EQ(main.cursor(), (Position{2, 31}));
}

// O and Y answer yes and N no, in either case; a key without a character is no answer,
// where in English its code is judged (End's 79 would be an O).
TEST(French, QuestionsTakeOuiAndNon) {
    struct Case {
        std::initializer_list<KeyCode> keys;
        bool yes;
        long bells;
    };
    const Case cases[] = {
        {{'o'}, true, 0}, {{'O'}, true, 0},       {{'y'}, true, 0},
        {{'n'}, false, 0}, {{'N'}, false, 0},     {{KEY_END, 'x', 'n'}, false, 2},
        {{KEY_F1, 'o'}, true, 1},
    };
    for (const Case& c : cases) {
        Editor editor(Spoken{Language::French});
        editor.console().reset_screen();
        editor.keys(c.keys);
        Answer<bool> yes = ask_yes_no(editor.console(), SAVE_QUESTION);
        ASSERT_TRUE(yes.given());
        EXPECT_EQ(*yes, c.yes);
        EXPECT_EQ(editor.bells(), c.bells);
        EXPECT_EQ(editor.row(8, 1, 39), "          Sauvegarder? (O/N)           ");
        // Awaited two columns after (O/N), where the English question awaits its answer.
        EXPECT_EQ(editor.cursor(), (Position{8, 30}));
    }
    Editor english;
    english.console().reset_screen();
    english.keys({'o', 'y'});
    EXPECT_TRUE(*ask_yes_no(english.console(), SAVE_QUESTION));
    EXPECT_EQ(english.bells(), 1);
}

}  // namespace
}  // namespace editor_test
