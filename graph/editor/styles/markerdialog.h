// The marker dialog: a point marker's symbol (18 shapes, open or filled),
// size, outline and fill. A service of the marker command, the charts and
// the preferences.
#pragma once
#include <cstdint>

#include "graph/model/element.h"
#include "graph/model/graphstream.h" // MarkerRecord: property 4 of marker elements

// The symbols offered, in grid order (3 rows of 6).
struct MarkerSymbolEntry {
    int16_t symbol;
    int16_t filled;
};
inline constexpr MarkerSymbolEntry kMarkerSymbolTable[18] = {
    {1, 0},  {2, 0},  {3, 0},  {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1},
    {10, 1}, {11, 1}, {12, 1}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {11, 0},
};

// The largest marker size, and the marker command's size without a marker,
// in page units.
inline constexpr int32_t kMaxMarkerSize = 20000; // 2.0 cm
inline constexpr int32_t kDefaultMarkerSize = 2000;

// Results of editMarker.
namespace markerresult {
constexpr int16_t cancelled = 0, confirmed = 1, selectSame = 2;
} // namespace markerresult

// The last table index with the marker's symbol whose filled value matches
// whether the fill kind is not 0; -1 for none.
int16_t findMarkerSymbol(int32_t symbol, const ElementFillAttr& fill);
// A size typed in `unit`, clamped to 0 .. 2 cm, in page units.
int32_t markerSizeOf(int16_t unit, double value);

// Edits copies of marker, line and fill in `unit`. With sizeOnly only the
// size can change and only the size is written back; fillAllowed enables
// the fill and colour buttons. A markerresult.
int16_t editMarker(int16_t* colourModel, int16_t unit, int16_t sizeOnly, MarkerRecord* marker, ElementLineAttr* line,
                   ElementFillAttr* fill, int16_t fillAllowed);
