// Importing a file dropped on a graph view: a graph file's elements, or a
// picture through the graphics import, centred on the drop point as one
// undoable insertion.
#pragma once
#include <cstdint>

struct QplWindow;

// Reads the file into a scratch element list (a graph file or template:
// its elements and charts; another type: the graphics import of the
// program, mode 7), selects what was read and inserts it into the view's
// document with its centre on the drop point (x in the high, y from the
// top in the low 16 bits, view pixels), the corner snapped to the grid,
// recorded as one undo step. 1 when elements were inserted; 0 when the
// file could not be read (reported) or held no element, the document as
// it was.
int16_t importDroppedFile(QplWindow* view, const char* path, int32_t point);
