// The values of Excel cells.
#include "io/table/excelvalues.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "framework/base/national.h"
#include "io/table/worksheetnumbers.h"

namespace {

constexpr double kDay1900 = 5995823040000.0; // 1900-01-01 in hundredths
// 1460 days after kDay1900, four years of 365 days, since 1900 was no leap year.
constexpr double kDay1904 = 6008437440000.0; // 1904-01-01

} // namespace

double decodeRkNumber(uint32_t rk) {
    if (rk == 0) return 0.0;
    double value = 0.0;
    if (rk & 2) {
        // The shift keeps the sign and drops the two flag bits: 1235 has both set, gives 308 and,
        // divided by 100, 3.08.
        value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        // The flag bits are cleared and the rest becomes the top of the double, the lower half
        // being zero: 0x3FF00000 gives 1.0.
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100.0 : value;
}

DateValue excelSerialToDateValue(double serial, bool date1904) {
    if (serial == 0.0 || !std::isfinite(serial)) return 0.0;
    const double n = std::trunc(serial);
    const double f = serial - n;
    DateValue value = 0.0;
    if (n != 0.0) {
        if (date1904) {
            value = n * kHundredthsPerDay + kDay1904;
        } else {
            // Serial 1 is day 0, and 59 is day 58, the 28th of February. Serial 60, the day that
            // never was, and 61 both give day 59, the 1st of March.
            const double day = n <= 59 ? n - 1 : (n == 60 ? 59 : n - 2);
            value = day * kHundredthsPerDay + kDay1900;
        }
    }
    // Rounded to the nearest hundredth, as a fraction such as a third of a day has no exact
    // double.
    if (f != 0.0) value += std::floor(f * kHundredthsPerDay + 0.5);
    return value;
}

DateValue excelSerialToDuration(double serial) {
    if (!std::isfinite(serial)) return 0.0;
    return std::floor(serial * kHundredthsPerDay + 0.5);
}

std::string formatExactNumber(double value, char decimal) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char text[64];
    // Without a precision to_chars gives the shortest exact text, which fits easily into 64
    // characters, so its error code is not looked at.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string out(text, end);
    const size_t point = out.find('.');
    if (point != std::string::npos) out[point] = decimal;
    return out;
}

std::string formatCellNumber(double value) {
    char text[4] = {};
    queryNationalSeparator(national::decimalSeparator, text);
    // An empty national separator falls back to the point.
    return formatExactNumber(value, text[0] ? text[0] : '.');
}

// Needs 8 readable bytes. `*value` is set only for a number and `*text` only for a text; the texts
// are literals, so nobody frees them.
FormulaResult readFormulaResult(const uint8_t* bytes, double* value, const char** text) {
    const double number = loadWorksheetDouble(bytes);
    if (!std::isnan(number)) {
        *value = number;
        return FormulaResult::number;
    }
    // Results other than numbers read as NaN; byte 0 then tells the kind, and byte 2 holds the
    // boolean or the error code.
    switch (bytes[0]) {
        case 0: return FormulaResult::string;
        case 1:
            if (bytes[2] > 1) return FormulaResult::bad;
            *text = bytes[2] ? "1 (TRUE)" : "0 (FALSE)";
            return FormulaResult::text;
        case 2:
            switch (bytes[2]) {
                case 0: *text = "#NULL!"; break;
                case 7: *text = "#DIV/0!"; break;
                case 15: *text = "#VALUE!"; break;
                case 23: *text = "#REF!"; break;
                case 29: *text = "#NAME?"; break;
                case 36: *text = "#NUM!"; break;
                case 42: *text = "#N/A!"; break;
                default: return FormulaResult::bad;
            }
            return FormulaResult::text;
        default: return FormulaResult::none;
    }
}

const char* getBoolErrText(uint8_t value, uint8_t error) {
    // A nonzero `error` marks `value` as an error code, so it must be tested first.
    if (error) return "#ERROR";
    return value ? "1 (TRUE)" : "0 (FALSE)";
}
