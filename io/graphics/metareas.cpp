// Areas and paths: the figures gathered between their begin and end orders
// become one filled element, or the saved path of End Path becomes a filled
// or stroked element at Fill Path.
#include <algorithm>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "graphics/point.h"
#include "io/graphics/metcursor.h"
#include "io/graphics/metdraworders.h"
#include "io/graphics/metpoints.h"
#include "io/graphics/metstate.h"
#include "resources/stringids.h"

// Opens the area and keeps its flag byte, because the choice of outline is made only at the end
// order, when the gathered points become one shape.
void readMetBeginArea(MetImportState* s, const MetOrderInput& order) {
    s->areaOpen = 1;
    s->areaFlags = order.parameter;
}

void readMetEndArea(MetImportState* s, const MetOrderInput&) {
    s->areaOpen = 0;
    // Fewer than two points make no shape.
    if (s->pointCount < 2) return;
    s->line.width = 1;
    ElementLineAttr line = s->line;
    // A line whose mode is not 0 gets its kind from bit 0x40 of the begin order: flags 0xC0 give
    // kind 1, flags 0x80 give kind 0. A line of mode 0 is left as it is.
    if (linebits::lineMode(line.packed) != 0) line = withMetLineKind(line, s->areaFlags & 0x40 ? 1 : 0);
    if (makeMetShape(s, s->points, s->pointTypes, s->pointCount, line, s->fill)) resetMetPoints(s);
}

// Joins the current figure's first point.
void readMetCloseFigure(MetImportState* s, const MetOrderInput&) {
    if (s->pointCount == 0) return;
    reserveMetPoints(s, 1);
    // With a figure starting at index 3 and points up to index 6, a copy of point 3 is added as
    // index 7.
    appendMetPoint(s, s->points[s->figureStart], 0);
}

void readMetBeginPath(MetImportState* s, const MetOrderInput& order) {
    // Read only to move past the two bytes before the path identifier.
    order.body->le16();
    s->pathId = order.body->le32();
    s->pathOpen = 1;
}

void readMetEndPath(MetImportState* s, const MetOrderInput&) {
    MetSavedPath* path = &s->savedPath;
    // An earlier path that was never filled is released before its pointers are overwritten.
    releaseMetSavedPath(path);
    const int32_t n = s->pointCount;
    // At least one point is requested even for an empty path, so a null pointer here means lack of
    // memory and not a size of zero.
    path->points = static_cast<Point*>(allocMem(std::max(n, 1) * static_cast<int32_t>(sizeof(Point))));
    path->types = static_cast<uint8_t*>(allocMem(std::max(n, 1)));
    if (!path->points || !path->types) {
        releaseMetSavedPath(path);
        alertMessage(ids::graph::outOfMemory);
        s->status = metstatus::format;
        return;
    }
    std::copy(s->points, s->points + n, path->points);
    std::copy(s->pointTypes, s->pointTypes + n, path->types);
    path->count = n;
    s->pathOpen = 0;
    // The saved path has its own copies, so the gathered points can be cleared for the orders that
    // follow.
    resetMetPoints(s);
}

void readMetModifyPath(MetImportState* s, const MetOrderInput& order) {
    // The three reads step over six bytes and, through the cursor's checks, throw on a shorter
    // order. Their values are not used; the order only marks the path as modified.
    order.body->u8();
    order.body->u8();
    order.body->le32();
    s->savedPath.modified = 1;
}

void readMetFillPath(MetImportState* s, const MetOrderInput& order) {
    MetCursor& in = *order.body;
    const uint8_t flags = in.u8();
    in.u8();
    in.le32();
    MetSavedPath* path = &s->savedPath;
    // This flag has the same effect as a preceding Modify Path order.
    if (flags & 0x20) path->modified = 1;
    // A modified path is drawn as an outline with fill kind 0, and one point is enough. An
    // unmodified one keeps the current fill and needs two points. Both take the stroke width as
    // line width.
    if (path->modified && path->count >= 1) {
        ElementLineAttr line = withMetLineKind(s->line, 1);
        line.width = s->strokeWidth;
        ElementFillAttr fill = s->fill;
        fill.kind = 0;
        makeMetShape(s, path->points, path->types, path->count, line, fill);
    } else if (!path->modified && path->count >= 2) {
        ElementLineAttr line = s->line;
        line.width = s->strokeWidth;
        makeMetShape(s, path->points, path->types, path->count, line, s->fill);
    }
    // The saved path is used up here even when it had too few points for a shape.
    releaseMetSavedPath(path);
}
