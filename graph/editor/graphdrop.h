// Files dragged over and dropped on a graph view: the inverting feedback
// rectangle, the hand-over of a dropped file to the chart parts or to the
// graphics import, and the import of a dropped file at the drop point.
#pragma once
#include <cstdint>

struct QplWindow;

// 1 for the file types the view takes in a drag: tables, graphs and the
// importable pictures.
int16_t isGraphDropType(int32_t fileType);
// 1 for the file types that a chart takes as data.
int16_t isTableLikeType(int32_t fileType);
// With over 1: the feedback rectangle for a file of that type at the drop
// point (x in the high, y from the top in the low 16 bits): the visible area
// inset by 5 pixels, or the chart parts' own; drawn inverting when it
// changed. With over 0: the feedback is erased.
void dragFeedback(QplWindow* view, int16_t over, int32_t fileType, int32_t point);
// A file dropped at the point: to the chart parts when they take it, else to
// the graphics import; 1 taken, 0 refused.
int32_t dropOnGraphView(QplWindow* view, const char* path, int32_t point);
// Reads the file into a scratch element list (a graph file or template:
// its elements and charts; another type: the graphics import of the
// program, mode 7), selects what was read and inserts it into the view's
// document with its centre on the drop point (x in the high, y from the
// top in the low 16 bits, view pixels), the corner snapped to the grid,
// recorded as one undo step. 1 when elements were inserted; 0 when the
// file could not be read (reported) or held no element, the document as
// it was.
int16_t importDroppedFile(QplWindow* view, const char* path, int32_t point);
