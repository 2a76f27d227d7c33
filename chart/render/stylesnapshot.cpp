// Element styles before a chart restyled them, and their undo step.
#include "chart/render/stylesnapshot.h"

#include <cstring>

#include "framework/base/memory.h"
#include "framework/base/rect.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"

namespace {

// The undo block: the elements' styles to give at the next undo or redo.
struct StyleRecord {
    StringId text;
    int32_t count;
    ElementStyles* entries;
};

int32_t recordBytes(const StyleRecord* r) {
    return static_cast<int32_t>(sizeof(StyleRecord) + sizeof(ElementStyles) * static_cast<size_t>(r->count));
}

void freeRecord(StyleRecord* r) {
    if (!r) return;
    freeMem(r->entries);
    freeMem(r);
}

StyleRecord* newRecord(int32_t count, StringId text) {
    auto* r = static_cast<StyleRecord*>(allocMem(sizeof(StyleRecord)));
    if (!r) return nullptr;
    r->text = text;
    r->count = count;
    r->entries = static_cast<ElementStyles*>(allocMem(static_cast<int32_t>(sizeof(ElementStyles) * count)));
    if (!r->entries) {
        freeMem(r);
        return nullptr;
    }
    return r;
}

GraphElement* elementAt(GraphDocument* d, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

ElementStyles readStyles(GraphElement* e, int32_t position) {
    ElementStyles s{};
    s.position = position;
    if (getElementProperty(e, propertycode::line, &s.line)) s.has |= 1;
    if (getElementProperty(e, propertycode::fill, &s.fill)) s.has |= 2;
    return s;
}

void growByBounds(Rect* area, const GraphElement* e) {
    Rect box{};
    getElementBounds(e, &box);
    extendRect(area, box);
}

int16_t giveStyles(QplWindow* view, void* data, int16_t type) {
    auto* r = static_cast<StyleRecord*>(data);
    GraphDocument* d = view ? graphDocumentOf(view) : nullptr;
    if (type == -1) {
        if (d && r) releaseUndoSize(d, recordBytes(r));
        freeRecord(r);
        return 1;
    }
    if (!d || !r) return 0;
    const bool recording = d->undoEnabled && (type == 1 || type == 2);
    StyleRecord* opposite = recording ? newRecord(r->count, r->text) : nullptr;
    if (recording && !opposite) {
        abandonUndo(d, 0);
        return 0;
    }
    Rect area{};
    for (int32_t i = 0; i < r->count; ++i) {
        const ElementStyles& s = r->entries[i];
        GraphElement* e = elementAt(d, s.position);
        if (opposite) opposite->entries[i] = e ? readStyles(e, s.position) : s;
        if (!e) continue;
        growByBounds(&area, e);
        if (s.has & 1) e = setElementProperty(d, e, propertycode::line, &s.line);
        if (e && (s.has & 2)) e = setElementProperty(d, e, propertycode::fill, &s.fill);
        if (e) growByBounds(&area, e);
    }
    d->modified = 1;
    invalidateDocRect(d, area);
    if (opposite) {
        if (pushUndoRecord(d, opposite, giveStyles, type == 1 ? 1 : 0, opposite->text)) {
            addUndoSize(d, recordBytes(opposite));
        } else {
            freeRecord(opposite);
            abandonUndo(d, 0);
        }
    }
    return 1;
}

} // namespace

void beginStyleSnapshot(StyleSnapshot* snapshot, GraphDocument* document) {
    snapshot->document = document;
    snapshot->saved.clear();
    snapshot->noted.clear();
    if (document && document->elements)
        snapshot->noted.assign(static_cast<size_t>(countRecords(document->elements, 0)) + 1, 0);
}

void noteElementStyles(StyleSnapshot* snapshot, int32_t position) {
    GraphDocument* d = snapshot->document;
    if (!d || position <= 0 || static_cast<size_t>(position) >= snapshot->noted.size()) return;
    if (snapshot->noted[static_cast<size_t>(position)]) return;
    GraphElement* e = elementAt(d, position);
    if (!e) return;
    snapshot->noted[static_cast<size_t>(position)] = 1;
    snapshot->saved.push_back(readStyles(e, position));
}

int16_t pushStyleSnapshot(StyleSnapshot* snapshot, StringId text) {
    GraphDocument* d = snapshot->document;
    if (!d || !d->undoEnabled || snapshot->saved.empty()) return 0;
    const auto count = static_cast<int32_t>(snapshot->saved.size());
    StyleRecord* r = newRecord(count, text);
    if (!r) {
        abandonUndo(d, 0);
        return 0;
    }
    std::memcpy(r->entries, snapshot->saved.data(), sizeof(ElementStyles) * static_cast<size_t>(count));
    if (!pushUndoRecord(d, r, giveStyles, 0, text)) {
        freeRecord(r);
        abandonUndo(d, 0);
        return 0;
    }
    addUndoSize(d, recordBytes(r));
    return 1;
}
