// The preview of the 3-D view dialog: scene, turn, projection, shading,
// handles and picture.
#include "chart/dialogs/viewpreview.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/rotationmatrix.h"
#include "chart/layout/scene3dprojection.h"
#include "chart/layout/scene3dshading.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/scene3dwork.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/resources/formitem.h"
#include "graph/model/recordlist.h"
#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/transform.h"

namespace {

constexpr double kViewPreviewUnitsPerCm = 10000.0;
// Compared with twice a face's signed area in square drawing units, so a face seen edge-on that
// rounding makes slightly negative is still kept.
constexpr double kRejectArea = -10000.0;
// The rim has 32 steps of a full turn; the last point repeats the first, which closes the polygon
// of the drum's top.
constexpr int32_t kRimPoints = 33;
constexpr int32_t kFullLevel = 255;
constexpr uint16_t kPlainFlags = 9, kBoxFlags = 4, kDrumFlags = 2560;
constexpr double kViewPreviewRadian = std::numbers::pi / 180.0;
// The pixels kept free inside the preview's frame.
constexpr int32_t kFrameClearance = 4;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The value must be finite and fit an
// int32_t.
int32_t roundHalfAway(double v) { return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }
// The limit of 1e9 keeps the cast defined and leaves room to add a centre coordinate afterwards; a
// value that is not finite becomes 0.
int32_t truncated(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

ExtentBox sceneBoxOf(const Chart* chart) {
    const SceneWork* work = findSceneWork(chart);
    return work ? work->savedExtent : ExtentBox{};
}

// The view the state describes, the oblique factors derived from the eye.
ChartView viewOf(const ViewDialogState* s) {
    // Works on a copy, so trying out a view leaves the chart's own view as it was.
    ChartView v = s->chart->view;
    sceneOn(v) = 1;
    shadingOn(v) = s->shadingAvailable;
    sceneProjection(v) = s->projection;
    eyeX(v) = s->eyeBlock[viewfield::eyeX];
    eyeY(v) = s->eyeBlock[viewfield::eyeY];
    eyeDistance(v) = s->eyeBlock[viewfield::eyeDistance];
    // Must follow the projection and eye assignments above, since the factors are worked out from
    // them.
    computeObliqueFactors(v);
    for (int i = 0; i < 3; ++i) {
        // The state holds degrees, the view radians; initViewState makes the opposite conversion.
        v.angles[i] = s->angles[i] * kViewPreviewRadian;
        lightPosition(v)[i] = s->lightPosition[i];
        secondPoint(v)[i] = s->secondPoint[i];
    }
    shadingPercent(v) = s->shadingPercent;
    return v;
}

// A face whose style draws nothing (no line width, no fill) is drawn in
// the preview with a thin outline all the same: the preview paints every
// face in its own greys.
constexpr LineStyleEntry kPreviewOutline{{0, 0, 0, 0}, 1, 0};
void useFaceStyle(Chart* chart, const LineStyleEntry* line, const FillStyleEntry* fill) {
    // A line counts as drawn from a width above 0, a fill when one of the low three bits of its
    // kind is set; a null style counts as not drawn. The fill is passed on in either case.
    const bool drawn = (line && line->width > 0) || (fill && (fill->kind & 0x07) != 0);
    setAttributes(chart, drawn ? line : &kPreviewOutline, fill);
}

void emitFace(Chart* chart, const int32_t corners[12]) { emitQuad(chart, corners); }

// The drum of a pie: the wall (with shading) and the top.
void buildDrum(ViewDialogState* s, const ExtentBox& box) {
    Chart* chart = s->chart;
    setDrawFlags(chart, kDrumFlags);
    chart->currentElementId = 0;
    useFaceStyle(chart, static_cast<const LineStyleEntry*>(chart->currentAttributes),
                 static_cast<const FillStyleEntry*>(chart->currentAttributeData));
    int32_t top = box.minY;
    ChartPoint points[kRimPoints];
    if (s->shadingAvailable) {
        // The wall is a quarter of the box's width high, whatever the chart's own height: a box
        // 80000 wide gets a wall of 20000. The 64-bit difference cannot overflow.
        top = static_cast<int32_t>(box.minY + (int64_t{box.maxX} - box.minX) / 4);
        for (int32_t i = 0; i + 1 < kRimPoints; ++i) {
            // Wound outward, as the top is, so that the pieces facing the
            // viewer are the ones kept.
            const ChartPoint wall[5] = {{s->rimX[i], box.minY, s->rimZ[i], 0},
                                        {s->rimX[i + 1], box.minY, s->rimZ[i + 1], 0},
                                        {s->rimX[i + 1], top, s->rimZ[i + 1], 0},
                                        {s->rimX[i], top, s->rimZ[i], 0},
                                        {s->rimX[i], box.minY, s->rimZ[i], 0}};
            emitPointPrimitive(chart, wall, 5, primkind::polygon, 0);
        }
        setDrawFlags(chart, kPlainFlags);
    }
    for (int32_t i = 0; i < kRimPoints; ++i) points[i] = ChartPoint{s->rimX[i], top, s->rimZ[i], 0};
    // The top must stay the last primitive: projectScene takes those before it for wall pieces,
    // and the painter, going in list order, draws it over them.
    emitPointPrimitive(chart, points, kRimPoints, primkind::polygon, 0);
}

// The box of other charts: the back wall, and with shading the floor and
// the left wall.
void buildBox(ViewDialogState* s, const ExtentBox& b) {
    Chart* chart = s->chart;
    setDrawFlags(chart, kBoxFlags);
    useFaceStyle(chart, &chart->plotFrame, &chart->plotFill);
    // Seen from the front, the corners run counterclockwise with y upward, which gives the area
    // sum in shadePreviewFace a positive sign: an unturned wall of 20000 by 10000 yields
    // 400000000, twice its area.
    const int32_t back[12] = {b.maxX, b.minY, b.minZ, b.maxX, b.maxY, b.minZ,
                              b.minX, b.maxY, b.minZ, b.minX, b.minY, b.minZ};
    emitFace(chart, back);
    if (!s->shadingAvailable) return;
    useFaceStyle(chart, &chart->secondFrame, &chart->secondFill);
    const int32_t floor[12] = {b.maxX, b.minY, b.maxZ, b.maxX, b.minY, b.minZ,
                               b.minX, b.minY, b.minZ, b.minX, b.minY, b.maxZ};
    emitFace(chart, floor);
    useFaceStyle(chart, &chart->plotFrame, &chart->plotFill);
    const int32_t left[12] = {b.minX, b.minY, b.minZ, b.minX, b.maxY, b.minZ,
                              b.minX, b.maxY, b.maxZ, b.minX, b.minY, b.maxZ};
    // This must remain the third face, because projectScene exempts it by its number.
    emitFace(chart, left);
}

// A fresh preview list with the untransformed scene, centred in x and y.
void buildScene(ViewDialogState* s) {
    Chart* chart = s->chart;
    // Frees whatever list the chart holds, so primitives of an earlier layout are gone once the
    // preview is built, and pointers into the old list become invalid.
    if (chart->primitives) freeRecordList(chart->primitives);
    chart->primitives = newRecordList();
    const ExtentBox box = sceneBoxOf(chart);
    setPrimitiveLevel(chart, kFullLevel);
    setDrawFlags(chart, kPlainFlags);
    if (s->pie)
        buildDrum(s, box);
    else
        buildBox(s, box);
    // Turning works about the origin, so x and y are moved to the box's middle: with x from 20000
    // to 60000, cx is 40000 and the corners land at -20000 and 20000. Depth is not shifted.
    const auto cx = static_cast<int32_t>((int64_t{box.minX} + box.maxX) / 2);
    const auto cy = static_cast<int32_t>((int64_t{box.minY} + box.maxY) / 2);
    s->primitiveCount = countRecords(chart->primitives, 0);
    // Records are numbered from 1, so the last one has the number primitiveCount.
    for (int32_t i = 1; i <= s->primitiveCount; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p) continue;
        ChartPoint* points = primitivePoints(p);
        for (int32_t k = 0; k < p->pointCount; ++k) {
            points[k].x -= cx;
            points[k].y -= cy;
        }
    }
}

// The preview's rule for one projected face: false when it is turned away
// (dropped); else its level.
bool shadePreviewFace(ViewDialogState* s, ChartView& view, ChartPrimitive* p) {
    // Sums over the edges give twice the face's signed area and the other two parts of its normal.
    // The last point is joined to the first; where a polygon repeats its start, that extra edge
    // has no length and adds nothing.
    const int32_t n = p->pointCount;
    const ChartPoint* q = primitivePoints(p);
    double area = 0, normalX = 0, normalY = 0;
    double centre[3] = {0, 0, 0};
    for (int32_t i = 0; i < n; ++i) {
        const ChartPoint& a = q[i];
        const ChartPoint& b = q[i + 1 < n ? i + 1 : 0];
        area += (double(a.x) - b.x) * (double(b.y) + a.y);
        normalX += (double(a.y) - b.y) * (double(a.z) + b.z);
        normalY += (double(a.z) - b.z) * (double(a.x) + b.x);
        centre[0] += a.x / 2.0;
        centre[1] += a.y / 2.0;
        centre[2] += a.z / 2.0;
    }
    if (area < kRejectArea) {
        // Clearing the low four bits takes away the primitive's kind, so the painter, which draws
        // only quads and polygons, passes it over.
        p->kindAndFlags &= ~0x0Fu;
        return false;
    }
    if (!s->shadingAvailable) {
        // No level is needed here, since the painter fills faces only when shading is available.
        p->level = -1;
        return true;
    }
    if (shadingPercent(view) == 0.0) {
        p->level = kFullLevel;
        return true;
    }
    // The light seen from far off: a hundred times its position.
    ChartView far = view;
    for (int i = 0; i < 3; ++i) lightPosition(far)[i] = 100.0 * lightPosition(view)[i];
    const double normal[3] = {normalX, normalY, area};
    const double level = kFullLevel * lightFactor(far, normal, centre);
    // A light factor that is not finite leaves the level the face was built with.
    if (std::isfinite(level)) p->level = std::clamp(roundHalfAway(level), 0, kFullLevel);
    return true;
}

// The half span (cm) at which `reach` (cm from the centre) stands
// kFrameClearance pixels inside a side of `pixels`.
double spanFor(double reach, int32_t pixels) {
    const double half = pixels / 2.0;
    // With 208 pixels, half is 104 and room 100, so a reach of 10 cm gives a span of 10.4 and is
    // drawn 100 pixels from the centre. A side of 16 pixels or fewer gets no clearance, and one of
    // no size returns the reach itself.
    const double room = half > 2 * kFrameClearance ? half - kFrameClearance : half;
    return room > 0 ? reach * half / room : reach;
}

// Turns, projects and shades the scene; true when no face was turned away.
// The shown extent follows: the larger of the scene's extent, the reach of
// its farthest corner from the centre (which no turn exceeds) and the reach
// of the projected picture.
bool projectScene(ViewDialogState* s) {
    // The points are changed in place, so each call needs a fresh scene from buildScene; a second
    // call on the same scene would turn it twice.
    ChartView view = viewOf(s);
    int32_t matrix[9];
    fillRotationMatrix(view.angles[0], view.angles[1], view.angles[2], matrix);
    bool accepted = true;
    double radius = 0, reachX = 0, reachY = 0; // drawing units
    for (int32_t i = 1; i <= s->primitiveCount; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(s->chart->primitives, i));
        if (!p) continue;
        ChartPoint* points = primitivePoints(p);
        for (int32_t k = 0; k < p->pointCount; ++k) {
            ChartPoint& q = points[k];
            // The radius is taken before the turn and the two reaches after the projection, which
            // can enlarge the picture beyond the radius.
            radius = std::max(radius, std::hypot(double(q.x), double(q.y), double(q.z)));
            rotatePoint3D(matrix, &q.x, &q.y, &q.z);
            projectPoint3D(view, &q);
            reachX = std::max(reachX, std::fabs(double(q.x)));
            reachY = std::max(reachY, std::fabs(double(q.y)));
        }
        // A box's left wall is neither tested nor shaded: it cannot get the view refused, and it
        // keeps the level it was built with.
        if (!s->pie && i == 3) continue;
        // A drum always turns half its wall away: those pieces are only
        // dropped, and the pie's view is refused when its top turns away.
        const bool wall = s->pie && i < s->primitiveCount;
        // The shading call stands first in the condition because it must run for wall pieces too;
        // only its verdict is ignored for them.
        if (!shadePreviewFace(s, view, p) && !wall) accepted = false;
    }
    // The factors worked out for this view go back into the state, behind the three eye values, so
    // that the block describes one and the same view.
    s->eyeBlock[3] = obliqueX(view);
    s->eyeBlock[4] = obliqueY(view);
    s->eyeBlock[5] = halfObliqueX(view);
    s->eyeBlock[6] = halfObliqueY(view);
    const int32_t w = s->preview.w, h = s->preview.h;
    radius /= kViewPreviewUnitsPerCm;
    // The extent is the scene's full width or height but serves here as a half span, so an
    // unturned scene fills at most about half of the preview, leaving space for the eye handle
    // around it.
    s->shownExtent =
        std::max({s->extent, spanFor(radius, w), spanFor(radius, h), spanFor(reachX / kViewPreviewUnitsPerCm, w),
                  spanFor(reachY / kViewPreviewUnitsPerCm, h)});
    return accepted;
}

