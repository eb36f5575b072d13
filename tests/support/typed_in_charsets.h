// Characters typed in the terminal's own set, the code page bytes they stand for and how
// those bytes show again in that set: one table over the sets users have, which the
// character set's tests and the key decoder's both read.
#pragma once

#include <string>
#include <vector>

// A character the code page lacks, or bytes that make no character of the set: the bell.
inline constexpr int TYPED_BELL = -1;

struct TypedInCharset {
    const char* codeset;
    std::string typed;
    std::vector<int> stored;  // the code page bytes they stand for, TYPED_BELL for a bell
    std::string shown;        // the stored bytes as the same terminal shows them
};

// clang-format off
inline const TypedInCharset TYPED_IN_CHARSETS[] = {
    // é, è and ô are in every Latin set and in the code page; € and œ are in none of it
    {"UTF-8", "Caf\xc3\xa9 Cr\xc3\xa8me", {'C', 'a', 'f', 0x82, ' ', 'C', 'r', 0x8A, 'm', 'e'},
     "Caf\xc3\xa9 Cr\xc3\xa8me"},
    {"UTF-8", "\xe2\x82\xac\xe2\x94\x80", {TYPED_BELL, 0xC4}, "\xe2\x94\x80"},
    // the C locale: a byte 128-255 is taken as the code page byte, lines shown as + - |
    {"ANSI_X3.4-1968", "Caf\xe9", {'C', 'a', 'f', 0xE9}, "Caf?"},
    {"ANSI_X3.4-1968", "\xc4\xc9", {0xC4, 0xC9}, "-+"},
    {"ISO-8859-1", "Caf\xe9 Cr\xe8me \xf4", {'C', 'a', 'f', 0x82, ' ', 'C', 'r', 0x8A, 'm', 'e', ' ', 0x93},
     "Caf\xe9 Cr\xe8me \xf4"},
    // ¤ is no code page character; 0x85 is an 8-bit control; ½ and £ are in both sets
    {"ISO-8859-1", "\xa4\x85\xbd\xa3", {TYPED_BELL, TYPED_BELL, 0xAB, 0x9C}, "\xbd\xa3"},
    // Latin-9 has € and œ where Latin-1 has ¤ and ½: neither is in the code page, and ½
    // (which the code page has) shows as its stand-in
    {"ISO-8859-15", "\xa4\xbd\xe9\xb0", {TYPED_BELL, TYPED_BELL, 0x82, 0xF8}, "\xe9\xb0"},
    // KOI8-R: Cyrillic is not in the code page; its line characters and ° are
    {"KOI8-R", "\xc1\x80\x81\x9c", {TYPED_BELL, 0xC4, 0xB3, 0xF8}, "\x80\x81\x9c"},
    // an East Asian set: é is two bytes there, taken whole; 中 is not in the code page and
    // goes whole; what takes two bytes shows as its one-byte stand-in
    {"GB18030", "\xa8\xa6\xd6\xd0x\xa9\xa4", {0x82, TYPED_BELL, 'x', 0xC4}, "?x-"},
};
// clang-format on
