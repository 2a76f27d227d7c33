// The named elements of a graph document found by name in one pass over
// its element list, so that a chart naming many elements reads the list
// once. Names are read whole and compare byte for byte (case counts).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/base/rect.h"

struct GraphDocument;

struct ElementNameIndex {
    GraphDocument* document = nullptr;
    // Each name's positions (1-based), in list order.
    std::unordered_map<std::string, std::vector<int32_t>> byName;
};

// Indexes the live, typed elements that carry a name. false when memory ran
// out (the index is then empty).
bool buildElementNameIndex(ElementNameIndex* index, GraphDocument* document);
// The number of elements that carry the name.
int32_t countElementsNamed(const ElementNameIndex& index, std::string_view name);
// The positions of the elements of the name followed by the members of the
// named groups among them (nested groups' members included), none twice.
// false when memory ran out.
bool collectElementsNamed(const ElementNameIndex& index, std::string_view name, std::vector<int32_t>* positions);
// The bounds of the element at the position (page units, y down).
Rect elementBoundsAt(const ElementNameIndex& index, int32_t position);
