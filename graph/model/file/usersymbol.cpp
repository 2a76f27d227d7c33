// User symbols in graph files: chunk 12, one symbol of the chart before it.
#include "graph/model/file/usersymbol.h"

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementlist.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Gives a zeroed symbol with an empty list of its own, or null with nothing left allocated. On
// failure the message is shown here and `done` is set, so that closing the stream doesn't report
// it twice.
UserSymbol* newUserSymbol(GraphStream* s) {
    auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    if (symbol) {
        *symbol = {};
        symbol->elements = newRecordList();
        if (symbol->elements) return symbol;
        freeMem(symbol);
    }
    showMessage(ids::graph::outOfMemory, 1);
    s->done = 1;
    s->outOfMemory = 1;
    return nullptr;
}

// Reads the payload into the symbol while its list is the document's.
int16_t readSymbolBody(GraphStream* s, UserSymbol* symbol) {
    int32_t count, owner;
    if (!readInt32(s->stream, &count) || !readInt32(s->stream, &owner) || count < 0) return 0;
    symbol->owner = owner;
    Rect& b = symbol->bounds;
    if (!readCoordinate(s, &b.x) || !readCoordinate(s, &b.y) || !readCoordinate(s, &b.w) || !readCoordinate(s, &b.h))
        return 0;
    // The symbol's own top-level elements stay top-level, also while pasting.
    const int16_t flags = s->readerFlags;
    s->readerFlags = int16_t(flags & ~graphread::elementsOnly);
    const int16_t ok = readElementRecords(s, count);
    s->readerFlags = flags;
    if (!ok) return 0;
    // The count is taken from the list as it stands after reading, not from the number in the
    // file.
    symbol->count = countRecords(symbol->elements, 1);
    for (int32_t i = 1; i <= symbol->count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(symbol->elements, i));
        // Members of groups, which have a group number other than 0, are not marked.
        if (e && e->groupNumber == 0) e->flags |= elementflag::selected;
    }
    return 1;
}

} // namespace

UserSymbol* readUserSymbol(GraphStream* s) {
    UserSymbol* symbol = newUserSymbol(s);
    if (!symbol) return nullptr;
    GraphDocument* d = s->document;
    RecordList* own = d->elements;
    // The element reader works on the document's list, so the symbol's list takes its place for
    // the time of the read. It must be swapped back on success and failure alike, and before
    // freeUserSymbol, or the document would be left with a freed list.
    d->elements = symbol->elements;
    const int16_t ok = readSymbolBody(s, symbol);
    d->elements = own;
    if (ok) return symbol;
    freeUserSymbol(symbol);
    return nullptr;
}

int16_t writeUserSymbol(GraphStream* s, UserSymbol* symbol) {
    // Counted afresh, so the number in the file matches the records that follow even if the
    // symbol's own count is out of step.
    const int32_t count = countRecords(symbol->elements, 1);
    const Rect& b = symbol->bounds;
    return beginChunk(&s->chunks, graphchunk::userSymbol) && writeInt32(s->stream, count) &&
           writeInt32(s->stream, symbol->owner) && writeCoordinate(s, b.x) && writeCoordinate(s, b.y) &&
           writeCoordinate(s, b.w) && writeCoordinate(s, b.h) && writeElementRecords(s, symbol->elements, count) &&
           endChunk(&s->chunks);
}

void freeUserSymbol(UserSymbol* symbol) {
    if (!symbol) return;
    // The list goes first, because its pointer is held in the record freed next.
    freeElementList(symbol->elements);
    freeMem(symbol);
}

// Record positions start at 1. Two elements of 100 and 60 bytes give the size of UserSymbol plus
// 160; a symbol without a list counts as the record alone.
int32_t getUserSymbolSize(const UserSymbol* symbol) {
    int32_t size = int32_t(sizeof(UserSymbol));
    const int32_t count = symbol->elements ? symbol->elements->count : 0;
    for (int32_t i = 1; i <= count; ++i) size += getRecordSize(symbol->elements, i);
    return size;
}
