// Moving a chart part: the stored positions behind a part element follow
// the element when the user drags it, so that the next computation draws
// the part where it was dropped.
#pragma once
#include <cstdint>

struct Chart;

// Moves the stored positions behind part `id` by (dx, dy) drawing units (y
// downward): offset pairs in drawing units, places, value boxes and title
// frames in centimetres. A chart never computed (no places or place
// offsets), a null chart, an index at or beyond placeCount and the parts
// without a stored position (further curve parts, legend entries) change
// nothing. Moved places, title frames and value boxes are marked as moved
// (flag word or mode 1).
void moveChartPart(Chart* chart, int16_t id, int32_t dx, int32_t dy);
