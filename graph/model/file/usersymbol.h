// User symbols: element lists that charts draw as point symbols, stored in
// graph files as chunk 12 behind the chart that owns them.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphStream;
struct RecordList;

// Owned by the chart that lists it (freed with freeUserSymbol); owns its
// element list.
struct UserSymbol {
    Rect bounds;          // encloses all its elements, page units
    RecordList* elements; // the symbol's elements
    int32_t count;        // number of elements
    int32_t owner;        // 0-based chart position; only while a file is read or written
};

// Reads one chunk 12 payload: a new symbol with its elements, the top-level
// ones selected; null after a failure (nothing of it left in the document).
UserSymbol* readUserSymbol(GraphStream* stream);
// Writes chunk 12 for the symbol (owner set by the caller). 1/0.
int16_t writeUserSymbol(GraphStream* stream, UserSymbol* symbol);
// Frees the elements through their classes and the record; null is ignored.
void freeUserSymbol(UserSymbol* symbol);
// The byte size for the chart's memory accounting: the elements' data sizes
// and the record.
int32_t getUserSymbolSize(const UserSymbol* symbol);
