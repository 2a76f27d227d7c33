// Upgrades of chart records before version 80: the body conversions of
// records before 48 and the fix-ups after the whole record was read.
#include "chart/model/chartupgrade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/model/chartcopy.h"
#include "chart/model/chartkindname.h"
#include "chart/model/chartstate.h"
#include "chart/model/labelformat.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace {

// Axis record of an AxisNumber.
ChartAxis& axisOf(Chart* chart, int number) { return chart->axes[number - 1]; }

// The axis the spacing and wall rules read: axis 20 when the chart plots
// against the Z axes, else the left Y axis.
ChartAxis& sourceAxis(Chart* chart) { return axisOf(chart, (chart->layoutMode & 0x200) ? axisZ : axisLeftY); }

// Visits the template curve as well as the slots, so a fix-up applied through here reaches both; a
// plain loop over chart->slots leaves the template as it was.
template <typename F>
void forEachCurve(Chart* chart, F&& f) {
    f(chart->templateCurve);
    for (ChartCurve& slot : chart->slots) f(slot);
}

// Takes the bounds in either order and includes both, so an axis that runs from 10 down to 0 still
// contains 5. A NaN fails every comparison and counts as outside.
bool between(double v, double a, double b) { return (v >= a && v <= b) || (v >= b && v <= a); }

// Needs a non-null name, because strcmp reads it at once; fixLinkNames tests each pointer before
// it calls.
bool isPlaceholder(const char* name) {
    return std::strcmp(name, getResString(ids::graph::placeholderNameA)) == 0 ||
           std::strcmp(name, getResString(ids::graph::placeholderNameB)) == 0;
}

// The type code of a column; a code that is no word (not a number, or out
// of range, as a damaged record may hold) names no type.
int16_t columnType(const ChartDataStore& store, int32_t column) {
    if (!store.cells) return 0;
    const double code = store.cells[0][column];
    // Written as a negated range test so that NaN is rejected too. The open bounds allow for the
    // cast cutting off the fraction: 32767.9 passes and becomes 32767, while 32768 is refused.
    if (!(code > INT16_MIN - 1.0 && code < INT16_MAX + 1.0)) return 0;
    return static_cast<int16_t>(code);
}

// The room is the largest single length, not a sum: the longer of the two tick lengths, or size2
// of a mark in use if that is larger. An axis that does not stand at the given placement needs
// none.
int32_t labelRoom(const ChartAxis& axis, int placement) {
    if (axis.placement != placement) return 0;
    int32_t room = std::max(axis.tickLength, axis.minorTickLength);
    for (const AxisMark& mark : axis.marks)
        if (mark.kind != 0) room = std::max(room, mark.size2);
    return room;
}

bool lineInvisible(const LineStyleEntry& line) { return line.width == 0 || linebits::lineMode(line.packed) == 0; }

void markPlacedAxes(Chart* chart) {
    for (ChartAxis& axis : chart->axes)
        if (axis.placement == 1) axis.flags |= 0x2000;
}

// Links that still carry a placeholder name get the chart's table name; old
// records name their single link by the table.
int fixLinkNames(Chart* chart, int16_t version) {
    ChartDataStore& store = chart->dataStore;
    DataLink* first = store.links && store.linkCount > 0 ? &store.links[0] : nullptr;
    // Replaces a placeholder in the first link only when the table's own name is a real one, so
    // one placeholder is not exchanged for another.
    if (first && chart->tableName && !isPlaceholder(chart->tableName) && first->fileName &&
        isPlaceholder(first->fileName) && !setString(&first->fileName, chart->tableName))
        return 0;
    const char* defaultName = getResString(ids::graph::defaultTableName);
    // Before version 55 the first link is overwritten even if it already has a name; the default
    // name stands in where the chart has no table name.
    if (version < 55 && first && !setString(&first->fileName, chart->tableName ? chart->tableName : defaultName))
        return 0;
    if (!chart->tableName && !setString(&chart->tableName, defaultName)) return 0;
    for (int16_t i = 0; store.links && i < store.linkCount; ++i)
        if (!store.links[i].fileName && !setString(&store.links[i].fileName, defaultName)) return 0;
    return 1;
}

void fixOldCurveOptions(ChartCurve& curve) {
    curve.options4 = 0;
    curve.options3 = 0;
    if (curve.options & 0x8) curve.options |= 0x200;
    // Assigned, not or-ed, so whatever the field held is dropped. Curve mode 1 ends with 0x4109, a
    // higher mode with 0x10109, and zero or a negative mode with 0x109.
    curve.options6 = 0x109;
    if (curve.curveMode == 1)
        curve.options6 |= 0x4000;
    else if (curve.curveMode > 1)
        curve.options6 |= 0x10000;
    if (curve.hasFit && curve.fit) curve.fit->converged = 1;
}

