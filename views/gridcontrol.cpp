// The grid control window: creation, painting, clicks and the own messages
// by which its user registers cell types and fills cells.
#include "views/gridcontrol.h"

#include "framework/base/memory.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/pointers.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"

namespace {

// Ties a window to a grid through the window's user data: the creation message builds the control,
// and later messages fetch it there or are answered 0 while there is none. A click makes a full
// circle: the handler passes it to the view, the view notifies the model's observers, the view
// hears that as an observer itself and calls onGridViewEvent, which tells the window's class
// owner.
GridControl* controlOf(QplWindow* w) { return static_cast<GridControl*>(w->userData); }

// Also takes a half-built control, skipping what is null. The view goes before the model because
// destroyGridView unregisters its observer from that model.
void freeControl(GridControl* c) {
    if (c->view) destroyGridView(c->view);
    if (c->vgc) closeVgc(c->vgc);
    if (c->model) destroyGridModel(c->model);
    freeMem(c);
}

int32_t createControl(QplWindow* w, intptr_t creationData) {
    // Until the control exists the user data is the creation data.
    w->userData = nullptr;
    // Written before anything can fail, so the creator's first word holds the window even when
    // creation answers 0.
    if (creationData) *reinterpret_cast<QplWindow**>(creationData) = w;
    auto* c = static_cast<GridControl*>(allocMem(sizeof(GridControl)));
    if (!c) return 0;
    c->window = w;
    c->creationData = reinterpret_cast<void*>(creationData);
    c->model = createGridModel();
    if (c->model) c->vgc = openVgc(kDeviceScreen, 0, w, nullptr);
    if (c->vgc) {
        const Rect whole{0, 0, w->client.w, w->client.h};
        c->view = createGridView(c->model, c->vgc, &whole, onGridViewEvent, c);
    }
    // Each step runs only if the one before succeeded, so a null view stands for a failure of
    // model, context or view. This needs allocMem to deliver cleared memory.
    if (!c->view) {
        freeControl(c);
        return 0;
    }
    w->userData = c;
    return 1;
}

void strokeLine(Vgc* vgc, const ColourRecord& colour, int32_t n, const Point* points) {
    LineAttr line = kDefaultLineAttr;
    line.colour = colour;
    line.width = 0;
    line.style = 1;
    setLineAttr(vgc, line);
    drawPolyline(vgc, n, points);
}

// The outline in dark grey with the bottom and right edges in white, then
// the cells.
void paintGridControl(GridControl* c, const Rect* area) {
    Vgc* vgc = c->vgc;
    setVgcDrawBounds(vgc, area);
    const int32_t w = c->window->client.w, h = c->window->client.h;
    const Point outline[5] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
    strokeLine(vgc, ColourRecord{120, 120, 120, 0}, 5, outline);
    // Stops at y 1, below the dark top edge: a 100 x 50 client gives (0,49), (99,49), (99,1).
    const Point lit[3] = {{0, h - 1}, {w - 1, h - 1}, {w - 1, 1}};
    strokeLine(vgc, ColourRecord{255, 255, 255, 0}, 3, lit);
    paintGrid(c->view, area);
}

} // namespace

void registerGridControl() { registerWindowClass(kGridControlClass, gridControlHandler); }

int onGridViewEvent(GridView* view, int32_t code, int32_t, int32_t) {
    if (code != kGridClick) return 0;
    auto* c = static_cast<GridControl*>(getGridViewData(view));
    if (c->window->classOwner) sendWindowMessage(c->window->classOwner, gridmsg::clicked, 0, 0);
    return 0;
}

int32_t gridControlHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t) {
    // Handled before the lookup, since no control exists yet.
    if (msg == qplmsg::create) return createControl(w, mp1);
    GridControl* c = controlOf(w);
    if (!c) return 0;
    switch (msg) {
        case qplmsg::paint: paintGridControl(c, reinterpret_cast<const Rect*>(mp1)); return 1;
        case qplmsg::mouseButton: return hitGridView(c->view, reinterpret_cast<const QplMouseEvent*>(mp1));
        case qplmsg::key:
        case qplmsg::timer:
        case 40:
        case 104: return 1;
        case qplmsg::mouseMove: setPointer(pointershape::arrow); return 1;
        case qplmsg::destroy:
            // Cleared first, so that a message arriving during the teardown finds no control.
            w->userData = nullptr;
            freeControl(c);
            return 1;
        case gridmsg::addCellType: return addGridCellType(c->model, reinterpret_cast<const GridCellType*>(mp1));
        case gridmsg::setCell: {
            const auto* r = reinterpret_cast<const GridCellRecord*>(mp1);
            if (!r) return 0;
            // The type must fit 16 bits. On 0 the value still belongs to the sender.
            return setGridCell(c->model, r->row, r->column, r->width, r->height, static_cast<int16_t>(r->type),
                               r->value);
        }
        default: return 0;
    }
}
