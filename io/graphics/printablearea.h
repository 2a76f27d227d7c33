// The printable area that the page format code stores in a graph document.
#pragma once
#include <cstdint>

struct GraphDocument;

// Stores the printable area (centimetres from the page corner) and the
// printer's resolution in the document: from the current or default print
// queue, else the page less 1 cm on each side and resolution 0. 1 when a
// printer answered, 0 when the default area was used.
int16_t queryPrintableArea(GraphDocument* document);