void fixOldNumberFormats(Chart* chart) {
    for (ChartAxis& axis : chart->axes) {
        if (!(axis.flags & 0x1)) continue;
        const int32_t step = roundToInt(axis.majorStep);
        // The step is rounded and then clamped to the 16-bit field, so 40000 is stored as 32767
        // instead of wrapping to a negative number.
        axis.minorStep = static_cast<int16_t>(std::clamp<int32_t>(step, INT16_MIN, INT16_MAX));
        axis.labels.decimals = 0;
    }
    ChartValueBox& box = chart->valueBoxes[0];
    box.decimalSeparator = '.';
    box.spare1 = 0;
    box.thousandsSeparator = 0;
    box.spare2 = 0;
    box.value = 0;
    if (chart->kindFlags & 0x2) chart->stateFlags &= ~0x40u;
}

int nameOldChart(Chart* chart) {
    char name[128] = "";
    getChartKindName(chart, name, sizeof name);
    if (!setString(&chart->chartName, name)) return 0;
    // All three bits must be set. The two Y axes and the bottom axis then get flag 0x4000000, and
    // the bottom axis also loses 0x10.
    if ((chart->kindFlags & 0x10000) && (chart->kindFlags & 0x1) && (chart->stateFlags & 0x8000)) {
        axisOf(chart, axisLeftY).flags |= 0x4000000;
        axisOf(chart, axisRightY).flags |= 0x4000000;
        ChartAxis& bottom = axisOf(chart, axisBottomX);
        bottom.flags = (bottom.flags & ~0x10u) | 0x4000000;
    }
    return 1;
}

void fixOldTickSets(Chart* chart) {
    // Must come before the test of state bit 0x2 below, which is meant to see the flags as they
    // stand after this call.
    deriveStateFlags(chart);
    if (chart->kindFlags & 0x1) return;
    // With state bit 0x2 set and a frame line that has no width or no line mode, the tick sets
    // keep their flags; otherwise both sets of each axis get bits 0x2 and 0x4.
    if ((chart->stateFlags & 0x2) && lineInvisible(chart->plotFrame)) return;
    for (ChartAxis& axis : chart->axes)
        for (AxisTickSet& set : axis.tickSets) set.flags |= 6;
}

} // namespace

