// The small steps of the chart dialogs' pages between check boxes and the
// flag words of the chart records.
#pragma once
#include <cstdint>

#include "framework/windows/formitems.h"

// Whether any of the bits is set in the word.
inline bool has(uint32_t word, uint32_t bits) { return (word & bits) != 0; }
// The state of a check box (0 or 1) for a truth.
inline int16_t flag(bool on) { return on ? 1 : 0; }
// Whether the check box of a page is checked.
inline bool checked(QplForm* form, int16_t item) { return isFormItemChecked(form, item) != 0; }
// Sets the bit of the word when on, clears it when not.
inline void setBit(uint32_t* word, uint32_t bit, bool on) { *word = on ? (*word | bit) : (*word & ~bit); }
