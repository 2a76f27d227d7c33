// Copy and release of a NumberLabelFormat with its two owned texts.
#pragma once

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