// Copies range and labels of the source axis to the first further Y axis, finds the first labelled
// value there, then hands slots 1 to 31 one value each, a step apart. The template is filled
// before the slots because they copy from it. A failed allocation returns 0 with the chart partly
// converted.
int convertOldSpanAxis(Chart* chart, const OldSpanValues& old) {
    ChartAxis& s = sourceAxis(chart);
    ChartAxis& n = axisOf(chart, axisFirstFurtherY);
    n.placement = axisLeftY;
    n.minimum = s.minimum;
    n.maximum = s.maximum;
    n.values[0] = s.values[0];
    n.values[1] = s.values[1];
    n.length = s.length;
    n.flags &= ~0x8u;
    // Kind bit 0x8 takes the step stored in the old record. Otherwise the source axis gives the
    // step, and state bit 0x20 is set here, which further down adds 0x400000 to the curves'
    // options5.
    if (chart->kindFlags & 0x8) {
        n.majorStep = old.oldStep;
    } else {
        n.majorStep = s.majorStep;
        chart->valueBoxes[0].values2[1] = 0.0;
        chart->valueBoxes[0].value1 |= 0x4;
        chart->legendStyle.charStyle.alignment = 4;
        chart->stateFlags |= 0x20;
        forEachCurve(chart, [](ChartCurve& curve) { curve.shapeValues[12] = 1.0; });
    }
    // The first labelled value: the next multiple of the step from the minimum.
    const double q = s.minimum / n.majorStep;
    // A minimum of 3 with step 2 gives q = 1.5, rounded up to 2, so the first value is 4; a
    // minimum of 4 is itself a multiple and is kept. A step of zero makes q infinite or NaN, and
    // the minimum is used.
    if (!std::isfinite(q) || q == std::floor(q))
        n.values[5] = n.minimum;
    else
        n.values[5] = std::ceil(q) * n.majorStep;
    if (s.flags & 0x200) {
        n.flags |= 0x200;
        if (!setString(&n.tickListText, s.tickListText)) return 0;
    }
    if (!copyTextStyle(&n.labels, &s.labels)) return 0;

    double v = n.values[5];
    for (int slot = 1; slot <= 31; ++slot) {
        ChartCurve& curve = chart->slots[slot];
        // With a range of 3 to 10 and step 2, slots 1 to 4 get 4, 6, 8 and 10; slot 5 would get 12
        // and is marked missing, as are the slots after it.
        curve.shapeValues[5] = between(v, n.minimum, n.maximum) ? v : kMissingValue;
        curve.valueLabels.decimals = s.labels.decimals;
        v += n.majorStep;
    }
    ChartCurve& model = chart->templateCurve;
    model.shapeValues[10] = old.oldStart;
    model.shapeValues[8] = old.oldFrom;
    model.shapeValues[9] = old.oldTo;
    model.valueLabels.decimals = s.labels.decimals;
    model.valueLabels.style.charStyle.size = 0;
    if (old.oldMarks) model.options5 |= 0x800000;
    if (chart->stateFlags & 0x20) model.options5 |= 0x400000;
    for (int slot = 0; slot < kChartSlotCount; ++slot) {
        ChartCurve& curve = chart->slots[slot];
        curve.shapeValues[10] = model.shapeValues[10];
        curve.shapeValues[8] = model.shapeValues[8];
        curve.shapeValues[9] = model.shapeValues[9];
        // Replaces the slot's whole options5 with the template's, so bits that only the slot had
        // are lost.
        curve.options5 = model.options5;
        curve.valueLabels.style.charStyle.size = 0;
        if (chart->kindFlags & 0x1) {
            curve.allowedFeatures = 0x10080;
            curve.defaultFeatures = 0;
        } else if (slot < 32) {
            // Reads state bit 0x10, which convertOldBody clears only after this conversion: the
            // default is 0x221 with the bit and 0x220 without it.
            curve.defaultFeatures = 0x220 | ((chart->stateFlags & 0x10) ? 1u : 0u);
            curve.allowedFeatures = 0x100A0;
        } else {
            // Slots from 32 on get only their allowed features here; defaultFeatures keeps the
            // value it had.
            curve.allowedFeatures = 0x2B8;
        }
    }
    return 1;
}

void convertOldAxisFlag(Chart* chart) {
    if (!(chart->kindFlags & 0x1)) return;
    // With kind bit 0x8 the source axis alone is examined. Otherwise a placed right axis takes
    // precedence over a placed left one, and with neither placed state bit 0x2 stays unchanged.
    ChartAxis* a = (chart->kindFlags & 0x8) ? &sourceAxis(chart) : nullptr;
    ChartAxis* p = a;
    ChartAxis* q = nullptr;
    if (!a) {
        ChartAxis& left = axisOf(chart, axisLeftY);
        ChartAxis& right = axisOf(chart, axisRightY);
        p = left.placement != 0 ? &left : nullptr;
        q = right.placement != 0 ? &right : nullptr;
    }
    if (q) {
        if (q->flags & 0x10)
            chart->stateFlags |= 0x2;
        else
            chart->stateFlags &= ~0x2u;
        q->flags |= 0x4000000;
    } else if (p) {
        // Here flags 0x4 and 0x10 are both required, whereas for the right axis above 0x10 alone
        // decides.
        if ((p->flags & 0x4) && (p->flags & 0x10))
            chart->stateFlags |= 0x2;
        else
            chart->stateFlags &= ~0x2u;
    }
}

// The version tests add up: a record of version 41 can pass through all three steps, one of
// version 45 only through the last. Clearing 0x10 must stay last, because the spacing conversion
// still reads it.
int convertOldBody(Chart* chart, int16_t version, const OldSpanValues& old) {
    if (version < 42 && (chart->kindFlags & 0xC) && !convertOldSpanAxis(chart, old)) return 0;
    if (version < 44) convertOldAxisFlag(chart);
    if (version < 48) chart->stateFlags &= ~0x10u;
    return 1;
}

