// The distort tool: eight handles on the selection's box; an edge handle
// skews the block (and resizes it when the edge moves outwards or inwards),
// a corner handle moves that corner alone for a perspective distortion.
#pragma once
#include <cstdint>

struct DistortParams;
struct GraphDocument;
struct QplWindow;

// Starts the tool on the current selection (something is selected).
void startDistortTool(GraphDocument* document);
// Skews every selected, unlocked element by the record (the perspective
// values derived first) and recomputes the boxes of the selected groups.
// The caller has asked the chart-part question.
void applyDistort(GraphDocument* document, DistortParams* params);
// The undo handler of both drags: exchanges the elements with their copies.
int16_t distortUndoHandler(QplWindow* view, void* data, int16_t mode);
