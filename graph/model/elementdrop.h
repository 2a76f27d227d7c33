// What the chart-part class is told about a file dragged over or dropped on
// a graph view (element messages 3 to 6, sent without an element).
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graphics/point.h"

// Messages 3 (table-like files) and 4 (others) ask whether the class takes
// the file; while dragging the class may put its own feedback rectangle into
// `area` (document units). Messages 6 (table-like) and 5 hand the dropped
// file over. A nonzero answer takes the file.
struct ElementDropInfo {
    const char* path; // null while dragging
    int32_t fileType;
    Point point; // document units
    Rect area;   // the feedback rectangle in and out, document units
};
