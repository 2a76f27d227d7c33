// The selection of a graph document: selecting elements (a container with
// its members), the handles and marks drawn in inverting mix, and keyboard
// selection of neighbours.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct GraphElement;
struct SelectionMarkOps;
struct Vgc;

// Sets bit 0x01 and counts; nothing for a member of a selected container or
// when the bit already has the state asked for. A container passes bit 0x02
// to its members.
void setElementSelected(GraphDocument* document, GraphElement* element, int16_t on);
// setElementSelected, then the handles of a top-level element.
void selectElement(GraphDocument* document, GraphElement* element, int16_t on);
// The former selection bits.
uint8_t toggleSelection(GraphDocument* document, GraphElement* element);
// Clears both selection bits everywhere (marks are not erased here).
void deselectAll(GraphDocument* document);
// Selects every top-level element, drawing handles unless withoutMarks.
void selectAll(GraphDocument* document, int16_t withoutMarks);
// Sets or clears bit 0x02 on the members of a container, nested ones too.
void markGroupMembers(GraphDocument* document, GraphElement* container, int16_t on);
// Bit 0x02 on every element below a selected container, cleared elsewhere:
// one pass over the list for the whole selection.
void markSelectedMembers(GraphDocument* document);

// Inverting mix with the feedback pen and fill.
void beginInvertDraw(Vgc* vgc);
void drawSelectionHandles(GraphDocument* document, GraphElement* element);
// The current tool's marks when something is selected and marks are on.
void drawSelectionMarks(GraphDocument* document, intptr_t argument);
// The pointer tool's marks: recounts the selection and draws the handles
// meeting the device rectangle (null: the visible page).
void drawAllSelectionHandles(GraphDocument* document, const Rect* deviceRect);
extern const SelectionMarkOps kPointerSelectionMarks;

// Ctrl+arrow: direction -1 towards earlier elements, +1 later ones; mode 2
// toggles, others select the element alone. 1, or 0 when nothing was reached.
int16_t selectNeighbour(GraphDocument* document, int16_t mode, int16_t direction);
