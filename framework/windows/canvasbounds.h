// A canvas's rectangles between its own top-down coordinates and the window
// system's bottom-up bounds, for the canvas and its scrolling.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "framework/windows/window.h"
#include "platform/gpi/bounds.h"
#include "platform/win/window.h"

inline int32_t canvasClientHeight(const QplWindow* w) { return gpi::heightOf(win::windowRect(w->clientHwnd)); }

inline win::Bounds toBottomUp(const Rect& r, int32_t height) {
    return {r.x, height - r.y - r.h, r.x + r.w, height - r.y};
}

inline Rect toTopDown(const win::Bounds& b, int32_t height) {
    return {b.left, height - b.top, gpi::widthOf(b), gpi::heightOf(b)};
}
