// Status texts and auto-scrolling of graph windows.
#include "graph/editor/statustext.h"

#include <cstdio>

#include "framework/resources/reslib.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "graph/editor/hittest.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"

namespace {

// Formats positions and lengths in the window's current unit, puts them in the object palette's
// status field, and supports scrolling during drags. Values go from page units to centimetres and
// from there to the current unit. checkAutoScroll stands apart from the texts: it hands a step
// back to its caller and starts or stops the view's timer, but does not scroll by itself.
constexpr int16_t kStatusItem = 4;
constexpr int32_t kScrollStep = 16;
constexpr int16_t kScrollRateMetric = 4;

} // namespace

std::string formatPointerPosition(GraphDocument* d, int32_t x, int32_t y, int16_t devicePoint) {
    if (devicePoint) deviceToDocPoint(d, x, y, &x, &y);
    double xCm = 0, yCm = 0;
    if (d->viewVgc) {
        unitsPointToCm(d->viewVgc, x, y, &xCm, &yCm);
    } else {
        // Without a Vgc the page corner is subtracted here, so that the text still counts from the
        // page origin.
        xCm = unitsToCm(x - d->pageX);
        yCm = unitsToCm(y - d->pageY);
    }
    char unit[16] = {};
    getCurrentUnitName(d, unit);
    char text[96];
    std::snprintf(text, sizeof text, "x=%#.4g  y=%#.4g %s", cmToCurrentUnit(d, xCm), cmToCurrentUnit(d, yCm), unit);
    return text;
}

std::string formatSizeStatus(GraphDocument* d, int32_t width, int32_t height) {
    char unit[16] = {};
    getCurrentUnitName(d, unit);
    char text[96];
    std::snprintf(text, sizeof text, "w=%#.4g  h=%#.4g %s", cmToCurrentUnit(d, unitsToCm(width)),
                  cmToCurrentUnit(d, unitsToCm(height)), unit);
    return text;
}

void showPlacingHint(GraphDocument* d, StringId hint) {
    if (const char* text = getResString(hint)) showStatusText(d, text);
}

void showStatusText(GraphDocument* d, const char* text) {
    if (d->objectPalette) setFormItemText(d->objectPalette, kStatusItem, text);
}

void showPointerPosition(GraphDocument* d, int32_t x, int32_t y, int16_t devicePoint) {
    if (d->objectPalette) showStatusText(d, formatPointerPosition(d, x, y, devicePoint).c_str());
}

void showSizeStatus(GraphDocument* d, int32_t width, int32_t height) {
    if (d->objectPalette) showStatusText(d, formatSizeStatus(d, width, height).c_str());
}

int16_t checkAutoScroll(GraphDocument* d, int32_t x, int32_t y, int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    QplWindow* view = d->viewWindow;
    if (!view) return 0;
    const Rect& v = view->view;
    // Right and bottom edges are exclusive: with v.x 0 and v.w 100, x 99 is inside and x 100
    // scrolls. The chain sets one axis at most, so a point past a corner scrolls sideways first.
    if (x < v.x)
        *dx = -kScrollStep;
    else if (x >= v.x + v.w)
        *dx = kScrollStep;
    else if (y < v.y)
        *dy = -kScrollStep;
    else if (y >= v.y + v.h)
        *dy = kScrollStep;
    if (*dx == 0 && *dy == 0) {
        setWindowTimer(view, 0);
        return 0;
    }
    const int32_t rate = getSystemMetric(kScrollRateMetric);
    // The metric is used as steps per second: 20 gives 50 ms, which is also the interval when it
    // is zero or negative.
    setWindowTimer(view, rate > 0 ? 1000 / rate : 50);
    return 1;
}
