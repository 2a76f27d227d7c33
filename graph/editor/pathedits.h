// Edits of the selection's geometry as a whole: mirroring about the centre
// line of the selection's box, with undo and redo.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

// Mirrors the selected, unlocked elements about the vertical (vertical 1)
// or horizontal centre line of their box; one undo step. 1 when done.
int16_t mirrorSelection(GraphDocument* document, int16_t vertical);
// The undo handler of a mirror step: the same step again restores.
int16_t applyMirror(QplWindow* view, void* data, int16_t type);
