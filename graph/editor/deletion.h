// Deleting the selection with undo, and the undo of inserted elements
// (duplicates, pastes, imports), which deletes them the same way.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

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