// Item 22 puts back both the eye and the angles, the others in these two lists one of them; an
// item in neither list restores nothing.
bool restoresEye(int16_t item) { return item == 6 || item == 22 || item == 23; }
bool restoresAngles(int16_t item) { return item == 7 || item == 8 || item == 13 || item == 22; }

// Display offset of an eye coordinate e (cm) beyond the half size h.
double compressEye(double e, double h, double scale) {
    if (e > h) return h + std::sqrt(e - h) * scale;
    if (e < -h) return -h - std::sqrt(-h - e) * scale;
    return e;
}
double expandEye(double p, double h, double scale) {
    if (p > h) return h + std::pow((p - h) / scale, 2);
    if (p < -h) return -h - std::pow((-h - p) / scale, 2);
    return p;
}

Rect handleAt(int32_t cx, int32_t cy, const int32_t size[2]) {
    return Rect{cx - size[0] / 2, cy - size[1] / 2, size[0], size[1]};
}

void setGrey(Vgc* vgc, int32_t grey) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    const auto g = static_cast<int16_t>(std::clamp(grey, 0, 255));
    fill.colour = {g, g, g, 0};
    setFillAttr(vgc, fill);
}
// Thin black lines with round ends and joins: a face seen nearly edge-on
// makes sharp corners, whose mitred tips would reach far past them.
void setBlackLine(Vgc* vgc) {
    LineAttr line = kDefaultLineAttr;
    line.colour = {0, 0, 0, 255};
    line.width = 0;
    line.lineEnd = line.lineJoin = 2;
    setLineAttr(vgc, line);
}

