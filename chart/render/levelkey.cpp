/*
 * Writes the legend entries of a traced contour level table. The scattered data points come first,
 * then one pass over the table finds the level that bounds the lowest class, and a second pass
 * emits the entries in table order. Helpers report failure by false, and drawLevelKey turns that
 * into the error bit and a result of 0. The number of entries that shape the layout is kept on the
 * chart, so the next computation can tell whether it changed.
 */
#include "chart/render/levelkey.h"

#include <string>

#include "chart/layout/chartextents.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/ticklabel.h"
#include "chart/layout/ticklist.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/levellegend.h"
#include "chart/render/lowestclass.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace {

constexpr uint32_t kKeyMarkers = 0x8000;     // ChartCurve::options
constexpr uint32_t kTextOnRow = 0x200;       // ChartCurve::options of slot 32
// The same bit as kTextOnRow but in another word: this one is tested on an axis, that one on a
// curve slot.
constexpr uint32_t kKeyUserTickList = 0x200; // ChartAxis::flags
constexpr int32_t kDataPointSlot = 32;
constexpr int16_t kDataPointElement = 53;
constexpr size_t kMaxEntryText = 70;

int16_t failLevelKey(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return 0;
}

// Columns are numbered from 1, so 0 or a number past the store's columns means that there are no
// scattered z values.
bool hasZColumn(const Chart* chart) {
    const int32_t z = chart->templateCurve.zColumn;
    return z >= 1 && z <= chart->dataStore.columns;
}

// A line without points does not count, so a level whose lines are all empty gets no entry.
bool levelKeyHasLines(const ContourLevel& level) {
    for (int32_t n = 0; n < level.lineCount; ++n)
        if (level.lines[n].pointCount > 0) return true;
    return false;
}

// The marker and text of the scattered data points.
bool drawDataPointEntry(Chart* chart, const TraceContext* c) {
    const ChartAxis* axis = c->keyAxis;
    // The entry starts 2 units past the axis end: an origin of 3 and a length of 10 give column
    // 15. Without a key axis it falls back to 0, 0.
    const double column = axis ? axis->originX + axis->length + 2.0 : 0.0;
    const double row = axis ? axis->originY - 0.5 : 0.0;
    ChartCurve& slot = chart->slots[kDataPointSlot];
    registerElement(chart, kDataPointElement, 0, 3, 0x183, 0);
    setElementId(chart, kDataPointElement, 0);
    setMarkerSymbol(chart, slot.styleWord);
    setAttributes(chart, &slot.line1, &slot.fill1);
    int32_t x = toDrawingCoord(chart, column);
    int32_t y = toDrawingCoord(chart, row);
    // The point is passed by address, so the text and marker below must be placed from x and y as
    // this call leaves them.
    syncCachedPoint(chart, kDataPointSlot, &x, &y);
    std::string text = getResString(ids::analysis::dataPointsKey);
    if (text.size() > kMaxEntryText) text.resize(kMaxEntryText);
    int32_t w = 0, h = 0;
    // A failed measurement does not drop the entry: the text is emitted with a zero extent, and
    // its position is then simply y.
    if (!measureTextExtent(chart, text.c_str(), &chart->legendStyle, &w, &h, 1)) w = h = 0;
    // With y 100 and h 20 the text normally starts at 90 and is centred on the row; with the
    // option it starts at 100. The marker follows at ty + h / 2, so 100 or 110, level with the
    // middle of the text either way.
    const int32_t ty = (slot.options & kTextOnRow) ? y : y - h / 2;
    if (!emitText(chart, x + toDrawingCoord(chart, 1.125), ty, 0, w, h, text.c_str(), &chart->legendStyle.charStyle,
                  static_cast<uint16_t>(chart->legendStyle.flags), 0, nullptr))
        return false;
    emitMarker(chart, x + toDrawingCoord(chart, 0.375), ty + h / 2, 0, slot.styleValue);
    return (chart->stateFlags & chartstate::error) == 0;
}

// The key of the class below the lowest level: "<" and the boundary
// level's number (">" when the values run downward), in slot 0's style.
bool drawLowestClassEntry(Chart* chart, const ContourLevel& boundary, const TraceContext* c) {
    const ChartAxis* levelAxis = c->levelAxis;
    const ChartCurve& style = chart->slots[boundary.slot];
    std::string number;
    int32_t w = 0, h = 0;
    // The number takes the format of the boundary level's slot, while the entry itself is drawn in
    // slot 0. A boundary of 10 gives "<10", or ">10" when the values run downward.
    formatNumberLabel(chart, levelAxis ? levelAxis : &chart->axes[0], boundary.value, 0, number, &w, &h,
                      levelLabelFormat(style.valueLabels, boundary.value), 0);
    if (chart->stateFlags & chartstate::error) return false;
    const std::string text = (c->valueDownward ? ">" : "<") + number;
    ChartCurve& lowest = chart->slots[kLowestClassSlot];
    return emitLegendEntry(chart, kLowestClassSlot, lowest.legendSymbolWord, text.c_str()) != 0;
}

} // namespace

