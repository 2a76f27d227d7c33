// Copy and release of a NumberLabelFormat with its two owned texts, and the
// decimals a step of labels needs.
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"

// Copies `source` into uninitialised storage, duplicating prefix and suffix.
// The same record on both sides is left alone. 1, or 0 on lack of memory,
// after which the destination holds no texts (both null).
int initTextStyleCopy(NumberLabelFormat* destination, const NumberLabelFormat* source);
// Copies `source` into an initialised format: the target's texts are replaced
// by duplicates of the source's. 0 on lack of memory (target unchanged).
int copyTextStyle(NumberLabelFormat* target, const NumberLabelFormat* source);
// Releases prefix and suffix and sets them null.
void freeTextStyle(NumberLabelFormat* format);
// Copies the number fields (kind, digits, the exponent fields, decimal and
// separator characters, the strip word) and nothing else; the same record
// on both sides is left alone. 1.
int copyNumberFormat(NumberLabelFormat* destination, const NumberLabelFormat* source);
// The decimals of x: 0 for whole numbers; else the digits of the fraction
// written with 12 decimals, trailing zeros dropped (0.1 + 0.2 counts 1).
int16_t countDecimals(double x);
