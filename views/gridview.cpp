// Grid views: painting a model's cells and hit testing clicks.
#include "views/gridview.h"

#include "framework/base/memory.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

// Links a model to a graphics context. Painting and hit testing both turn window coordinates into
// grid offsets by adding the scroll position and taking off the view's origin. A hit does not call
// back directly: it goes through the model's observers, so every view registered on the same model
// hears it.
GridView* createGridView(GridModel* model, Vgc* vgc, const Rect* view, GridViewEventFn eventCallback, void* userData) {
    auto* v = static_cast<GridView*>(allocMem(sizeof(GridView)));
    if (!v) return nullptr;
    v->userData = userData;
    v->vgc = vgc;
    if (view) v->view = *view;
    v->model = model;
    // Lies inside the view and is registered by address, so the view must stay where it is and
    // unregister before it is freed.
    v->observer = GridObserver{v, 0, forwardGridEvent};
    v->eventCallback = eventCallback;
    if (!setGridObserver(model, &v->observer, 1)) {
        freeMem(v);
        return nullptr;
    }
    return v;
}

void destroyGridView(GridView* v) {
    if (!v) return;
    setGridObserver(v->model, &v->observer, 0);
    freeMem(v);
}

void* getGridViewData(GridView* v) { return v->userData; }

void forwardGridEvent(void* userData, GridModel*, int32_t code, int32_t a, int32_t b) {
    auto* v = static_cast<GridView*>(userData);
    if (v->eventCallback) v->eventCallback(v, code, a, b);
}

// With view.x 10 and scrollX 30, the point x 25 is offset 45. Row and column are found
// independently, so one can be -1 alone.
void gridPointToCell(GridView* v, int32_t x, int32_t y, int32_t* row, int32_t* column) {
    *column = findGridColumn(v->model, x + v->scrollX - v->view.x);
    *row = findGridRow(v->model, y + v->scrollY - v->view.y);
}

void paintGrid(GridView* v, const Rect* area) {
    v->vgc->drawMode = 1;
    FillAttr white = kDefaultFillAttr;
    white.kind = kFillSolid;
    white.colour = {255, 255, 255, 0};
    setFillAttr(v->vgc, white);
    drawRect(v->vgc, *area);
    int32_t row, column;
    gridPointToCell(v, area->x, area->y, &row, &column);
    // An area starting beyond the last row or column meets no cell and stays white.
    if (row < 0 || column < 0) return;
    int32_t rows, columns;
    getGridSize(v->model, &rows, &columns);
    const int32_t right = area->x + area->w, bottom = area->y + area->h;
    // The reverse of gridPointToCell, giving the column's own edge, which may lie left of the
    // area: with widths 50 and 50, unscrolled, an area from x 60 starts drawing at 50.
    const int32_t left = getGridColumnX(v->model, column) + v->view.x - v->scrollX;
    int32_t y = getGridRowY(v->model, row) + v->view.y - v->scrollY;
    for (int32_t r = row; r < rows && y < bottom; ++r) {
        int32_t x = left;
        for (int32_t c = column; c < columns && x < right; ++c) {
            drawGridCell(v->model, v->vgc, x, y, r, c);
            x += getGridColumnWidth(v->model, c);
        }
        y += getGridRowHeight(v->model, r);
    }
}

int16_t hitGridView(GridView* v, const QplMouseEvent* event) {
    if (event->button != 1 || !event->down || event->clicks != 1) return 1;
    int32_t row, column;
    gridPointToCell(v, event->x, event->y, &row, &column);
    // Both must be inside the grid; a press beside it is still answered 1.
    if (row >= 0 && column >= 0) notifyGridClick(v->model);
    return 1;
}