// The image's set pixels in its foreground colour, its top-left corner at
// the box's.
void paintHandleImage(Vgc* vgc, const QplImageData* image, const Rect& box, int32_t x, int32_t y) {
    if (!image || !image->bits || image->widthBytes <= 0 || image->height <= 0) return;
    LineAttr line = kDefaultLineAttr;
    line.colour = image->foreground;
    line.width = 0;
    setLineAttr(vgc, line);
    std::vector<Point> pixels;
    for (int32_t row = 0; row < image->height; ++row)
        for (int32_t column = 0; column < image->widthBytes * 8; ++column) {
            // Each 16-bit word holds two bytes of the row, the high one first, and the leftmost
            // pixel is a byte's top bit. Column 10 of row 0 is thus in byte 1, the low half of
            // word 0, under the mask 0x20.
            const int32_t byte = row * image->widthBytes + column / 8;
            const uint16_t word = image->bits[byte / 2];
            const auto bits = static_cast<uint8_t>(byte % 2 == 0 ? word >> 8 : word & 0xFF);
            if (bits & (0x80 >> (column % 8))) pixels.push_back(Point{x + box.x + column, y + box.y + row});
        }
    if (!pixels.empty()) drawPixels(vgc, static_cast<int32_t>(pixels.size()), pixels.data());
}

} // namespace

