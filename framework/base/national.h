// The national settings the framework shows numbers, dates and lists with:
// separators and decimal digits of the user's locale (through prf::), with
// fixed defaults where the locale has none, and the fixed default date and
// time patterns.
#pragma once
#include <cstdint>

// Setting numbers of getNationalSetting.
namespace national {
constexpr int16_t datePattern = 0;        // "DD.MM.YYYY"
constexpr int16_t timePattern = 1;        // "hh:mm:ss:cc"
constexpr int16_t thousandsSeparator = 3; // default ","
constexpr int16_t decimalSeparator = 4;   // default "."
constexpr int16_t dateSeparator = 5;      // default ":"
constexpr int16_t timeSeparator = 6;      // default "."
constexpr int16_t listSeparator = 7;      // default ","
} // namespace national

// The message that tells the main window the country settings changed.
constexpr int32_t kNationalChangeMessage = 39;

// Settings 0 and 1 copy the default date or time pattern to `out` (12 bytes
// suffice); 3 to 7 are queryNationalSeparator. 1, or 0 for other numbers.
int16_t getNationalSetting(int16_t number, char* out);
// One separator (3 to 7) and its terminator into `out` (2 bytes): the
// locale's, or the default where it has none. 1, or 0 for other numbers.
int16_t queryNationalSeparator(int16_t number, char* out);
// Decimal digits of the locale, default 2.
int16_t getNationalDigits();

// Reads the settings from the locale again. When they differ from those read
// before, the change is announced (NationalOps) with kNationalChangeMessage.
void refreshNationalSettings();

// What the national settings ask of the layers above. The window library
// installs its table at start-up; a test installs a recorder.
struct NationalOps {
    // Announces that the settings changed: the window library posts the
    // message to the main window. Called outside the settings' lock. Empty
    // (or no table, the start value): nothing is announced.
    void (*announceChange)(int32_t message);
};
// Installs `ops` (kept, not copied); null announces nothing.
void setNationalOps(const NationalOps* ops);
