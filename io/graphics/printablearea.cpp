// The printable area of a graph document, asked of the print queue.
#include "io/graphics/printablearea.h"

#include "graph/editor/printarea.h"
#include "graph/model/graphdocument.h"

int16_t queryPrintableArea(GraphDocument* d) {
    updatePrintArea(d);
    return d->printerResolution != 0 ? 1 : 0;
}
