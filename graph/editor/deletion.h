// Deleting the selection with undo, and the undo of inserted elements
// (duplicates, pastes, imports), which deletes them the same way.
#pragma once
#include <cstdint>

struct ElementSelectionCopies;
struct GraphDocument;
struct QplWindow;
struct Rect;

// The Delete command on the selection.
void deleteSelection(GraphDocument* document);
// Undo handlers on an ElementSelectionCopies record: deleteElements removes
// the elements at the recorded positions, undeleteElements puts the copies
// back there; each records the other (type 1 as the redo record).
int16_t deleteElements(QplWindow* view, void* data, int16_t type);
int16_t undeleteElements(QplWindow* view, void* data, int16_t type);
// The undo of an insertion: copies the inserted elements, then deletes them
// as deleteElements does.
int16_t undoElementInsertion(QplWindow* view, void* data, int16_t type);

// Puts the copied elements back at their recorded places in the document's
// list and extends `area` by each. Answers false when one could not be put
// back (those before it are back).
bool putBackSelectionCopies(GraphDocument* document, ElementSelectionCopies* copies, Rect* area);

// For an undo record holding copies of `size` bytes: when it is discarded
// (type -1) releases the copies and answers true.
bool releaseDiscardedCopies(GraphDocument* document, ElementSelectionCopies* copies, int32_t size, int16_t type);
