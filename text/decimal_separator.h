// The decimal separator of the user's numeric locale, learnt without switching the program's
// own LC_NUMERIC: that stays "C", so files, settings and what is shown keep their '.'.
#pragma once

#include <string>

#include "text/charset.h"

// ',' when the locale LC_NUMERIC takes from the environment (LC_ALL, LC_NUMERIC or LANG,
// the first one set) writes its decimals with a comma; '.' for every other locale, and
// for one that is not installed.
char locale_decimal_separator();

// The same for a locale's name; "" stands for C.
char decimal_separator_of(const char* locale_name);

// The decimal sign itself as that locale writes it, in its own character set: "," in
// fr_CA, U+066B in ps_AF, "." in C and in a locale that is not installed.
std::string locale_decimal_sign();
std::string decimal_sign_of(const char* locale_name);

// The terminal's character set from the locale (charset_from_locale), in which the locale's
// decimal sign is typed as the point where the code page lacks it: the one set that typed
// keys, answers piped in and the numbers of the command line are read in.
Charset typing_charset_from_locale();
