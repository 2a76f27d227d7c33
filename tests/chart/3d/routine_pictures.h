// Helpers of the picture tests that insert charts computed from chartdump's
// routine fixtures into a graph document.
#pragma once
#include "framework/base/rect.h"

struct Chart;
struct GraphDocument;
struct RoutineSetup;

// The routine's texts carry the fixture's font numbers (its faces in order
// of appearance); the document's elements take the font table's ids. A text
// of no fixture face (the chart's own styles) takes `fallbackFace`; without
// one, such a text fails the test.
void mapRoutineFonts(RoutineSetup* setup, Chart* chart, const char* fallbackFace);

// The union of the bounds of the document's elements (page units, y down).
Rect documentBounds(GraphDocument* document);
