// Loading and placing user symbols.
#include "graph/editor/usersymbols.h"

#include <algorithm>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/filetype.h"
#include "framework/files/streamfile.h"
#include "graph/editor/arrange.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/file/usersymbol.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

constexpr FileType kDocumentType = 1;
constexpr FileType kTemplateType = 2;
// A copy entering the document: group kinds re-register there.
constexpr int16_t kPlaceTransfer = transferflag::relink;

GraphElement* elementAt(RecordList* list, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(list, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

// Takes the copies placed so far (positions first + 1 onwards) out again.
void removePlacedCopies(GraphDocument* d, int32_t first) {
    const int32_t n = countRecords(d->elements, 0);
    for (int32_t p = first + 1; p <= n; ++p)
        if (GraphElement* e = elementAt(d->elements, p)) removeElement(d, e);
    compactRecordList(d->elements);
}

// Reads a graph file's elements (no charts, no progress box) into the
// document's current list; 1 or 0 (reported).
int16_t readSymbolGraphFile(GraphDocument* d, const char* path) {
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    const int16_t ok = readGraphFile(d, &stream, path, graphread::elementsOnly | graphread::quiet);
    closeStream(&stream);
    return ok;
}

int16_t importSymbolFile(GraphDocument* d, const char* path) {
    const FileType type = getFileType(path);
    if (type == kDocumentType || type == kTemplateType) return readSymbolGraphFile(d, path);
    return importGraphicsFile(d, path, type, 1) == 1 ? 1 : 0;
}

// Groups and chart parts go, their members stay top-level; the bounds
// enclose what is left, which is marked selected (without handles).
void flattenSymbol(GraphDocument* d, UserSymbol* symbol) {
    RecordList* list = symbol->elements;
    symbol->bounds = Rect{0, 0, 0, 0};
    const int32_t n = countRecords(list, 1);
    for (int32_t p = 1; p <= n; ++p) {
        GraphElement* e = elementAt(list, p);
        if (!e) continue;
        e->groupNumber = 0;
        if (isGroupType(e->type))
            removeElement(d, e);
        else
            extendRect(&symbol->bounds, e->bounds);
    }
    compactRecordList(list);
    symbol->count = countRecords(list, 1);
    for (int32_t p = 1; p <= symbol->count; ++p) {
        GraphElement* e = elementAt(list, p);
        if (e) e->flags = static_cast<uint8_t>((e->flags & ~elementflag::memberSelected) | elementflag::selected);
    }
}

} // namespace

UserSymbol* loadUserSymbol(QplWindow* view, const char* path) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !path) return nullptr;
    auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    if (symbol) {
        *symbol = UserSymbol{};
        symbol->elements = newRecordList();
    }
    if (!symbol || !symbol->elements) {
        freeMem(symbol);
        alertMessage(ids::graph::outOfMemory);
        return nullptr;
    }
    // The document's own list and selection wait while the import fills the
    // symbol's list.
    RecordList* own = d->elements;
    const int32_t selected = d->selectedCount;
    d->elements = symbol->elements;
    const int16_t imported = importSymbolFile(d, path);
    if (imported) {
        fixGroupsAfterLoad(d);
        flattenSymbol(d, symbol);
    }
    d->elements = own;
    d->selectedCount = selected;
    if (imported) return symbol;
    freeUserSymbol(symbol);
    return nullptr;
}

int16_t placeUserSymbol(QplWindow* view, const UserSymbol* symbol, Rect target, int16_t groupNumber) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !symbol || !symbol->elements) return 0;
    const int32_t count = std::min(symbol->count, countRecords(symbol->elements, 0));
    if (count <= 0) return 1;
    RecordList* scratch = newRecordList();
    if (!scratch) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    RecordList* own = d->elements;
    d->elements = scratch;
    for (int32_t i = 1; i <= count; ++i) {
        if (transferElement(d, symbol->elements, scratch, i, 0, -1)) continue;
        d->elements = own;
        freeElementList(scratch);
        return 0;
    }
    const int32_t selectedBefore = d->selectedCount;
    transformSelection(d, symbol->bounds, &target, 1);
    d->selectedCount = selectedBefore;
    d->elements = own;

    const int32_t first = countRecords(own, 1);
    for (int32_t i = 1; i <= count; ++i) {
        GraphElement* e = transferElement(d, scratch, own, i, kPlaceTransfer, -1);
        if (!e) {
            // A symbol is placed whole or not at all: the chart that asked
            // learns of the failure instead of showing half a point.
            alertMessage(ids::graph::outOfMemory);
            d->selectedCount = selectedBefore;
            removePlacedCopies(d, first);
            freeElementList(scratch);
            return 0;
        }
        // The relinking copy counted it as selected; the symbol's marks are
        // not the user's selection.
        if ((e->flags & elementflag::selected) && !(e->flags & elementflag::locked)) --d->selectedCount;
        e->flags = 0;
        e->groupNumber = groupNumber;
    }
    freeElementList(scratch);
    return 1;
}
