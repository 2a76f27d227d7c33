// The arguments and results of the REXX functions: whole numbers, real
// numbers and texts as the interpreter passes them, and results of any
// length.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rexxlib/rexxinterpreter.h"

// Whether the argument was given (an omitted argument has no text).
bool isRexxArgumentPresent(const RXSTRING& a);
std::string_view rexxArgumentText(const RXSTRING& a);
// An optional "-" and 1 to 9 decimal digits, nothing else.
std::optional<int32_t> parseRexxWholeNumber(std::string_view text);
// A decimal number; text that is not one, or one out of range, reads as 0.
double parseRexxReal(std::string_view text);
// Puts the text into the interpreter's result: into its own buffer when the
// text fits, else into memory from the interpreter. False when that memory
// cannot be had.
bool setRexxResult(PRXSTRING result, std::string_view text);
