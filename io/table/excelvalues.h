// The values of Excel cells: RK numbers, serial dates, the general number
// format, cached formula results and BOOLERR texts.
#pragma once
#include <cstdint>
#include <string>

#include "framework/base/date.h"

// An RK number: a 30-bit integer or the upper 30 bits of a double, divided
// by 100 when bit 0 is set.
double decodeRkNumber(uint32_t rk);
// An Excel serial date (days since 1900-01-00, with the 29 February 1900
// that never was, or since 1904-01-01) as a calendar value; a serial below
// 1 is a time of day without a day.
DateValue excelSerialToDateValue(double serial, bool date1904);
// A duration in days as a duration value.
DateValue excelSerialToDuration(double serial);
// A number with every digit of its double: the shortest text that reads
// back to the same double (exponent form where that is shorter), with
// `decimal` as the decimal character; "INF", "-INF" or "NAN" for a value
// that is no number.
std::string formatExactNumber(double value, char decimal);
// formatExactNumber with the program's decimal character: the text of a
// number cell.
std::string formatCellNumber(double value);

enum class FormulaResult : uint8_t {
    number, // `value`
    text,   // a boolean or error text
    string, // the text follows in a STRING record
    none,   // nothing to show (an empty result)
    bad,    // a result that cannot be read
};

// The class of the 8 cached result bytes of a FORMULA record; a boolean or
// error gives its text.
FormulaResult readFormulaResult(const uint8_t* bytes, double* value, const char** text);
// The text of a BOOLERR cell.
const char* getBoolErrText(uint8_t value, uint8_t error);
