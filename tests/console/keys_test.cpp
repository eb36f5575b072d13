// KeyCodes and raw codes: every key a PC keyboard can deliver has a KeyCode no other key
// shares, and gives back the raw codes it came as.
#include "console/keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/key_names.h"

namespace {

std::string raw_text(RawKey raw) {
    std::string text = std::to_string(raw.codes[0]);
    if (raw.count == 2) text += "," + std::to_string(raw.codes[1]);
    return text;
}

TEST(Keys, EveryRawKeyHasACodeOfItsOwnAndGivesItsRawCodesBack) {
    std::map<KeyCode, std::string> seen;
    auto take = [&seen](KeyCode key, RawKey raw) {
        auto [at, fresh] = seen.emplace(key, raw_text(raw));
        EXPECT_TRUE(fresh) << raw_text(raw) << " and " << at->second << " are both "
                           << test_support::key_name(key);
        EXPECT_EQ(raw_text(raw_for(key)), raw_text(raw)) << test_support::key_name(key);
    };
    for (int code = 1; code <= 255; ++code) {
        take(character_key(static_cast<uint8_t>(code)), raw_char(static_cast<uint8_t>(code)));
    }
    for (int code = 1; code <= 255; ++code) {
        take(extended_key(static_cast<uint8_t>(code)), raw_extended(static_cast<uint8_t>(code)));
    }
    EXPECT_EQ(seen.size(), 510u);
}

// Backspace, Tab, Enter and Esc keep their codes, as does every key without a character
// but the four whose extended codes are those same numbers.
TEST(Keys, TheControlKeysAndTheExtendedKeysKeepTheirCodes) {
    EXPECT_EQ(character_key(8), KEY_BACKSPACE);
    EXPECT_EQ(character_key(9), KEY_TAB);
    EXPECT_EQ(character_key(13), KEY_ENTER);
    EXPECT_EQ(character_key(27), KEY_ESC);
    EXPECT_EQ(character_key('a'), 97);
    EXPECT_EQ(character_key(0xE9), 0xE9);
    for (int code = 1; code <= 255; ++code) {
        KeyCode key = extended_key(static_cast<uint8_t>(code));
        if (code == 8 || code == 9 || code == 13 || code == 27) {
            EXPECT_LT(key, -255) << code;
        } else {
            EXPECT_EQ(key, -code);
        }
    }
}

}  // namespace
