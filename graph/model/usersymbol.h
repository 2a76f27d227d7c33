// UserSymbol: an element list that charts use as the point symbol of a
// curve, placed into the document fitted to a rectangle for each point.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct RecordList;

// Created by newUserSymbol (or a reader of graph files) and owned by the
// chart that lists it, which frees it with freeUserSymbol. Owns `elements`
// and every element in it. Its top-level elements carry the selected mark,
// which is how placing picks them.
struct UserSymbol {
    Rect bounds;          // encloses every element, page units
    RecordList* elements; // GraphElement records, all top-level
    int32_t count;        // elements in `elements`
    int32_t owner;        // index of the owning chart while a file is written or read
};

// A symbol with an empty list and empty bounds; null after the out-of-memory
// box.
UserSymbol* newUserSymbol();
// The data sizes of the element records plus the record itself; 0 for null.
int32_t getUserSymbolSize(const UserSymbol* symbol);
// Frees every element through its class, the list and the record; null is
// ignored.
void freeUserSymbol(UserSymbol* symbol);
