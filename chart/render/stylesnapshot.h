// The line and fill styles of graph elements as they were before a chart
// restyled them, kept as one undo step of the graph window: undo gives
// the elements their own styles back, redo the chart's once more.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/base/stringid.h"
#include "graphics/styleentry.h"

struct GraphDocument;

// One element's styles; `has` bit 1 the line, bit 2 the fill.
struct ElementStyles {
    int32_t position;
    int16_t has;
    LineStyleEntry line;
    FillStyleEntry fill;
};

// The elements noted before their first change, in the order noted.
struct StyleSnapshot {
    GraphDocument* document = nullptr;
    std::vector<ElementStyles> saved;
    std::vector<uint8_t> noted; // by position: already saved
};

// Starts a snapshot of the document's elements (no document: nothing is
// kept and every note is ignored).
void beginStyleSnapshot(StyleSnapshot* snapshot, GraphDocument* document);
// Saves the styles of the element at `position` unless it was saved.
void noteElementStyles(StyleSnapshot* snapshot, int32_t position);
// Pushes the saved styles of the elements that changed since as one undo
// step with the menu text, when the document keeps undo, any changed, and
// no undo or redo of its window is being applied.
// When the step on top of the list is one that `owner` (the maker's tag)
// pushed and nothing waits to be redone, that step takes the elements it
// does not hold yet instead, so that one undo takes back all the maker's
// changes in a row. 1 recorded, 0 not (a failure to record drops the
// window's undo list, as the editor does).
int16_t pushStyleSnapshot(StyleSnapshot* snapshot, StringId text, const void* owner);
