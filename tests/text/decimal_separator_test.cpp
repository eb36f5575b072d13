// The locale's decimal separator: a comma only where the locale writes one, learnt from the
// environment's own order of the variables, and never by switching the program's LC_NUMERIC.
#include "text/decimal_separator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/made_locale.h"

namespace {

// Made once for the tests here: localedef takes a second.
const test_support::MadeLocale& fr_ca() {
    static const test_support::MadeLocale made("fr_CA", "UTF-8");
    return made;
}

// The variables the separator is learnt from, set for one test and put back after it.
class LocaleVariables : public ::testing::Test {
  protected:
    LocaleVariables() {
        for (const char* name : NAMES) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleVariables() override {
        for (std::size_t i = 0; i < std::size(NAMES); ++i) {
            if (saved_[i]) {
                setenv(NAMES[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(NAMES[i]);
            }
        }
    }
    static constexpr const char* NAMES[] = {"LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH"};

  private:
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleVariables, CommaOnlyWhereTheLocaleWritesOne) {
    const test_support::MadeLocale en_ca("en_CA", "UTF-8");
    ASSERT_TRUE(fr_ca().made()) << fr_ca().cannot_make();
    ASSERT_TRUE(en_ca.made()) << en_ca.cannot_make();
    setenv("LOCPATH", fr_ca().folder().c_str(), 1);
    EXPECT_EQ(decimal_separator_of(fr_ca().name().c_str()), ',');
    setenv("LOCPATH", en_ca.folder().c_str(), 1);
    EXPECT_EQ(decimal_separator_of(en_ca.name().c_str()), '.');
    // C and its kin, and a locale that is not installed.
    for (const char* name : {"", "C", "POSIX", "C.UTF-8", "xx_YY.UTF-8"}) {
        EXPECT_EQ(decimal_separator_of(name), '.') << '"' << name << '"';
    }
    // The program's own numbers stay in C.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// The sign itself, in the locale's set: ps_AF's is U+066B, which code page 437 lacks, so
// its separator for the number reader is the point it is typed as.
TEST_F(LocaleVariables, TheSignAsTheLocaleWritesIt) {
    const test_support::MadeLocale ps_af("ps_AF", "UTF-8");
    ASSERT_TRUE(fr_ca().made()) << fr_ca().cannot_make();
    ASSERT_TRUE(ps_af.made()) << ps_af.cannot_make();
    setenv("LOCPATH", ps_af.folder().c_str(), 1);
    EXPECT_EQ(decimal_sign_of(ps_af.name().c_str()), "\xd9\xab");
    EXPECT_EQ(decimal_separator_of(ps_af.name().c_str()), '.');
    setenv("LC_NUMERIC", ps_af.name().c_str(), 1);
    EXPECT_EQ(locale_decimal_sign(), "\xd9\xab");
    setenv("LOCPATH", fr_ca().folder().c_str(), 1);
    EXPECT_EQ(decimal_sign_of(fr_ca().name().c_str()), ",");
    for (const char* name : {"", "C", "C.UTF-8", "xx_YY.UTF-8"}) {
        EXPECT_EQ(decimal_sign_of(name), ".") << '"' << name << '"';
    }
}

TEST_F(LocaleVariables, TakenInTheOrderSetlocaleTakesThem) {
    ASSERT_TRUE(fr_ca().made()) << fr_ca().cannot_make();
    setenv("LOCPATH", fr_ca().folder().c_str(), 1);
    EXPECT_EQ(locale_decimal_separator(), '.');  // none set
    setenv("LANG", fr_ca().name().c_str(), 1);
    EXPECT_EQ(locale_decimal_separator(), ',');
    setenv("LC_NUMERIC", "C", 1);
    EXPECT_EQ(locale_decimal_separator(), '.');
    setenv("LC_ALL", fr_ca().name().c_str(), 1);
    EXPECT_EQ(locale_decimal_separator(), ',');
    setenv("LC_ALL", "", 1);  // empty is not set
    EXPECT_EQ(locale_decimal_separator(), '.');
}

}  // namespace