void initViewState(ViewDialogState* s, Chart* chart, int32_t itemWidth, int32_t itemHeight) {
    *s = ViewDialogState{};
    s->chart = chart;
    // The preview lies inside its form item: an item of 200 by 150 gives a picture of 196 by 144,
    // set in by 2 from the left.
    s->preview = Rect{2, 0, itemWidth - 4, itemHeight - 6};
    ChartView& v = chart->view;
    s->shadingPercent = static_cast<int16_t>(std::clamp(roundHalfAway(shadingPercent(v)), 0, 100));
    s->viewScale = static_cast<int16_t>(std::clamp(roundHalfAway(viewScale(v)), -32768, 32767));
    for (int i = 0; i < 3; ++i) {
        s->angles[i] = v.angles[i] / kViewPreviewRadian;
        s->lightPosition[i] = lightPosition(v)[i];
        s->secondPoint[i] = secondPoint(v)[i];
    }
    s->shadingAvailable = (chart->kindFlags & scenekind::view3D) ? 1 : 0;
    s->pie = (chart->kindFlags & scenekind::pie) ? 1 : 0;
    s->projection = s->pie ? 0 : std::clamp<int16_t>(sceneProjection(v), 0, 3);
    s->eyeBlock[viewfield::eyeX] = eyeX(v);
    s->eyeBlock[viewfield::eyeY] = eyeY(v);
    s->eyeBlock[viewfield::eyeDistance] = eyeDistance(v);
    s->eyeBlock[3] = obliqueX(v);
    s->eyeBlock[4] = obliqueY(v);
    s->eyeBlock[5] = halfObliqueX(v);
    s->eyeBlock[6] = halfObliqueY(v);
    const ExtentBox box = sceneBoxOf(chart);
    const double width = (double(box.maxX) - box.minX) / kViewPreviewUnitsPerCm;
    const double height = (double(box.maxY) - box.minY) / kViewPreviewUnitsPerCm;
    s->halfWidth = width / 2;
    s->halfHeight = height / 2;
    s->extent = std::max(width, height);
    s->depth = (double(box.maxZ) - box.minZ) / kViewPreviewUnitsPerCm;
    const double cx = (double(box.minX) + box.maxX) / 2, cz = (double(box.minZ) + box.maxZ) / 2;
    for (int32_t i = 0; i < kRimPoints; ++i) {
        // The rim runs through negative angles, which gives the wall and the top their outward
        // winding. Point 8 is at -90 degrees, half a width behind the middle in z; the width
        // serves for both directions, so the rim is round.
        const double angle = -i * (2 * std::numbers::pi / 32);
        s->rimX[i] = truncated(cx + toDrawingCoordQuiet(chart, std::cos(angle) * s->halfWidth));
        s->rimZ[i] = truncated(cz + toDrawingCoordQuiet(chart, std::sin(angle) * s->halfWidth));
    }
}

