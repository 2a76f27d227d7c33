// The painter of chartdump --png.
#include "tools/dump/primitivepainter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"
#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "graphics/marker.h"
#include "graphics/textout.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "text/markuptag.h"
#include "tools/dump/chartroutine.h"

namespace {

constexpr int16_t kDotsPerInch = 96;
constexpr int32_t kMargin = 5000; // drawing units around the primitives
// The limit holds for each side; at 96 dots per inch it is reached at about 529,000 drawing units,
// margins included.
constexpr int32_t kMaxPixels = 2000;

// Where the primitives lie, in drawing units.
struct Extent {
    // The limits start inside out, so the first point sets all four, and an extent without points
    // is recognised by minX > maxX. Sixty-four bits keep later differences and margins from
    // overflowing.
    int64_t minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
    void add(int32_t x, int32_t y) {
        minX = std::min<int64_t>(minX, x);
        maxX = std::max<int64_t>(maxX, x);
        minY = std::min<int64_t>(minY, y);
        maxY = std::max<int64_t>(maxY, y);
    }
};

// How many of the leading points are real positions. The later points of a marker or text hold
// numbers such as symbol, font, size and box colour, which must be neither projected nor counted
// in the extent.
int32_t geometricPoints(const ChartPrimitive* p) {
    switch (primitiveKind(p)) {
        case primkind::marker: return 3;
        case primkind::text: return 4;
        default: return p->pointCount;
    }
}

// Page position of a drawing point: micrometres from the top left.
struct Placement {
    int64_t left;
    int64_t top;
    // Drawing units grow upwards and the page downwards, so y is turned over: with top at 105000,
    // a point at y 100000 lands 5000 below the top edge.
    Point at(const ChartPoint& p) const {
        return Point{static_cast<int32_t>(p.x - left), static_cast<int32_t>(top - p.y)};
    }
};

// Mixes a colour part towards white: level 0 gives 255, and 255 or any value out of range leaves
// the part as it is. For c = 55 and level 204 the result is 200 * 51 / 255 + 55 = 95.
int16_t tint(int16_t c, int32_t level) {
    if (level < 0 || level >= 255) return c;
    return static_cast<int16_t>((255 - c) * (255 - level) / 255 + c);
}

ColourRecord lineColour(const ChartPrimitive* p) {
    if (primitiveDrawFlags(p) & drawflag::overrideColour) return p->overrideColour;
    return p->attrRecord ? p->attrRecord->colour : ColourRecord{0, 0, 0, 255};
}

// False means that there is no line to draw and the attributes are untouched; callers must then
// skip the stroke, or it would use whatever line was set before.
bool setLine(Vgc* vgc, const ChartPrimitive* p) {
    if (!p->attrRecord || p->attrRecord->width <= 0) return false;
    LineAttr line = kDefaultLineAttr;
    line.colour = lineColour(p);
    line.width = p->attrRecord->width;
    // The dashed line types (2 to 6) of the style record are drawn dashed;
    // any other type is solid.
    const unsigned type = linebits::lineType(p->attrRecord->packed);
    line.style = type >= 2 && type <= 6 ? static_cast<int16_t>(type) : int16_t{1};
    setLineAttr(vgc, line);
    return true;
}

// As with setLine, false tells the caller not to fill. The override colour goes before the
// attribute data's own, and a solid background goes before both. Attribute data is needed even
// when the colour is overridden, because its kind says whether there is a fill. Each kind other
// than 0 is painted solid.
bool setFill(Vgc* vgc, const ChartPrimitive* p) {
    const uint16_t flags = primitiveDrawFlags(p);
    if (!(flags & drawflag::filled) || !p->attrData || p->attrData->kind == 0) return false;
    ColourRecord c = (flags & drawflag::overrideColour) ? p->overrideColour : p->attrData->colour;
    if (flags & drawflag::solidBackground) c = p->attrData->background;
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = ColourRecord{tint(c.red, p->level), tint(c.green, p->level), tint(c.blue, p->level), 0};
    setFillAttr(vgc, fill);
    return true;
}

// A quad's outline is closed; a polygon's only when it was stored closed
// (a copy of its first point follows its points), so that an open curve
// stays open.
void paintPoints(Vgc* vgc, const ChartPrimitive* p, const Placement& place, bool closed) {
    const ChartPoint* pt = primitivePoints(p);
    std::vector<Point> points;
    for (int32_t i = 0; i < p->pointCount; ++i) points.push_back(place.at(pt[i]));
    if (points.size() < 2) return;
    const uint32_t kind = primitiveKind(p);
    // A polyline's point flags: bit 0 starts a cubic segment, bit 1 a
    // sub-path (the holes of a filled plane).
    std::vector<uint8_t> types;
    bool curved = false;
    for (int32_t i = 0; i < p->pointCount; ++i) {
        // Flags count for polylines only; the points of other kinds get type 0, which keeps them
        // on the plain polygon and polyline calls.
        types.push_back(kind == primkind::polyline ? static_cast<uint8_t>(pt[i].flag & 3) : 0);
        // Any flag selects strokePath, a sub-path start included, since drawPolyline would join
        // the figures with a line.
        curved = curved || types.back();
    }
    // A polyline is filled only as a path of figures (a plane of a contour
    // chart, each of its lines starting a figure, the holes among them); any
    // other polyline is a line whatever its flags say.
    bool figures = false;
    for (uint8_t type : types) figures = figures || (type & 2);
    if (kind == primkind::polyline) {
        if (figures && setFill(vgc, p)) fillPath(vgc, static_cast<int32_t>(points.size()), types.data(), points.data());
    } else if (kind != primkind::line && setFill(vgc, p))
        fillPolygon(vgc, static_cast<int32_t>(points.size()), points.data());
    // The line attributes are set after the fill is painted, so that the outline lies on top of
    // it.
    if (!setLine(vgc, p)) return;
    // The closing point is added after the fill and has no entry in the types. That is harmless
    // because only quads and polygons are closed, and their types are all 0, so drawPolyline takes
    // the longer list.
    if (closed) points.push_back(points.front());
    if (curved)
        strokePath(vgc, static_cast<int32_t>(types.size()), types.data(), points.data());
    else
        drawPolyline(vgc, static_cast<int32_t>(points.size()), points.data());
}

// Point 4 is the centre; point 1 gives the radius across and point 3 the radius up. The radii are
// taken before placing, as a placement only shifts and turns over y: a centre at x 1000 and point
// 1 at x 3000 make rx 2000. The flags of points 0 and 1 carry the two arc values passed on.
void paintEllipse(Vgc* vgc, const ChartPrimitive* p, const Placement& place) {
    const ChartPoint* pt = primitivePoints(p);
    const Point centre = place.at(pt[4]);
    const int32_t rx = pt[1].x - pt[4].x;
    const int32_t ry = pt[3].y - pt[4].y;
    if (setFill(vgc, p)) fillArc(vgc, centre.x, centre.y, rx, ry, pt[0].flag, pt[1].flag, 0);
    if (setLine(vgc, p)) drawArc(vgc, centre.x, centre.y, rx, ry, pt[0].flag, pt[1].flag, 0);
}

// Point 0 is the centre, the distance across from point 1 to point 2 is the size, and point 3
// holds the symbol number, held within 1 to 12. It does not use setLine, because a marker is drawn
// even without a line width, and fill and outline share one colour.
void paintMarker(Vgc* vgc, const ChartPrimitive* p, const Placement& place) {
    const ChartPoint* pt = primitivePoints(p);
    const Point centre = place.at(pt[0]);
    LineAttr line = kDefaultLineAttr;
    line.colour = lineColour(p);
    line.width = p->attrRecord && p->attrRecord->width > 0 ? p->attrRecord->width : 0;
    line.style = 1;
    setLineAttr(vgc, line);
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = line.colour;
    setFillAttr(vgc, fill);
    const int16_t symbol = static_cast<int16_t>(std::clamp(pt[3].x, 1, 12));
    drawMarkerSymbol(vgc, centre.x, centre.y, symbol, pt[2].x - pt[1].x, 0);
}

// The lines of a text: broken at each line feed, carriage returns dropped.
std::vector<std::string> splitTextLines(const char* text) {
    // Starts with one line, so that even an empty text yields one and paintText can divide by the
    // count. "A\r\nB" gives "A" and "B"; a line feed at the end adds an empty line.
    std::vector<std::string> lines(1);
    for (const char* c = text; *c; ++c) {
        if (*c == '\n')
            lines.emplace_back();
        else if (*c != '\r')
            lines.back() += *c;
    }
    return lines;
}

// The box of a text as the text element draws it: the corners grown by the
// margins (P4.z across, P10.z up), filled with the box fill the text carries
// (its own, else its attribute data), framed when its attribute record's
// line is drawn.
void paintTextBox(Vgc* vgc, const ChartPrimitive* p, const Placement& place) {
    const ChartPoint* pt = primitivePoints(p);
    ColourRecord fillColour{};
    bool filled = false;
    // An x of -100000 in point 7 means that the text carries no box fill of its own. Otherwise the
    // low three bits of its y decide, and when they are 0 the box stays unfilled without a look at
    // the attribute data.
    if (pt[7].x != -100000) {
        filled = (pt[7].y & 7) != 0;
        fillColour = ColourRecord{static_cast<int16_t>(pt[8].x), static_cast<int16_t>(pt[8].y),
                                  static_cast<int16_t>(pt[8].z), 0};
    } else if (p->attrData && (p->attrData->kind & 7) != 0) {
        filled = true;
        fillColour = p->attrData->colour;
    }
    const bool framed = p->attrRecord && linebits::lineMode(p->attrRecord->packed) == 1;
    if (!filled && !framed) return;
    // u runs along the base from point 0 to point 1 and v up the side to point 3, so the margins
    // follow a turned box. Lengths of at least 1 avoid a division by zero when corners coincide.
    // For an unturned box with a margin of 500 across, ax is 500 and ay is 0, which moves point 0
    // left and point 1 right by 500.
    const double ux = double(pt[1].x) - pt[0].x, uy = double(pt[1].y) - pt[0].y;
    const double vx = double(pt[3].x) - pt[0].x, vy = double(pt[3].y) - pt[0].y;
    const double lu = std::max(1.0, std::hypot(ux, uy)), lv = std::max(1.0, std::hypot(vx, vy));
    const double mx = std::max(pt[4].z, 0), my = std::max(pt[10].z, 0);
    const double ax = ux / lu * mx, ay = uy / lu * mx, bx = vx / lv * my, by = vy / lv * my;
    auto corner = [&](const ChartPoint& c, double su, double sv) {
        ChartPoint q = c;
        q.x = static_cast<int32_t>(std::lround(c.x + su * ax + sv * bx));
        q.y = static_cast<int32_t>(std::lround(c.y + su * ay + sv * by));
        return place.at(q);
    };
    Point box[5] = {corner(pt[0], -1, -1), corner(pt[1], 1, -1), corner(pt[2], 1, 1), corner(pt[3], -1, 1), {}};
    // The repeated corner closes the frame; the fill takes just the first four points.
    box[4] = box[0];
    if (filled) {
        FillAttr fill = kDefaultFillAttr;
        fill.kind = kFillSolid;
        fill.colour = ColourRecord{fillColour.red, fillColour.green, fillColour.blue, 0};
        setFillAttr(vgc, fill);
        fillPolygon(vgc, 4, box);
    }
    if (framed) {
        LineAttr line = kDefaultLineAttr;
        line.colour = p->attrRecord->colour;
        line.width = std::max<int16_t>(p->attrRecord->width, 0);
        line.style = 1;
        setLineAttr(vgc, line);
        drawPolyline(vgc, 5, box);
    }
}

// The box is painted first so that the text lies over it. Point 5 carries the font number and the
// size, point 6 the angle in its z. The font number counts within the fixture and is turned into a
// table id by way of its face name.
void paintText(Vgc* vgc, const ChartPrimitive* p, const Placement& place, const RoutineSetup* setup) {
    const ChartPoint* pt = primitivePoints(p);
    paintTextBox(vgc, p, place);
    TextAttr text = kDefaultTextAttr;
    text.colour = ColourRecord{0, 0, 0, 255};
    const std::string face = getRoutineFace(setup, static_cast<int16_t>(pt[5].x));
    text.fontId = face.empty() ? 0 : getFontIdByName(0, 0, face.c_str(), 0, 0);
    text.size = pt[5].y > 0 ? pt[5].y : 12000;
    text.angle = static_cast<int16_t>(pt[6].z);
    setTextAttr(vgc, text);
    char* plain = markupToPlainText(primitiveText(p));
    const std::vector<std::string> lines = splitTextLines(plain);
    // markupToPlainText can return its argument when there is nothing to convert, and that buffer
    // belongs to the primitive. Only a new one is freed, after its lines have been copied.
    if (plain != primitiveText(p)) freeMem(plain);
    // The last line sits on the box's anchor corner, each one before it a
    // share of the box's height further up its (turned) side.
    const auto n = static_cast<int64_t>(lines.size());
    for (int64_t i = 0; i < n; ++i) {
        // With three lines on a side 3000 high, the first starts 2000 up, the second 1000 and the
        // last at the corner itself. The product is taken in 64 bits, as a coordinate difference
        // times the line number may exceed 32.
        const int64_t above = n - 1 - i;
        ChartPoint base = pt[0];
        base.x = static_cast<int32_t>(pt[0].x + (int64_t{pt[3].x} - pt[0].x) * above / n);
        base.y = static_cast<int32_t>(pt[0].y + (int64_t{pt[3].y} - pt[0].y) * above / n);
        const Point at = place.at(base);
        drawText(vgc, at.x, at.y, lines[static_cast<size_t>(i)].c_str());
    }
}

// Marks an object's place with a dashed grey rectangle between its two corner points; the content
// is not painted.
void paintObject(Vgc* vgc, const ChartPrimitive* p, const Placement& place) {
    const ChartPoint* pt = primitivePoints(p);
    const Point a = place.at(pt[0]);
    const Point b = place.at(pt[1]);
    LineAttr line = kDefaultLineAttr;
    line.colour = ColourRecord{128, 128, 128, 0};
    line.style = 2;
    setLineAttr(vgc, line);
    const Point box[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
    drawPolyline(vgc, 5, box);
}

// The memory bitmap and the screen context whose first open fills the font
// table; closed by the destructor.
struct PaintContext {
    gpi::Surface* surface = nullptr;
    gpi::PresSpace* ps = nullptr;
    Vgc* screen = nullptr;
    Vgc* bitmap = nullptr;
    // Both contexts are closed before the drivers shut down, and the presentation space before its
    // surface. The null tests let it clean up from any stage at which opening failed.
    ~PaintContext() {
        if (bitmap) closeVgc(bitmap);
        if (screen) closeVgc(screen);
        shutdownVgcDrivers();
        if (ps) gpi::closePresSpace(ps);
        if (surface) gpi::destroySurface(surface);
    }
};

// Turns and projects the points of every primitive through the chart's view.
void projectThroughView(Chart* chart, int32_t n) {
    // Overwrites the points in the chart's own records, so running it twice would project them
    // twice.
    ViewProjection view{};
    setupViewProjection(chart, &view);
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || primitiveKind(p) == primkind::none) continue;
        ChartPoint* points = primitivePoints(p);
        for (int32_t k = 0; k < geometricPoints(p); ++k)
            rotateAndProjectPoint(&view, &points[k].x, &points[k].y, &points[k].z);
    }
}

} // namespace

