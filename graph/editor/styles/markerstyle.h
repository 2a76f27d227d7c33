// The marker of the selected marker elements (and chart curves) in one
// undoable step, or every element with a chosen marker selected.
#pragma once
#include <cstdint>

#include "graph/editor/styles/markerdialog.h"
#include "graph/model/element.h"

struct GraphDocument;
struct QplWindow;

// The marker, outline and fill of the first selected, unlocked marker
// element (1); else symbol 1 of 0.2 cm with the default line drawn and no
// fill (0).
int16_t readSelectionMarker(GraphDocument* document, MarkerRecord* marker, ElementLineAttr* line,
                            ElementFillAttr* fill);
// The marker dialog; applies the result or selects by it. The dialog's
// markerresult.
int16_t editSelectionMarker(GraphDocument* document);
void editSelectionMarkerCommand(QplWindow* view);
// Gives the selected marker elements (not those inside selected groups)
// marker, outline and fill as one undo step, and the selected chart curves
// their marker. 1 when something changed.
int16_t applySelectionMarker(GraphDocument* document, const MarkerRecord& marker, const ElementLineAttr& line,
                             const ElementFillAttr& fill);
// Selects (with handles) the outermost group of every unselected marker
// element with the marker's symbol and size. The number selected.
int32_t selectMarkersByMarker(GraphDocument* document, const MarkerRecord& marker);

int16_t applyNewMarker(QplWindow* view, void* data, int16_t type);
int16_t restoreOldMarker(QplWindow* view, void* data, int16_t type);