int16_t chooseProjection(ViewDialogState* s, int16_t projection) {
    // A pie has no other projection, so for it the call normally ends on the next line with 0,
    // nothing changed.
    if (s->pie) projection = 0;
    if (projection == s->projection) return 0;
    s->projection = projection;
    const ExtentBox box = sceneBoxOf(s->chart);
    // The eye stays as it is here; only the angles get a starting position, and only for a chart
    // that has shading.
    if (projection == projectionkind::none) {
        if (s->shadingAvailable) {
            s->angles[0] = 15;
            s->angles[1] = -30;
        }
        return 1;
    }
    if (projection == projectionkind::central) {
        s->eyeBlock[viewfield::eyeX] = 2.0 * (double(box.maxX) - box.minX);
        // Counted from the middle of the scene, half the height is its upper edge: a box from 0 to
        // 60000 puts the eye at 30000.
        s->eyeBlock[viewfield::eyeY] = double((int64_t{box.maxY} - box.minY) / 2);
        s->eyeBlock[viewfield::eyeDistance] = 40 * kViewPreviewUnitsPerCm;
    } else {
        s->eyeBlock[viewfield::eyeX] = s->eyeBlock[viewfield::eyeY] = 10 * kViewPreviewUnitsPerCm;
        s->eyeBlock[viewfield::eyeDistance] = 20 * kViewPreviewUnitsPerCm;
    }
    s->angles[0] = s->angles[1] = 0;
    return 1;
}