// Works in passes: project if asked, measure the extent, open a bitmap of that size, paint, and
// write the file. Each failure sets the error text, which must not be null, and returns 0.
int paintPrimitivesPng(RoutineSetup* setup, const char* path, std::string* error, bool throughView) {
    Chart* chart = getSetupChart(setup);
    const int32_t n = countRecords(chart->primitives, 0);
    // Must come before the extent is measured, since the picture's size and placement depend on
    // the projected points.
    if (throughView) projectThroughView(chart, n);
    Extent extent;
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || primitiveKind(p) == primkind::none) continue;
        for (int32_t k = 0; k < geometricPoints(p); ++k) extent.add(primitivePoints(p)[k].x, primitivePoints(p)[k].y);
    }
    if (extent.minX > extent.maxX) {
        *error = "there are no primitives to paint";
        return 0;
    }
    const double unitsPerPixel = 25400.0 / kDotsPerInch;
    const int64_t widthUnits = extent.maxX - extent.minX + 2 * kMargin;
    const int64_t heightUnits = extent.maxY - extent.minY + 2 * kMargin;
    // Rounded up so that the last part of a pixel is kept: 100000 units plus two margins are
    // 110000, or 415.7 pixels, which gives 416.
    const auto width = static_cast<int32_t>(std::ceil(widthUnits / unitsPerPixel));
    const auto height = static_cast<int32_t>(std::ceil(heightUnits / unitsPerPixel));
    if (width > kMaxPixels || height > kMaxPixels) {
        *error = "the primitives span more than " + std::to_string(kMaxPixels) + " pixels";
        return 0;
    }
    // Declared before the drivers are started, so that every return from here on shuts them down;
    // the returns above have nothing to release.
    PaintContext context;
    installScreenDriver();
    initVgcDrivers();
    registerGpiDrivers();
    context.surface = gpi::createSurface(width, height);
    if (context.surface)
        context.ps = gpi::openPresSpace(context.surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, width, height}));
    if (context.ps)
        context.screen = openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | 4), context.ps, nullptr);
    BitmapDescription description{24, kDotsPerInch, kDotsPerInch, width, height};
    if (context.screen) context.bitmap = openVgc(kDeviceMemoryBitmap, 0, nullptr, &description);
    if (!context.bitmap) {
        *error = "cannot open a memory bitmap";
        return 0;
    }
    Vgc* vgc = context.bitmap;
    setVgcMapping(vgc, 0, 0, 25400, 25400); // micrometres, y down from the top
    setVgcRounding(vgc, 1);
    const Placement place{extent.minX - kMargin, extent.maxY + kMargin};
    // Painting follows the record order, so later primitives cover earlier ones.
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p) continue;
        switch (primitiveKind(p)) {
            case primkind::line:
            case primkind::polyline: paintPoints(vgc, p, place, false); break;
            case primkind::quad: paintPoints(vgc, p, place, true); break;
            case primkind::polygon: {
                // How many points the record has space for. A polygon with a point count of 4 and
                // room for 5 holds the closing copy and is outlined as closed.
                const int32_t room = (getRecordSize(chart->primitives, i) - kPrimitiveHeaderSize) /
                                     static_cast<int32_t>(sizeof(ChartPoint));
                paintPoints(vgc, p, place, room > p->pointCount);
                break;
            }
            case primkind::marker: paintMarker(vgc, p, place); break;
            case primkind::ellipse: paintEllipse(vgc, p, place); break;
            case primkind::text: paintText(vgc, p, place, setup); break;
            case primkind::object: paintObject(vgc, p, place); break;
            default: break;
        }
    }
    BitmapBits bits{};
    if (sendVgcEscape(vgc, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)) != 1 || !bits.bits) {
        *error = "cannot read the bitmap";
        return 0;
    }
    // Rows of three bytes a pixel are padded to a multiple of four: 5 pixels take 15 bytes and a
    // stride of 16.
    const int32_t stride = (width * 3 + 3) / 4 * 4;
    const bool saved = gpi::savePixelRowsPng(path, width, height, bits.bits, stride);
    // Freed before the result is tested, so that a failed write releases the bits too, and while
    // the bitmap context is still open.
    sendVgcEscape(vgc, kEscapeFreeBits, 0);
    if (!saved) {
        *error = std::string("cannot write ") + path;
        return 0;
    }
    return 1;
}
