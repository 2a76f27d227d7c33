// The drawing loop of every graph rendering: the elements of a list drawn
// in order on one graphics context, with progress and cancel in a box.
#pragma once
#include <cstdint>

struct GraphDocument;
struct ProgressBox;
struct RecordList;
struct Vgc;

// Draws every element of `list` (deleted ones purged first) in list order
// through its class on `vgc`. With a box, the box shows steps * i / n
// percent and `text` now and then; a cancel in it ends the loop. 1 when
// every element was drawn, -1 after a cancel.
int16_t renderToDevice(GraphDocument* document, ProgressBox* box, const char* text, RecordList* list, Vgc* vgc,
                       int16_t steps);