void numberDataSets(Chart* chart) {
    ChartDataStore& store = chart->dataStore;
    if (!store.columnInfo || store.columns <= 0) return;
    const bool table = chart->kind == chartKindTable;
    bool unnumbered = false;
    // In a table chart any column with data set 0 starts the numbering; elsewhere a column without
    // a type is ignored. One such column is enough to have the others numbered afresh as well.
    for (int32_t c = 1; c <= store.columns; ++c)
        if (store.columnInfo[c - 1].dataSet == 0 && (table || columnType(store, c) != 0)) unnumbered = true;
    if (!unnumbered) return;
    if (table) {
        for (int32_t c = 1; c <= store.columns; ++c)
            store.columnInfo[c - 1].dataSet = static_cast<int16_t>(std::min<int32_t>(c, INT16_MAX));
        return;
    }
    int16_t set = 0;
    for (int32_t c = 1; c <= store.columns; ++c) {
        const int16_t type = columnType(store, c);
        // Each Y column opens a new set and the typed columns after it join that set. For X, Y,
        // deviation, Y the last three get 1, 1 and 2, while the X column before the first Y keeps
        // its number.
        if (type == columnY || type == columnYRight) {
            if (set < INT16_MAX) ++set;
            store.columnInfo[c - 1].dataSet = set;
        } else if (type != 0 && set > 0) {
            store.columnInfo[c - 1].dataSet = set;
        }
    }
}

void addAxisLabelRoom(Chart* chart) {
    const ChartAxis& left = axisOf(chart, axisLeftY);
    const ChartAxis& right = axisOf(chart, axisRightY);
    const int32_t leftRoom = labelRoom(left, axisLeftY);
    const int32_t rightRoom = labelRoom(right, axisRightY);
    // Flag 0x4 on the right axis wins over the left one, even if the right room is 0. With rooms
    // of 30 left and 20 right and that flag set, margins 1, 0 and 5 change by +30, -20 and +20.
    const int32_t shared = (right.flags & 0x4) ? rightRoom : (left.flags & 0x4) ? leftRoom : 0;
    chart->margins[1] += leftRoom;
    chart->margins[0] -= rightRoom;
    chart->margins[5] += shared;
}

// Applies each fix-up whose version limit lies above the record's version. A return of 0 leaves
// the steps before it in effect, so the chart is then only partly upgraded.
int fixChartRecord(Chart* chart, int16_t version) {
    if (version < 48)
        for (ChartTitle& title : chart->titles) title.style.flags = static_cast<int16_t>(title.style.flags | 0x2);
    if (version < 46) chart->stateFlags |= 0x4000000;
    if (version < 53 && (chart->kindFlags & 0x2) && (chart->valueBoxes[0].value1 & 0x3000))
        for (int16_t i = 0; chart->places && i < chart->placeCount; ++i) chart->places[i].flags = 0;
    if (version < 54)
        for (ChartCurve& slot : chart->slots) slot.options &= ~0x10000000u;
    if (!fixLinkNames(chart, version)) return 0;
    if (version < 56) forEachCurve(chart, fixOldCurveOptions);
    if (version < 57) fixOldNumberFormats(chart);
    if (version < 62)
        for (ChartAxis& axis : chart->axes) axis.flags |= 0x4000;
    if (version < 63 && (chart->kindFlags & 0x2000000) && chart->dataStore.columnInfo) {
        for (int32_t c = 0; c < chart->dataStore.columns; ++c) {
            ChartColumnInfo& info = chart->dataStore.columnInfo[c];
            // The group is the column's number counted from 1, although c counts from 0; it is
            // capped at 32767 to fit the field.
            if (info.flags & 0x2) info.curveGroup = static_cast<int16_t>(std::min<int32_t>(c + 1, INT16_MAX));
        }
    }
    // Records from version 54 on store each column's data set, the index of
    // its data link (0 for the first); numbering them by their Y columns
    // would part them from their links, and the chart could not be computed
    // again. Table charts number their columns one by one as before.
    if (version < 54 || chart->kind == chartKindTable) numberDataSets(chart);
    if (version < 64 && !nameOldChart(chart)) return 0;
    if (version < 65)
        for (ChartAxis& axis : chart->axes) axis.chainPrevious = axis.chainNext = -1;
    if (version < 67) fixOldTickSets(chart);
    if (version < 72 && (chart->kindFlags & 0x100C)) markPlacedAxes(chart);
    // A record before 72 may satisfy this test and the one above; the second call then sets the
    // same bit again and changes nothing.
    if (version < 74 && (chart->kindFlags & 0x20)) markPlacedAxes(chart);
    // Compares the whole layout mode with 1 instead of testing a bit. The room is added to the
    // margins as they stand, so a second run on the same chart would shift them twice.
    if (version < 80 && (chart->kindFlags & 0x1) && chart->layoutMode == 1 && !(chart->kindFlags & 0x80))
        addAxisLabelRoom(chart);
    return 1;
}
