// Named elements of a graph document by name.
#include "chart/render/elementnameindex.h"

#include <new>

#include "framework/base/dynarray.h"
#include "graph/editor/namedelements.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"

namespace {

// Maps element names to 1-based list positions so that later lookups need not scan the document.
// buildElementNameIndex must run first; the count, collect and bounds functions then work from its
// result. The index stores positions, not elements, and looks them up in the document again, so it
// holds only while the element list stays as it was when indexed.
GraphElement* elementAt(const GraphDocument* d, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

} // namespace

bool buildElementNameIndex(ElementNameIndex* index, GraphDocument* document) {
    index->document = document;
    index->byName.clear();
    if (!document || !document->elements) return true;
    try {
        const int32_t n = countRecords(document->elements, 0);
        std::string name;
        for (int32_t i = 1; i <= n; ++i) {
            GraphElement* e = elementAt(document, i);
            // Deleted, untyped and unnamed elements are left out, but i still counts them, so the
            // stored positions remain true list positions.
            if (!e || e->type == 0 || e->nameLength <= 0) continue;
            // The whole name, however long.
            name.assign(static_cast<size_t>(e->nameLength) + 1, '\0');
            if (!getElementProperty(e, propertycode::name, name.data())) continue;
            // The buffer had one extra character for the terminator, which must not become part of
            // the key: a name of 4 characters is read into 5 and cut back to 4. Otherwise lookups
            // by the plain name would fail.
            name.resize(static_cast<size_t>(e->nameLength));
            index->byName[name].push_back(i);
        }
    } catch (const std::bad_alloc&) {
        // A half-filled index would give wrong counts, so it is emptied before failure is
        // reported.
        index->byName.clear();
        return false;
    }
    return true;
}

int32_t countElementsNamed(const ElementNameIndex& index, std::string_view name) {
    // Uses find because operator[] would add an empty entry for an unknown name.
    const auto found = index.byName.find(std::string(name));
    return found == index.byName.end() ? 0 : static_cast<int32_t>(found->second.size());
}

bool collectElementsNamed(const ElementNameIndex& index, std::string_view name, std::vector<int32_t>* positions) {
    positions->clear();
    const auto found = index.byName.find(std::string(name));
    if (found == index.byName.end()) return true;
    *positions = found->second;
    bool anyGroup = false;
    for (int32_t p : found->second) anyGroup |= isGroupType(elementAt(index.document, p)->type);
    // Without a group the indexed positions are already the full answer, and the walk through the
    // element list is avoided.
    if (!anyGroup) return true;
    // Groups of the name bring their members; collectNamedElements takes
    // each element once.
    DynArray all{};
    initArray(&all, sizeof(int32_t));
    if (!collectNamedElements(&all, index.document->elements, std::string(name).c_str(), 1)) return false;
    // Replaces the positions assigned above, and copies them out before freeArray releases the
    // storage.
    positions->assign(static_cast<const int32_t*>(all.data), static_cast<const int32_t*>(all.data) + all.count);
    freeArray(&all);
    return true;
}

Rect elementBoundsAt(const ElementNameIndex& index, int32_t position) {
    // The box stays all zero when the position holds no live element.
    Rect box{};
    if (const GraphElement* e = elementAt(index.document, position)) getElementBounds(e, &box);
    return box;
}
