// The decimal separator of the user's numeric locale, learnt without switching the program's
// own LC_NUMERIC: that stays "C", so files, settings and what is shown keep their '.'.
#pragma once

// ',' when the locale LC_NUMERIC takes from the environment (LC_ALL, LC_NUMERIC or LANG,
// the first one set) writes its decimals with a comma; '.' for every other locale, and
// for one that is not installed.
char locale_decimal_separator();

// The same for a locale's name; "" stands for C.
char decimal_separator_of(const char* locale_name);
