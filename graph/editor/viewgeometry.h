// Zoom, scroll and rulers of a graph view: the page shown on the view's
// canvas at the document's zoom.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct QplWindow;

// ZoomKind of setZoom and zoomGraph.
namespace zoomkind {
constexpr int16_t actual = 0;     // 100 %
constexpr int16_t out = 1;        // / 1.5
constexpr int16_t in = 2;         // x 1.5
constexpr int16_t fitPage = 3;    // the whole page in the view
constexpr int16_t twice = 4;      // 200 %
constexpr int16_t keepSaved = 5;  // unchanged, savedZoom kept
constexpr int16_t rectangle = 6;  // the rectangle fills the view
constexpr int16_t keepScroll = 7; // unchanged, scroll kept
constexpr int16_t smaller = 8;    // x 0.75
constexpr int16_t larger = 9;     // x 1.5
} // namespace zoomkind

inline constexpr double kMinZoom = 0.1;
inline constexpr double kMaxZoom = 100.0;
inline constexpr int32_t kRulerSize = 24;

// Brings the view context's mapping up to date with the view window's zoom
// and scroll; nothing without a view.
void refreshViewMapping(GraphDocument* document);
// Page width and height in device pixels at zoom 1 (halves away from zero).
void getPagePixels(GraphDocument* document, int32_t* width, int32_t* height);

void setZoom(QplWindow* view, int16_t kind, const Rect& rect, int16_t repaint);
void zoomGraph(QplWindow* view, int16_t kind, int16_t repaint);
void zoomToAllElements(QplWindow* view);
void swapZoom(QplWindow* view);
void clampScrollPosition(QplWindow* view, int16_t repaint);
void toggleRulers(QplWindow* view);
// The part of the document the view shows, in page units: 1 and the
// rectangle, or 0 without a view (out untouched).
int16_t getVisibleDocRect(GraphDocument* document, Rect* out);
// Repaints the view over a changed document rectangle (grown by the handle
// margin); nothing when none of it is visible.
void invalidateDocRect(GraphDocument* document, const Rect& rect);
// The scroll of a window's first sizing: the bottom-left part of the page.
void initialScroll(QplWindow* view);
