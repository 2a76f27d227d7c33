// User symbols in a graph window: loading one from a graph or picture file
// and placing copies of it into the document, fitted to a rectangle, as the
// charts do for every point drawn with it.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct QplWindow;
struct UserSymbol;

// Imports the file into a new symbol in the context of the view's document:
// graph files through the graph file reader, other pictures through the
// graphics import. Groups and chart parts are dissolved (their members stay,
// all top-level and selected) and the bounds enclose the remaining elements.
// The caller owns the result; null when the import failed (the document's
// list untouched).
UserSymbol* loadUserSymbol(QplWindow* view, const char* path);
// Appends copies of the symbol's elements to the view's document, mapped
// from the symbol's bounds onto `target` (sizes and line widths scaled),
// without flags and with `groupNumber`; the document's count of selected
// elements stays. 1, or 0 when a copy could not be made (reported; nothing
// of this symbol is left in the document).
int16_t placeUserSymbol(QplWindow* view, const UserSymbol* symbol, Rect target, int16_t groupNumber);
