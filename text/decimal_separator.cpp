// Learning the locale's decimal sign, and from it the separator the number reader takes
// beside the point. Its tables are loaded only for a locale whose
// name says it is not C's, so a run in C or POSIX pays nothing for it.
#include "text/decimal_separator.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>
#include <string_view>

#ifdef __SANITIZE_ADDRESS__
// glibc's newlocale keeps the list it makes of LOCPATH's folders (one small allocation a
// call, and only while LOCPATH is set, as in the tests that make their own locales); a
// sanitizer build's leak check is told so rather than failing every run in such a locale.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__argz_add_sep\n";
}
#endif

namespace {
// C, POSIX and C.UTF-8 and its kin all write a point.
bool is_c_locale(std::string_view name) {
    return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

// setlocale's own order of the variables; "" when none is set.
const char* numeric_locale_name() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "";
}
}  // namespace

char locale_decimal_separator() {
    return decimal_separator_of(numeric_locale_name());
}

char decimal_separator_of(const char* locale_name) {
    return decimal_sign_of(locale_name) == "," ? ',' : '.';
}

std::string locale_decimal_sign() {
    return decimal_sign_of(numeric_locale_name());
}

std::string decimal_sign_of(const char* locale_name) {
    if (is_c_locale(locale_name)) return ".";
    locale_t numeric = newlocale(LC_NUMERIC_MASK, locale_name, static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0)) return ".";
    const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
    std::string sign = radix != nullptr && *radix != '\0' ? radix : ".";
    freelocale(numeric);
    return sign;
}

Charset typing_charset_from_locale() {
    return charset_from_locale().with_decimal_sign(locale_decimal_sign());
}
