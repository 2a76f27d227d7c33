// Drawing bounds and the fonts of an element list.
#include "io/graphics/drawingbounds.h"

#include <algorithm>
#include <vector>

#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphstream.h"
#include "graph/model/recordlist.h"
#include "graphics/fontman.h"
#include "graphics/vgc.h"

namespace {

// The collector of the element classes with the fonts found so far.
struct FontCollector {
    // Must stay the first member: collectFont casts the address of this table back to the whole
    // collector.
    FontTable table;
    std::vector<int16_t> ids;
};

// Takes font ids reported with code 1 and ignores other codes, answering 1 either way. Ids keep
// the order in which they were first met; 7, 3, 7 gives 7, 3.
int16_t collectFont(FontTable* table, int16_t code, int16_t fontId) {
    if (code != 1) return 1;
    auto* c = reinterpret_cast<FontCollector*>(table);
    if (std::find(c->ids.begin(), c->ids.end(), fontId) == c->ids.end()) c->ids.push_back(fontId);
    return 1;
}

} // namespace

int16_t getDrawingBounds(RecordList* list, Rect* out) {
    *out = Rect{0, 0, 0, 0};
    // Tells the first rectangle from later ones. It is copied as it is, so the zero rectangle set
    // above never enters the union and can't draw the origin into the bounds.
    bool any = false;
    const int32_t n = countRecords(list, 1);
    // Records are numbered from 1 to n.
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(list, i));
        if (!e || isRecordDeleted(e) || e->groupNumber != 0) continue;
        if (e->flags & (elementflag::neverDrawn | elementflag::notPrinted)) continue;
        Rect r{};
        getElementBounds(e, &r);
        r = normalizedRect(r);
        if (any)
            unionRect(out, *out, r);
        else
            *out = r;
        any = true;
    }
    return any ? 1 : 0;
}

// Collects first and declares afterwards, so a font shared by many elements reaches the device
// once. Unlike getDrawingBounds, it skips neither group members nor elements flagged as not drawn.
void declareElementFonts(Vgc* vgc, RecordList* list) {
    FontCollector c{};
    c.table.collect = collectFont;
    const int32_t n = countRecords(list, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(list, i));
        if (e && !isRecordDeleted(e)) collectElementFonts(&c.table, e);
    }
    for (int16_t id : c.ids) {
        char face[40] = "";
        int16_t codePage = 0;
        if (getFontName(id, face, &codePage)) defineVgcFont(vgc, id, face);
    }
}
