// The element list of graph files (chunk 11) and the element records that
// user symbols share with it.
#include "framework/files/streamfile.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"

namespace {

// Reads and writes the counted run of element records in a graph file, and removes elements that a
// failed read left without their group. readElementList takes the count, readElementRecords hands
// each record to its class, and any failure ends in dropOrphanElements. The writing side mirrors
// this, with the chunk opened and closed around the records.
GraphElement* elementAt(RecordList* list, int32_t position) {
    return static_cast<GraphElement*>(getRecord(list, position));
}

} // namespace

int16_t readElementRecords(GraphStream* s, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) {
        ElementFileHeader h;
        if (!readElementHeader(s, &h)) return 0;
        const ElementClass* row = getElementClass(h.type);
        if (!row || !row->readElement) {
            // A type without a reader is stepped over, not refused. It still counts as one of the
            // `count` records.
            if (!skipElementData(s, &h)) return 0;
        } else if (!readElementOfType(h.type, s, &h)) {
            return 0;
        }
        if (!stepGraphProgress(s, i)) return 0;
    }
    return 1;
}

int16_t readElementList(GraphStream* s) {
    int32_t count;
    if (!readInt32(s->stream, &count) || count < 0) return 0;
    if (count == 0) return 1;
    startGraphProgress(s, count);
    GraphDocument* d = s->document;
    int16_t ok = readElementRecords(s, count);
    // An elements-only read creates a group with the pasted-group link once the records are in. If
    // that fails, the whole read fails.
    if (ok && (s->readerFlags & graphread::elementsOnly)) {
        const GroupParams params{kPastedGroupLink, nullptr};
        ok = kGroupClass.create(d, &params) ? 1 : 0;
    }
    if (ok && !(s->readerFlags & graphread::elementsOnly)) d->untitledNumber = 0;
    if (!ok) dropOrphanElements(d);
    return ok;
}

int16_t writeElementRecords(GraphStream* s, RecordList* list, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) {
        GraphElement* e = elementAt(list, i);
        if (!e) return 0;
        const ElementClass* row = getElementClass(e->type);
        // Unlike reading, writing fails on a type its class cannot handle, since the count is
        // already in the file.
        if (!row || !row->writeElement) return 0;
        ElementFileHeader h = makeElementFileHeader(e);
        if (!writeElementRecord(s, &h, e)) return 0;
        if (!stepGraphProgress(s, i)) return 0;
    }
    return 1;
}

int16_t writeElementList(GraphStream* s) {
    const int32_t count = countRecords(s->elements, 1);
    if (!beginChunk(&s->chunks, graphchunk::elements) || !writeInt32(s->stream, count)) return 0;
    startGraphProgress(s, count);
    return writeElementRecords(s, s->elements, count) && endChunk(&s->chunks);
}

void dropOrphanElements(GraphDocument* d) {
    RecordList* list = d->elements;
    const int32_t count = countRecords(list, 1);
    for (int32_t i = 1; i <= count; ++i) {
        GraphElement* e = elementAt(list, i);
        if (!e || isRecordDeleted(e)) continue;
        // A negative group number marks an element still waiting for its group, and a link below 1
        // a group not yet linked.
        const bool waiting = e->groupNumber < 0;
        const bool unlinkedGroup = isGroupType(e->type) && reinterpret_cast<GroupElement*>(e)->link < 1;
        if (waiting || unlinkedGroup) removeElement(d, e);
    }
    // Compacting waits until the loop is done, because the loop finds records by position.
    compactRecordList(list);
}
