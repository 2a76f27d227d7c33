// The GPI renderer's operations as the drawing slots of a driver table: the
// screen, the OS/2 metafile and the memory bitmap point their tables here.
#include "graphics/drivers/renderer.h"
#include "graphics/vgc.h"

namespace {

// The state to draw with, its driver's own step done; null when the context
// no longer has a target to draw on.
RendererState* drawingState(Vgc* vgc) {
    auto* s = static_cast<RendererState*>(vgc->driverState);
    // Either target is enough: a state with only a metafile still draws. This test comes before
    // the prepare step because the screen's step uses the state and its space without checking
    // them.
    if (!s || (!s->ps && !s->metafile)) return nullptr;
    // The step may replace `s->ps` and invalidate the caches, as the screen does after its window
    // moves, so read the space only after this call. The state's own address stays the same.
    if (s->prepare) s->prepare(vgc);
    return s;
}

} // namespace

int16_t clipRendererPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    RendererState* s = drawingState(vgc);
    return s ? gpiClipPath(vgc, s, n, types, points) : 0;
}

int16_t fillRendererPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    RendererState* s = drawingState(vgc);
    return s ? gpiPath(vgc, s, n, types, points, 1) : 0;
}

int16_t strokeRendererPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    RendererState* s = drawingState(vgc);
    return s ? gpiPath(vgc, s, n, types, points, 0) : 0;
}

int16_t strokeRendererPolyline(Vgc* vgc, int32_t n, const Point* points) {
    RendererState* s = drawingState(vgc);
    return s ? gpiPolyline(vgc, s, n, points) : 0;
}

// The point types are ignored: all `n` points go to gpiPolygon as a single list.
int16_t fillRendererPolygon(Vgc* vgc, int32_t n, const uint8_t*, const Point* points) {
    RendererState* s = drawingState(vgc);
    return s ? gpiPolygon(vgc, s, n, points) : 0;
}

int16_t fillRendererBox(Vgc* vgc, Point corner0, Point corner1) {
    RendererState* s = drawingState(vgc);
    return s ? gpiBox(vgc, s, corner0, corner1) : 0;
}

int16_t drawRendererText(Vgc* vgc, int32_t x, int32_t y, const char* text) {
    RendererState* s = drawingState(vgc);
    return s ? gpiText(vgc, s, x, y, text) : 0;
}

// addRendererSlots leaves this slot alone, as it does handles and pixels, so a driver that wants
// them names them in its own table.
int16_t drawRendererTextPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars,
                                   const int32_t* advances) {
    RendererState* s = drawingState(vgc);
    return s ? gpiTextPositioned(vgc, s, x, y, n, chars, advances) : 0;
}

// The rotation is ignored. A result of 0 can mean success or that there was no target.
int16_t drawRendererImage(Vgc* vgc, const Rect* rect, const PixelImage* image, int16_t) {
    RendererState* s = drawingState(vgc);
    return s ? gpiImage(vgc, s, rect, image) : 0;
}

void drawRendererHandles(Vgc* vgc, int32_t n, const Point* points, int16_t filled) {
    if (RendererState* s = drawingState(vgc)) gpiHandles(vgc, s, n, points, filled);
}

void drawRendererPixels(Vgc* vgc, int32_t n, const Point* points) {
    if (RendererState* s = drawingState(vgc)) gpiPixels(vgc, s, n, points);
}

intptr_t queryRendererValue(const RendererState* s, int16_t code) {
    switch (code) {
        case 3: return s->width;
        case 4: return s->height;
        // Hands out the address of the state's own matrix, not a copy, so it is valid only while
        // the state lives and changes with setRendererHeight. A height of 100 gives {1, 0, 0, -1,
        // 0, 99}, which takes y 0 to 99 and y 99 to 0.
        case 7: return reinterpret_cast<intptr_t>(s->matrix);
        case 18:
        case 19:
        case 22: return 1;
        default: return 0;
    }
}
