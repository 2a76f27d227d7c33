// The two forms that say how numbers are written into chart texts: the
// short form of the result texts' number format and the long form of the
// number and text style of tick and value labels, with its live preview.
// Both edit a copy and store it only when the user confirms.
#pragma once
#include <cstdint>

struct NumberLabelFormat;
struct ShortNumberFormat;

// Item numbers of the short form.
namespace shortformitem {
constexpr int16_t groupChar = 7, decimals = 8, decimalChar = 9, forceExponent = 10, exponentLimit = 12;
constexpr int16_t keepZeros = 14, ok = 15, cancel = 16, exponentMarkup = 18;
constexpr int16_t signAlways = 19, signNegative = 21, signNever = 22;
} // namespace shortformitem

// Item numbers of the long form.
namespace longformitem {
constexpr int16_t ok = 2, cancel = 3, keepZeros = 9, forceExponent = 10, exponentLimit = 12;
constexpr int16_t groupChar = 14, decimalChar = 15, decimals = 16, prefix = 21, suffix = 22, preview = 23;
constexpr int16_t exponentShift = 24, exponentShiftLabel = 26;
constexpr int16_t signAlways = 27, signNegative = 29, signNever = 30;
} // namespace longformitem

// The sample number the long form's preview writes.
inline constexpr double kPreviewSample = 1234.1234567890124;

// The result number format: 1 when confirmed (the record then holds the
// edited values), 0 on Cancel or when the form cannot open (unchanged).
int16_t editShortNumberFormat(ShortNumberFormat* format);
// The number and text style of labels: 1 when confirmed (the record then
// holds the edited copy, its texts replaced), 0 on Cancel, when the form
// cannot open or memory runs out (unchanged, owned texts included). The
// font, size and colour overrides of the style stay as they were.
int16_t editChartTextStyle(NumberLabelFormat* style);
