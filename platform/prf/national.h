// The user's national settings, read from the locale the environment names
// (LC_ALL, LC_NUMERIC, LC_TIME, LC_MONETARY, LANG). The program's own C
// library locale stays "C", so printing and reading numbers is unaffected.
#pragma once

namespace prf {

// One character each in the program's single-byte character set, 0 where the
// locale gives none (also for the "C" and "POSIX" locales, which describe no
// country). Blank-like separators (no-break and thin spaces) become ' '.
struct NationalSettings {
    char thousandsSeparator;
    char decimalSeparator;
    char dateSeparator;
    char timeSeparator;
    // Locales carry no list separator: ';' where the decimal separator is a
    // comma (so that lists of numbers stay readable), else none.
    char listSeparator;
    // Decimal digits of amounts (LC_MONETARY's frac_digits); -1 for none.
    int digits;
};

// The settings of the environment's locale; read afresh on every call.
NationalSettings queryNationalSettings();
// The settings of the named locale ("de_DE.UTF-8"); all none when the system
// does not have it.
NationalSettings queryLocaleNationalSettings(const char* localeName);
// The separator of a date or time pattern in strftime notation: the first
// character outside the conversions that is neither a letter, a digit nor a
// blank; composite conversions count by what they expand to (%T, %R and %r
// give ':', %D '/', %F '-'). 0 when there is none.
char patternSeparator(const char* pattern);

} // namespace prf