// A result of 0 is also what a table without ordinary levels gives, so a caller must look at the
// error bit to recognise a failure.
int16_t drawLevelKey(Chart* chart, const ContourLevelTable* table, const TraceContext* c) {
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, 0xA00);
    if (!c->view3D && hasZColumn(chart) && (chart->slots[kDataPointSlot].options & kKeyMarkers))
        if (!drawDataPointEntry(chart, c)) return failLevelKey(chart);
    const ChartAxis* levelAxis = c->levelAxis;
    TickListHolder ticks;
    if (levelAxis && (levelAxis->flags & kKeyUserTickList)) {
        ticks.list = parseTickList(levelAxis->tickListText);
        if (!ticks.list) return failLevelKey(chart);
    }
    // Starts before the first entry because takeTickListLabel steps forward before it reads; it
    // lives outside the loop so that each labelled level goes on where the last one stopped.
    int16_t index = -1;
    int32_t count = 0;
    int32_t keyed = 0;     // the class below the lowest level has its entry
    int32_t boundary = -1; // the level that bounds the class below the lowest level
    // Needs a pass of its own, since the lowest class may stand in the table before its boundary.
    // The comparison uses traceLevel, not value: trace levels 3, 1, 2 make the second the
    // boundary, and of equal ones the first stays.
    for (int32_t k = 0; k < table->count; ++k) {
        const ContourLevel& level = table->levels[k];
        if (level.slot == kLowestClassSlot) continue;
        if (boundary < 0 || level.traceLevel < table->levels[boundary].traceLevel) boundary = k;
    }
    for (int32_t k = 0; k < table->count; ++k) {
        const ContourLevel& level = table->levels[k];
        if (level.slot == kLowestClassSlot) {
            // A table that holds nothing but the lowest class has no boundary to name, so it gets
            // no entry.
            if (boundary < 0 || !levelKeyHasLines(level)) continue;
            if (!drawLowestClassEntry(chart, table->levels[boundary], c)) return failLevelKey(chart);
            keyed = 1;
            continue;
        }
        // Counted before the tests below, so that levels without an entry are still part of the
        // result.
        ++count;
        if (c->view3D && !isInRange(level.value, c->valueMinimum, c->valueMaximum)) continue;
        // The slot range must be checked before chart->slots is indexed; slot 0 belongs to the
        // lowest class and was handled above.
        if (!levelKeyHasLines(level) || !level.mainLevel || level.slot < 1 || level.slot >= kChartSlotCount) continue;
        ChartCurve& slot = chart->slots[level.slot];
        std::string label;
        // Three outcomes: 1 has filled label from the tick list, 0 leaves the number to be
        // formatted here, and a negative result is a failure.
        const int16_t labelled = levelAxis ? takeTickListLabel(levelAxis, ticks.list, &index, &label) : 0;
        if (labelled < 0) return failLevelKey(chart);
        if (!labelled) {
            int32_t w = 0, h = 0;
            formatNumberLabel(chart, levelAxis ? levelAxis : &chart->axes[0], level.value, 0, label, &w, &h,
                              levelLabelFormat(slot.valueLabels, level.value), 0);
            if (chart->stateFlags & chartstate::error) return failLevelKey(chart);
        }
        if (!emitLegendEntry(chart, level.slot, slot.legendSymbolWord, label.c_str())) return failLevelKey(chart);
    }
    // The count is the chart's own: charts computed in turn keep each other's
    // legend layout.
    // The entry of the class below the lowest level counts here: one that
    // comes or goes changes the layout too.
    if (count + keyed != chart->levelKeyCount) chart->valueBoxes[0].workWord = 1;
    // Five levels store 5; when the lowest class gains its entry the sum is 6, which differs and
    // marks the layout above.
    chart->levelKeyCount = count + keyed;
    // Capped because the result has 16 bits: 40000 would otherwise come back as -25536. The stored
    // count is not capped.
    return static_cast<int16_t>(count > 32767 ? 32767 : count);
}
