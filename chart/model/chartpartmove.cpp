// Moving the stored positions of a chart part.
#include "chart/model/chartpartmove.h"

#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "chart/model/scaledvalues.h"

namespace {

// Turns one drag distance into changes of whichever stored record stands behind a part id. Offset
// pairs take the distance in drawing units, while places, value boxes and title frames take it in
// centimetres through Move. The id picks the record: fixed ids first, then id ranges. The distance
// counts y downward, so records that measure y upward subtract it.
constexpr double kMoveUnitsPerCm = 10000.0;
constexpr uint32_t kPieKind = 0x2;              // kindFlags
constexpr int32_t kPlacedSectorLabels = 0x3000; // valueBoxes[0].value1
constexpr uint32_t kAxisKeptInPlace = 0x10;     // ChartAxis::flags2

struct Move {
    int32_t dx, dy;
    double cx() const { return dx / kMoveUnitsPerCm; }
    double cy() const { return dy / kMoveUnitsPerCm; }
};

// An offset pair measures y upward.
void shiftPair(int32_t pair[2], const Move& m) {
    pair[0] = shiftValue(pair[0], m.dx);
    // Widened before the negation, because the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    pair[1] = shiftValue(pair[1], -int64_t{m.dy});
}

void shiftAxisOffsets(ChartAxis* axis, const Move& m) {
    for (int32_t(&pair)[2] : axis->offsets) shiftPair(pair, m);
}

void shiftPlaceOffset(Chart* chart, int32_t index, const Move& m) {
    if (index >= 0 && index < chart->placeCount) shiftPair(chart->placeOffsets[index], m);
}

// Chart positions measure y upward.
void movePlace(ChartPlace* place, const Move& m) {
    place->x += m.cx();
    place->y -= m.cy();
    place->flags = 1;
}

void moveAllPlaces(Chart* chart, const Move& m) {
    for (int32_t i = 0; i < chart->placeCount; ++i) movePlace(&chart->places[i], m);
}

void moveValueBox(ChartValueBox* box, const Move& m) {
    box->values[0] += m.cx();
    box->values[1] -= m.cy();
    box->mode = 1;
}

void moveWholeChart(Chart* chart, const Move& m) {
    for (ChartAxis& axis : chart->axes)
        if (!(axis.flags2 & kAxisKeptInPlace)) shiftAxisOffsets(&axis, m);
    for (int32_t i = 0; i < chart->placeCount; ++i) shiftPair(chart->placeOffsets[i], m);
    // Sector labels of such a pie have places of their own, which the axis and place offsets do
    // not carry along.
    if ((chart->kindFlags & kPieKind) && (chart->valueBoxes[0].value1 & kPlacedSectorLabels)) moveAllPlaces(chart, m);
}

} // namespace

void moveChartPart(Chart* chart, int16_t id, int32_t dx, int32_t dy) {
    // Both arrays must exist before any branch runs, since the helpers index them after checking
    // placeCount alone.
    if (!chart || !chart->placeOffsets || !chart->places) return;
    const Move m{dx, dy};
    switch (id) {
        case partid::wholeChart: moveWholeChart(chart, m); return;
        case partid::legendBox:
            moveValueBox(&chart->valueBoxes[0], m);
            moveAllPlaces(chart, m);
            return;
        case partid::secondBox: moveValueBox(&chart->valueBoxes[1], m); return;
        case partid::separateScale: shiftAxisOffsets(&chart->axes[kChartAxisCount - 1], m); return;
        // Caught before the range test below: 19997 also lies among the label places and would be
        // taken as place 9975 instead of offset pair 0.
        case partid::firstExtraLabel:
        case partid::secondExtraLabel: shiftPlaceOffset(chart, id - partid::firstExtraLabel, m); return;
        default: break;
    }
    if (id >= partid::firstPlace && id <= partid::lastPlace) {
        const int32_t index = id - partid::firstPlace;
        if (index < chart->placeCount) movePlace(&chart->places[index], m);
    } else if (id >= partid::firstTitle && id <= partid::lastTitle) {
        // Title frames are page positions: y grows downward as in drawing units.
        FixedPlace& place = chart->fixedPlaces[id - partid::firstTitle];
        place.values[0] += m.cx();
        place.values[1] += m.cy();
        place.flags = 1;
    } else if (const int16_t pair = mapPartIdToOffsetPair(id); pair >= 0) {
        // For example, id 10003 gives pair 1 and axis 3, so axes[2].offsets[1] moves.
        shiftPair(chart->axes[mapPartIdToAxis(id) - 1].offsets[pair], m);
    } else if (id >= partid::firstCurve && id <= partid::lastCurve) {
        // Curve 1 has id 22 and uses placeOffsets[0].
        shiftPlaceOffset(chart, id - partid::firstCurve, m);
    }
}
