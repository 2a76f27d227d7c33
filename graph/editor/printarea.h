// The printable area of a graph document, from the default printer.
#pragma once

struct GraphDocument;

// Fills `printArea` and `printerResolution` from the current or default
// print queue; without one the page inset by 1 cm and resolution 0.
void updatePrintArea(GraphDocument* document);
