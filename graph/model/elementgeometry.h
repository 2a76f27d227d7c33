// Geometry shared by the element classes: the extent an outline adds to the
// bounds, skew and perspective distortion of points, hit tests of segments
// and polylines, snapping onto vertices, segments and paths, the attribute
// set-up before drawing and the size of polyline records.
#pragma once
#include <cstdint>

#include "graph/model/element.h"
#include "graphics/attributes.h"
#include "graphics/point.h"

struct Vgc;

// Point flags of polylines and paths (one byte per point).
namespace pointflag {
constexpr uint8_t bezier = 1;    // starts a cubic segment: two control points, then the end point
constexpr uint8_t newFigure = 2; // starts a sub-path: no segment leads to this point
} // namespace pointflag

// The distort tool's parameters (filled by the tool). The int32 fields from
// edgeX1 to runY and `scratch` are rewritten by perspectivePoints and carry
// values from one point to the next.
struct DistortParams {
    int32_t anchorX, anchorY; // the fixed point
    int32_t spanX, spanY;     // extent from the anchor
    int32_t shiftX, shiftY;   // movements
    int32_t edgeX1, edgeY1, edgeX2, edgeY2;
    int32_t runX, runY;
    double scratch;
    double slope;
    double intercept;
    double ratioY;
    double ratioX;
    int16_t perspective; // 1: perspectivePoints instead of the skew
};

// The fixed pens of every kind: outline view, and not-printed elements on the screen.
extern const LineAttr kOutlineViewPen;
extern const LineAttr kNotPrintedPen;

// How far the outline reaches beyond the bounds: 0 unless the line mode is 1;
// twice the width when either end style is 1; else half the width (an
// arithmetic shift, so negative widths give negative values).
int32_t lineExtent(const ElementLineAttr& line);

// The graphics context's fill block of an element fill (the same layout).
FillAttr toFillAttr(const ElementFillAttr& fill);
// Packs a context's line block back into an element line record: colour and
// width copied, bits 0-10 rewritten from the end styles and the line style
// (masked to 2, 2 and 7 bits), bits 11-15 (the line mode) kept. Returns `out`.
ElementLineAttr* packLineAttributes(ElementLineAttr* out, const LineAttr& in);

// Prepares a context to draw an element: in outline view the outline pen
// (the fill stays); otherwise the given line (expanded) and fill records, each
// when not null. The context is switched to overpaint in every case.
Vgc* setAttributesForDraw(Vgc* vgc, const ElementLineAttr* line, const ElementFillAttr* fill);

// Skews n points in place (or runs perspectivePoints when params.perspective
// is 1); nothing happens when spanX or spanY is 0. Returns n.
int32_t skewPoints(DistortParams* params, Point* points, int32_t n);
// Perspective distortion of n points in place; returns n.
int32_t perspectivePoints(DistortParams* params, Point* points, int32_t n);

// 1 when `point` lies within `tolerance` of the segment start-end.
int16_t hitTestSegment(Point start, Point end, Point point, int32_t tolerance);
// With `inside`: 1 when the point lies inside the closed path; then with
// `edges`: 1 when a segment is hit. Segments join consecutive points, except
// that none ends at a point whose flag has newFigure (flags may be null).
int16_t polylineHitTest(const Point* points, const uint8_t* flags, int32_t n, int32_t tolerance, Point point,
                        int16_t inside, int16_t edges);

// 1 when the vertex lies within the tolerance in x and in y: the point
// becomes the vertex and the mode 1.
int16_t snapToVertex(Point vertex, Point* point, int32_t tolerance, int16_t* mode);
// Moves the point onto the segment by the mode (see the .cpp); 0 and nothing
// changed for a mode it does not know.
int16_t snapOnSegment(Point* point, Point start, Point end, int16_t* mode);
// snapOnSegment on the first segment (as in polylineHitTest) that
// hitTestSegment hits and that takes the snap.
int16_t snapToSegments(const Point* points, const uint8_t* flags, int32_t n, Point* point, int32_t tolerance,
                       int16_t* mode);
// Snapping on a path with Bezier segments: vertices with mode bit 0, points
// of segments (curves flattened) with mode bit 1.
int16_t snapToPath(const Point* points, const uint8_t* flags, int32_t n, Point* point, int32_t tolerance,
                   int16_t* mode);

// Bytes of a polyline record without its name: 80 + 8n for an open polyline
// (type 8), 80 + 8n + the flag bytes padded to an even count for a polyline
// (type 9), 0 for any other type.
int32_t computePolylineSize(int16_t type, int32_t n);
// Copies n points; returns n.
int32_t copyPoints(const Point* source, int32_t n, Point* destination);
// Copies n flag bytes to the place just behind the n points.
void setPointFlags(Point* points, int32_t n, const uint8_t* flags);
