// Element styles before a chart restyled them, and their undo step.
#include "chart/render/stylesnapshot.h"

#include <algorithm>
#include <cstring>

#include "framework/base/memory.h"
#include "framework/base/rect.h"
#include "framework/windows/undolist.h"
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
    const void* owner; // the maker's tag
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

StyleRecord* newRecord(int32_t count, StringId text, const void* owner) {
    auto* r = static_cast<StyleRecord*>(allocMem(sizeof(StyleRecord)));
    if (!r) return nullptr;
    r->owner = owner;
    r->text = text;
    r->count = count;
    r->entries = static_cast<ElementStyles*>(allocMem(static_cast<int32_t>(sizeof(ElementStyles) * count)));
    if (!r->entries) {
        freeMem(r);
        return nullptr;
    }
    return r;
}

GraphElement* elementAtStyleSnapshot(GraphDocument* d, int32_t position) {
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
    StyleRecord* opposite = recording ? newRecord(r->count, r->text, r->owner) : nullptr;
    if (recording && !opposite) {
        abandonUndo(d, 0);
        return 0;
    }
    Rect area{};
    for (int32_t i = 0; i < r->count; ++i) {
        const ElementStyles& s = r->entries[i];
        GraphElement* e = elementAtStyleSnapshot(d, s.position);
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

// The step on top of the window's undo list when it is one of the same
// maker's and nothing waits to be redone; else null.
StyleRecord* topRecordOf(GraphDocument* d, const void* owner) {
    QplWindow* frame = d->frameWindow;
    if (!frame || peekRedoEntry(frame)) return nullptr;
    const UndoEntry* top = peekUndoEntry(frame);
    const auto* u = top ? static_cast<const UndoRecord*>(top->record) : nullptr;
    if (!u || u->kind != 0 || u->handler != giveStyles || !u->data) return nullptr;
    auto* r = static_cast<StyleRecord*>(u->data);
    return r->owner == owner ? r : nullptr;
}

// The elements the step does not hold yet join it with their saved
// styles; those it holds keep the older ones. false when memory ran out.
bool joinRecord(GraphDocument* d, StyleRecord* r, const std::vector<ElementStyles>& saved) {
    std::vector<ElementStyles> added;
    std::vector<int32_t> held;
    held.reserve(static_cast<size_t>(r->count));
    for (int32_t i = 0; i < r->count; ++i) held.push_back(r->entries[i].position);
    std::sort(held.begin(), held.end());
    for (const ElementStyles& s : saved)
        if (!std::binary_search(held.begin(), held.end(), s.position)) added.push_back(s);
    if (added.empty()) return true;
    const auto size = [](int32_t n) { return static_cast<int32_t>(sizeof(ElementStyles) * static_cast<size_t>(n)); };
    const auto count = r->count + static_cast<int32_t>(added.size());
    auto* grown = static_cast<ElementStyles*>(reallocMem(r->entries, size(count), size(r->count)));
    if (!grown) return false;
    std::memcpy(grown + r->count, added.data(), sizeof(ElementStyles) * added.size());
    r->entries = grown;
    addUndoSize(d, size(count - r->count));
    r->count = count;
    return true;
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
    GraphElement* e = elementAtStyleSnapshot(d, position);
    if (!e) return;
    snapshot->noted[static_cast<size_t>(position)] = 1;
    snapshot->saved.push_back(readStyles(e, position));
}

int16_t pushStyleSnapshot(StyleSnapshot* snapshot, StringId text, const void* owner) {
    GraphDocument* d = snapshot->document;
    // A map recalculated by an undo or a redo belongs to that step.
    if (!d || !d->undoEnabled || (d->frameWindow && isApplyingUndo(d->frameWindow))) return 0;
    // Only the elements whose styles changed: a computation that gave every
    // element the styles it had makes no step.
    std::erase_if(snapshot->saved, [&](const ElementStyles& s) {
        GraphElement* e = elementAtStyleSnapshot(d, s.position);
        if (!e) return true;
        const ElementStyles now = readStyles(e, s.position);
        return now.has == s.has && std::memcmp(&now.line, &s.line, sizeof s.line) == 0 &&
               std::memcmp(&now.fill, &s.fill, sizeof s.fill) == 0;
    });
    if (snapshot->saved.empty()) return 0;
    // The maker's step on top of the list goes on: one step takes the
    // elements back to the styles they had before the first of its changes.
    if (StyleRecord* top = topRecordOf(d, owner)) {
        if (joinRecord(d, top, snapshot->saved)) return 1;
        abandonUndo(d, 0);
        return 0;
    }
    const auto count = static_cast<int32_t>(snapshot->saved.size());
    StyleRecord* r = newRecord(count, text, owner);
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
