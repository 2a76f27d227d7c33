// Grid and element snapping.
#include "graph/editor/snapping.h"

#include <algorithm>
#include <cmath>

#include "framework/base/numfunc.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/units.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

// Global: the object palette's switch 5 is one setting for every window.
int16_t objectSnapping = 1;

namespace {

// The state of the classes' snapping through snapDocumentPoint: one marker
// at a time, as only one tool tracks the pointer.
// Global: shared by every window because the pointer is.
// Vertices and edges attract.
SnapState editorSnap{{0, 0}, 3, 0, 0};

bool attracts(const GraphElement* e, int16_t mode) {
    if (mode & snapmode::includeSelected) return true;
    return !isSelectedUnlocked(*e);
}

} // namespace

void getSnapGrid(GraphDocument* d, int32_t* step, int16_t* fromStart) {
    *step = d->gridShown == 1 && d->snapToGrid == 1 ? cmToUnits(d->gridStepX) : 0;
    *fromStart = d->snapFromStart;
}

// The step is gridStepX x 10000 as a double; without snapFromStart the
// origin is the page corner. Each coordinate becomes round(step x k +
// origin), k the nearest whole number of steps from the origin.
void snapToGrid(GraphDocument* d, int32_t* x, int32_t* y, int32_t originX, int32_t originY) {
    if (d->snapToGrid != 1 || d->gridShown != 1) return;
    const double step = d->gridStepX * 10000.0;
    if (step == 0) return;
    if (!d->snapFromStart) {
        originX = d->pageX;
        originY = d->pageY;
    }
    auto snap = [step](int32_t v, int32_t origin) {
        double k = double(roundToInt(std::fabs(double(v) - origin) / step));
        if (v < origin) k = -k;
        return roundToInt(step * k + origin);
    };
    *x = snap(*x, originX);
    *y = snap(*y, originY);
}

GraphElement* findSnapElement(GraphDocument* d, Point* point, int16_t* mode, int16_t search) {
    if (!search) return nullptr;
    const int32_t t = handleSize(d) / 2;
    const bool outline = d->viewVgc && d->viewVgc->outlineView;
    int32_t position = 0;
    GraphElement* saved = d->lastHitElement;
    GraphElement* found = nullptr;
    while (!found) {
        GraphElement* e = hitTestElements(d, point->x, point->y, &position, 0);
        if (!e) break;
        if (!attracts(e, *mode)) continue;
        const ElementClass* row = getElementClass(e->type);
        if (!row || !row->findSnapPoint) continue;
        const int32_t tolerance = outline ? t : std::max(t, e->extent);
        int16_t m = *mode;
        Point p = *point;
        if (findElementSnapPoint(d, e, tolerance, &p, &m)) {
            *point = p;
            *mode = m;
            found = e;
        }
        if (position <= 1) break;
    }
    d->lastHitElement = saved;
    return found;
}

GraphElement* snapElementAt(GraphDocument* d, Point point, int16_t* mode) {
    return findSnapElement(d, &point, mode, objectSnapping);
}

void drawSnapMarker(GraphDocument* d, Point point, int16_t filled) {
    Vgc* vgc = d->viewVgc;
    if (!vgc) return;
    beginInvertDraw(vgc);
    const int32_t r = handleSize(d) / 2;
    if (filled)
        fillArc(vgc, point.x, point.y, r, r, 0, 3600, 0);
    else
        drawArc(vgc, point.x, point.y, r, r, 0, 3600, 0);
}

int16_t snapToElement(GraphDocument* d, Point* point, SnapState* state) {
    if (state->markerShown) {
        drawSnapMarker(d, state->point, state->markerKind);
        state->markerShown = 0;
    }
    if (!point) return 0;
    int16_t mode = state->mode;
    if (!findSnapElement(d, point, &mode, objectSnapping)) return 0;
    state->markerKind = static_cast<int16_t>(mode & 1);
    state->point = *point;
    drawSnapMarker(d, *point, state->markerKind);
    state->markerShown = 1;
    return 1;
}

int16_t snapDocumentPoint(GraphDocument* d, Point* point, const Point* from) {
    if (!point) {
        snapToElement(d, nullptr, &editorSnap);
        return 0;
    }
    if (snapToElement(d, point, &editorSnap)) return 1;
    snapToGrid(d, &point->x, &point->y, from ? from->x : d->pageX, from ? from->y : d->pageY);
    return 0;
}
