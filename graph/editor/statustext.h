// The status field of a graph window (item 4 of its object palette):
// pointer positions and sizes in the window's unit, and auto-scrolling of
// drags that leave the visible area.
#pragma once
#include <cstdint>
#include <string>

#include "framework/base/stringid.h"

struct GraphDocument;

// "x=%#.4g  y=%#.4g %s": the point (device pixels of the view when
// devicePoint is set, else page units) in the current unit from the page
// origin.
std::string formatPointerPosition(GraphDocument* document, int32_t x, int32_t y, int16_t devicePoint);
// "w=%#.4g  h=%#.4g %s": two page lengths in the current unit.
std::string formatSizeStatus(GraphDocument* document, int32_t width, int32_t height);
// The texts above in the status field; nothing without an object palette.
void showPointerPosition(GraphDocument* document, int32_t x, int32_t y, int16_t devicePoint);
void showSizeStatus(GraphDocument* document, int32_t width, int32_t height);
void showStatusText(GraphDocument* document, const char* text);
// While something waits for the click that places it: the hint's text in
// place of the pointer position (the field holds 40 characters, too few
// for both).
void showPlacingHint(GraphDocument* document, StringId hint);

// For a device point of the view: a step of 16 pixels towards the side the
// point left the visible area by (x first), the view's timer started at the
// scroll rate, and 1; 0 with the timer stopped when the point is inside.
int16_t checkAutoScroll(GraphDocument* document, int32_t x, int32_t y, int32_t* dx, int32_t* dy);
