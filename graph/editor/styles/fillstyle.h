// The fill of the selected elements, or the default fill for new elements,
// in one undoable step.
#pragma once
#include <cstdint>

#include "graph/model/element.h"

struct GraphDocument;
struct QplWindow;

// The fill of the first selected, unlocked element with a fill (1), else the
// document's default fill (0).
int16_t readSelectionFill(GraphDocument* document, ElementFillAttr* fill);
// The fill pattern dialog on that fill; the result becomes the default fill
// and, when an element gave the fill, the selection's. 1, or 0 when cancelled.
int16_t editSelectionFill(GraphDocument* document);
void editSelectionFillCommand(QplWindow* view);
int16_t applySelectionFill(GraphDocument* document, const ElementFillAttr& fill);

int16_t applyNewFill(QplWindow* view, void* data, int16_t type);
int16_t restoreOldFill(QplWindow* view, void* data, int16_t type);
