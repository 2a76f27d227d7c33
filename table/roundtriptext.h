// Texts that are a number's own shortest round-trip text: the one text that
// std::to_chars makes of the number again, byte for byte. A cell holding such
// a text can keep the number's 8 bytes instead of its characters and give the
// very same text back when it is read.
#pragma once
#include <cstdint>

// The longest text std::to_chars makes of a double ("-2.2250738585072014e-308").
constexpr int32_t kMaxRoundTripText = 24;

// True, with the number in *value, when the `length` bytes are exactly the
// shortest text of a finite number. Any other spelling of a number ("1.0",
// "+1", " 1", "1e5", "1,5", "0.10", "123456789012345678") answers false.
bool readRoundTripNumber(const char* bytes, int32_t length, double* value);
// readRoundTripNumber that also gives, for a number, the sum of the
// advances (indexed by character) of the text's characters in *width.
bool readRoundTripNumberWidth(const char* bytes, int32_t length, double* value, const int32_t* advances,
                              int32_t* width);

// Writes the shortest text of the number and a NUL into out (at least
// kMaxRoundTripText + 1 bytes); returns its length.
int32_t writeRoundTripNumber(double value, char* out);
