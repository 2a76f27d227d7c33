// The rubber band: a rectangle dragged open in the view from a corner, with
// the callback that receives it, and the standard callback that selects the
// elements it encloses or touches.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graphics/point.h"

struct GraphDocument;
struct Vgc;
struct RubberBand;

// draggedLeftwards: 1 when the band was opened towards the left. A
// cancelled band has width and height -1.
using RubberBandCallback = void (*)(GraphDocument* document, RubberBand* band, void* userData,
                                    int16_t draggedLeftwards);

// One band at a time (the pointer is captured while it runs).
struct RubberBand {
    Rect rect;     // document units; width and height -1 after cancelling
    Point start;   // where the band was opened, snapped as its corner
    Point current; // the pointer's last point
    Point previous;
    double aspect; // width / height of the starting rectangle
    int16_t savedKeepAspect;
    int16_t snap;
    int16_t drawn;
    void* userData;
    RubberBandCallback callback;
    GraphDocument* document;
};

// Starts tracking from a document rectangle (width and height 0 at a
// point): the view's events go to the band until the button is released,
// Esc is pressed or the window hides.
void startRubberBand(GraphDocument* document, const Rect& rect, int16_t pointer, int16_t snap,
                     RubberBandCallback callback, void* userData);
// 1 while a band runs.
int16_t isRubberBandActive();
// An outline in inverting mix (nothing when width or height is 0).
void drawTrackingRect(Vgc* vgc, const Rect& rect);
// Selects (with handles) the top-level elements inside the band, or
// touching it when it was dragged leftwards; nothing for a cancelled band
// or a click without a drag.
void selectInRect(GraphDocument* document, RubberBand* band, void* userData, int16_t draggedLeftwards);
