// Merging a list of new elements (pasted, dropped or imported) into a graph
// document, fitted to a rectangle, as one undoable step.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct QplWindow;
struct RecordList;

// Fits the selected elements of `list` from their common bounds onto
// `target` (page units; a target smaller than the view's device can show
// keeps their size), moves every record of `list` to the end of the
// window's document, relinks their groups, selects them and records one
// undo step that removes them again. Frees `list` in every case. 1, or 0
// when memory ran out (reported; the document is as it was).
int16_t insertElementList(QplWindow* window, RecordList* list, Rect target);

// Where elements of the bounds `box` go in the visible part `visible` of the
// document: centred along each side the view is longer than, else one
// centimetre in from its corner.
Rect placeInsertedBox(const Rect& visible, const Rect& box);
