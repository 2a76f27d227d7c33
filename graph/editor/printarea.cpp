// The printable area of a graph document from the print queue.
#include "graph/editor/printarea.h"

#include <algorithm>

#include "graph/model/graphdocument.h"
#include "graphics/drivers/printerqueues.h"
#include "platform/spl/spl.h"

namespace {

// The queue printouts go to: the current one of the run, else the
// spooler's default; null without either.
const spl::Queue* printQueue(std::vector<spl::Queue>& listed, const std::vector<spl::Option>** options) {
    static const std::vector<spl::Option> kNoOptions;
    *options = &kNoOptions;
    if (const spl::Queue* current = currentQueueRecord()) {
        *options = &printerState().jobProperties;
        return current;
    }
    listed = spl::listQueues();
    for (const spl::Queue& q : listed)
        if (q.isDefault) return &q;
    return nullptr;
}

} // namespace

void updatePrintArea(GraphDocument* d) {
    const double pageW = d->pageWidth / 10000.0, pageH = d->pageHeight / 10000.0;
    std::vector<spl::Queue> listed;
    const std::vector<spl::Option>* options = nullptr;
    const spl::Queue* queue = printQueue(listed, &options);
    if (!queue) {
        d->printArea[0] = d->printArea[1] = 1.0;
        d->printArea[2] = pageW - 2.0;
        d->printArea[3] = pageH - 2.0;
        d->printerResolution = 0;
        return;
    }
    // The page's paper where the queue has it, as a printout asks for it.
    std::vector<spl::Option> withPaper = *options;
    const std::string media = spl::chooseMedia(spl::listMedia(queue->name), d->pageWidth / 10, d->pageHeight / 10);
    if (!media.empty()) spl::setOption(withPaper, "media", media);
    const spl::PageSize p = spl::queryPage(queue->name, withPaper);
    // Hundredths of a millimetre to centimetres; a landscape page sees the
    // printer's portrait margins turned.
    double x = p.left / 1000.0, y = p.top / 1000.0;
    double w = (p.width - p.left - p.right) / 1000.0, h = (p.length - p.top - p.bottom) / 1000.0;
    if ((pageW > pageH) != (p.width > p.length)) {
        std::swap(x, y);
        std::swap(w, h);
    }
    d->printArea[0] = x;
    d->printArea[1] = y;
    d->printArea[2] = w;
    d->printArea[3] = h;
    d->printerResolution = p.dotsPerInchX;
}
