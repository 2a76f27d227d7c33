// Numbers read from and written as text: one scanner that takes '.' or ','
// as decimal separator, and one post-processor for printed numbers.
#pragma once
#include <cstdint>

// Buffer size that every number text of formatDouble and formatNumberAuto
// fits in, terminator included.
constexpr int kNumberTextSize = 256;

// 1 when the text begins with a number (strict: consists of one number and
// blanks), else 0. Blanks may stand around the sign and before the exponent;
// '.' and ',' both separate the decimals. The value goes to *value when given
// (0.0 first, so also on failure).
int16_t scanNumber(const char* text, int16_t strict, double* value);
// scanNumber not strict, without a value.
int16_t startsWithNumber(const char* text);
// scanNumber strict, without a value.
int16_t isNumberText(const char* text);
// scanNumber not strict, with the value.
int16_t parseNumber(const char* text, double* value);
// The value of parseNumber; 0.0 when the text has no number.
double numberFromText(const char* text);
// 1 for '0' to '9'.
int16_t isDigitChar(char c);

// Post-processes a printed number in place: gives every '.' and ',' the
// chosen separator (comma flag), then cuts the decimals to `precision` (with
// the round flag rounding half up on the digits, carrying across the
// separator), pads them with zeros (pad flag) or strips trailing zeros and a
// separator left last (strip flag). An exponent part stays at the end.
// Nothing happens when precision + the text length exceeds 250. The buffer
// must have room for precision + 2 more characters.
void formatNumberText(char* text, int16_t precision, int16_t round, int16_t pad, int16_t comma, int16_t strip);
// Prints the value with "%.*E" (exponent flag) or "%.*f", then rounds and
// strips with formatNumberText. `out` holds kNumberTextSize bytes; a value
// whose fixed form would not fit is printed in exponent form.
void formatDouble(char* out, double value, int16_t precision, int16_t comma, int16_t exponent);
// formatDouble with 11 decimals below 1 and 4 from 1 on, in exponent form
// also when the value is not 0 and |log10 |value|| exceeds 6.
void formatNumberAuto(char* out, double value, int16_t comma, int16_t exponent);
// n! by repeated multiplication; 1 for n below 2.
double factorial(int16_t n);
