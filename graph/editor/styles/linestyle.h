// The line of the selected elements, or the default line for new elements,
// in one undoable step; or every element drawn with a chosen line selected.
#pragma once
#include <cstdint>

#include "graph/editor/styles/linestyledialog.h"
#include "graph/model/element.h"

struct GraphDocument;
struct QplWindow;

// The record of a packed line (ends, style, colour, width, no-line).
LineStyleRecord lineRecordOf(const ElementLineAttr& line);
// The packed line of a record; bits 13-15 come from `kept`.
ElementLineAttr packLineRecord(const LineStyleRecord& record, const ElementLineAttr& kept);

// The line the command opens with: that of the first selected, unlocked
// element whose line is drawn, else of the last such element with a line.
// 1 when an element gave it, 0 for the document's default line.
int16_t readSelectionLine(GraphDocument* document, ElementLineAttr* line);
// The dialog on that line; applies it to the selection and stores it as the
// default, or selects by it. 1 when done, 0 when cancelled.
int16_t editSelectionLineStyle(GraphDocument* document);
void editSelectionLineStyleCommand(QplWindow* view);
// Gives the selected elements the line as one undo step: marker elements
// take only the width; others also style and ends, the line mode unless
// theirs is kept (2), and the colour when colourAllowed.
int16_t applySelectionLineStyle(GraphDocument* document, const ElementLineAttr& line, int16_t colourAllowed);
// Selects (with handles) the outermost group of every unselected element
// whose drawn line has the record's width and style. The number selected.
int32_t selectElementsByLineStyle(GraphDocument* document, const LineStyleRecord& line);

int16_t applyNewLineStyle(QplWindow* view, void* data, int16_t type);
int16_t restoreOldLineStyle(QplWindow* view, void* data, int16_t type);
