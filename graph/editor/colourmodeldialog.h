// The colour model dialog: RGB, CMY, HSV or CMYK, for a graph document, the
// preferences and the table windows.
#pragma once
#include <cstdint>

struct GraphDocument;

// Offers the four models (CMYK only when cmykAllowed is 1) with `model`
// chosen; on OK stores the choice and answers 1, otherwise 0.
int16_t editColorModel(int16_t* model, int16_t cmykAllowed);

// Command 88: the model of the document's view context. On OK the context,
// the document and the new documents of this run take the chosen model and
// the document is marked modified.
void colorModelCommand(GraphDocument* document);
