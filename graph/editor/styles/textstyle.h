// Text attributes of the selected text elements (font, size, colour and the
// format flag), changed in one undoable step, or the document's defaults for
// new texts when no text is selected.
#pragma once
#include <cstdint>

#include "graph/model/element.h"

struct GraphDocument;
struct QplWindow;

// The values the dialog opens with: those of the first selected, unlocked
// text, and a change mask (textmask) without the parts in which the further
// texts differ (colours are not compared). Without such texts the document's
// defaults with mask 31. The number of texts read.
int32_t readSelectionTextAttributes(GraphDocument* document, ElementTextAttr* values);
// The text format dialog on those values; applies the parts the user set to
// the selected texts as one step, or stores them as the defaults. 1 when
// applied or stored, 0 when cancelled.
int16_t editSelectionFont(GraphDocument* document);
// The command form for the graph window's command table.
void editSelectionFontCommand(QplWindow* view);
// Gives the selected texts (and groups) the parts of `values` named by its
// change mask as one undo step. 1 when something changed.
int16_t applySelectionTextAttributes(GraphDocument* document, const ElementTextAttr& values);
// Stores the parts named by the change mask into the document's defaults.
void storeDefaultTextAttributes(GraphDocument* document, const ElementTextAttr& values);

// The undo handlers of the step: they apply the new or the old values and
// record each other.
int16_t applyNewTextAttributes(QplWindow* view, void* data, int16_t type);
int16_t restoreOldTextAttributes(QplWindow* view, void* data, int16_t type);
