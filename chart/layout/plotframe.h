// The frame of the plot area: one filled polygon around the rectangle of an
// axis pair and its straight sides, with a slanted band across each gap of
// a linked axis chain in place of the straight side.
//
// Fields under the names of this code (chartnames.h): wallLineStyle =
// Chart::plotFrame, verticalPartFill = Chart::plotFill, frameStyle =
// Chart::plotGroup; of the axis: breakWidth = halfTickLength, axisShift =
// offsetValue, the rectangle = endPoints[0..3] (left, right, top, bottom).
#pragma once
#include <cstdint>
#include <vector>

#include "chart/layout/chartprimitive.h"

struct Chart;
struct ChartAxis;

// The rectangle of a frame in drawing units.
struct FrameRectangle {
    int32_t left, bottom, right, top;
};

// The frame of the vertical axis `axis` and the chart's first horizontal
// axis (1, or 2 when 1 is not in use), under the identifiers of
// `axisNumber`. Nothing unless the chart wants a frame (state bit 0x02),
// is not drawn with depth and is not a polar chart.
void drawPlotFrame(Chart* chart, ChartAxis* axis, int16_t axisNumber);
// The polygon and the straight sides. In the exchanged form the vertical
// axis runs along x.
void drawFrameOutline(Chart* chart, const ChartAxis* horizontalAxis, const ChartAxis* verticalAxis,
                      const FrameRectangle& rectangle);
void drawFrameOutlineExchanged(Chart* chart, const ChartAxis* horizontalAxis, const ChartAxis* verticalAxis,
                               const FrameRectangle& rectangle);
// Appends the points of the bands of the chain of `axis` along one frame
// side to `points`, walking forward from the chain's start: the side
// stands at `side` (an x when `alongY`, else a y), the chain starts at
// `edge` and its points get z. The number of points added (four a band).
int32_t addBreakBands(Chart* chart, const ChartAxis* axis, int32_t side, int32_t edge, int32_t z, bool alongY,
                      std::vector<ChartPoint>& points);
// The same for the frame sides that the outline follows against the chain's
// direction: from `edge`, the far end of `axis`, back along the previous
// members to the chain's start, so that only the gaps at and before the axis
// get bands, each in the order the outline meets its points.
int32_t addBreakBandsBackward(Chart* chart, const ChartAxis* axis, int32_t side, int32_t edge, int32_t z, bool alongY,
                              std::vector<ChartPoint>& points);
