// Number texts of chart labels and result texts: the number formats, the
// styling of a printed number (decimals, grouping, exponent as a markup
// superscript, signs), and the small markup text operations that go with
// them (superscripts, escaped slashes, fitted values put into a formula).
//
// In the markup a literal '/' is written "//", an exponent stands between
// "/su" and "/sn". The multiplication dot of an exponent is the code page 850
// byte 0xFA, the sign of a zero written with a sign always shown is 0xF1
// (plus-minus).
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"

// Size of every number text buffer of this file, terminator included: the
// longest double printed in fixed form with 120 decimals, or styled with
// grouping and an exponent superscript, fits.
constexpr int kNumberMarkupSize = 512;
// Decimals are printed up to this many; more are taken as this many.
constexpr int16_t kMaxNumberDecimals = 120;

constexpr char kMultiplicationDot = static_cast<char>(0xFA);
constexpr char kPlusMinusSign = static_cast<char>(0xF1);

// The number format of result texts (fits, statistics). Plain value record.
struct ShortNumberFormat {
    int16_t decimals;
    int16_t exponentLimit;  // exponent form from 10^(exponentLimit+1) on and up to 10^-exponentLimit
    int16_t forceExponent;  // nonzero: always the exponent form
    int16_t exponentMarkup; // nonzero: callers write the exponent as a superscript
    char decimalChar[2];    // the first character is used
    int16_t stripZeros;     // nonzero: trailing zeros of the fraction removed
    char groupChar[2];      // thousands separator of the fixed form; empty: none
    uint16_t signMode;      // 0x1 always a sign, 0x2 no sign
};

// The result number format that a value box holds (the chart's is in
// valueBoxes[0]).
ShortNumberFormat readResultNumberFormat(const ChartValueBox& box);
// Stores the format into the box's number fields.
void writeResultNumberFormat(ChartValueBox& box, const ShortNumberFormat& format);

// Rewrites a number printed by "%.*f" or "%.*E" in place: `decimals`
// decimals (rounded half up, the carry running into the integer digits),
// zeros padded or stripped, the integer digits grouped, the exponent part
// written as "·10/su<n>/sn" with markup (not together with grouping), the
// sign as signMode asks; a negative zero loses its '-'. A text whose length
// plus decimals exceeds 250, or that holds no digit (inf, nan), stays as it
// is. `text` holds kNumberMarkupSize bytes.
void styleNumberText(char* text, int16_t decimals, char decimalChar, int16_t grouping, char groupChar,
                     int16_t stripZeros, int16_t markup, uint16_t signMode);

// With the fixed-exponent flag, value / 10^n printed with "%.12f", then "E"
// and n ("15.000000000000E3"); otherwise the value printed with "%.*E" and
// `decimals`. `out` holds kNumberMarkupSize bytes.
void formatExponentText(char* out, int16_t decimals, int16_t n, double value, int16_t fixedExponent);

// A result number: the exponent form when the format forces it or the
// magnitude reaches 10^(exponentLimit+1) or stays at or below
// 10^-exponentLimit (so 0 too), else the fixed form, grouped. `markup`
// writes the exponent as a superscript. `out` holds kNumberMarkupSize bytes.
void formatResultNumber(char* out, double value, const ShortNumberFormat& format, int16_t markup);

// A label number: the exponent form when the format forces it or the signed
// value reaches 10^(digits+1) (negative values and 0 take the fixed form);
// with `markup` the exponent form writes value / 10^exponent with the
// format's exponent as a superscript. `out` holds kNumberMarkupSize bytes.
void formatNumberMarkup(char* out, double value, const NumberLabelFormat& format, int16_t markup);

// base + "/su" + exponent + "/sn" (toSubrscript: "/sd"), in a buffer of the
// calling thread that stays valid until its next call; copy it at once. When
// the two texts together exceed 505 characters, a debug line is written and
// the result is "too long?". Null texts count as empty.
const char* toSuperscript(const char* base, const char* exponent);
const char* toSubrscript(const char* base, const char* index);

// A new heap copy (freeMem) of the text with every '/' doubled in *out; a
// null text gives an empty copy. 1, or 0 with *out null when memory runs out.
int16_t escapeMarkupSlashes(char** out, const char* text);
// Doubles the slashes of an owned heap text in place (a new block takes its
// place). A null text or one without slash stays untouched. 1, or 0 (text
// unchanged) when memory runs out.
int16_t escapeSlashesInPlace(char** owned);

// A new heap text (freeMem) in *out: the model formula, cut at its first '#'
// and turned to lower case, with the fitted values (values[1..count], count
// at most 11) put in for the parameter letters a, b, c, ... Every value
// carries its sign ("%-.14G", "+" before a positive one); a '+' or '-'
// directly before the letter is folded into the value, otherwise the value
// is put in parentheses unless the letter starts the text. Only a letter
// that stands alone is a parameter, as the formula tokenizer reads it: a
// run of letters is a name ("cos", "exp", "pi"), the exponent of a number
// ("2e3") and a quoted text stay as they are. 1, or 0 with *out null.
int16_t substituteFitParameters(char** out, const char* formula, int16_t count, const double* values);
