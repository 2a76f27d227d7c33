// Reading foreign files into a scratch element list.
#include "graph/editor/scratchimport.h"

#include "framework/base/alert.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/selection.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Gives the document its own list back for as long as it lives.
struct OwnListGuard {
    GraphDocument* document;
    RecordList* own;
    int32_t selected;
    ~OwnListGuard() {
        document->elements = own;
        document->selectedCount = selected;
    }
};

} // namespace

ScratchImport importIntoScratchList(GraphDocument* d, ScratchReader read, void* context, bool attachCharts) {
    ScratchImport out{nullptr, Rect{0, 0, 0, 0}};
    RecordList* scratch = newRecordList();
    if (!scratch) {
        showMessage(ids::graph::outOfMemory, 1);
        return out;
    }
    {
        OwnListGuard guard{d, d->elements, d->selectedCount};
        d->elements = scratch;
        d->selectedCount = 0;
        if (!read(d, context) || countRecords(scratch, 1) == 0) {
            // The guard has put the document's list back before the scratch
            // list and what it holds go.
            d->elements = guard.own;
            d->selectedCount = guard.selected;
            freeElementList(scratch);
            return out;
        }
        fixGroupsAfterLoad(d);
        if (attachCharts) attachLoadedCharts(d, 1);
        selectAll(d, 1);
        unionSelectedBounds(scratch, &out.bounds, 0);
    }
    out.list = scratch;
    return out;
}
