// Screen resolution changes and chart requests of a graph view.
#include "graph/editor/graphrequests.h"

#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/window.h"
#include "graph/editor/graphpaint.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/graphdocument.h"

// Answers two kinds of notice to a graph view: a changed screen resolution, and numbered requests
// about charts. The first refreshes the view and overlay mappings before zooming, so the zoom
// works with the new resolution. The second passes chart work to the service table, whose entries
// may be absent, and decides itself what an owned window may skip.
void screenResolutionChanged(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !d->viewVgc) return;
    refreshViewMapping(d);
    if (d->overlayVgc) setPixelMapping(d->overlayVgc);
    zoomGraph(view, zoomkind::actual, 1);
}

int32_t chartRequest(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return 0;
    const GraphServiceOps* ops = getGraphServiceOps();
    const bool owned = d->frameWindow && d->frameWindow->ownerTag != 0;
    switch (msg) {
        case 275:
        case 277:
        case 278:
        case 279:
        case 280:
        case 281:
        case 286:
        case 287:
        case 288:
        case 289:
        case 290:
        case 291:
            // A window that a session owns shows no dialog and no progress
            // box: its computations go on with the stored parameters.
            if (msg != 275 && owned) return 1;
            // Without a handler the answer is 0, the same as for an unknown message.
            return ops && ops->handleChartRequest ? ops->handleChartRequest(view, msg, mp1, mp2) : 0;
        case 283: {
            auto* list = reinterpret_cast<DynArray*>(mp1);
            if (ops && ops->updateChartList) ops->updateChartList(view, list, mp2);
            // The list belongs to this request once it arrives, so it is freed even when no
            // service updates the charts. Its array storage goes first, then the header; the
            // sender must not use it again.
            if (list) {
                freeArray(list);
                freeMem(list);
            }
            return 1;
        }
        // Answers 1 whether or not a service was there to make the selection.
        case 284:
            if (ops && ops->selectChartPart)
                ops->selectChartPart(view, reinterpret_cast<Chart*>(mp1), static_cast<int16_t>(mp2));
            return 1;
        default: return 0;
    }
}
