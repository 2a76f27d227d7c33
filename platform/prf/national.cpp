// National settings from the locale, through newlocale and nl_langinfo_l.
#include "platform/prf/national.h"

#include <cctype>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string_view>

namespace prf {

namespace {

// Reads separators and the digits of amounts from a locale, opening one locale object per category
// so that the process's own locale stays untouched. Both queries end in readSettings, which starts
// from "none" values; a category overwrites its fields only if its locale opens and describes a
// country.
bool describesNoCountry(const char* name) {
    std::string_view n = name ? name : "";
    return n.empty() || n == "C" || n == "POSIX" || n.starts_with("C.");
}

// One character of the program's character set for a locale string in UTF-8,
// or 0 when it has none.
char singleCharacter(const char* text) {
    // Unsigned, because bytes from 0x80 up would be negative in a signed char and pass the ASCII
    // test below.
    auto* s = reinterpret_cast<const unsigned char*>(text);
    if (!s || !s[0]) return 0;
    if (s[0] < 0x80) return static_cast<char>(s[0]);
    std::string_view u(text);
    if (u.starts_with("\u00A0") || u.starts_with("\u202F") || u.starts_with("\u2009")) return ' ';
    return 0;
}

// Runs `read` on the environment's locale for one category, or the named one.
template <typename Read>
void withLocale(int mask, int category, const char* name, Read read) {
    locale_t loc = newlocale(mask, name, static_cast<locale_t>(0));
    if (!loc) return;
    // Checks the name the locale resolved to, not the argument, which may leave the choice to the
    // environment.
    if (!describesNoCountry(nl_langinfo_l(_NL_LOCALE_NAME(category), loc))) read(loc);
    freelocale(loc);
}

NationalSettings readSettings(const char* name) {
    NationalSettings s{0, 0, 0, 0, 0, -1};
    withLocale(LC_NUMERIC_MASK, LC_NUMERIC, name, [&](locale_t loc) {
        s.decimalSeparator = singleCharacter(nl_langinfo_l(RADIXCHAR, loc));
        s.thousandsSeparator = singleCharacter(nl_langinfo_l(THOUSEP, loc));
    });
    withLocale(LC_TIME_MASK, LC_TIME, name, [&](locale_t loc) {
        s.dateSeparator = patternSeparator(nl_langinfo_l(D_FMT, loc));
        s.timeSeparator = patternSeparator(nl_langinfo_l(T_FMT, loc));
    });
    withLocale(LC_MONETARY_MASK, LC_MONETARY, name, [&](locale_t loc) {
        const char* digits = nl_langinfo_l(FRAC_DIGITS, loc);
        // FRAC_DIGITS yields a number in the first byte, not text: byte 2 means two digits.
        // CHAR_MAX, the mark for "unspecified", falls outside the range and leaves -1.
        if (digits && digits[0] >= 0 && digits[0] <= 20) s.digits = digits[0];
    });
    // Has to follow the LC_NUMERIC step, which fills decimalSeparator.
    if (s.decimalSeparator == ',') s.listSeparator = ';';
    return s;
}

} // namespace

char patternSeparator(const char* pattern) {
    if (!pattern) return 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') {
            auto c = static_cast<unsigned char>(*p);
            if (c < 0x80 && !std::isalnum(c) && !std::isspace(c)) return *p;
            continue;
        }
        // For "%-d.%m.%Y" this steps to '-', the flag loop moves on to 'd', and the outer loop's
        // increment reaches '.', which is returned.
        ++p;
        while (*p && std::strchr("_-0^#EO", *p)) ++p; // flags and modifiers
        while (*p >= '0' && *p <= '9') ++p;           // field width
        switch (*p) {
            case 'T':
            case 'R':
            case 'r': return ':';
            case 'D': return '/';
            case 'F': return '-';
            // A pattern ending inside a conversion must stop here, or the loop's increment would
            // step past the terminator.
            case '\0': return 0;
            default: break;
        }
    }
    return 0;
}

NationalSettings queryNationalSettings() { return readSettings(""); }

NationalSettings queryLocaleNationalSettings(const char* localeName) {
    if (!localeName || !*localeName) return NationalSettings{0, 0, 0, 0, 0, -1};
    return readSettings(localeName);
}

} // namespace prf