int16_t rebuildViewPreview(ViewDialogState* s, int16_t item) {
    buildScene(s);
    if (projectScene(s)) return 1;
    // The caller must have kept the last good eye and angles in the saved fields before changing
    // the state. All seven eye values are copied, so the oblique factors return together with the
    // eye they belong to.
    if (restoresEye(item)) std::copy(s->savedEye, s->savedEye + 7, s->eyeBlock);
    if (restoresAngles(item)) std::copy(s->savedAngles, s->savedAngles + 3, s->angles);
    // The restored view is built once, even when it is refused too.
    buildScene(s);
    projectScene(s);
    return 0;
}

void keepInPreview(const ViewDialogState* s, Rect* box) {
    const Rect& p = s->preview;
    // The outer maximum wins when the box is larger than the preview, which then sets it at the
    // left or top edge. A box 20 wide in a preview from 2 with width 196 can stand from 2 to 178.
    box->x = std::max(p.x, std::min(box->x, p.x + p.w - box->w));
    box->y = std::max(p.y, std::min(box->y, p.y + p.h - box->h));
}

void lightFromHandle(ViewDialogState* s) {
    const Rect& p = s->preview;
    if (p.w <= 0 || p.h <= 0) return;
    const double cx = s->light.box.x + s->light.box.w / 2 - p.x;
    const double cy = s->light.box.y + s->light.box.h / 2 - p.y;
    // The preview spans 100 cm to each side of its middle: a handle centre 147 pixels into a width
    // of 196 means 50 cm, stored as 500000. Pixel rows run downward, hence the minus sign for y;
    // the light's depth is kept.
    s->lightPosition[0] = (200.0 * cx / p.w - 100.0) * kViewPreviewUnitsPerCm;
    s->lightPosition[1] = -(200.0 * cy / p.h - 100.0) * kViewPreviewUnitsPerCm;
}

void eyeFromHandle(ViewDialogState* s) {
    const Rect& p = s->preview;
    const double u = s->extent;
    if (p.w <= 0 || p.h <= 0 || !(u > 0)) return;
    const double kx = s->eye.box.x + s->eye.box.w / 2 - p.x;
    const double ky = s->eye.box.y + s->eye.box.h / 2 - p.y;
    // The scale is the scene's extent, not the shown one, so it does not change as the picture is
    // turned. With an extent of 8 cm, a half width of 4 and 196 pixels, pixel 147 gives 4 cm, and
    // the right edge gives 8, which expandEye turns into 68.
    const double px = kx * 2 * u / p.w - u;
    const double py = -(ky * 2 * u / p.h - u);
    s->eyeBlock[viewfield::eyeX] = expandEye(px, s->halfWidth, 0.5) * kViewPreviewUnitsPerCm;
    s->eyeBlock[viewfield::eyeY] = expandEye(py, s->halfHeight, 1.0) * kViewPreviewUnitsPerCm;
}

