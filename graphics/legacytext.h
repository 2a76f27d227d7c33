// Texts of older file versions, which marked Greek letters, superscripts and
// subscripts with special byte values, and their rewriting into the rich-text
// markup.
#pragma once
#include <cstdint>

// Rewrites the oldest text form in place into the legacy form: subscript and
// superscript digits and letters get a '_' or '^' marker, Greek letters become
// symbol codes. text lies in a buffer of at least 1023 bytes; markers are
// inserted only while the text is shorter than 1022 characters. Returns the
// new length.
int16_t convertLegacyChars(char* text);
// The legacy text (symbol codes 1-26 and 176-201, '^' and '_' markers) as a new
// heap string in rich-text markup, freed by the caller with freeMem; null after
// reporting lack of memory.
char* legacyTextToMarkup(const char* legacy);
