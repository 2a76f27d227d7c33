// The values of Excel cells.
#include "io/table/excelvalues.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "io/table/worksheetnumbers.h"

namespace {

constexpr double kDay1900 = 5995823040000.0; // 1900-01-01 in hundredths
constexpr double kDay1904 = 6008437440000.0; // 1904-01-01

std::string trimBlanks(const char* text) {
    while (*text == ' ') ++text;
    return text;
}

} // namespace

double decodeRkNumber(uint32_t rk) {
    if (rk == 0) return 0.0;
    double value = 0.0;
    if (rk & 2) {
        value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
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
            const double day = n <= 59 ? n - 1 : (n == 60 ? 59 : n - 2);
            value = day * kHundredthsPerDay + kDay1900;
        }
    }
    if (f != 0.0) value += std::floor(f * kHundredthsPerDay + 0.5);
    return value;
}

DateValue excelSerialToDuration(double serial) {
    if (!std::isfinite(serial)) return 0.0;
    return std::floor(serial * kHundredthsPerDay + 0.5);
}

std::string formatGeneralNumber(double value) {
    char text[64];
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof text, "%G", value);
        return text;
    }
    int digits = 0;
    if (value != 0.0) {
        const double lg = std::log10(std::fabs(value));
        digits = static_cast<int>(std::trunc(lg)) + (lg >= 0 ? 1 : 0);
    }
    if (digits >= 12 || digits <= -4) {
        std::snprintf(text, sizeof text, "%5G", value);
        return trimBlanks(text);
    }
    const int precision = digits > 0 ? (digits < 10 ? 10 - digits : 0) : 9;
    std::snprintf(text, sizeof text, "%10.*f", precision, value);
    std::string out = trimBlanks(text);
    const size_t point = out.find('.');
    if (point != std::string::npos && out.find_first_of("eE") == std::string::npos) {
        size_t end = out.size();
        while (end > point + 1 && out[end - 1] == '0') --end;
        if (end == point + 1) end = point;
        out.resize(end);
    }
    return out;
}

std::string formatPreciseNumber(double value, int precision, char exponent) {
    char text[400];
    const char* format = exponent == 'e' ? "%.*e" : exponent == 'E' ? "%.*E" : "%.*f";
    std::snprintf(text, sizeof text, format, precision, value);
    return text;
}

FormulaResult readFormulaResult(const uint8_t* bytes, double* value, const char** text) {
    const double number = loadWorksheetDouble(bytes);
    if (!std::isnan(number)) {
        *value = number;
        return FormulaResult::number;
    }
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
    if (error) return "#ERROR";
    return value ? "1 (TRUE)" : "0 (FALSE)";
}