void placeViewHandles(ViewDialogState* s, int32_t lightSize[2], int32_t eyeSize[2]) {
    const Rect& p = s->preview;
    const int32_t lx = p.x + roundHalfAway((s->lightPosition[0] / kViewPreviewUnitsPerCm + 100) * p.w / 200);
    const int32_t ly = p.y + roundHalfAway((-s->lightPosition[1] / kViewPreviewUnitsPerCm + 100) * p.h / 200);
    s->light.box = handleAt(lx, ly, lightSize);
    const Rect wanted = s->light.box;
    keepInPreview(s, &s->light.box);
    // The light follows its handle only when that had to be moved back inside. Reading it back
    // every time would round the light to whole pixels at each placement.
    if (wanted.x != s->light.box.x || wanted.y != s->light.box.y) lightFromHandle(s);
    // An empty scene has no extent; 1 avoids a division by zero.
    const double u = s->extent > 0 ? s->extent : 1;
    const double ex = compressEye(s->eyeBlock[viewfield::eyeX] / kViewPreviewUnitsPerCm, s->halfWidth, 0.5);
    const double ey = compressEye(s->eyeBlock[viewfield::eyeY] / kViewPreviewUnitsPerCm, s->halfHeight, 1.0);
    const int32_t x = p.x + roundHalfAway((ex + u) * p.w / (2 * u));
    const int32_t y = p.y + roundHalfAway((-ey + u) * p.h / (2 * u));
    s->eye.box = handleAt(x, y, eyeSize);
}

void paintViewPreview(Vgc* vgc, const ViewDialogState* s, const QplImageData* lightImage, const QplImageData* eyeImage,
                      int32_t x, int32_t y) {
    const Rect& r = s->preview;
    setGrey(vgc, 255);
    setBlackLine(vgc);
    drawBox(vgc, CornerBox{x + r.x, y + r.y, x + r.x + r.w, y + r.y + r.h});
    const Point frame[5] = {{x + r.x, y + r.y},
                            {x + r.x + r.w - 1, y + r.y},
                            {x + r.x + r.w - 1, y + r.y + r.h - 1},
                            {x + r.x, y + r.y + r.h - 1},
                            {x + r.x, y + r.y}};
    drawPolyline(vgc, 5, frame);
    // Faces reaching beyond the preview (a near eye) are cut at its frame.
    const Rect inside{x + r.x + 1, y + r.y + 1, r.w - 2, r.h - 2};
    setVgcClipRect(vgc, &inside);
    const double u = std::max(s->extent, s->shownExtent);
    if (u > 0 && std::isfinite(u) && s->chart->primitives) {
        // Width and height have their own scales, so the picture stretches with the preview. At
        // 196 pixels and a span of 8 cm, a point 40000 from the centre lands 49 pixels away.
        const double sx = r.w / (2 * u * kViewPreviewUnitsPerCm), sy = r.h / (2 * u * kViewPreviewUnitsPerCm);
        const int32_t cx = x + r.x + r.w / 2, cy = y + r.y + r.h / 2;
        std::vector<Point> points;
        for (int32_t i = 1; i <= s->primitiveCount; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(s->chart->primitives, i));
            const uint32_t kind = p ? primitiveKind(p) : primkind::none;
            if (kind != primkind::quad && kind != primkind::polygon) continue;
            const ChartPoint* q = primitivePoints(p);
            points.clear();
            for (int32_t k = 0; k < p->pointCount; ++k)
                points.push_back(Point{truncated(q[k].x * sx) + cx, truncated(-double(q[k].y) * sy) + cy});
            // A quad has four corners and needs its first one again to close the outline; the
            // polygons built here already end on their starting point.
            if (kind == primkind::quad && !points.empty()) points.push_back(points.front());
            const auto n = static_cast<int32_t>(points.size());
            setBlackLine(vgc);
            if (s->shadingAvailable) {
                setGrey(vgc, kFullLevel - p->level);
                fillPolygon(vgc, n, points.data());
            }
            drawPolyline(vgc, n, points.data());
        }
    }
    // The clip is lifted before the handles are painted, so an eye handle outside the frame still
    // shows, and both lie on top of the faces.
    setVgcClipRect(vgc, nullptr);
    paintHandleImage(vgc, lightImage, s->light.box, x, y);
    paintHandleImage(vgc, eyeImage, s->eye.box, x, y);
}
