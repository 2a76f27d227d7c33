// Placing dropped objects over chart primitives.
#include "chart/3d/droppedobject.h"

#include <algorithm>
#include <new>
#include <vector>

#include "chart/3d/emittarget.h"
#include "chart/3d/pagepoint.h"
#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "graph/editor/usersymbols.h"
#include "graph/model/file/usersymbol.h"

namespace {

// This id takes its object from the chart's plotGroup fields, while the range 30104 to 30121 below
// shares the secondGroup fields.
constexpr int16_t kFirstAxisPart = 30101;
constexpr int16_t kAxisPartsFrom = 30104;
constexpr int16_t kAxisPartsTo = 30121;
constexpr int16_t kMaxObjectNumber = 34;
// Sides beyond the drawing range (-6000000..6000000) come from damaged
// primitives; nothing is placed over them.
constexpr int64_t kMaxSide = 12000001;

// The curve slot of a curve part id (22..9999).
int32_t curveOfId(int32_t id) {
    // Ids repeat in blocks of 1000, and within a block the slots repeat every 32. Id 22 gives slot
    // 1, id 54 gives 33 and then 1, and id 1025 gives 1004 and then 4.
    int32_t n = id - 21;
    while (n >= 1000) n -= 1000;
    while (n > 32) n -= 32;
    return n;
}

void placeAt(Chart* chart, const UserSymbol* symbol, DropRect r) {
    // The rectangle's y is its lower edge in upward drawing coordinates, so y + h is the edge that
    // becomes the top on the page. The sum is made in 64 bits and clamped to stay within int32_t.
    const PagePoint corner =
        toPagePoint(chart, r.x, static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.y} + r.h, INT32_MIN, INT32_MAX)));
    // A copy that cannot be made is reported by the placement; the chart
    // goes on without it.
    placeUserSymbol(getEmitWindow(chart), symbol, Rect{corner.x, corner.y, r.w, r.h}, getEmitGroupNumber(chart));
}

int16_t placeTiles(Chart* chart, const UserSymbol* symbol, const DropRecord& record, DropRect r) {
    std::vector<DropRect> tiles;
    // All tiles are computed before the first is placed, so running out of memory here leaves no
    // half-filled bar; the chart's error bit is set instead.
    try {
        const BarTiling tiling{r,
                               symbol->bounds.w,
                               symbol->bounds.h,
                               record.spacingPercent,
                               record.dropFlags,
                               (chart->stateFlags & chartstate::turned) != 0};
        tileBar(tiling, &tiles);
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    for (const DropRect& t : tiles) placeAt(chart, symbol, t);
    return 1;
}

} // namespace

bool findDropRecord(const Chart* chart, int16_t id, DropRecord* record) {
    // Axis parts have no spacing of their own and get a fixed 100; the last field marks the record
    // so that swapObject takes its axis branch, which never tiles.
    if (id == kFirstAxisPart) {
        *record = DropRecord{chart->plotGroup, static_cast<uint16_t>(chart->plotGroup2), 100, true};
        return true;
    }
    if (id >= kAxisPartsFrom && id <= kAxisPartsTo) {
        *record = DropRecord{chart->secondGroup, static_cast<uint16_t>(chart->secondGroup2), 100, true};
        return true;
    }
    int32_t n = id;
    // Ids from 10022 to 19999 share the record of the curve id 10000 lower: 10025 becomes 25,
    // which is slot 4.
    if (n >= 10022 && n <= 19999) n -= 10000;
    if (n < 22 || n > 9999) return false;
    const ChartCurve& curve = chart->slots[curveOfId(n)];
    *record = DropRecord{curve.shapeWords[2], static_cast<uint16_t>(curve.shapeWords[0]), curve.shapeWords[1], false};
    return true;
}

// Returns an object number from 1 to 34 or -1, never 0. An id without a record leaves the number
// at 0 and so ends in the debug message, unlike a known part with nothing dropped on it.
int16_t getDroppedObject(const Chart* chart, int16_t id) {
    DropRecord record{};
    const bool found = findDropRecord(chart, id, &record);
    const int16_t number = found ? record.objectNumber : 0;
    // Nothing dropped on the part is no fault: it is drawn as it is.
    if (found && number == 0) return -1;
    if (number < 1 || number > kMaxObjectNumber) {
        debugMessage("Unallowed index %d in getDroppedObject() in 3dhelp", number);
        return -1;
    }
    return number;
}

DropRect boundingDropRect(const ChartPrimitive* primitive, int32_t n) {
    const ChartPoint* pt = primitivePoints(primitive);
    // The empty rectangle returned for no points is refused later by the side check in swapObject.
    if (n < 1) return DropRect{0, 0, 0, 0};
    int32_t minX = pt[0].x, maxX = pt[0].x, minY = pt[0].y, maxY = pt[0].y;
    for (int32_t i = 1; i < n; ++i) {
        minX = std::min(minX, pt[i].x);
        maxX = std::max(maxX, pt[i].x);
        minY = std::min(minY, pt[i].y);
        maxY = std::max(maxY, pt[i].y);
    }
    // Both end points count, so x from 100 to 199 is 100 wide and a single point gives a 1 by 1
    // box. The 64-bit difference is capped because the full int32_t range would not fit the
    // result.
    const int64_t w = int64_t{maxX} - minX + 1, h = int64_t{maxY} - minY + 1;
    return DropRect{minX, minY, static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX)),
                    static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX))};
}

// Each return of 0 comes before any copy is placed, so a 0 means that nothing was put over the
// primitive.
int16_t swapObject(Chart* chart, const ChartPrimitive* primitive, DropRect r) {
    const int16_t id = primitive->elementId;
    DropRecord record{};
    if (!findDropRecord(chart, id, &record)) {
        debugMessage("undefined groupNr %d in swapObject() in 3dhelp", id);
        return 0;
    }
    const int16_t number = getDroppedObject(chart, id);
    if (number < 0) return 0;
    // Object numbers count from 1 and the symbols from 0.
    const UserSymbol* symbol = getUserSymbol(chart, static_cast<int16_t>(number - 1));
    if (!symbol || !getEmitWindow(chart)) return 0;
    const int32_t ow = symbol->bounds.w, oh = symbol->bounds.h;
    // Refuses empty symbols and empty boxes before any fitting or tiling. A box spanning the whole
    // drawing range, both ends included, is exactly 12000001 long and still passes.
    if (ow <= 0 || oh <= 0 || r.w < 1 || r.h < 1 || r.w > kMaxSide || r.h > kMaxSide) return 0;
    const uint32_t kind = primitiveKind(primitive);
    // The order of the tests decides. Axis records look at keepAspect alone, markers and ellipses
    // keep the aspect whatever their flags say, and for other primitives stack wins over
    // keepAspect. If no case applies, the symbol gets the primitive's full bounding box.
    if (record.axisRecord) {
        if (record.dropFlags & dropflag::keepAspect) r = fitObjectAspect(r, ow, oh);
    } else if (kind == primkind::marker || kind == primkind::ellipse) {
        r = fitObjectAspect(r, ow, oh);
    } else if (record.dropFlags & dropflag::stack) {
        return placeTiles(chart, symbol, record, r);
    } else if (record.dropFlags & dropflag::keepAspect) {
        // The turned state is passed on so that the fit can follow the direction of the bars, as
        // the tiling does.
        r = fitObjectAlong(r, ow, oh, (chart->stateFlags & chartstate::turned) != 0);
    }
    // placeAt returns no result, so a copy that could not be made still ends in 1 here.
    placeAt(chart, symbol, r);
    return 1;
}
