// Reading the entry fields of the table command dialogs: a number or a whole
// number that the entry must hold, and nothing else.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"

struct QplForm;

// The entry's number, when it holds one finite number (either decimal
// character, blanks around it); false otherwise.
bool readEntryNumber(QplForm* form, int16_t item, double* value);
// The entry's whole number from 0 up, cut to `most`; false for another text
// (a fraction, a negative number, no number).
bool readEntryCount(QplForm* form, int16_t item, int32_t most, int32_t* value);
// Shows the alert, puts the focus into the entry and answers -1, which keeps
// a running form open.
int16_t refuseEntry(QplForm* form, int16_t item, StringId messageId);
